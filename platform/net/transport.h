#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/json.h"

namespace net {

// One form field: a name and a text value, or no value at all (sent as the bare name).
struct Field {
  std::string name;
  std::optional<std::string> value;
};
using Fields = std::vector<Field>;

struct Request {
  std::string method = "POST";   // "POST" or "GET"
  std::string url;               // absolute URL
  std::string contentType;       // empty for a GET
  std::string body;              // the encoded form for a POST
  Fields fields;                 // the fields the body was made from (kept for logs and test fronts)
  double timeoutSeconds = 60.0;  // total time allowed; never infinite
  std::string saveToFile;        // GET only: write the body here instead of keeping it
};

struct Response {
  int status = 0;  // HTTP status; 0 when no answer came
  std::string contentType;
  std::string body;
  std::string error;                           // empty on a completed transfer; else why it failed
  std::map<std::string, std::string> headers;  // lower-case names
  bool ok() const { return error.empty(); }
};

using Completion = std::function<void(Response)>;

// Dropping the handle cancels the request; its completion then never runs.
class RequestHandle {
 public:
  virtual ~RequestHandle() = default;
};
using Handle = std::unique_ptr<RequestHandle>;

// Carries requests. Completions are always posted to the main run loop, never
// run inside send().
class Transport {
 public:
  virtual ~Transport() = default;
  virtual Handle send(Request request, Completion done) = 0;
};

// The transport the client uses; tests and the driver install theirs.
Transport& transport();
void setTransport(std::shared_ptr<Transport> t);
std::shared_ptr<Transport> currentTransport();

}  // namespace net
