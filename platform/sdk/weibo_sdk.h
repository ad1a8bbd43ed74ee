#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/json.h"

namespace sdk {

enum WeiboSDKResponseStatusCode {
  WeiboSDKResponseStatusCodeSuccess = 0,
  WeiboSDKResponseStatusCodeUserCancel = -1,
  WeiboSDKResponseStatusCodeSentFail = -2,
  WeiboSDKResponseStatusCodeAuthDeny = -3,
  WeiboSDKResponseStatusCodeUserCancelInstall = -4,
  WeiboSDKResponseStatusCodeUnsupport = -99,
  WeiboSDKResponseStatusCodeUnknown = -100,
};

struct WBImageObject {
  std::string imageName;  // where the bytes came from (logs, tests)
  std::string imageData;  // raw image bytes
};

struct WBMessageObject {
  std::string text;
  std::optional<WBImageObject> imageObject;
};

struct WBBaseRequest {
  virtual ~WBBaseRequest() = default;
  base::Json userInfo;  // handed back with the answer as requestUserInfo
};
struct WBSendMessageToWeiboRequest : WBBaseRequest {
  WBMessageObject message;
  bool shouldOpenWeiboAppInstallPageIfNotInstalled = true;
};
struct WBAuthorizeRequest : WBBaseRequest {
  std::string redirectURI;
  std::string scope;
};
// A request Weibo sends to the client, asking it for a message.
struct WBProvideMessageForWeiboRequest : WBBaseRequest {};

struct WBBaseResponse {
  virtual ~WBBaseResponse() = default;
  int statusCode = WeiboSDKResponseStatusCodeSuccess;
  base::Json userInfo;
  base::Json requestUserInfo;
};
struct WBSendMessageToWeiboResponse : WBBaseResponse {};
struct WBAuthorizeResponse : WBBaseResponse {
  std::string userID;
  std::string accessToken;
};

class WeiboSDKDelegate {
 public:
  virtual ~WeiboSDKDelegate() = default;
  virtual void didReceiveWeiboRequest(const WBBaseRequest& request) = 0;
  virtual void didReceiveWeiboResponse(const WBBaseResponse& response) = 0;
};

// Sina Weibo client stand-in. Every call is recorded; tests queue what Weibo hands back
// through the next incoming URL, whose scheme is "wb" + the application key.
class WeiboSDK {
 public:
  static bool registerApp(const std::string& appKey);
  static void enableDebugMode(bool enabled);
  static bool isWeiboAppInstalled();
  // Records the request. Without Weibo installed a share request that asks for it records
  // that Weibo's install page was opened ("openInstallPage") and answers false.
  static bool sendRequest(std::shared_ptr<WBBaseRequest> request);
  static void logOutWithToken(const std::string& token, const std::string& tag);
  static bool handleOpenURL(const std::string& url, WeiboSDKDelegate* delegate);

  // --- tests and the driver ---
  static const std::string& registeredAppKey();
  static bool debugMode();
  static const std::vector<std::shared_ptr<WBBaseRequest>>& sentRequests();
  static const std::vector<std::string>& calls();
  static void setInstalled(bool installed);
  static void queueResponse(std::shared_ptr<WBBaseResponse> response);
  static void queueRequest(std::shared_ptr<WBBaseRequest> request);
  static void reset();
};

}  // namespace sdk
