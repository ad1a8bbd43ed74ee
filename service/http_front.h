#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "service/service.h"

namespace service {

// The service's HTTP front on 127.0.0.1 (cpp-httplib), serving on a thread of
// its own: POST "/<endpoint>" goes to the service core, GET "/dl/..." serves
// static files. The core is only touched under the front's lock.
//
// With `testRoutes`, a few routes for transport tests answer badly on purpose:
//   /test/status500   status 500 with a JSON body
//   /test/html        200 with content type text/html
//   /test/notjson     200 application/json with a body that is not JSON
//   /test/drop        closes the connection in the middle of the answer
//   /test/never       never answers (until the front stops)
//   /test/echo        200 JSON {"body": <raw body>, "contentType": ..., "fields": [[name, value|null], ...]}
class HttpFront {
 public:
  struct Options {
    int port = 0;  // 0: an ephemeral port
    bool testRoutes = false;
  };

  explicit HttpFront(std::shared_ptr<Service> service);
  HttpFront(std::shared_ptr<Service> service, Options options);
  ~HttpFront();
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;

  // Binds and starts serving; false (with `error`) when the port cannot be bound.
  bool start(std::string* error = nullptr);
  void stop();
  bool running() const { return thread_.joinable(); }
  int port() const { return port_; }
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Copies of what the core recorded, taken under the lock.
  std::vector<RecordedRequest> requests() const;

 private:
  struct Server;
  std::shared_ptr<Service> service_;
  Options options_;
  std::unique_ptr<Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable stopping_;
  bool stopRequested_ = false;
};

}  // namespace service
