#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/base/json.h"

namespace net {

// One form field: a name and a text value, or no value at all (sent as the bare name).
struct Field {
  std::string name;
  std::optional<std::string> value;
};
using Fields = std::vector<Field>;

// A GET: no body goes out. With `saveToFile` the answer's body is written to
// that file (see Transport) instead of being kept in the response.
struct GetRequest {
  std::string url;               // absolute URL
  double timeoutSeconds = 60.0;  // total time allowed; never infinite
  std::string saveToFile;
  // When not 0, a body larger than this fails the transfer as one larger than the transport's
  // own cap does (the smaller of the two holds; AnswerCap).
  std::size_t maxBytes = 0;
  // When positive, a transfer that receives nothing (no header, no byte of the body) for this
  // long fails there, as stalledError() words it, whatever time its total time-out leaves.
  double stallSeconds = 0.0;
};

// A POST of an encoded body.
struct PostRequest {
  std::string url;               // absolute URL
  std::string contentType;       // sent as the Content-Type header when not empty
  std::string body;              // the encoded form
  Fields fields;                 // the fields the body was made from (kept for logs and test fronts)
  double timeoutSeconds = 60.0;  // total time allowed; never infinite
};

using Request = std::variant<GetRequest, PostRequest>;

// "GET" or "POST".
const char* methodOf(const Request& request);
const std::string& urlOf(const Request& request);
double timeoutOf(const Request& request);

struct Response {
  int status = 0;  // HTTP status; 0 when no answer came
  std::string contentType;
  std::string body;
  std::string error;                           // empty on a completed transfer; else why it failed
  std::map<std::string, std::string> headers;  // lower-case names
  bool ok() const { return error.empty(); }
};

using Completion = std::function<void(Response)>;

// The most an answer to a request may hold, counted after decompression: maxAnswerBytes()
// (curl_transport.h), or a GET's own maxBytes when that is smaller. Every transport decides and
// words the too-large failure through it.
class AnswerCap {
 public:
  explicit AnswerCap(const Request& request);
  std::size_t limit() const { return limit_; }
  // Whether `more` bytes still fit after `received` ones.
  bool admits(std::size_t received, std::size_t more) const { return received <= limit_ && more <= limit_ - received; }
  // The failure of an answer that went past the cap: "answer larger than N bytes".
  std::string error() const;

 private:
  std::size_t limit_;
};

// The failure of a transfer that received nothing for `seconds` (GetRequest::stallSeconds):
// "no data received for 15 s".
std::string stalledError(double seconds);

class Transport;
struct Tether;
struct DetachedRequests;

// The caller's hold on one request. Dropping it cancels the request; its
// completion then never runs. detach() lets go of it without cancelling.
// Transports derive their own handles from it; a plain RequestHandle holds
// no request at all.
class RequestHandle {
 public:
  RequestHandle() = default;
  virtual ~RequestHandle();
  RequestHandle(const RequestHandle&) = delete;
  RequestHandle& operator=(const RequestHandle&) = delete;

 private:
  friend class Transport;
  friend void detach(std::unique_ptr<RequestHandle> handle);
  std::shared_ptr<Tether> tether_;  // set by Transport::send
};
using Handle = std::unique_ptr<RequestHandle>;

// Carries requests. Completions are always posted to the main run loop, never
// run inside send().
class Transport {
 public:
  Transport();
  virtual ~Transport();
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;

  // Starts the request; see start().
  Handle send(Request request, Completion done);

  // Requests detached from this transport whose completion has not run yet.
  std::size_t detachedCount() const;

 protected:
  // What each transport does: carry the request and post `done` to the main
  // loop when it ends, unless the returned handle is dropped first.
  virtual Handle start(Request request, Completion done) = 0;

 private:
  std::shared_ptr<DetachedRequests> detached_;
};

// Keeps a request alive until its completion has run, then lets it go, for
// senders that own nothing (class-level operations). The transport that
// carries it keeps it meanwhile; a transport that goes away first takes its
// detached requests with it (cancelled).
void detach(Handle handle);

// The transport the client uses; tests and the driver install theirs.
Transport& transport();
void setTransport(std::shared_ptr<Transport> t);
std::shared_ptr<Transport> currentTransport();

}  // namespace net
