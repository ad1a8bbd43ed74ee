#include "platform/net/transport.h"

#include <algorithm>
#include <sstream>

#include "platform/base/run_loop.h"
#include "platform/net/curl_transport.h"

namespace net {

// Shared by a request's handle (which owns it) and its completion (which only
// looks at it): tells detach() whether the completion has run, and tells the
// completion whether the handle waits to be let go.
struct Tether {
  bool finished = false;
  bool detached = false;
  std::weak_ptr<DetachedRequests> keeper;
};

// A transport's detached requests, each held until its completion has run.
struct DetachedRequests {
  std::map<const Tether*, Handle> handles;
};

namespace {

std::shared_ptr<Transport>& slot() {
  static std::shared_ptr<Transport> installed;
  return installed;
}

}  // namespace

const char* methodOf(const Request& request) { return std::holds_alternative<GetRequest>(request) ? "GET" : "POST"; }

const std::string& urlOf(const Request& request) {
  return std::visit([](const auto& r) -> const std::string& { return r.url; }, request);
}

double timeoutOf(const Request& request) {
  return std::visit([](const auto& r) { return r.timeoutSeconds; }, request);
}

AnswerCap::AnswerCap(const Request& request) : limit_(maxAnswerBytes()) {
  if (const auto* get = std::get_if<GetRequest>(&request); get && get->maxBytes > 0) {
    limit_ = std::min(limit_, get->maxBytes);
  }
}

std::string AnswerCap::error() const { return "answer larger than " + std::to_string(limit_) + " bytes"; }

std::string stalledError(double seconds) {
  std::ostringstream text;
  text << "no data received for " << seconds << " s";
  return text.str();
}

RequestHandle::~RequestHandle() = default;

Transport::Transport() : detached_(std::make_shared<DetachedRequests>()) {}

Transport::~Transport() {
  // Nothing completes them any more: cancel them (after this transport's own
  // members are gone, which their handles do not rely on).
  auto handles = std::move(detached_->handles);
  detached_->handles.clear();
  handles.clear();
}

std::size_t Transport::detachedCount() const { return detached_->handles.size(); }

Handle Transport::send(Request request, Completion done) {
  auto tether = std::make_shared<Tether>();
  tether->keeper = detached_;
  std::weak_ptr<Tether> weak = tether;
  Handle handle = start(std::move(request), [weak, done = std::move(done)](Response response) {
    auto t = weak.lock();  // keeps the tether while the completion runs, even if the handle goes
    if (t) t->finished = true;
    if (done) done(std::move(response));
    if (!t || !t->detached) return;
    auto keeper = t->keeper.lock();
    if (!keeper) return;
    auto it = keeper->handles.find(t.get());
    if (it == keeper->handles.end()) return;
    // Let go on the loop, so the handle is not destroyed inside its own completion.
    auto release = std::shared_ptr<RequestHandle>(std::move(it->second));
    keeper->handles.erase(it);
    base::post([release] {});
  });
  if (!handle) handle = std::make_unique<RequestHandle>();
  handle->tether_ = std::move(tether);
  return handle;
}

void detach(Handle handle) {
  if (!handle) return;
  const std::shared_ptr<Tether> tether = handle->tether_;
  if (!tether || tether->finished) return;  // nothing left to run: let it go now
  auto keeper = tether->keeper.lock();
  if (!keeper) return;  // its transport is gone; nothing would complete it
  tether->detached = true;
  keeper->handles.emplace(tether.get(), std::move(handle));
}

Transport& transport() {
  if (!slot()) slot() = std::make_shared<CurlTransport>();
  return *slot();
}

void setTransport(std::shared_ptr<Transport> t) { slot() = std::move(t); }

std::shared_ptr<Transport> currentTransport() {
  transport();
  return slot();
}

}  // namespace net
