#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/json.h"
#include "platform/net/transport.h"
#include "service/service.h"

namespace service {

// How one request to an endpoint is answered instead of (or besides) the
// service's own handler.
struct Script {
  enum class Kind { Service, Answer, Failure, Never };
  Kind kind = Kind::Service;
  service::Answer answer;  // Kind::Answer
  std::string failure;     // Kind::Failure: the transfer error
  double delay = 0.0;      // seconds before the completion runs (manual clock friendly)

  // The service's own answer, after `delay`.
  static Script serve(double delay = 0.0);
  // A JSON answer (200, application/json).
  static Script json(const base::Json& answer, double delay = 0.0);
  // A raw answer: status, content type and body as given.
  static Script raw(int status, std::string contentType, std::string body, double delay = 0.0);
  // A transfer failure with this message.
  static Script fail(std::string message, double delay = 0.0);
  // No answer ever (until the handle is dropped).
  static Script never();
};

// The service's in-process front for tests on the manual clock: no sockets.
// Every request goes through the service core (recorded, sign checked), then
// is answered by the script of its endpoint, if any, else by the core.
// Completions are posted to the main loop (after the script's delay), never
// run inside send(); dropping the handle cancels. As the real transport, it
// fails an answer past net::AnswerCap (words and all), and a GET with a stall
// time-out whose answer would come that late or never (nothing of it comes
// before its delay) at that time-out, with net::stalledError.
class InProcessTransport final : public net::Transport {
 public:
  explicit InProcessTransport(std::shared_ptr<Service> service = std::make_shared<Service>());

  Service& service() { return *service_; }

  // A one-off script: used by the next request to `endpoint`, then dropped.
  // Several one-offs are used in the order they were added.
  void scriptOnce(const std::string& endpoint, Script script);
  // A lasting script: used whenever no one-off is queued for `endpoint`.
  void scriptAlways(const std::string& endpoint, Script script);
  // Forgets every script of `endpoint` (or of all endpoints when empty).
  void clearScripts(const std::string& endpoint = {});

  // Test helpers over what was sent.
  const std::vector<RecordedRequest>& requests() const { return service_->requests(); }
  std::vector<RecordedRequest> requestsTo(const std::string& endpoint) const { return service_->requestsTo(endpoint); }
  // The last request (to `endpoint`, when given); absent when there was none.
  std::optional<RecordedRequest> lastRequest(const std::string& endpoint = {}) const;
  // Requests sent whose completion has neither run nor been cancelled.
  std::size_t inFlight() const;

 protected:
  net::Handle start(net::Request request, net::Completion done) override;

 private:
  std::optional<Script> takeScript(const std::string& endpoint);

  std::shared_ptr<Service> service_;
  std::map<std::string, std::deque<Script>> once_;
  std::map<std::string, Script> always_;
  std::shared_ptr<std::size_t> inFlight_ = std::make_shared<std::size_t>(0);
};

// Splits an absolute URL into path and query ("http://h:1/a/b?x=1" -> "/a/b", "x=1").
void splitUrl(const std::string& url, std::string* path, std::string* query);

}  // namespace service
