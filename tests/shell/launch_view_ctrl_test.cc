// The first-launch screen: layout on tall and short screens, and where its buttons lead.
#include <gtest/gtest.h>

#include <memory>

#include "account/user_log_in_view_ctrl.h"
#include "app/base_nav_ctrl.h"
#include "platform/ui/application.h"
#include "platform/ui/touch.h"
#include "platform/ui/window.h"
#include "shell/launch_view_ctrl.h"
#include "tests/support/test_env.h"

namespace {

// Counts launchEnd calls; the tests expect one after a start-button tap and none after the
// returning-user button opens the login screen.
class CountingDelegate : public LaunchEndDelegate {
 public:
  void launchEnd() override { ++ends; }
  int ends = 0;
};

class LaunchViewCtrlTest : public testsupport::ManualClockTest {
 protected:
  // Drops the window before the screen and drains the loop, so pending work from this test runs
  // before the manual clock fixture tears down.
  void TearDown() override {
    window_.reset();
    screen_.reset();
    loop().runUntilIdle();
    ManualClockTest::TearDown();
  }
  void show(double height) {
    // The size is set before make because the layout under test depends on the height, and the
    // delegate is assigned before the window shows the screen.
    ui::Screen::setSize(ui::Size(320, height));
    screen_ = LaunchViewCtrl::make();
    screen_->delegate = delegate_;
    window_ = ui::Window::make();
    window_->setRootViewController(screen_);
    window_->makeKeyAndVisible();
  }

  std::shared_ptr<CountingDelegate> delegate_ = std::make_shared<CountingDelegate>();
  std::shared_ptr<LaunchViewCtrl> screen_;
  std::shared_ptr<ui::Window> window_;
};

TEST_F(LaunchViewCtrlTest, LayoutFollowsTheScreenHeight) {
  struct Case {
    double height;
    const char* image;
    double y;
  } cases[] = {{568, "Luanch_568", 468}, {480, "Luanch_480", 390}, {667, "Luanch_480", 390}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    show(c.height);
    EXPECT_EQ(screen_->bgImage()->frame(), ui::Rect(0, 0, 320, c.height));
    EXPECT_EQ(screen_->bgImage()->image()->name(), c.image);

    auto start = screen_->autoLoginButton();
    auto old = screen_->oldUserLognButton();
    EXPECT_EQ(start->frame(), ui::Rect(23, c.y, 130, 35));
    // The two 130-point buttons sit at x 23 and 173, leaving 20 points between them on the
    // 320-wide screen.
    EXPECT_EQ(old->frame(), ui::Rect(173, c.y, 130, 35));
    for (const auto& b : {start, old}) {
      EXPECT_EQ(b->buttonType(), ui::ButtonType::Custom);
      EXPECT_FALSE(b->backgroundColor());
      EXPECT_EQ(b->titleLabel()->font(), ui::Font::systemFont(16.5));
      EXPECT_EQ(b->titleColorForState(ui::ControlStateNormal), ui::Color::rgb255(6, 75, 77, 1));
    }
    EXPECT_EQ(start->titleForState(ui::ControlStateNormal), "<<开始拓瑞");
    EXPECT_EQ(old->titleForState(ui::ControlStateNormal), "老用户登录>>");
    // Picture at the back, the buttons above it.
    EXPECT_EQ(screen_->view()->subviews().front(), screen_->bgImage());
  }
}

TEST_F(LaunchViewCtrlTest, StartButtonTellsTheDelegateOnce) {
  show(568);
  // Point (40, 480) lies inside the start button at (23, 468, 130, 35) on the 568 screen.
  EXPECT_EQ(ui::tap(*window_, ui::Point(40, 480)), ui::TapResult::Control);
  EXPECT_EQ(delegate_->ends, 1);

  // Without a delegate (gone) the tap does nothing harmful.
  delegate_.reset();
  // The tap still reaches the control; ends can no longer be read, so only the tap result is
  // checked.
  EXPECT_EQ(ui::tap(*window_, ui::Point(40, 480)), ui::TapResult::Control);
}

TEST_F(LaunchViewCtrlTest, ReturningUserButtonPresentsTheLoginScreenInABaseNavCtrl) {
  show(480);
  // Point (200, 400) falls inside the returning-user button at (173, 390, 130, 35) on the 480
  // screen.
  EXPECT_EQ(ui::tap(*window_, ui::Point(200, 400)), ui::TapResult::Control);
  // Presentation is animated, so the clock is advanced by the transition duration before the
  // presented controller is read.
  loop().fastForwardBy(ui::kTransitionDuration);

  auto nav = std::dynamic_pointer_cast<BaseNavCtrl>(screen_->presentedViewController());
  ASSERT_TRUE(nav);
  auto login = std::dynamic_pointer_cast<UserLogInViewCtrl>(nav->topViewController());
  ASSERT_TRUE(login);
  EXPECT_EQ(login->nibName(), "UserLogInViewCtrl");
  EXPECT_EQ(window_->topViewController(), nav);
  EXPECT_EQ(delegate_->ends, 0);

  // The bar look of the client's navigation controller (system 7.1 by default).
  EXPECT_EQ(nav->navigationBar().backgroundImageName(), "navBg64");
  EXPECT_EQ(nav->navigationBar().titleColor, ui::Color::rgb255(255, 255, 255, 1));
  EXPECT_EQ(nav->navigationBar().titleFont, ui::Font::boldSystemFont(18));
  // The shared appearance and this bar hold different title colours, so each is checked on its
  // own.
  EXPECT_EQ(NavigationBarAppearance::shared().titleColor, ui::Color::rgb255(245, 245, 245, 1));
  EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::StatusBarStyle::LightContent);

  // Closing it returns to the first-launch screen.
  login->dismissViewControllerAnimated(true);
  loop().fastForwardBy(ui::kTransitionDuration);
  EXPECT_FALSE(screen_->presentedViewController());
  EXPECT_EQ(window_->topViewController(), screen_);
}

}  // namespace
