/*
 * Records WeChat client calls in one process-wide state that tests inspect and drive. sendReq
 * copies each share request into the sent list and succeeds only while WeChat is marked installed.
 * handleOpenURL compares the URL's scheme with the lower-cased application identifier, then pops
 * one queued response or request for the delegate. reset restores every field's default.
 */
#include "platform/sdk/wx_api.h"

#include <variant>

#include "platform/sdk/url_scheme.h"

namespace sdk {

namespace {

using Incoming = std::variant<std::shared_ptr<BaseResp>, std::shared_ptr<BaseReq>>;

struct WXState {
  std::string appId;
  bool installed = true;
  bool supportApi = true;
  std::vector<SendMessageToWXReq> sent;
  std::vector<std::string> calls;
  std::deque<Incoming> incoming;
};

WXState& wx() {
  static WXState s;
  return s;
}

// Lower-cases byte by byte; the unsigned char cast keeps tolower defined for bytes above 127.
std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

bool WXApi::registerApp(const std::string& appId) {
  wx().calls.push_back("registerApp:" + appId);
  wx().appId = appId;
  return !appId.empty();
}

bool WXApi::isWXAppInstalled() { return wx().installed; }
// Support requires installation too, so setSupportApi(true) with installed false still gives
// false.
bool WXApi::isWXAppSupportApi() { return wx().installed && wx().supportApi; }
std::string WXApi::getWXAppInstallUrl() { return "https://itunes.apple.com/cn/app/id414478124"; }

bool WXApi::sendReq(const SendMessageToWXReq& req) {
  wx().calls.push_back("sendReq:" + std::to_string(req.scene));
  // Stored by value, so later changes to the caller's request do not show in sentRequests.
  wx().sent.push_back(req);
  return wx().installed;
}

bool WXApi::handleOpenURL(const std::string& url, WXApiDelegate* delegate) {
  auto& s = wx();
  s.calls.push_back("handleOpenURL:" + url);
  if (s.appId.empty() || urlScheme(url) != lower(s.appId)) return false;
  if (s.incoming.empty()) return true;
  Incoming next = std::move(s.incoming.front());
  s.incoming.pop_front();
  // Without a delegate, the popped item is discarded and the URL still counts as handled.
  if (!delegate) return true;
  if (auto* resp = std::get_if<std::shared_ptr<BaseResp>>(&next)) {
    if (*resp) delegate->onResp(**resp);
  } else if (auto req = std::get<std::shared_ptr<BaseReq>>(next)) {
    delegate->onReq(*req);
  }
  return true;
}

const std::string& WXApi::registeredAppId() { return wx().appId; }
const std::vector<SendMessageToWXReq>& WXApi::sentRequests() { return wx().sent; }
const std::vector<std::string>& WXApi::calls() { return wx().calls; }
void WXApi::setInstalled(bool installed) { wx().installed = installed; }
void WXApi::setSupportApi(bool supported) { wx().supportApi = supported; }
void WXApi::queueResponse(std::shared_ptr<BaseResp> resp) { wx().incoming.emplace_back(std::move(resp)); }
void WXApi::queueRequest(std::shared_ptr<BaseReq> req) { wx().incoming.emplace_back(std::move(req)); }
void WXApi::reset() { wx() = WXState{}; }

}  // namespace sdk
