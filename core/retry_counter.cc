/*
 * RetryCounter counts failures and schedules retries. RetriedRequest posts each attempt with
 * handlers that act only while the alive_ they captured still lives. Every failure goes through
 * failedHolding, which logs it and passes the counter a retry that may hold the attempt's keep.
 */
#include "core/retry_counter.h"

#include <utility>

#include "core/request.h"
#include "platform/base/log.h"

void RetryCounter::failed(std::function<void()> retry, std::function<void()> timedOut) {
  ++count_;
  // Failures one to six schedule the retry. The seventh resets the count to 0 and times out.
  if (count_ < kMaxFailures) {
    if (retry) calls_.after(kRetryDelay, std::move(retry));
    return;
  }
  count_ = 0;
  if (timedOut) timedOut();
}

void RetriedRequest::post(std::string_view endpoint, const net::Fields& fields, net::JsonSuccess answer,
                          std::shared_ptr<void> keep) {
  lastKeep_ = keep;
  std::weak_ptr<char> alive = alive_;
  net::detach(ServiceRequest::post(
      endpoint, fields,
      [keep, alive, answer = std::move(answer)](base::Json&& a) {
        if (alive.lock()) answer(std::move(a));
      },
      [this, keep, alive](const std::string& error) {
        if (alive.lock()) failedHolding(error, keep);
      }));
}

void RetriedRequest::failed(const std::string& error) { failedHolding(error, lastKeep_.lock()); }

void RetriedRequest::failedHolding(const std::string& error, const std::shared_ptr<void>& keep) {
  base::logf(errorLog_, error);
  if (keep && retryHold_ == Retry::HoldsScreen) {
    counter_.failed([retry = retry_, keep] { retry(); }, timedOut_);
  } else {
    counter_.failed(retry_, timedOut_);
  }
}

void RetriedRequest::cancel() {
  // Replacing the pointer expires the weak copy held by every earlier attempt.
  alive_ = std::make_shared<char>();
  counter_.cancel();
}
