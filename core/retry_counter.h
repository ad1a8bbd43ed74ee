#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/json.h"
#include "platform/base/run_loop.h"
#include "platform/net/http_client.h"
#include "platform/net/transport.h"

// The failure counter of a request that is retried: a member of the screen that sends the
// request, so destroying the screen cancels a pending retry. Screens hold it through
// RetriedRequest (below), which adds the attempt and the shared failure handling.
//
// Each failure adds one. Below seven, `retry` (the building method, so tstamp and sign are made
// afresh) runs after 2.0 s. The seventh failure resets the count to 0 and runs `timedOut` at
// once (leave it empty when the request shows nothing). A successful transfer — whatever its
// "errMsg" — resets the count. So a request is attempted at most seven times in a row.
class RetryCounter {
 public:
  static constexpr int kMaxFailures = 7;
  static constexpr double kRetryDelay = 2.0;

  RetryCounter() = default;
  RetryCounter(const RetryCounter&) = delete;
  RetryCounter& operator=(const RetryCounter&) = delete;

  void failed(std::function<void()> retry, std::function<void()> timedOut = {});
  void succeeded() { count_ = 0; }
  // Drops a retry that has not run yet (the count stays).
  void cancel() { calls_.cancelAll(); }

  int count() const { return count_; }
  bool retryPending() const { return calls_.pending() > 0; }

 private:
  int count_ = 0;
  base::DelayedCalls calls_;
};

// A request under the retry rule, as a member of the screen that sends it: the failure counter
// and the failure handling every retried request shares (log the error with the request's
// text, run the building method again 2.0 s later, and on the seventh failure reset and run
// the time-out behaviour).
//
//   TaskListViewCtrl() : list_("LIST_URL - Error: %@", [this] { loadData(); }, [this] { showTimeOut(); }) {}
//   void TaskListViewCtrl::loadData() {
//     list_.post("tasklist.action", ServiceRequest::form(...),
//                bindStrong(self(), &TaskListViewCtrl::onListAnswer), self());
//   }
//   void TaskListViewCtrl::onListAnswer(const base::Json& a) { list_.succeeded(); ... }
//
// The building method and the time-out behaviour may use the screen's `this`: they only run
// while the member, and so the screen, exists. Every attempt runs to its end, as each request
// of the service has its own client; once the member has gone its handlers do nothing. `keep`,
// when given, is held by the attempt's handlers until they have run (the screen, so an answer
// arriving after the user left is still handled); with `Retry::HoldsScreen` the pending retry of
// such an attempt holds it too, as a "perform after delay" holds its target.
class RetriedRequest {
 public:
  enum class Retry { GoesWithScreen, HoldsScreen };
  RetriedRequest(std::string errorLog, std::function<void()> retry, std::function<void()> timedOut = {},
                 Retry retryHold = Retry::GoesWithScreen)
      : errorLog_(std::move(errorLog)),
        retry_(std::move(retry)),
        timedOut_(std::move(timedOut)),
        retryHold_(retryHold) {}
  RetriedRequest(const RetriedRequest&) = delete;
  RetriedRequest& operator=(const RetriedRequest&) = delete;

  // Posts one attempt to the service's endpoint.
  void post(std::string_view endpoint, const net::Fields& fields, net::JsonSuccess answer,
            std::shared_ptr<void> keep = nullptr);
  // A failed transfer (or an answer handled as one): logs it, then the retry rule.
  void failed(const std::string& error);
  // A successful transfer: the count starts afresh.
  void succeeded() { counter_.succeeded(); }
  // Forgets the attempts in flight (their handlers will do nothing) and a pending retry.
  void cancel();

  int count() const { return counter_.count(); }
  bool retryPending() const { return counter_.retryPending(); }

 private:
  void failedHolding(const std::string& error, const std::shared_ptr<void>& keep);

  std::string errorLog_;
  std::function<void()> retry_;
  std::function<void()> timedOut_;
  Retry retryHold_;
  RetryCounter counter_;
  std::shared_ptr<char> alive_ = std::make_shared<char>();  // attempts' handlers act while it lives
  std::weak_ptr<void> lastKeep_;
};
