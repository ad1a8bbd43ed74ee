#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/app_delegate_base.h"
#include "core/factory_made.h"
#include "core/hud_helpers.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_view.h"
#include "web/aw_action_sheet.h"
#include "web/tc_weibo_api.h"

// The in-app browser: shows one service page by address under the title its opener gives.
// Three ways of opening it: as a drawer's centre screen (setIsNormalWeb(true): the two drawer
// buttons in the bar), pushed as the promotion page (setIsExpand(true): the share and copy
// buttons under the page), or pushed plainly (back button only).
//
// On the promotion page the user spreads the promotion link (Tool::makeSelfShareUrl): the share
// button opens a sheet of four targets (WeChat timeline, WeChat chat, Sina Weibo, Tencent Weibo)
// and the copy button puts the link on the pasteboard. Before a share goes to an outside client,
// the screen records in the shared state (currentSDK) which client answers through the next
// incoming URL; the application's delegate shows the share's result.
//
//   auto web = BaseWebViewCtrl::init();
//   web->setTitle("帮助");
//   web->setUrl(Tool::GetHelpUrlString());
//   nav->pushViewController(web, true);
class BaseWebViewCtrl : public ui::ViewController,
                        public ui::WebViewDelegate,
                        public HudCarrier,
                        public AWActionSheetDelegate,
                        public ui::AlertViewDelegate,
                        public TCWBApiDelegate,
                        public FactoryMade<BaseWebViewCtrl> {
 public:
  // Makes the screen and builds its view at once, so the web view exists before the opener
  // sets the address; title, address and mode may then be set in any order.
  static std::shared_ptr<BaseWebViewCtrl> init();
  explicit BaseWebViewCtrl(PassKey);  // use init()

  void loadView() override;

  // The address shown; absent until a non-empty one was set.
  const std::optional<std::string>& url() const { return url_; }
  // Stores a non-empty address (not absent, "" or "(null)") and loads it with a GET; an
  // empty one is ignored.
  void setUrl(const std::optional<std::string>& url);
  const std::optional<std::string>& qTitle() const { return qTitle_; }
  // Stores a non-empty text and makes it the screen title; an empty one is ignored.
  void setQTitle(const std::optional<std::string>& title);
  // true: the drawer buttons "user" and "more" replace the back button. false: nothing.
  void setIsNormalWeb(bool on);
  // true: the page gets 30 points shorter and the two promotion buttons sit under it.
  // false: nothing.
  void setIsExpand(bool on);

  // Loads the stored address again (when there is one) and hides the reload view.
  void reloadWeb();
  // The back button: pops the screen, animated.
  void backToView(ui::View* sender);
  // The drawer buttons: toggle the drawer's left / right menu.
  void openLeftView();
  void openRightView();
  // The promotion buttons: a fresh share sheet over the page on every tap; the promotion link
  // to the pasteboard (with a confirmation) when a user identifier is stored.
  void showShareView(ui::View* sender);
  void copySelfUrl(ui::View* sender);

  // The share sheet's items: 0 WeChat timeline, 1 WeChat chat, 2 Sina Weibo, 3 Tencent Weibo.
  int numberOfItemsInActionSheet() override;
  std::shared_ptr<AWActionSheetCell> cellForActionAtIndex(int index) override;
  void DidTapOnItemAtIndex(int index) override;

  // Senders. The WeChat check asks for an install (tagged alert) when WeChat is too old or
  // missing, else shares to the timeline (index 0) or a chat (index 1).
  void checkWeiXinWithIndex(int index);
  void sendLinkContentToWXTimeline();
  void sendLinkContentToWXSession();
  void SinaMessageToShare();
  // Tencent Weibo: log in, and post the text with the picture.
  void TCWeiBoOnLog();
  void TCWeiBoShare();
  // Weibo authorisation and log-out with the stored token; no button of the screen offers them.
  void ssoButtonPressed();
  void ssoOutButtonPressed();

  // The install and authorisation alerts (by tag); only "确定" (index 1) acts.
  void clickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

  // Tencent Weibo client reports.
  void didCheckAuthValid(bool bResult, const std::string& suggest) override;
  void DidAuthFinished(TCWBApi& api) override;
  void DidAuthFailWithError(const std::string& error) override;
  void didReceiveRawData(const std::string& data, int reqNo) override;
  void didFailWithError(const std::string& error, int reqNo) override;

  // The shared application state the senders write currentSDK to.
  std::shared_ptr<AppDelegateBase> appDelg() const;

  // The Tencent Weibo client; none unless one is handed to the screen.
  std::shared_ptr<TCWBApi> wbapi;

  // Alert tags.
  static constexpr int kTagTCAuthFailed = 120;
  static constexpr int kTagTCNotAuthorised = 121;
  static constexpr int kTagWXNotInstalled = 122;
  static constexpr int kTagWXUnsupported = 123;

  // Web view reports.
  void webViewDidStartLoad(ui::WebView& w) override;
  void webViewDidFinishLoad(ui::WebView& w) override;
  void didFailLoadWithError(ui::WebView& w, const std::string& error) override;

  // Parts, for the openers' tests and the driver.
  const std::shared_ptr<ui::WebView>& webView() const { return webView_; }
  // Absent until the first failed load.
  const std::shared_ptr<ui::View>& reloadView() const { return reloadView_; }
  const std::shared_ptr<ui::Button>& shareButton() const { return shareButton_; }
  const std::shared_ptr<ui::Button>& copyButton() const { return copyButton_; }

 private:
  void loadStoredUrl();
  void showReloadView();
  void sendLinkContentToWX(int scene, const std::string& descriptionFormat);
  void showTaggedAlert(const std::string& title, const std::string& message, int tag);

  std::optional<std::string> url_, qTitle_;
  bool isExpand_ = false, isNormalWeb_ = false;
  std::shared_ptr<ui::WebView> webView_;
  std::shared_ptr<ui::View> reloadView_;
  std::shared_ptr<ui::Button> shareButton_, copyButton_;
};
