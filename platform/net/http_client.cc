#include "platform/net/http_client.h"

#include <map>
#include <memory>

#include "platform/base/run_loop.h"
#include "platform/net/curl_transport.h"

namespace net {

namespace {

// What the caller of postForm/download holds: the transport's handle plus a
// hook that detach() uses to learn when the completion has run.
struct ClientState {
  bool finished = false;
  std::function<void()> onFinished;
};

class ClientHandle final : public RequestHandle {
 public:
  ClientHandle(Handle inner, std::shared_ptr<ClientState> state) : inner_(std::move(inner)), state_(std::move(state)) {}
  ~ClientHandle() override { state_->onFinished = nullptr; }
  const std::shared_ptr<ClientState>& state() const { return state_; }

 private:
  Handle inner_;
  std::shared_ptr<ClientState> state_;
};

std::map<std::uint64_t, Handle>& detached() {
  static std::map<std::uint64_t, Handle> handles;
  return handles;
}

Handle sendTracked(Request request, std::function<void(Response)> handle) {
  auto state = std::make_shared<ClientState>();
  std::weak_ptr<ClientState> weak = state;
  Handle inner = transport().send(std::move(request), [weak, handle = std::move(handle)](Response r) {
    handle(std::move(r));
    if (auto s = weak.lock()) {
      s->finished = true;
      if (auto hook = std::move(s->onFinished)) {
        s->onFinished = nullptr;
        hook();
      }
    }
  });
  return std::make_unique<ClientHandle>(std::move(inner), std::move(state));
}

}  // namespace

Handle postForm(const std::string& url, const Fields& fields, JsonSuccess ok, Failure fail, double timeoutSeconds) {
  Request request;
  request.method = "POST";
  request.url = url;
  request.contentType = kFormContentType;
  request.body = encodeForm(fields);
  request.fields = fields;
  request.timeoutSeconds = timeoutSeconds > 0 ? timeoutSeconds : defaultTimeout();
  return sendTracked(std::move(request), [ok = std::move(ok), fail = std::move(fail)](Response r) {
    std::string error;
    base::Value answer = checkAnswer(r, &error);
    if (answer) {
      if (ok) ok(*answer);
    } else if (fail) {
      fail(error);
    }
  });
}

Handle download(const std::string& url, const std::string& path, double timeoutSeconds,
                std::function<void(const Response&)> done) {
  Request request;
  request.method = "GET";
  request.url = url;
  request.saveToFile = path;
  request.timeoutSeconds = timeoutSeconds > 0 ? timeoutSeconds : defaultTimeout();
  return sendTracked(std::move(request), [done = std::move(done)](Response r) {
    if (done) done(r);
  });
}

void detach(Handle handle) {
  if (!handle) return;
  static std::uint64_t nextId = 1;
  const std::uint64_t id = nextId++;
  auto* client = dynamic_cast<ClientHandle*>(handle.get());
  if (client && client->state()->finished) return;  // already done: nothing to keep
  if (client) {
    // Released after the completion has returned (posted, so the handle is
    // not destroyed inside its own completion).
    client->state()->onFinished = [id] { base::post([id] { detached().erase(id); }); };
  }
  detached().emplace(id, std::move(handle));
}

}  // namespace net
