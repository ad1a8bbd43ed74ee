#pragma once

#include <memory>

#include "platform/base/run_loop.h"
#include "platform/net/transport.h"

namespace net {

// The real transport: libcurl's multi interface, driven by the main run loop.
// It registers itself as one of the loop's IoWaiters when it starts a transfer
// and unregisters when it goes; the loop lets it block in curl_multi_poll for
// at most the time to the next due task.
// No thread per request; completions are posted to the main loop.
//
// Per request: connect time-out 10 s, total time-out Request::timeoutSeconds
// (a non-positive or non-finite value takes defaultTimeout()), certificate
// verification on, only http/https, no redirects for POSTs. A GET with
// saveToFile writes into a temporary file next to the target and renames it
// over the target only when the transfer completed with a 2xx status; any
// other outcome leaves no file behind and reports an error.
class CurlTransport final : public Transport, public base::IoWaiter {
 public:
  CurlTransport();
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  Handle send(Request request, Completion done) override;

  // IoWaiter
  bool busy() const override;
  void wait(double seconds) override;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

// The total time-out used when a request names none: Settings "requestTimeout"
// when it holds a positive number, else 60 s.
double defaultTimeout();

}  // namespace net
