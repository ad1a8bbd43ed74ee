/*
 * Builds the in-app browser's view and drives its page loads. loadView makes a web view sized to
 * the screen minus the bars, plus a back button. setUrl and reloadWeb both load through
 * loadStoredUrl. The web view's reports switch the network indicator and the HUD; a failed load
 * shows a tap-to-reload view, built on the first failure and afterwards only shown or hidden.
 * Setters ignore empty text and false flags, so no call undoes a mode. webView_ must exist before
 * setUrl or the mode setters run, which init ensures.
 */
#include "web/base_web_view_ctrl.h"

#include "core/bind.h"
#include "core/tool.h"
#include "platform/base/json.h"
#include "platform/device/device.h"
#include "platform/ui/bar_items.h"
#include "platform/ui/drawer_controller.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"

namespace {

// The status bar (20) and the navigation bar (44) above the page.
constexpr double kBarsHeight = 64;
// The promotion buttons' row under a shortened page.
constexpr double kPromotionRow = 30;

// Absent text counts as empty at once; present text is wrapped in Json and judged by
// base::isEmptyValue.
bool isEmptyText(const std::optional<std::string>& text) { return !text || base::isEmptyValue(base::Json(*text)); }

}  // namespace

std::shared_ptr<BaseWebViewCtrl> BaseWebViewCtrl::init() {
  auto screen = create();
  // Reading view() runs loadView, so webView_ exists before the opener calls setUrl,
  // setIsNormalWeb or setIsExpand, which all use it directly.
  screen->view();
  return screen;
}

// The HUD gets a getter rather than a view, and asks it for the view to cover when it is shown.
BaseWebViewCtrl::BaseWebViewCtrl(PassKey) : HudCarrier([this] { return view(); }) {}

void BaseWebViewCtrl::loadView() {
  ViewController::loadView();
  const ui::Rect screen = ui::Screen::bounds();
  view()->setBackgroundColor(ui::Color::white());

  // The top-edge layout and the swipe-back gesture are set up only from system version 7.0 on.
  if (device::Device::systemVersionNumber() >= 7.0) {
    setEdgesForExtendedLayout(ui::RectEdgeTop);
    if (auto nav = navigationController()) nav->interactivePopGestureRecognizer().setEnabled(true);
  }

  navigationItem().leftBarButtonItem = ui::BarButtonItem::withCustomView(
      ui::imageBarButton("navback", ui::Size(30, 30), bindWeak(weakSelf(), &BaseWebViewCtrl::backToView)));

  // On a 568-point-high screen the page is 568 - 64 = 504 points high.
  webView_ = ui::make<ui::WebView>(ui::Rect(0, 0, screen.width(), screen.height() - kBarsHeight));
  webView_->setBackgroundColor(ui::Color::clear());
  // The three web view reports below reach the screen through this delegate.
  webView_->setDelegate(weakSelf());
  view()->addSubview(webView_);
}

void BaseWebViewCtrl::setUrl(const std::optional<std::string>& url) {
  if (isEmptyText(url)) return;
  url_ = url;
  // The load starts at once; setting the same address again loads it again.
  loadStoredUrl();
}

void BaseWebViewCtrl::setQTitle(const std::optional<std::string>& title) {
  if (isEmptyText(title)) return;
  qTitle_ = title;
  setTitle(*title);
}

void BaseWebViewCtrl::setIsNormalWeb(bool on) {
  if (!on) return;
  isNormalWeb_ = true;
  navigationItem().leftBarButtonItem = ui::BarButtonItem::withCustomView(
      ui::tappableBarImage("user", bindWeak(weakSelf(), &BaseWebViewCtrl::openLeftView)));
  navigationItem().rightBarButtonItem = ui::BarButtonItem::withCustomView(
      ui::tappableBarImage("more", bindWeak(weakSelf(), &BaseWebViewCtrl::openRightView)));
  if (auto nav = navigationController()) nav->updateNavigationBar();
  const ui::Rect screen = ui::Screen::bounds();
  // Sets the default frame again, whatever frame setIsExpand set before.
  webView_->setFrame(ui::Rect(0, 0, screen.width(), screen.height() - kBarsHeight));
}

void BaseWebViewCtrl::setIsExpand(bool on) {
  if (!on) return;
  isExpand_ = true;
  const ui::Rect screen = ui::Screen::bounds();
  // On a 568-point screen: 568 - 64 - 30 = 474, so the buttons' row starts at y = 474.
  webView_->setFrame(ui::Rect(0, 0, screen.width(), screen.height() - kBarsHeight - kPromotionRow));
  const double top = webView_->frame().maxY();
  // The action is a member taking the tapped button as its sender; the lambda runs only within
  // this call, so capturing by reference is enough.
  auto makeButton = [&](const std::string& title, ui::Rect frame, void (BaseWebViewCtrl::*action)(ui::View*)) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->setTitle(title);
    button->setTitleColor(ui::Color::white());
    button->setBackgroundColor(ui::Color::rgb255(6, 75, 77));
    button->titleLabel()->setFont(ui::Font::boldSystemFont(14));
    button->addTarget(
        ui::ControlEventTouchUpInside,
        bindWeak(weakSelf(), [action, raw = button.get()](BaseWebViewCtrl& self) { (self.*action)(raw); }));
    view()->addSubview(button);
    return button;
  };
  // On a 320-point-wide screen this button spans x 0 to 155.
  shareButton_ = makeButton("分享推广链接", ui::Rect(0, top, screen.width() / 2 - 5, kPromotionRow),
                            &BaseWebViewCtrl::showShareView);
  // Runs 5 points past the right edge of the screen, as the page's design has it.
  copyButton_ =
      makeButton("拷贝推广地址",
                 ui::Rect(shareButton_->frame().maxX() + 10, top, screen.width() / 2, shareButton_->frame().height()),
                 &BaseWebViewCtrl::copySelfUrl);
}

void BaseWebViewCtrl::reloadWeb() {
  // Without a stored address nothing loads, but the reload view is still hidden.
  if (!isEmptyText(url_)) loadStoredUrl();
  // reloadView_ stays absent until the first failed load.
  if (reloadView_) reloadView_->setHidden(true);
}

void BaseWebViewCtrl::backToView(ui::View* sender) {
  (void)sender;
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void BaseWebViewCtrl::openLeftView() {
  if (auto drawer = drawerController()) drawer->toggleLeft(true);
}

void BaseWebViewCtrl::openRightView() {
  if (auto drawer = drawerController()) drawer->toggleRight(true);
}

void BaseWebViewCtrl::webViewDidStartLoad(ui::WebView& w) {
  (void)w;
  Tool::showNetWorkIndiator(true);
  // An absent text gives a HUD without a message; finish and failure both hide it.
  showHudWithText(std::nullopt);
}

void BaseWebViewCtrl::webViewDidFinishLoad(ui::WebView& w) {
  (void)w;
  Tool::showNetWorkIndiator(false);
  hideHud();
}

void BaseWebViewCtrl::didFailLoadWithError(ui::WebView& w, const std::string& error) {
  (void)w;
  (void)error;
  Tool::showNetWorkIndiator(false);
  hideHud();
  // The HUD is hidden first, so the reload view is not left under it.
  showReloadView();
}

// Expects url_ to hold a value; both callers check it with isEmptyText first.
void BaseWebViewCtrl::loadStoredUrl() { webView_->loadRequest(*url_); }

void BaseWebViewCtrl::showReloadView() {
  // Later failures reuse the one view instead of adding another.
  if (reloadView_) {
    reloadView_->setHidden(false);
    return;
  }
  // Always the default page frame, also in promotion mode: it then covers the two buttons.
  const ui::Rect screen = ui::Screen::bounds();
  reloadView_ = ui::make<ui::View>(ui::Rect(0, 0, screen.width(), screen.height() - kBarsHeight));
  reloadView_->setName("reloadView");
  reloadView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
      bindWeak(weakSelf(), [](BaseWebViewCtrl& self, ui::GestureRecognizer&) { self.reloadWeb(); })));
  // Centred vertically: 504 / 2 - 30 = 222, and with a height of 60 the label's middle sits at
  // 252.
  auto label = ui::make<ui::Label>(ui::Rect(0, reloadView_->frame().height() / 2 - 30, screen.width(), 60));
  label->setBackgroundColor(ui::Color::clear());
  label->setText("点击重新加载网页");
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setTextColor(ui::Color::lightGray());
  reloadView_->addSubview(label);
  view()->addSubview(reloadView_);
}
