#include "core/retry_counter.h"

#include <utility>

void RetryCounter::failed(std::function<void()> retry, std::function<void()> timedOut) {
  ++count_;
  if (count_ < kMaxFailures) {
    if (retry) calls_.after(kRetryDelay, std::move(retry));
    return;
  }
  count_ = 0;
  if (timedOut) timedOut();
}
