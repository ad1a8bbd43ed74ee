#pragma once

#include <functional>

#include "platform/base/run_loop.h"

// The failure counter of a request that is retried: a member of the screen that sends the
// request, so destroying the screen cancels a pending retry.
//
//   void MyCtrl::requestList() {
//     ServiceRequest::send("tasklist.action", fields,
//       [weak](const base::Json& a) { if (auto s = weak.lock()) { s->listRetry_.succeeded(); ... } },
//       [weak](const std::string& e) { if (auto s = weak.lock()) {
//          base::logf("TASKLIST_URL - Error: %@", e);
//          s->listRetry_.failed([weak] { if (auto s = weak.lock()) s->requestList(); },
//                               [weak] { if (auto s = weak.lock()) s->showTimeOut(); }); } });
//   }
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
