/*
 * Serves net requests inside the process. start records the request in the service core, then
 * takes the endpoint's next one-off script, else its lasting one, else the core's answer, and
 * builds the whole response at once. The completion is posted to the main run loop after the
 * script's delay. It holds only a weak pointer to a Pending that the returned handle owns, so
 * dropping the handle destroys Pending, which cancels the task and lowers the in-flight count. The
 * count is a shared size_t so that Pending can lower it without reaching the transport.
 */
#include "service/in_process_transport.h"

#include <filesystem>
#include <fstream>

#include "platform/base/run_loop.h"

namespace service {

namespace {

// Lives as long as the caller's handle; the posted completion only runs while it does.
struct Pending {
  net::Completion done;
  base::TaskId task = 0;
  std::shared_ptr<std::size_t> inFlight;
  // Makes settle act once: the count drops a single time, whether the completion ran first or the
  // handle was dropped first.
  bool counted = false;

  void settle() {
    if (counted) --*inFlight;
    counted = false;
  }
  ~Pending() {
    if (task) base::RunLoop::main().cancel(task);
    settle();
  }
};

class InProcessHandle final : public net::RequestHandle {
 public:
  explicit InProcessHandle(std::shared_ptr<Pending> p) : pending_(std::move(p)) {}

 private:
  std::shared_ptr<Pending> pending_;
};

// Writes a download through a temporary file next to the target; false on any error.
bool saveAtomically(const std::string& target, const std::string& body) {
  namespace fs = std::filesystem;
  const fs::path path(target);
  // The temporary file is a hidden ".name.part" in the same directory, so the rename stays on one
  // filesystem and the target is either the old file or the fully written one.
  const fs::path temp = path.parent_path() / ("." + path.filename().string() + ".part");
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << body;
    out.close();
    if (!out) {
      std::error_code ec;
      fs::remove(temp, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) fs::remove(temp, ec);
  return !ec;
}

}  // namespace

Script Script::serve(double delay) {
  Script s;
  s.delay = delay;
  return s;
}

Script Script::json(const base::Json& answer, double delay) {
  Script s;
  s.kind = Kind::Answer;
  s.answer = Answer::json(answer);
  s.delay = delay;
  return s;
}

Script Script::raw(int status, std::string contentType, std::string body, double delay) {
  Script s;
  s.kind = Kind::Answer;
  s.answer = Answer::raw(status, std::move(contentType), std::move(body));
  s.delay = delay;
  return s;
}

Script Script::fail(std::string message, double delay) {
  Script s;
  s.kind = Kind::Failure;
  s.failure = std::move(message);
  s.delay = delay;
  return s;
}

Script Script::never() {
  Script s;
  s.kind = Kind::Never;
  return s;
}

void splitUrl(const std::string& url, std::string* path, std::string* query) {
  std::string rest = url;
  if (const auto scheme = rest.find("://"); scheme != std::string::npos) {
    const auto slash = rest.find('/', scheme + 3);
    rest = slash == std::string::npos ? "/" : rest.substr(slash);
  }
  if (const auto hash = rest.find('#'); hash != std::string::npos) rest.resize(hash);
  const auto q = rest.find('?');
  *path = q == std::string::npos ? rest : rest.substr(0, q);
  *query = q == std::string::npos ? std::string() : rest.substr(q + 1);
  if (path->empty()) *path = "/";
}

InProcessTransport::InProcessTransport(std::shared_ptr<Service> service) : service_(std::move(service)) {}

void InProcessTransport::scriptOnce(const std::string& endpoint, Script script) {
  once_[endpoint].push_back(std::move(script));
}

void InProcessTransport::scriptAlways(const std::string& endpoint, Script script) {
  always_[endpoint] = std::move(script);
}

void InProcessTransport::clearScripts(const std::string& endpoint) {
  if (endpoint.empty()) {
    once_.clear();
    always_.clear();
  } else {
    once_.erase(endpoint);
    always_.erase(endpoint);
  }
}

std::optional<Script> InProcessTransport::takeScript(const std::string& endpoint) {
  if (auto it = once_.find(endpoint); it != once_.end() && !it->second.empty()) {
    Script s = std::move(it->second.front());
    it->second.pop_front();
    return s;
  }
  // The lasting script is copied, not moved, so it serves every later request.
  if (auto it = always_.find(endpoint); it != always_.end()) return it->second;
  return std::nullopt;
}

std::optional<RecordedRequest> InProcessTransport::lastRequest(const std::string& endpoint) const {
  const auto& all = service_->requests();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (endpoint.empty() || it->endpoint == endpoint) return *it;
  return std::nullopt;
}

std::size_t InProcessTransport::inFlight() const { return *inFlight_; }

net::Handle InProcessTransport::start(net::Request request, net::Completion done) {
  HttpRequest http;
  http.method = net::methodOf(request);
  splitUrl(net::urlOf(request), &http.path, &http.query);
  if (const auto* post = std::get_if<net::PostRequest>(&request)) {
    http.contentType = post->contentType;
    http.body = post->body;
  }
  // Recording happens before a script is chosen, so scripted and failed requests still appear in
  // requests().
  const RecordedRequest recorded = service_->record(http);

  auto pending = std::make_shared<Pending>();
  pending->done = std::move(done);
  pending->inFlight = inFlight_;
  pending->counted = true;
  ++*inFlight_;

  const Script script = takeScript(recorded.endpoint).value_or(Script::serve());
  const auto* get = std::get_if<net::GetRequest>(&request);
  // Nothing of the answer comes before its delay: a GET whose stall time-out is shorter ends
  // there, as the real transport ends it.
  const double stall = get && get->stallSeconds > 0 ? get->stallSeconds : 0.0;
  // For example, with stallSeconds 5, a delay of 8 or a Never script fails at 5 seconds with the
  // stall error, while a delay of 3 is answered normally.
  const bool stalls = stall > 0 && (script.kind == Script::Kind::Never || script.delay >= stall);
  // A Never script without a stall keeps its Pending alive with no task posted, so the request
  // stays in flight until the handle is dropped.
  if (script.kind == Script::Kind::Never && !stalls) return std::make_unique<InProcessHandle>(pending);

  net::Response response;
  if (script.kind == Script::Kind::Failure) {
    response.error = script.failure.empty() ? "transfer failed" : script.failure;
  } else if (script.kind != Script::Kind::Never) {
    // A Service script asks the core, which answers the recorded request, including the result of
    // its sign check.
    const Answer answer = script.kind == Script::Kind::Answer ? script.answer : service_->respond(recorded);
    response.status = answer.status;
    response.contentType = answer.contentType;
    response.headers["content-type"] = answer.contentType;
    response.body = answer.body;
    // An answer larger than the request's cap is replaced by the cap's error, keeping no status or
    // body.
    if (const net::AnswerCap cap(request); !cap.admits(0, response.body.size())) {
      response = net::Response();
      response.error = cap.error();
    }
  }
  double delay = script.delay;
  if (stalls) {
    response = net::Response();
    response.error = net::stalledError(stall);
    delay = stall;
  }
  const std::string saveTo = get ? get->saveToFile : std::string();

  std::weak_ptr<Pending> weak = pending;
  // The task captures only the weak pointer, so it never keeps Pending alive; once the handle is
  // gone, the lock fails and nothing runs.
  pending->task = base::postDelayed(delay, [weak, saveTo, response = std::move(response)]() mutable {
    auto p = weak.lock();
    if (!p || !p->done) return;
    p->task = 0;
    p->settle();
    if (!saveTo.empty() && response.ok()) {
      // Saved only when the download completes, as the real transport does.
      if (response.status < 200 || response.status > 299) {
        response.error = "status " + std::to_string(response.status);
      } else if (!saveAtomically(saveTo, response.body)) {
        response.error = "cannot save " + saveTo;
      }
      // A download answer never carries its body, whether it was saved or not; a non-2xx status
      // becomes an error, and the file is not written.
      response.body.clear();
    }
    // done is moved out and cleared first, so a completion that drops its handle does not destroy
    // the function it is running in.
    net::Completion d = std::move(p->done);
    p->done = nullptr;
    d(std::move(response));
  });
  return std::make_unique<InProcessHandle>(pending);
}

}  // namespace service
