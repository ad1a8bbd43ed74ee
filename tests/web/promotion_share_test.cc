/*
 * Tests the promotion screen's sharing: a BaseWebViewCtrl in promotion mode on a navigation stack,
 * with a shared AppDelegateBase holding the saved user identifier and QQ group. The share button
 * opens an AWActionSheet whose icon delegate is the screen. Tapping an item routes to WeChat, Sina
 * Weibo or Tencent Weibo through their SDK fakes, and state_->currentSDK is set once a share is
 * sent. The copy button puts the promotion link on the pasteboard. Tests check the requests and
 * texts sent, the install and authorisation alerts with their tags, and that a sheet does not keep
 * the screen alive.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app_delegate_base.h"
#include "core/tool.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/settings.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device.h"
#include "platform/sdk/weibo_sdk.h"
#include "platform/sdk/wx_api.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/screen_render.h"
#include "platform/ui/touch.h"
#include "platform/ui/window.h"
#include "tests/web/web_fixture.h"
#include "web/base_web_view_ctrl.h"

namespace {

// The productSite setting followed by the uid saved in SetUp.
constexpr const char* kLink = "http://www.tuobi.local/?uid=12345";

// A Tencent Weibo client that records what it is asked; the test answers for it.
class FakeTCWBApi : public TCWBApi {
 public:
  void checkAuthValid(std::weak_ptr<TCWBApiDelegate> delegate) override {
    calls.push_back("checkAuthValid");
    // Only the delegate is kept, weakly, so the test can call its callbacks to answer for the
    // client.
    this->delegate = delegate;
  }
  void loginWithDelegate(std::weak_ptr<TCWBApiDelegate> delegate,
                         std::shared_ptr<ui::ViewController> presenting) override {
    calls.push_back("login");
    this->delegate = delegate;
    presentedOver = presenting;
  }
  void requestWithParams(const base::Json& p, const std::string& apiName, const std::string& httpMethod,
                         std::weak_ptr<TCWBApiDelegate> delegate) override {
    calls.push_back(httpMethod + " " + apiName);
    // Each post overwrites the parameters, so this holds the last request's.
    params = p;
    this->delegate = delegate;
  }
  std::vector<std::string> calls;
  base::Json params;
  std::weak_ptr<TCWBApiDelegate> delegate;
  // Held weakly so the fake does not keep the presenting screen alive.
  std::weak_ptr<ui::ViewController> presentedOver;
};

class PromotionShareTest : public webtest::WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    base::Settings::set("productSite", "http://www.tuobi.local");
    state_ = std::make_shared<AppDelegateBase>();
    AppDelegateBase::setShared(state_);
    // The share texts and the link read these saved values from the shared state.
    Tool::SaveUID(base::Json("12345"));
    Tool::SaveQqGroup(base::Json("318452177"));

    web_ = BaseWebViewCtrl::init();
    web_->setTitle("推广赚钱");
    // Promotion mode gives the screen its share and copy buttons.
    web_->setIsExpand(true);
    window_ = ui::Window::make();
    window_->setRootViewController(ui::NavigationController::make(web_));
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    window_.reset();
    web_.reset();
    WebTest::TearDown();
  }

  // Opens the share sheet with the page's button and taps the item with that title.
  void shareTo(const std::string& title) {
    // Control: the share button itself takes the tap and opens a sheet.
    ASSERT_EQ(ui::tapView(*web_->shareButton()), ui::TapResult::Control);
    auto sheet = std::dynamic_pointer_cast<AWActionSheet>(ui::ActionSheet::frontmost());
    ASSERT_TRUE(sheet);
    // Cells are found by their title text, not by index.
    auto cell = ui::findViewWithText(*sheet, title);
    ASSERT_TRUE(cell) << title;
    ASSERT_EQ(ui::tapView(*cell), ui::TapResult::Gesture);
    // Any item tap dismisses the sheet.
    EXPECT_FALSE(sheet->isVisible());
  }
  std::shared_ptr<ui::AlertView> alert() const { return ui::AlertQueue::shared().current(); }
  void writeBundleImage(const std::string& bytes) {
    // The share requests name this bundle file as their thumbnail or picture.
    ASSERT_TRUE(base::Files::writeFileAtomic(base::Files::bundleDir() / "170*170.png", bytes));
  }

  std::shared_ptr<AppDelegateBase> state_;
  std::shared_ptr<BaseWebViewCtrl> web_;
  std::shared_ptr<ui::Window> window_;
};

// Every tap on the share button opens a fresh sheet with the four targets in a two-row grid.
TEST_F(PromotionShareTest, ShareButtonOpensTheFourTargets) {
  ASSERT_EQ(ui::tapView(*web_->shareButton()), ui::TapResult::Control);
  auto sheet = std::dynamic_pointer_cast<AWActionSheet>(ui::ActionSheet::frontmost());
  ASSERT_TRUE(sheet);
  // The screen is the sheet's icon delegate and supplies the four items below.
  EXPECT_EQ(sheet->IconDelegate(), web_);
  // Four items make two rows, 2 × 105 = 210, on one page, so there is no page control.
  EXPECT_EQ(sheet->scrollView()->frame().height(), 210);
  EXPECT_FALSE(sheet->pageControl());
  const struct {
    const char* icon;
    const char* title;
    ui::Point centre;
  } expected[] = {{"icon_WXTimeline", "朋友圈", {320.0 / 6, 52.5}},
                  {"icon_WX", "微信好友", {160, 52.5}},
                  {"icon_Sina", "新浪微博", {5 * 320.0 / 6, 52.5}},
                  {"icon_TC", "腾讯微博", {320.0 / 6, 157.5}}};
  ASSERT_EQ(sheet->items().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& cell = sheet->items()[i];
    EXPECT_EQ(cell->index, static_cast<int>(i));
    EXPECT_EQ(cell->iconView()->image(), ui::Image::named(expected[i].icon));
    EXPECT_EQ(cell->titleLabel()->text(), expected[i].title);
    EXPECT_EQ(cell->center(), expected[i].centre);
    // Every cell is on screen, the fourth on the second row at y 157.5.
    EXPECT_TRUE(ui::isVisible(*cell)) << i;
  }
  const std::string screen = ui::renderScreen(*window_);
  // The render lists the sheet's Cancel button, the titles and an icon name.
  for (const char* text : {"[sheet] [0: Cancel]", "朋友圈", "微信好友", "新浪微博", "腾讯微博", "icon_Sina"})
    EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
  ASSERT_TRUE(sheet->tapButton("Cancel"));
  EXPECT_TRUE(sdk::WXApi::sentRequests().empty());
  // Cancel sends nothing and leaves currentSDK at -1, the value for no share.
  EXPECT_EQ(state_->currentSDK, -1);

  ASSERT_EQ(ui::tapView(*web_->shareButton()), ui::TapResult::Control);
  // A second tap opens a new sheet, not the dismissed one.
  EXPECT_NE(ui::ActionSheet::frontmost(), sheet);
  EXPECT_TRUE(ui::ActionSheet::frontmost());
}

// The support test comes first, then the installation test, then the message goes out.
TEST_F(PromotionShareTest, WeChatShareOrAskToInstall) {
  struct Case {
    const char* name;
    bool installed, supported;
    const char* item;
    int alertTag;  // 0: none, the message is sent
    int scene;
    const char* description;
  } cases[] = {
      {"timeline", true, true, "朋友圈", 0, sdk::WXSceneTimeline, "订阅号:pintavo88,官方Q群:318452177"},
      {"chat", true, true, "微信好友", 0, sdk::WXSceneSession,
       "动动手指就可以赚钱的应用,可关注订阅号:pintavo88,官方Q群:318452177"},
      {"too old", true, false, "朋友圈", 123, 0, ""},
      {"missing", false, true, "微信好友", 123, 0, ""},
      {"missing, no support either", false, false, "朋友圈", 123, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // WeChat's fake and the alert queue are reset, so each case sees only its own request or
    // alert.
    sdk::WXApi::reset();
    ui::AlertQueue::shared().reset();
    state_->currentSDK = -1;
    sdk::WXApi::setInstalled(c.installed);
    sdk::WXApi::setSupportApi(c.supported);
    shareTo(c.item);
    // A missing or too-old WeChat shows the same alert with tag 123 and sends nothing.
    if (c.alertTag) {
      ASSERT_TRUE(alert());
      EXPECT_EQ(alert()->tag(), c.alertTag);
      EXPECT_EQ(alert()->title(), "当前微信版本不支持此功能");
      EXPECT_EQ(alert()->message(), "是否要安装最新微信");
      EXPECT_EQ(alert()->buttonTitles(), (std::vector<std::string>{"取消", "确定"}));
      EXPECT_TRUE(sdk::WXApi::sentRequests().empty());
      EXPECT_EQ(state_->currentSDK, -1);
      continue;
    }
    EXPECT_FALSE(alert());
    ASSERT_EQ(sdk::WXApi::sentRequests().size(), 1u);
    const auto& req = sdk::WXApi::sentRequests()[0];
    // With bText false the message is a web page, not plain text.
    EXPECT_FALSE(req.bText);
    // Timeline and chat differ only in scene and description; the title, thumbnail and link are
    // shared.
    EXPECT_EQ(req.scene, c.scene);
    EXPECT_EQ(req.message.title, "沐岚");
    EXPECT_EQ(req.message.description, c.description);
    EXPECT_EQ(req.message.thumbImageName, "170*170.png");
    EXPECT_EQ(req.message.webpageUrl, kLink);
    // currentSDK 0 marks WeChat as the service in use once the message is sent.
    EXPECT_EQ(state_->currentSDK, 0);
  }
}

// "确定" of an install alert opens WeChat's install page; "取消" does nothing.
TEST_F(PromotionShareTest, InstallAlertsOpenTheInstallPage) {
  for (int tag : {BaseWebViewCtrl::kTagWXNotInstalled, BaseWebViewCtrl::kTagWXUnsupported}) {
    for (const char* button : {"取消", "确定"}) {
      SCOPED_TRACE(std::to_string(tag) + button);
      ui::Application::shared().reset();
      // The alert is built directly with the screen as its delegate, so only the screen's alert
      // handling is exercised.
      auto a = ui::AlertView::make(std::string("t"), std::string("m"), web_, std::string("取消"), {"确定"});
      a->setTag(tag);
      a->show();
      ASSERT_TRUE(ui::AlertQueue::shared().tapButton(button));
      // Only 确定 opens the install page; 取消 leaves openedURLs empty.
      const bool ok = std::string(button) == "确定";
      EXPECT_EQ(ui::Application::shared().openedURLs(),
                ok ? std::vector<std::string>{sdk::WXApi::getWXAppInstallUrl()} : std::vector<std::string>{});
    }
  }
  // Through the screen: WeChat missing, the alert's "确定".
  sdk::WXApi::setInstalled(false);
  ui::Application::shared().reset();
  // With WeChat missing, the item tap leads to the install alert.
  shareTo("朋友圈");
  ASSERT_TRUE(ui::AlertQueue::shared().tapButton("确定"));
  EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{sdk::WXApi::getWXAppInstallUrl()});
  EXPECT_FALSE(alert());
}

TEST_F(PromotionShareTest, SinaWeiboShare) {
  // The explicit length 13 keeps the embedded NUL byte and the bytes after it, which conversion
  // from a plain literal would cut off.
  writeBundleImage(std::string("\x89PNG\r\n\x1a\n\0data", 13));
  shareTo("新浪微博");
  // currentSDK 1 marks Sina Weibo.
  EXPECT_EQ(state_->currentSDK, 1);
  ASSERT_EQ(sdk::WeiboSDK::sentRequests().size(), 1u);
  auto req = std::dynamic_pointer_cast<sdk::WBSendMessageToWeiboRequest>(sdk::WeiboSDK::sentRequests()[0]);
  ASSERT_TRUE(req);
  EXPECT_EQ(req->message.text,
            "沐岚APP!是一个会赚钱的APP,点击下载马上赚钱,快来行动,@口袋金库-星衡科技 官方Q群:318452177,下载地址: "
            "http://www.tuobi.local/?uid=12345");
  ASSERT_TRUE(req->message.imageObject);
  // The image goes out byte for byte as read from the bundle file.
  EXPECT_EQ(req->message.imageObject->imageData, std::string("\x89PNG\r\n\x1a\n\0data", 13));
  // Asks the Weibo client to open its install page when the app is missing.
  EXPECT_TRUE(req->shouldOpenWeiboAppInstallPageIfNotInstalled);
  EXPECT_EQ(req->userInfo, base::Json::parse(R"({"ShareMessageFrom":"ExpandViewCtrl","Other_Info_1":123,
      "Other_Info_2":["obj1","obj2"],"Other_Info_3":{"key1":"obj1","key2":"obj2"}})"));
  EXPECT_FALSE(alert());

  // Weibo missing: the client is asked to open Weibo's install page. A picture that cannot be
  // read stays out, the text still goes.
  std::filesystem::remove(base::Files::bundleDir() / "170*170.png");
  // With the file gone and Weibo marked missing, the request is still sent, only without an image.
  sdk::WeiboSDK::setInstalled(false);
  base::LogCapture log;
  shareTo("新浪微博");
  ASSERT_EQ(sdk::WeiboSDK::sentRequests().size(), 2u);
  auto second = std::dynamic_pointer_cast<sdk::WBSendMessageToWeiboRequest>(sdk::WeiboSDK::sentRequests()[1]);
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->message.imageObject);
  EXPECT_EQ(second->message.text, req->message.text);
  // The last recorded SDK call opens Weibo's install page.
  EXPECT_EQ(sdk::WeiboSDK::calls().back(), "openInstallPage");
  // The screen logs the tapped index, and Sina Weibo is item 2.
  EXPECT_TRUE(log.contains("tap on 2"));
}

// A QQ group that was never stored leaves its place in the texts empty.
TEST_F(PromotionShareTest, MissingQqGroupShowsNothing) {
  // Removes the group saved in SetUp.
  base::UserDefaults::standard().removeObject("qqgroup");
  shareTo("朋友圈");
  ASSERT_EQ(sdk::WXApi::sentRequests().size(), 1u);
  // The description keeps its label, with nothing after it.
  EXPECT_EQ(sdk::WXApi::sentRequests()[0].message.description, "订阅号:pintavo88,官方Q群:");
}

TEST_F(PromotionShareTest, CopyPutsTheLinkOnThePasteboard) {
  ASSERT_EQ(ui::tapView(*web_->copyButton()), ui::TapResult::Control);
  // The copy button puts kLink on the pasteboard.
  EXPECT_EQ(ui::Pasteboard::general().string(), kLink);
  ASSERT_TRUE(alert());
  EXPECT_EQ(alert()->title(), "成功拷贝专属推广地址");
  // The success alert has a title, no message and one button.
  EXPECT_FALSE(alert()->message());
  EXPECT_EQ(alert()->buttonTitles(), std::vector<std::string>{"确定"});
  // Its "确定" does nothing further.
  ASSERT_TRUE(ui::AlertQueue::shared().tapButton("确定"));
  EXPECT_FALSE(alert());
  EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
  // Copying leaves currentSDK alone.
  EXPECT_EQ(state_->currentSDK, -1);

  // Without a user identifier nothing happens.
  for (const char* uid : {"", "(null)"}) {
    SCOPED_TRACE(uid);
    ui::Pasteboard::general().reset();
    // An empty uid and (null) both count as missing, as they do for the web address.
    Tool::SaveUID(base::Json(uid));
    ASSERT_EQ(ui::tapView(*web_->copyButton()), ui::TapResult::Control);
    // Nothing is copied and no alert shows.
    EXPECT_FALSE(ui::Pasteboard::general().string());
    EXPECT_FALSE(alert());
  }
}

// Without a Tencent Weibo client nothing answers: the HUD stays over the page.
TEST_F(PromotionShareTest, TencentWithoutClientKeepsTheHud) {
  shareTo("腾讯微博");
  // Even a minute later nothing has answered, so the HUD with its sharing label is still up.
  loop().fastForwardBy(60);
  ASSERT_TRUE(web_->hudHelpers().HUD());
  EXPECT_TRUE(web_->hudHelpers().HUD()->isShowing());
  EXPECT_EQ(web_->hudHelpers().HUD()->labelText(), "正在分享腾讯微博");
  EXPECT_FALSE(alert());
  // currentSDK stays unset until something is posted.
  EXPECT_EQ(state_->currentSDK, -1);
}

// With a client: a valid authorisation posts at once; otherwise the user is asked to log in.
TEST_F(PromotionShareTest, TencentWithClient) {
  auto api = std::make_shared<FakeTCWBApi>();
  // wbapi is the screen's Tencent client; setting it sends the share through the fake.
  web_->wbapi = api;
  shareTo("腾讯微博");
  // The share first asks whether the authorisation is still valid, passing the screen as delegate.
  ASSERT_EQ(api->calls, std::vector<std::string>{"checkAuthValid"});
  auto delegate = api->delegate.lock();
  ASSERT_EQ(delegate, web_);

  // A valid authorisation posts at once to t/add_pic with the content, json format and bundle
  // picture, and sets currentSDK to 2.
  delegate->didCheckAuthValid(true, "");
  ASSERT_EQ(api->calls.back(), "POST t/add_pic");
  EXPECT_EQ(state_->currentSDK, 2);
  EXPECT_EQ(api->params, (base::Json{{"format", "json"},
                                     {"content",
                                      "沐岚,一个会赚钱的应用宝APP,官方Q群－318452177 @口袋金库,应用地址:"
                                      "http://www.tuobi.local/?uid=12345"},
                                     {"pic", "170*170.png"}}));
  // ret 0 in the raw reply counts as success: the HUD hides after a second and a success alert
  // with one OK button shows.
  delegate->didReceiveRawData(R"({"ret":0})", 1);
  loop().fastForwardBy(1.0);
  EXPECT_FALSE(web_->hudHelpers().HUD());
  ASSERT_TRUE(alert());
  EXPECT_EQ(alert()->title(), "腾讯微博分享成功");
  EXPECT_EQ(alert()->buttonTitles(), std::vector<std::string>{"OK"});
  ASSERT_TRUE(ui::AlertQueue::shared().tapButton("OK"));

  // Not authorised: tag 121; "取消" does nothing, "确定" logs in over the screen.
  state_->currentSDK = -1;
  // An invalid authorisation asks through an alert with tag 121.
  delegate->didCheckAuthValid(false, "");
  ASSERT_TRUE(alert());
  EXPECT_EQ(alert()->tag(), 121);
  EXPECT_EQ(alert()->title(), "检测到没有授权腾讯微博");
  ASSERT_TRUE(ui::AlertQueue::shared().tapButton("取消"));
  // 取消 sends nothing, so the last call is still the earlier post.
  EXPECT_EQ(api->calls.back(), "POST t/add_pic");
  delegate->didCheckAuthValid(false, "");
  ASSERT_TRUE(ui::AlertQueue::shared().tapButton("确定"));
  // 确定 starts a login presented over the screen, sets currentSDK to 2 and shows a HUD with an
  // empty label.
  EXPECT_EQ(api->calls.back(), "login");
  EXPECT_EQ(api->presentedOver.lock(), web_);
  EXPECT_EQ(state_->currentSDK, 2);
  ASSERT_TRUE(web_->hudHelpers().HUD());
  EXPECT_EQ(web_->hudHelpers().HUD()->labelText(), "");

  // A failed login: tag 120, whose "确定" logs in again; a finished one posts.
  delegate->DidAuthFailWithError("denied");
  // A failed login shows an alert with tag 120, and its 确定 starts another login.
  ASSERT_TRUE(alert());
  EXPECT_EQ(alert()->tag(), 120);
  EXPECT_EQ(alert()->title(), "腾讯微博认证失败");
  EXPECT_EQ(alert()->message(), "重新认证");
  ASSERT_TRUE(ui::AlertQueue::shared().tapButton("确定"));
  EXPECT_EQ(api->calls.back(), "login");
  // A finished login posts right away.
  delegate->DidAuthFinished(*api);
  EXPECT_EQ(api->calls.back(), "POST t/add_pic");
  // A failed post is only logged.
  base::LogCapture log;
  // A failed request shows no alert; only its error code goes into the log.
  delegate->didFailWithError("timeout", 2);
  EXPECT_TRUE(log.contains("refresh token error, errcode = timeout"));
  EXPECT_FALSE(alert());
}

TEST_F(PromotionShareTest, WeiboAuthorisationAndLogOut) {
  // The Weibo authorisation request carries productSite as its redirect, scope all and fixed user
  // info.
  web_->ssoButtonPressed();
  ASSERT_EQ(sdk::WeiboSDK::sentRequests().size(), 1u);
  auto auth = std::dynamic_pointer_cast<sdk::WBAuthorizeRequest>(sdk::WeiboSDK::sentRequests()[0]);
  ASSERT_TRUE(auth);
  EXPECT_EQ(auth->redirectURI, "http://www.tuobi.local");
  EXPECT_EQ(auth->scope, "all");
  EXPECT_EQ(auth->userInfo, base::Json::parse(R"({"SSO_From":"ExpandViewCtrl","Other_Info_1":123,
      "Other_Info_2":["obj1","obj2"],"Other_Info_3":{"key1":"obj1","key2":"obj2"}})"));
  // Logging out sends the token stored on the shared state.
  state_->wbtoken = "2.00abcSECRET";
  base::LogCapture log;
  web_->ssoOutButtonPressed();
  EXPECT_EQ(sdk::WeiboSDK::calls().back(), "logOutWithToken:<token>:user1");
  // No log line may carry the token's text.
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
}

// The sheet does not keep the screen: a screen gone before the tap is not called.
TEST_F(PromotionShareTest, SheetOutlivingTheScreen) {
  ASSERT_EQ(ui::tapView(*web_->shareButton()), ui::TapResult::Control);
  auto sheet = std::dynamic_pointer_cast<AWActionSheet>(ui::ActionSheet::frontmost());
  ASSERT_TRUE(sheet);
  auto cell = sheet->items()[0];
  std::weak_ptr<BaseWebViewCtrl> watch = web_;
  // Replacing the root and dropping web_ removes the screen's owners, and the loop runs any
  // pending work before the weak pointer is checked.
  window_->setRootViewController(std::make_shared<ui::ViewController>());
  web_.reset();
  loop().runUntilIdle();
  ASSERT_TRUE(watch.expired());
  // The tap still dismisses the sheet, and with the screen gone no WeChat request goes out.
  EXPECT_EQ(ui::tapView(*cell), ui::TapResult::Gesture);
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_TRUE(sdk::WXApi::sentRequests().empty());
}

}  // namespace
