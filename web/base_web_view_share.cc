// The sharing half of the web-page screen: the share sheet's items, the WeChat, Sina Weibo and
// Tencent Weibo senders, the copy of the promotion link and the alerts they raise.

#include <memory>
#include <string>

#include "core/tool.h"
#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/settings.h"
#include "platform/sdk/weibo_sdk.h"
#include "platform/sdk/wx_api.h"
#include "platform/ui/application.h"
#include "platform/ui/pasteboard.h"
#include "web/base_web_view_ctrl.h"

namespace {

// The picture every share carries (bundle image; thumbnail and picture alike).
constexpr const char* kShareImage = "170*170.png";

struct ShareItem {
  const char* icon;
  const char* title;
};
constexpr ShareItem kShareItems[] = {
    {"icon_WXTimeline", "朋友圈"},
    {"icon_WX", "微信好友"},
    {"icon_Sina", "新浪微博"},
    {"icon_TC", "腾讯微博"},
};
constexpr int kShareItemCount = static_cast<int>(sizeof(kShareItems) / sizeof(kShareItems[0]));

// The service's QQ group as the share texts show it. A group that was never stored shows as
// nothing rather than as "(null)" in a message other people read.
std::string qqGroupText() { return base::textValue(Tool::GetQqGroup()); }

// The extra entries every Weibo request carries; Weibo hands them back with its answer.
base::Json weiboUserInfo(const std::string& fromKey) {
  return base::Json{{fromKey, "ExpandViewCtrl"},
                    {"Other_Info_1", 123},
                    {"Other_Info_2", base::Json::array({"obj1", "obj2"})},
                    {"Other_Info_3", base::Json{{"key1", "obj1"}, {"key2", "obj2"}}}};
}

}  // namespace

std::shared_ptr<AppDelegateBase> BaseWebViewCtrl::appDelg() const { return Tool::appDlg(); }

// ---- the promotion buttons ----

void BaseWebViewCtrl::showShareView(ui::View* sender) {
  (void)sender;
  auto sheet = AWActionSheet::initwithIconSheetDelegate(weakSelf(), kShareItemCount);
  sheet->showInView(*view());
}

void BaseWebViewCtrl::copySelfUrl(ui::View* sender) {
  (void)sender;
  if (base::isEmptyValue(base::Json(Tool::GetUID()))) return;
  ui::Pasteboard::general().setString(Tool::makeSelfShareUrl());
  ui::showAlert(std::string("成功拷贝专属推广地址"), std::nullopt, "确定");
}

// ---- the share sheet's items ----

int BaseWebViewCtrl::numberOfItemsInActionSheet() { return kShareItemCount; }

std::shared_ptr<AWActionSheetCell> BaseWebViewCtrl::cellForActionAtIndex(int index) {
  auto cell = ui::make<AWActionSheetCell>();
  cell->index = index;
  if (index >= 0 && index < kShareItemCount) {
    const ShareItem& item = kShareItems[index];
    cell->iconView()->setImage(ui::Image::named(item.icon));
    cell->titleLabel()->setText(std::string(item.title));
    cell->setName(item.icon);
  }
  return cell;
}

void BaseWebViewCtrl::DidTapOnItemAtIndex(int index) {
  base::logf("tap on %d", std::to_string(index));
  switch (index) {
    case 0:
    case 1:
      checkWeiXinWithIndex(index);
      break;
    case 2:
      SinaMessageToShare();
      break;
    case 3:
      // Without a Tencent Weibo client nothing answers: the HUD stays until the page is left.
      showHudWithText(std::string("正在分享腾讯微博"));
      if (wbapi) wbapi->checkAuthValid(weakSelf());
      break;
    default:
      break;
  }
}

// ---- WeChat ----

void BaseWebViewCtrl::showTaggedAlert(const std::string& title, const std::string& message, int tag) {
  auto alert = ui::AlertView::make(title, message, weakSelf(), std::string("取消"), {"确定"});
  alert->setTag(tag);
  alert->show();
}

void BaseWebViewCtrl::checkWeiXinWithIndex(int index) {
  // The support test comes first: it also fails when WeChat is missing altogether.
  if (!sdk::WXApi::isWXAppSupportApi()) {
    showTaggedAlert("当前微信版本不支持此功能", "是否要安装最新微信", kTagWXUnsupported);
    return;
  }
  if (!sdk::WXApi::isWXAppInstalled()) {
    showTaggedAlert("没有安装微信", "是否要安装微信", kTagWXNotInstalled);
    return;
  }
  if (index == 0) {
    sendLinkContentToWXTimeline();
  } else if (index == 1) {
    sendLinkContentToWXSession();
  }
}

void BaseWebViewCtrl::sendLinkContentToWXTimeline() {
  sendLinkContentToWX(sdk::WXSceneTimeline, "订阅号:pintavo88,官方Q群:%@");
}

void BaseWebViewCtrl::sendLinkContentToWXSession() {
  sendLinkContentToWX(sdk::WXSceneSession, "动动手指就可以赚钱的应用,可关注订阅号:pintavo88,官方Q群:%@");
}

void BaseWebViewCtrl::sendLinkContentToWX(int scene, const std::string& descriptionFormat) {
  appDelg()->currentSDK = 0;
  sdk::SendMessageToWXReq req;
  req.bText = false;
  req.message.title = "沐岚";
  req.message.description = base::format(descriptionFormat, {qqGroupText()});
  req.message.thumbImageName = kShareImage;
  req.message.webpageUrl = Tool::makeSelfShareUrl();
  req.scene = scene;
  sdk::WXApi::sendReq(req);
}

// ---- Sina Weibo ----

void BaseWebViewCtrl::SinaMessageToShare() {
  appDelg()->currentSDK = 1;
  auto request = std::make_shared<sdk::WBSendMessageToWeiboRequest>();
  request->message.text =
      base::format("沐岚APP!是一个会赚钱的APP,点击下载马上赚钱,快来行动,@口袋金库-星衡科技 官方Q群:%@,下载地址: %@",
                   {qqGroupText(), Tool::makeSelfShareUrl()});
  // A picture that cannot be read is left out: the text still goes.
  std::optional<std::string> bytes;
  if (auto path = base::Files::pathForResource("170*170", "png")) bytes = base::Files::readFile(*path);
  if (bytes) {
    request->message.imageObject = sdk::WBImageObject{kShareImage, std::move(*bytes)};
  } else {
    base::log("share picture 170*170.png is missing from the bundle; sharing the text only");
  }
  request->userInfo = weiboUserInfo("ShareMessageFrom");
  request->shouldOpenWeiboAppInstallPageIfNotInstalled = true;
  sdk::WeiboSDK::sendRequest(request);
}

void BaseWebViewCtrl::ssoButtonPressed() {
  auto request = std::make_shared<sdk::WBAuthorizeRequest>();
  request->redirectURI = base::Settings::get("productSite", "");
  request->scope = "all";
  request->userInfo = weiboUserInfo("SSO_From");
  sdk::WeiboSDK::sendRequest(request);
}

void BaseWebViewCtrl::ssoOutButtonPressed() {
  sdk::WeiboSDK::logOutWithToken(appDelg()->wbtoken.value_or(std::string()), "user1");
}

// ---- Tencent Weibo ----

void BaseWebViewCtrl::didCheckAuthValid(bool bResult, const std::string& suggest) {
  (void)suggest;
  base::logf("bResult %hhd", std::string(bResult ? "1" : "0"));
  if (bResult) {
    TCWeiBoShare();
  } else {
    showTaggedAlert("检测到没有授权腾讯微博", "是否授权认证", kTagTCNotAuthorised);
  }
}

void BaseWebViewCtrl::TCWeiBoOnLog() {
  showHudWithText(std::nullopt);
  appDelg()->currentSDK = 2;
  if (wbapi) wbapi->loginWithDelegate(weakSelf(), self());
}

void BaseWebViewCtrl::DidAuthFinished(TCWBApi& api) {
  (void)api;
  // The authorisation's token stays out of the log.
  base::log("Tencent Weibo authorisation finished");
  TCWeiBoShare();
}

void BaseWebViewCtrl::DidAuthFailWithError(const std::string& error) {
  base::logf("get token error, errcode = %@", error);
  showTaggedAlert("腾讯微博认证失败", "重新认证", kTagTCAuthFailed);
}

void BaseWebViewCtrl::TCWeiBoShare() {
  appDelg()->currentSDK = 2;
  if (!wbapi) return;
  const base::Json params{{"format", "json"},
                          {"content", base::format("沐岚,一个会赚钱的应用宝APP,官方Q群－%@ @口袋金库,应用地址:%@",
                                                   {qqGroupText(), Tool::makeSelfShareUrl()})},
                          {"pic", kShareImage}};
  wbapi->requestWithParams(params, "t/add_pic", "POST", weakSelf());
}

void BaseWebViewCtrl::didReceiveRawData(const std::string& data, int reqNo) {
  (void)reqNo;
  hideHud();
  base::logf("didReceiveRawData   result -----= %@", data);
  ui::showAlert(std::string("腾讯微博分享成功"), std::nullopt, "OK");
}

void BaseWebViewCtrl::didFailWithError(const std::string& error, int reqNo) {
  (void)reqNo;
  base::logf("refresh token error, errcode = %@", error);
}

// ---- alerts ----

void BaseWebViewCtrl::clickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
  if (buttonIndex != 1) return;
  switch (alert.tag()) {
    case kTagTCAuthFailed:
    case kTagTCNotAuthorised:
      TCWeiBoOnLog();
      break;
    case kTagWXNotInstalled:
    case kTagWXUnsupported:
      ui::Application::shared().openURL(sdk::WXApi::getWXAppInstallUrl());
      break;
    default:
      break;
  }
}
