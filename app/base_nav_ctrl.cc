/*
 * Gives navigation bars the client's look, using one process-wide appearance record that is kept
 * as a function-local static and reset by assigning a default record. viewDidLoad makes the
 * controller its own delegate, picks title colours and the status bar style by system version,
 * sets the navBg64 or navBg44 background, and then fills the bar's unset shadow from the shared
 * record.
 */
#include "app/base_nav_ctrl.h"

#include "platform/device/device.h"
#include "platform/ui/application.h"

NavigationBarAppearance& NavigationBarAppearance::shared() {
  static NavigationBarAppearance appearance;
  return appearance;
}

void NavigationBarAppearance::reset() { shared() = NavigationBarAppearance{}; }

void BaseNavCtrl::viewDidLoad() {
  ui::NavigationController::viewDidLoad();
  setDelegate(weakSelf());

  // A system version of 7.1 takes the first branch and 6.1 takes the second.
  const bool system7 = device::Device::systemVersionNumber() >= 7.0;
  ui::NavigationBar& bar = navigationBar();
  if (system7) {
    bar.titleColor = ui::Color::rgb255(255, 255, 255, 1);
    bar.titleFont = ui::Font::boldSystemFont(18);
    auto& all = NavigationBarAppearance::shared();
    all.titleColor = ui::Color::rgb255(245, 245, 245, 1);
    all.titleShadowColor = ui::Color::rgb255(0, 0, 0, 0.8);
    all.titleShadowOffset = ui::Size(0, 1);
    ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::LightContent);
  } else {
    ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::Default);
  }
  bar.setBackgroundImageName(system7 ? "navBg64" : "navBg44");
  // The appearance's shadow reaches this bar too; its own white title colour stays.
  if (!bar.titleShadowColor) bar.titleShadowColor = NavigationBarAppearance::shared().titleShadowColor;
  // A zero offset counts as unset, so an explicit (0, 0) offset is replaced by the shared one.
  if (bar.titleShadowOffset == ui::Size()) bar.titleShadowOffset = NavigationBarAppearance::shared().titleShadowOffset;
}
