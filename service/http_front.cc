#include "service/http_front.h"

#include <httplib.h>

#include <chrono>

namespace service {

struct HttpFront::Server {
  httplib::Server http;
};

HttpFront::HttpFront(std::shared_ptr<Service> service) : HttpFront(std::move(service), Options{}) {}

HttpFront::HttpFront(std::shared_ptr<Service> service, Options options)
    : service_(std::move(service)), options_(options), server_(std::make_unique<Server>()) {}

HttpFront::~HttpFront() { stop(); }

std::vector<RecordedRequest> HttpFront::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return service_->requests();
}

bool HttpFront::start(std::string* error) {
  if (running()) return true;
  auto& http = server_->http;
  stopRequested_ = false;

  auto serve = [this](const httplib::Request& req, httplib::Response& res) {
    HttpRequest request;
    request.method = req.method;
    request.path = req.path;
    request.contentType = req.get_header_value("Content-Type");
    request.body = req.body;
    // The raw query as it came (httplib hands out decoded parameters only).
    if (const auto q = req.target.find('?'); q != std::string::npos) request.query = req.target.substr(q + 1);
    Answer answer;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // httplib serves connections from a thread pool, so this lock keeps the core to one request
      // at a time.
      answer = service_->handle(request);
    }
    res.status = answer.status;
    res.set_content(answer.body, answer.contentType.c_str());
  };

  if (options_.testRoutes) {
    http.Post("/test/status500", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content(R"({"errMsg":"server error"})", kJsonContentType);
    });
    http.Post("/test/html", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html><body>hello</body></html>", "text/html; charset=utf-8");
    });
    http.Post("/test/notjson", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("{\"errMsg\": ", kJsonContentType);
    });
    http.Post("/test/drop", [](const httplib::Request&, httplib::Response& res) {
      // Headers promise 100 bytes; the provider fails before any, so the connection closes.
      res.set_content_provider(100, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
    });
    http.Post("/test/never", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(mutex_);
      // Waits on the same mutex the core uses. wait_for releases the mutex while waiting, so other
      // requests are still served, and after stop or 60 seconds the request answers 503.
      stopping_.wait_for(lock, std::chrono::seconds(60), [this] { return stopRequested_; });
      res.status = 503;
    });
    http.Post("/test/echo", [](const httplib::Request& req, httplib::Response& res) {
      base::Json fields = base::Json::array();
      for (const auto& f : decodeForm(req.body)) {
        fields.push_back(base::Json::array({f.name, f.value ? base::Json(*f.value) : base::Json(nullptr)}));
      }
      base::Json answer = {
          {"body", req.body}, {"contentType", req.get_header_value("Content-Type")}, {"fields", fields}};
      res.set_content(answer.dump(), kJsonContentType);
    });
  }
  // The catch-all routes are registered after the test routes because httplib tries the handlers
  // of a method in registration order, and the first match wins.
  http.Post(R"(/.*)", serve);
  http.Get(R"(/.*)", serve);

  // Port 0 lets the system pick a port. A fixed port is bound explicitly, with -1 marking failure,
  // so both paths end in the same check.
  int port = options_.port == 0 ? http.bind_to_any_port("127.0.0.1") : options_.port;
  if (options_.port != 0 && !http.bind_to_port("127.0.0.1", options_.port)) port = -1;
  if (port <= 0) {
    if (error) *error = "cannot listen on 127.0.0.1:" + std::to_string(options_.port);
    return false;
  }
  port_ = port;
  // Set before serving, so the core knows the actual port before the first request arrives.
  service_->setBaseUrl(baseUrl());
  thread_ = std::thread([this] { server_->http.listen_after_bind(); });
  // stop() only takes effect on a running server: wait until it runs.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // After ten seconds it stops waiting and still reports success.
  while (!http.is_running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void HttpFront::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock so that a /test/never waiter cannot miss it between checking its
    // predicate and starting to wait.
    stopRequested_ = true;
  }
  stopping_.notify_all();
  server_->http.stop();
  thread_.join();
}

}  // namespace service
