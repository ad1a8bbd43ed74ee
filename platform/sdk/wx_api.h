#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace sdk {

enum WXScene { WXSceneSession = 0, WXSceneTimeline = 1 };
enum WXErrCode { WXSuccess = 0, WXErrCodeCommon = -1, WXErrCodeUserCancel = -2, WXErrCodeSentFail = -3 };

// A web page shared as a media message.
struct WXMediaMessage {
  std::string title;
  std::string description;
  std::string thumbImageName;  // a bundle image name
  std::string webpageUrl;      // the web-page object's address
};

struct BaseReq {
  virtual ~BaseReq() = default;
};
// Share request: a media message (bText false) or a text, to a chat or the timeline.
struct SendMessageToWXReq : BaseReq {
  bool bText = false;
  std::string text;
  WXMediaMessage message;
  int scene = WXSceneSession;
};
// Requests WeChat sends to the client.
struct ShowMessageFromWXReq : BaseReq {
  std::string mediaObjectDescription;  // what the message's media object describes itself as
};
struct GetMessageFromWXReq : BaseReq {};
struct LaunchFromWXReq : BaseReq {};

struct BaseResp {
  virtual ~BaseResp() = default;
  int errCode = WXSuccess;
  std::string errStr;
};
struct SendMessageToWXResp : BaseResp {};
struct OtherWXResp : BaseResp {};  // any other kind of response

class WXApiDelegate {
 public:
  virtual ~WXApiDelegate() = default;
  virtual void onReq(const BaseReq& req) = 0;
  virtual void onResp(const BaseResp& resp) = 0;
};

// WeChat client stand-in. Every call is recorded; tests set whether WeChat is installed and
// queue what WeChat hands back through the next incoming URL.
class WXApi {
 public:
  static bool registerApp(const std::string& appId);
  static bool isWXAppInstalled();
  static bool isWXAppSupportApi();
  static std::string getWXAppInstallUrl();
  static bool sendReq(const SendMessageToWXReq& req);
  // True when the URL's scheme is the registered application identifier; then the next queued
  // response or request (if any) goes to the delegate before this returns.
  static bool handleOpenURL(const std::string& url, WXApiDelegate* delegate);

  // --- tests and the driver ---
  static const std::string& registeredAppId();
  static const std::vector<SendMessageToWXReq>& sentRequests();
  static const std::vector<std::string>& calls();  // "registerApp:<id>", "sendReq:<scene>", "handleOpenURL:<url>"
  static void setInstalled(bool installed);
  static void setSupportApi(bool supported);
  static void queueResponse(std::shared_ptr<BaseResp> resp);
  static void queueRequest(std::shared_ptr<BaseReq> req);
  static void reset();
};

}  // namespace sdk
