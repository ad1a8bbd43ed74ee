/*
 * Builds the first-launch screen in code: a full-screen background picture chosen by screen height
 * and two side-by-side text buttons bound weakly to this controller. The start button ends the
 * launch through the weak delegate, and the other presents the login screen in a navigation
 * controller.
 */
#include "shell/launch_view_ctrl.h"

#include "account/user_log_in_view_ctrl.h"
#include "app/base_nav_ctrl.h"
#include "core/bind.h"
#include "platform/ui/window.h"

namespace {

constexpr double kButtonX = 23;
constexpr double kButtonGap = 20;
constexpr double kButtonWidth = 130;
constexpr double kButtonHeight = 35;
// This is the button y for a screen exactly 568 high; every other height takes kShortButtonY.
constexpr double kTallButtonY = 468;
constexpr double kShortButtonY = 390;
constexpr double kTitleFontSize = 16.5;

std::shared_ptr<ui::Button> makeLaunchButton(ui::Rect frame, const std::string& title) {
  auto button = ui::make<ui::Button>(ui::ButtonType::Custom, frame);
  button->setBackgroundColor(std::nullopt);  // clear
  button->setTitle(title, ui::ControlStateNormal);
  button->titleLabel()->setFont(ui::Font::systemFont(kTitleFontSize));
  button->setTitleColor(ui::Color::rgb255(6, 75, 77, 1), ui::ControlStateNormal);
  return button;
}

}  // namespace

std::shared_ptr<LaunchViewCtrl> LaunchViewCtrl::make() { return create(); }

void LaunchViewCtrl::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  initSubViews();
}

void LaunchViewCtrl::initSubViews() {
  const ui::Rect screen = ui::Screen::bounds();
  // Only a height of exactly 568 counts as tall. Any other height gets the 480 picture and buttons
  // at y 390.
  const bool tall = screen.height() == 568;

  bgImage_ = ui::make<ui::ImageView>(ui::Rect(0, 0, screen.width(), screen.height()));
  bgImage_->setImage(ui::Image::named(tall ? "Luanch_568" : "Luanch_480"));
  view()->addSubview(bgImage_);

  const double y = tall ? kTallButtonY : kShortButtonY;
  auto weak = weakSelf();

  autoLogin_ = makeLaunchButton(ui::Rect(kButtonX, y, kButtonWidth, kButtonHeight), "<<开始拓瑞");
  autoLogin_->addTarget(ui::ControlEventTouchUpInside, bindWeak(weak, &LaunchViewCtrl::autoLogin));
  view()->addSubview(autoLogin_);

  // The second button starts after the first button plus the gap: 23 + 130 + 20 = 173.
  oldUserLogn_ =
      makeLaunchButton(ui::Rect(kButtonX + kButtonWidth + kButtonGap, y, kButtonWidth, kButtonHeight), "老用户登录>>");
  oldUserLogn_->addTarget(ui::ControlEventTouchUpInside, bindWeak(weak, &LaunchViewCtrl::oldUserLogIn));
  view()->addSubview(oldUserLogn_);
}

void LaunchViewCtrl::autoLogin() { launchEnd(); }

void LaunchViewCtrl::launchEnd() {
  // Without a live delegate the tap does nothing.
  if (auto d = delegate.lock()) d->launchEnd();
}

void LaunchViewCtrl::oldUserLogIn() {
  auto login = UserLogInViewCtrl::make(UserLogInViewCtrl::kNibName);
  presentViewController(BaseNavCtrl::make(login), true);
}
