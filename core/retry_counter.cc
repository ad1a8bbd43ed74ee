#include "core/retry_counter.h"

#include <utility>

#include "core/request.h"
#include "platform/base/log.h"

void RetryCounter::failed(std::function<void()> retry, std::function<void()> timedOut) {
  ++count_;
  if (count_ < kMaxFailures) {
    if (retry) calls_.after(kRetryDelay, std::move(retry));
    return;
  }
  count_ = 0;
  if (timedOut) timedOut();
}

void RetriedRequest::post(std::string_view endpoint, const net::Fields& fields, net::JsonSuccess answer,
                          std::shared_ptr<void> keep) {
  const bool held = keep != nullptr;
  net::Handle attempt = ServiceRequest::post(
      endpoint, fields, [keep, answer = std::move(answer)](const base::Json& a) { answer(a); },
      [this, keep](const std::string& error) { failed(error); });
  // A held attempt runs to its end on its own (its handlers hold the screen, which holds this
  // member); an attempt the member owns goes with it.
  if (held) {
    attempt_ = {};
    net::detach(std::move(attempt));
  } else {
    attempt_ = std::move(attempt);
  }
}

void RetriedRequest::failed(const std::string& error) {
  base::logf(errorLog_, error);
  counter_.failed(retry_, timedOut_);
}

void RetriedRequest::cancel() {
  attempt_ = {};
  counter_.cancel();
}
