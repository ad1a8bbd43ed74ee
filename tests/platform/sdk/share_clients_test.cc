/*
 * Tests of the recording share clients WXApi and WeiboSDK. Requests sent through them are recorded
 * for inspection, and answers queued beforehand are handed to a delegate, one per accepted URL, by
 * handleOpenURL. Two recorder delegates turn each delivered request or response into a short
 * string, so each test compares the order and content of deliveries as one vector. handleOpenURL
 * accepts only URLs whose scheme matches the registered app id, and refuses a URL when no app is
 * registered.
 */
#include <memory>
#include <string>
#include <vector>

#include "platform/sdk/weibo_sdk.h"
#include "platform/sdk/wx_api.h"
#include "tests/support/test_env.h"

namespace {

using namespace sdk;

// Records "launch" for a LaunchFromWXReq and "req" for any other request; records "share" with the
// errCode for a SendMessageToWXResp and "other" for any other response.
struct WXRecorder : WXApiDelegate {
  void onReq(const BaseReq& req) override {
    seen.push_back(dynamic_cast<const LaunchFromWXReq*>(&req) ? "launch" : "req");
  }
  void onResp(const BaseResp& resp) override {
    seen.push_back(dynamic_cast<const SendMessageToWXResp*>(&resp) ? "share " + std::to_string(resp.errCode) : "other");
  }
  std::vector<std::string> seen;
};

// An authorize response is recorded with its status and access token; any other response with its
// status and requestUserInfo dumped as compact JSON.
struct WBRecorder : WeiboSDKDelegate {
  void didReceiveWeiboRequest(const WBBaseRequest&) override { seen.push_back("request"); }
  void didReceiveWeiboResponse(const WBBaseResponse& resp) override {
    if (auto* auth = dynamic_cast<const WBAuthorizeResponse*>(&resp)) {
      seen.push_back("auth " + std::to_string(resp.statusCode) + " " + auth->accessToken);
    } else {
      seen.push_back("share " + std::to_string(resp.statusCode) + " " + resp.requestUserInfo.dump());
    }
  }
  std::vector<std::string> seen;
};

class ShareClientsTest : public testsupport::ManualClockTest {};

TEST_F(ShareClientsTest, WeChatRecordsSharesAndDeliversQueuedAnswersToItsOwnScheme) {
  WXApi::registerApp("wx4e7b2a9c1d3f5860");
  SendMessageToWXReq req;
  req.message = {"沐岚", "desc", "170*170.png", "http://www.tuobi.local/?uid=1"};
  req.scene = WXSceneTimeline;
  EXPECT_TRUE(WXApi::sendReq(req));
  ASSERT_EQ(WXApi::sentRequests().size(), 1u);
  EXPECT_EQ(WXApi::sentRequests()[0].message.webpageUrl, "http://www.tuobi.local/?uid=1");
  EXPECT_FALSE(WXApi::sentRequests()[0].bText);

  auto fail = std::make_shared<SendMessageToWXResp>();
  fail->errCode = WXErrCodeUserCancel;
  // Queued in this order: a default response (errCode 0), a launch request, then the cancelled
  // response. Accepted URLs deliver them first in, first out, whatever their kind, giving "share
  // 0", "launch", "share -2".
  WXApi::queueResponse(std::make_shared<SendMessageToWXResp>());
  WXApi::queueRequest(std::make_shared<LaunchFromWXReq>());
  WXApi::queueResponse(fail);
  WXRecorder d;
  EXPECT_FALSE(WXApi::handleOpenURL("wb2045861379://response", &d));  // another client's scheme
  EXPECT_FALSE(WXApi::handleOpenURL("not a url", &d));
  // The scheme is compared without regard to case, so the upper-case app id is accepted and
  // delivers the first queued item.
  EXPECT_TRUE(WXApi::handleOpenURL("WX4E7B2A9C1D3F5860://platformId=wechat", &d));
  EXPECT_TRUE(WXApi::handleOpenURL("wx4e7b2a9c1d3f5860://x", &d));
  EXPECT_TRUE(WXApi::handleOpenURL("wx4e7b2a9c1d3f5860://x", &d));
  EXPECT_TRUE(WXApi::handleOpenURL("wx4e7b2a9c1d3f5860://x", &d));  // nothing queued
  EXPECT_EQ(d.seen, (std::vector<std::string>{"share 0", "launch", "share -2"}));
}

TEST_F(ShareClientsTest, WeChatRefusesUrlsBeforeRegistrationAndReportsInstallState) {
  // The answer is queued while no app is registered; the refused URL below does not deliver it.
  WXApi::queueResponse(std::make_shared<SendMessageToWXResp>());
  WXRecorder d;
  EXPECT_FALSE(WXApi::handleOpenURL("wx://x", &d));
  EXPECT_TRUE(d.seen.empty());
  WXApi::setInstalled(false);
  EXPECT_FALSE(WXApi::isWXAppInstalled());
  EXPECT_FALSE(WXApi::isWXAppSupportApi());  // a missing WeChat supports nothing
  // An install URL is offered even though the client reports not installed.
  EXPECT_FALSE(WXApi::getWXAppInstallUrl().empty());
}

TEST_F(ShareClientsTest, WeiboRecordsRequestsAndDeliversAnswers) {
  WeiboSDK::registerApp("2045861379");
  WeiboSDK::enableDebugMode(true);
  EXPECT_TRUE(WeiboSDK::debugMode());
  auto share = std::make_shared<WBSendMessageToWeiboRequest>();
  share->message.text = "text";
  share->message.imageObject = WBImageObject{"170*170.png", "\x89PNG"};
  share->userInfo = {{"ShareMessageFrom", "ExpandViewCtrl"}};
  EXPECT_TRUE(WeiboSDK::sendRequest(share));
  WeiboSDK::setInstalled(false);
  // With the client marked not installed, sendRequest returns false. calls() shows the request is
  // still recorded and followed by openInstallPage.
  EXPECT_FALSE(WeiboSDK::sendRequest(share));
  // Boolean arguments are recorded as 1 or 0, as in "enableDebugMode:1".
  EXPECT_EQ(WeiboSDK::calls(), (std::vector<std::string>{"registerApp:2045861379", "enableDebugMode:1",
                                                         "sendRequest:share", "sendRequest:share", "openInstallPage"}));

  auto shareResp = std::make_shared<WBSendMessageToWeiboResponse>();
  // The request's user information is carried back on the response, so the recorder prints where
  // the share came from.
  shareResp->requestUserInfo = share->userInfo;
  auto auth = std::make_shared<WBAuthorizeResponse>();
  auth->statusCode = WeiboSDKResponseStatusCodeAuthDeny;
  auth->accessToken = "tok";
  WeiboSDK::queueResponse(shareResp);
  WeiboSDK::queueResponse(auth);
  WeiboSDK::queueRequest(std::make_shared<WBProvideMessageForWeiboRequest>());
  WBRecorder d;
  EXPECT_FALSE(WeiboSDK::handleOpenURL("wx4e7b2a9c1d3f5860://x", &d));
  // Three matching URLs deliver the two responses and then the request, in the order they were
  // queued; the authorize response's status prints as -3.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(WeiboSDK::handleOpenURL("wb2045861379://response", &d));
  EXPECT_EQ(d.seen,
            (std::vector<std::string>{"share 0 {\"ShareMessageFrom\":\"ExpandViewCtrl\"}", "auth -3 tok", "request"}));
}

}  // namespace
