/*
 * Records Weibo client calls in one process-wide state that tests inspect and drive. Each public
 * call appends a text entry to the call log. sendRequest also keeps the request, and it reports
 * failure while the app is marked as not installed. Tests queue responses or requests, and each
 * handleOpenURL whose scheme is "wb" plus the registered key pops one and hands it to the
 * delegate. reset replaces the whole state, so every field returns to its default.
 */
#include "platform/sdk/weibo_sdk.h"

#include <variant>

#include "platform/sdk/url_scheme.h"

namespace sdk {

namespace {

using Incoming = std::variant<std::shared_ptr<WBBaseResponse>, std::shared_ptr<WBBaseRequest>>;

// installed starts true, so sends succeed until a test calls setInstalled(false); incoming keeps
// responses and requests in one first-in, first-out queue, so their relative order is preserved.
struct WeiboState {
  std::string appKey;
  bool debug = false;
  bool installed = true;
  std::vector<std::shared_ptr<WBBaseRequest>> sent;
  std::vector<std::string> calls;
  std::deque<Incoming> incoming;
};

// A function-local static, created on first use and shared by every WeiboSDK call.
WeiboState& wb() {
  static WeiboState s;
  return s;
}

std::string requestKind(const WBBaseRequest* r) {
  if (dynamic_cast<const WBSendMessageToWeiboRequest*>(r)) return "share";
  if (dynamic_cast<const WBAuthorizeRequest*>(r)) return "authorize";
  return "other";
}

}  // namespace

bool WeiboSDK::registerApp(const std::string& appKey) {
  wb().calls.push_back("registerApp:" + appKey);
  wb().appKey = appKey;
  return !appKey.empty();
}

void WeiboSDK::enableDebugMode(bool enabled) {
  wb().calls.push_back(std::string("enableDebugMode:") + (enabled ? "1" : "0"));
  wb().debug = enabled;
}

bool WeiboSDK::isWeiboAppInstalled() { return wb().installed; }

bool WeiboSDK::sendRequest(std::shared_ptr<WBBaseRequest> request) {
  auto& s = wb();
  // The kind is logged before the null check, so a null request still appears as
  // "sendRequest:other".
  s.calls.push_back("sendRequest:" + requestKind(request.get()));
  if (!request) return false;
  s.sent.push_back(request);
  // The request stays in sent even when this returns false.
  if (!s.installed) {
    auto* share = dynamic_cast<WBSendMessageToWeiboRequest*>(request.get());
    if (share && share->shouldOpenWeiboAppInstallPageIfNotInstalled) s.calls.push_back("openInstallPage");
    return false;
  }
  return true;
}

void WeiboSDK::logOutWithToken(const std::string& token, const std::string& tag) {
  // The token is not recorded: only that a log-out was asked for.
  wb().calls.push_back(std::string("logOutWithToken:") + (token.empty() ? "" : "<token>") + ":" + tag);
}

bool WeiboSDK::handleOpenURL(const std::string& url, WeiboSDKDelegate* delegate) {
  auto& s = wb();
  s.calls.push_back("handleOpenURL:" + url);
  if (s.appKey.empty() || urlScheme(url) != "wb" + s.appKey) return false;
  // A matching URL with nothing queued still counts as handled.
  if (s.incoming.empty()) return true;
  Incoming next = std::move(s.incoming.front());
  s.incoming.pop_front();
  // The queued item is consumed even without a delegate, so it is dropped rather than kept for the
  // next URL.
  if (!delegate) return true;
  if (auto* resp = std::get_if<std::shared_ptr<WBBaseResponse>>(&next)) {
    // A null queued pointer is popped but delivers nothing.
    if (*resp) delegate->didReceiveWeiboResponse(**resp);
  } else if (auto req = std::get<std::shared_ptr<WBBaseRequest>>(next)) {
    delegate->didReceiveWeiboRequest(*req);
  }
  return true;
}

const std::string& WeiboSDK::registeredAppKey() { return wb().appKey; }
bool WeiboSDK::debugMode() { return wb().debug; }
const std::vector<std::shared_ptr<WBBaseRequest>>& WeiboSDK::sentRequests() { return wb().sent; }
const std::vector<std::string>& WeiboSDK::calls() { return wb().calls; }
void WeiboSDK::setInstalled(bool installed) { wb().installed = installed; }
void WeiboSDK::queueResponse(std::shared_ptr<WBBaseResponse> response) {
  wb().incoming.emplace_back(std::move(response));
}
void WeiboSDK::queueRequest(std::shared_ptr<WBBaseRequest> request) { wb().incoming.emplace_back(std::move(request)); }
void WeiboSDK::reset() { wb() = WeiboState{}; }

}  // namespace sdk
