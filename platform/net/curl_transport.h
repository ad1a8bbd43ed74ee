#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/base/run_loop.h"
#include "platform/net/transport.h"

namespace net {

// The real transport: libcurl's multi interface, driven by the main run loop.
// It registers itself as one of the loop's IoWaiters when it starts a transfer
// and unregisters when it goes; the loop lets it block in curl_multi_poll for
// at most the time to the next due task.
// No thread per request; completions are posted to the main loop.
//
// Per request: connect time-out 10 s, total time-out timeoutSeconds (a
// non-positive or non-finite value takes defaultTimeout()), certificate
// verification on, only http/https. An answer's body, counted after
// decompression, may hold at most maxAnswerBytes() (and a GET's own maxBytes
// when it names one; AnswerCap); a larger one fails the transfer (downloads to a
// file too) as soon as it goes beyond, as "answer larger than N bytes". A GET
// with stallSeconds fails as soon as nothing has come for that long (no header
// line, no byte of the body), as stalledError() words it.
//
// A GET follows up to 5 redirects, within redirectProtocolsFor() its URL (a
// redirect elsewhere fails as "redirect refused to <location>"). A
// POST follows none and goes out on a connection of its own that is closed
// afterwards, so libcurl never sends it a second time by itself (it re-sends a
// request only when a reused connection turns out dead): sending again is the
// caller's decision alone.
//
// A GET with saveToFile writes into a temporary file next to the target and
// renames it over the target only when the transfer completed with a 2xx
// status; any other outcome leaves no file behind and reports an error.
class CurlTransport final : public Transport, public base::IoWaiter {
 public:
  CurlTransport();
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  // IoWaiter
  bool busy() const override;
  void wait(double seconds) override;

  struct Impl;

 protected:
  Handle start(Request request, Completion done) override;

 private:
  std::shared_ptr<Impl> impl_;
};

// The total time-out used when a request names none: Settings "requestTimeout"
// when it holds a positive number, else 60 s.
double defaultTimeout();

// The largest answer body accepted, in bytes after decompression: Settings
// "maxAnswerBytes" when it holds a positive whole number, else 64 MiB.
std::size_t maxAnswerBytes();
inline constexpr std::size_t kDefaultMaxAnswerBytes = std::size_t{64} << 20;

// The protocols a GET may be redirected to: "https" when `url` is an https
// URL (a download that starts on https stays on it), else "http,https".
const char* redirectProtocolsFor(std::string_view url);

}  // namespace net
