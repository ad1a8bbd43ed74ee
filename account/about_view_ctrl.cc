/*
 * Builds the about page inside a scroll view and opens its address links in the system browser.
 * Construction only sets the title, loadView picks the background and viewDidLoad adds the two
 * drawer buttons. initSubViews, called by the owner, lays out the logo, name, version, description
 * and link rows from top to bottom, each placed under the frame of the one above. The three
 * address labels are kept as members so their tap actions can read back the text they show and
 * hand it to openURL.
 */
#include "account/about_view_ctrl.h"

#include <utility>

#include "core/bind.h"
#include "core/tool.h"
#include "platform/base/json.h"
#include "platform/base/settings.h"
#include "platform/device/device.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_items.h"
#include "platform/ui/drawer_controller.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/window.h"

namespace {

// Subtracted from the screen height so the scroll view fills only the area below the bars.
constexpr double kBarsHeight = 64;  // status bar and navigation bar
// Height of every caption and link row; the rows advance y by exactly this, so they touch with no
// gap.
constexpr double kRowHeight = 20;
constexpr double kLinkFont = 10;

// The stored QQ group as "%@" shows it; nothing when none is stored.
std::string qqGroupText() {
  // An empty stored value gives an empty string, so the caption then ends right after the colon; a
  // string is used as it is and any other value goes through textValue.
  const base::Value group = Tool::GetQqGroup();
  if (base::isEmptyValue(group)) return {};
  if (auto text = base::stringValue(group)) return *text;
  return base::textValue(group);
}

}  // namespace

AboutUSViewCtrl::AboutUSViewCtrl(PassKey, std::string nibName) : ui::ViewController(std::move(nibName)) {
  setTitle("关于我们");
}

// Goes through create with an empty interface file name, so the page itself comes from
// initSubViews.
std::shared_ptr<AboutUSViewCtrl> AboutUSViewCtrl::make() { return create(std::string()); }

// Reads the setting on every call, so a changed setting shows the next time the page is built.
std::string AboutUSViewCtrl::siteAddress() { return base::Settings::get("productSite", kDefaultSite); }

void AboutUSViewCtrl::loadView() {
  ui::ViewController::loadView();
  if (device::Device::systemVersionNumber() >= 7.0)
    view()->setBackgroundColor(ui::Color::white());
  else
    view()->setBackgroundColor(ui::Color::clear());
}

void AboutUSViewCtrl::viewDidLoad() {
  // Both buttons hold the screen only weakly, so a bar button outliving the screen keeps nothing
  // alive.
  auto weak = weakSelf();
  navigationItem().leftBarButtonItem =
      ui::BarButtonItem::withCustomView(ui::tappableBarImage("user", bindWeak(weak, &AboutUSViewCtrl::openLeftView)));
  navigationItem().rightBarButtonItem =
      ui::BarButtonItem::withCustomView(ui::tappableBarImage("more", bindWeak(weak, &AboutUSViewCtrl::openRightView)));
}

void AboutUSViewCtrl::openLeftView() {
  // When deckOf finds no deck the tap is ignored.
  if (auto deck = Tool::appDlg()->deckOf(*this)) deck->toggleLeft(true);
}

void AboutUSViewCtrl::openRightView() {
  if (auto deck = Tool::appDlg()->deckOf(*this)) deck->toggleRight(true);
}

void AboutUSViewCtrl::initSubViews() {
  const ui::Rect screen = ui::Screen::bounds();
  const double w = screen.width();
  auto weak = weakSelf();

  if (scrollView_) scrollView_->removeFromSuperview();  // built again: the new page replaces the old
  scrollView_ = ui::make<ui::ScrollView>(ui::Rect(0, 0, w, screen.height() - kBarsHeight));
  scrollView_->setBackgroundColor(ui::Color::clear());
  scrollView_->setShowsVerticalScrollIndicator(false);
  view()->addSubview(scrollView_);

  // Centred horizontally: on a 320-point screen x is 320 / 2 - 36 = 124.
  icon_ = ui::make<ui::ImageView>(ui::Rect(w / 2 - 36, 8, 72, 72));
  icon_->setBackgroundColor(ui::Color::clear());
  icon_->setImage(ui::Image::named("72*72"));
  scrollView_->addSubview(icon_);

  // Every label is added to scrollView_, so the scroll view must exist before the first call.
  auto label = [&](ui::Rect frame, double size, ui::Color color, ui::TextAlignment alignment, std::string text) {
    auto l = ui::make<ui::Label>(frame);
    l->setBackgroundColor(ui::Color::clear());
    l->setFont(ui::Font::systemFont(size));
    l->setTextColor(color);
    l->setTextAlignment(alignment);
    l->setText(std::move(text));
    scrollView_->addSubview(l);
    return l;
  };
  // Rows stack on the frame above: the icon ends at 8 + 72 = 80, so the title starts at 83, the
  // version at 103 and the text view at 123, ending at 173.
  yTitle_ = label(ui::Rect(w / 2 - 60, icon_->frame().maxY() + 3, 120, kRowHeight), 15, ui::Color::black(),
                  ui::TextAlignment::Center, "沐岚");
  version_ = label(ui::Rect(w / 2 - 60, yTitle_->frame().maxY(), 120, kRowHeight), 13, ui::Color::lightGray(),
                   ui::TextAlignment::Center, "版本 1.2.1.1 ");

  info_ = ui::make<ui::TextView>(ui::Rect(8, version_->frame().maxY(), w - 16, 50));
  info_->setBackgroundColor(ui::Color::clear());
  info_->setEditable(false);
  info_->setScrollEnabled(false);
  info_->setFont(ui::Font::systemFont(11));
  info_->setTextColor(ui::Color::darkGray());
  info_->setText("沐岚是一款做任务赚拓币的应用：完成赞助商的任务赚取拓币，兑换Q币或支付宝现金，也可以赠送给好友。");
  scrollView_->addSubview(info_);

  // The link rows: a caption at x 30 and, for the three addresses, a tappable value at x 80.
  double y = info_->frame().maxY() + 10;
  // caption and link capture y by reference, so a caption and a link placed before the next
  // increment share one row; the first row sits at 173 + 10 = 183.
  auto caption = [&](std::string text, double width) {
    auto l = label(ui::Rect(30, y, width, kRowHeight), kLinkFont, ui::Color::darkGray(), ui::TextAlignment::Left,
                   std::move(text));
    return l;
  };
  auto link = [&](std::string text, double width, void (AboutUSViewCtrl::*action)(ui::View*)) {
    auto l = label(ui::Rect(80, y, width, kRowHeight), kLinkFont, ui::Color(0, 0, 1), ui::TextAlignment::Left,
                   std::move(text));
    l->setUserInteractionEnabled(true);
    // The tap passes the label itself as sender, and the weak binding keeps the label from holding
    // the screen.
    l->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(bindWeak(
        weak, [action, raw = l.get()](AboutUSViewCtrl& self, ui::GestureRecognizer&) { (self.*action)(raw); })));
    return l;
  };

  caption("官方网站 :", 50);
  url_ = link(siteAddress(), 150, &AboutUSViewCtrl::openOursWeb);
  y += kRowHeight;
  caption("官方Q群 : " + qqGroupText(), 150);
  y += kRowHeight;
  caption("新浪微博  :", 150);
  sinaWB_ = link(kSinaWeiboUrl, 165, &AboutUSViewCtrl::openSinaUrl);
  y += kRowHeight;
  caption("腾讯微博  :", 150);
  tcWB_ = link(kTencentWeiboUrl, 150, &AboutUSViewCtrl::openTcUrl);
  y += kRowHeight;
  auto last = caption(std::string("微信订阅号: ") + kWeChatAccount, 150);

  // The content ends 5 points below the WeChat row; with the numbers above the rows sit at 183,
  // 203, 223, 243 and 263, giving 263 + 20 + 5 = 288.
  scrollView_->setContentSize(ui::Size(w, last->frame().maxY() + 5));
}

void AboutUSViewCtrl::openLabelText(const std::shared_ptr<ui::Label>& label) {
  // Before initSubViews the labels are null and a tap does nothing; otherwise the address opened
  // is exactly the label's text.
  if (!label) return;
  ui::Application::shared().openURL(label->textOrEmpty());
}

void AboutUSViewCtrl::openOursWeb(ui::View* /*sender*/) { openLabelText(url_); }

void AboutUSViewCtrl::openSinaUrl(ui::View* /*sender*/) { openLabelText(sinaWB_); }

void AboutUSViewCtrl::openTcUrl(ui::View* /*sender*/) { openLabelText(tcWB_); }
