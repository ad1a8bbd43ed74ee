// The progress-HUD helpers as the login screen (the family's reference member) carries them.
#include <gtest/gtest.h>

#include <memory>

#include "account/user_log_in_view_ctrl.h"
#include "platform/ui/application.h"
#include "platform/ui/image_view.h"
#include "tests/support/test_env.h"

namespace {

// Fixture that builds a login screen and loads its view, so the HUD helpers have a view to put the
// HUD on. It runs on a manual clock, so hide animations and delayed hides only advance when a test
// moves time.
class HudHelpersTest : public testsupport::ManualClockTest {
 protected:
  void SetUp() override {
    ManualClockTest::SetUp();
    screen_ = UserLogInViewCtrl::make();
    // Calling view() loads the view; hudsOnView and the helpers both work on its subviews.
    screen_->view();
  }
  void TearDown() override {
    // The screen is released before the loop is drained, so any work still queued once the screen
    // is gone runs before the clock fixture ends.
    screen_.reset();
    loop().runUntilIdle();
    ManualClockTest::TearDown();
  }
  // The helpers' current HUD, or null when none was shown or once a hide has run to its end.
  std::shared_ptr<ui::ProgressHUD> hud() { return screen_->hudHelpers().HUD(); }
  std::string picture() {
    auto image = std::dynamic_pointer_cast<ui::ImageView>(hud()->customView());
    // Empty when the custom view is not an image view or holds no image.
    return image && image->image() ? image->image()->name() : "";
  }
  int hudsOnView() {
    int n = 0;
    // Counts only ProgressHUD subviews, so a test can tell one reused HUD from several stacked
    // ones.
    for (const auto& v : screen_->view()->subviews()) n += std::dynamic_pointer_cast<ui::ProgressHUD>(v) != nullptr;
    return n;
  }
  static bool indicator() { return ui::Application::shared().isNetworkActivityIndicatorVisible(); }
  // Moves the clock by exactly the hide duration, which is when a started hide completes and the
  // helpers drop the HUD.
  void finishHiding() { loop().fastForwardBy(ui::ProgressHUD::kHideDuration); }

  std::shared_ptr<UserLogInViewCtrl> screen_;
};

TEST_F(HudHelpersTest, SuccessKeepsThePreviousLabelWhenTheTextIsAbsent) {
  EXPECT_FALSE(hud());
  screen_->showSuccessHUDWithText(std::nullopt);
  ASSERT_TRUE(hud());
  // A null text on a new HUD leaves its label at the empty default.
  EXPECT_EQ(hud()->labelText(), "");
  EXPECT_EQ(hud()->mode(), ui::HUDMode::CustomView);
  EXPECT_EQ(picture(), "37x-Checkmark");
  EXPECT_FALSE(indicator());  // only the spinner helper switches it on

  screen_->showSuccessHUDWithText("已提交");
  // Null keeps the label set by the call before it.
  screen_->showSuccessHUDWithText(std::nullopt);
  EXPECT_EQ(hud()->labelText(), "已提交");
  screen_->showSuccessHUDWithText("成功", "明细");
  EXPECT_EQ(hud()->detailsLabelText(), "明细");
  // Null details leave the details label from the earlier call, while the picture changes to the
  // error image on the same HUD.
  screen_->showErrorHUDWithText("失败", std::nullopt);
  EXPECT_EQ(hud()->labelText(), "失败");
  EXPECT_EQ(hud()->detailsLabelText(), "明细");
  EXPECT_EQ(picture(), "37x-Close");
  EXPECT_EQ(hudsOnView(), 1);
}

TEST_F(HudHelpersTest, PictureHelpersTurnTheSpinnerHudIntoAPictureHud) {
  screen_->showHudWithText("加载中");
  auto first = hud();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->mode(), ui::HUDMode::Indeterminate);
  EXPECT_TRUE(indicator());

  // The picture helper reuses the spinner HUD rather than adding one, and leaves the network
  // indicator on.
  screen_->showErrorHUDWithText("网络超时");
  EXPECT_EQ(hud(), first);  // the same HUD, not a second one
  EXPECT_EQ(first->mode(), ui::HUDMode::CustomView);
  EXPECT_EQ(first->labelText(), "网络超时");
  EXPECT_TRUE(indicator());
  EXPECT_EQ(hudsOnView(), 1);
  EXPECT_EQ(screen_->view()->subviews().back(), first);  // on top

  screen_->hideHud();
  // The indicator goes off at once, but the HUD stays reachable until its hide duration has
  // passed.
  EXPECT_FALSE(indicator());
  EXPECT_EQ(hud(), first);  // present while hiding
  finishHiding();
  EXPECT_FALSE(hud());
  EXPECT_EQ(hudsOnView(), 0);
}

TEST_F(HudHelpersTest, SpinnerHelperOnAPictureHudKeepsThePicture) {
  screen_->showSuccessHUDWithText("完成");
  screen_->hideHud();
  screen_->showHudWithText("再来");  // before the hide has finished
  // The spinner helper changes only the label, so the mode and checkmark of the HUD being hidden
  // remain.
  EXPECT_EQ(hud()->mode(), ui::HUDMode::CustomView);
  EXPECT_EQ(picture(), "37x-Checkmark");
  EXPECT_EQ(hud()->labelText(), "再来");
  EXPECT_TRUE(hud()->isShowing());
  finishHiding();
  EXPECT_TRUE(hud());  // showing again cancelled the hide
}

TEST_F(HudHelpersTest, HideWithoutAHudOnlySwitchesTheIndicatorOff) {
  // The indicator is switched on directly, with no HUD behind it.
  ui::Application::shared().setNetworkActivityIndicatorVisible(true);
  screen_->hideHud();
  EXPECT_FALSE(indicator());
  EXPECT_FALSE(hud());
  EXPECT_EQ(hudsOnView(), 0);
}

TEST_F(HudHelpersTest, AfterTheHideEndsTheNextShowIsAFreshSpinner) {
  screen_->showErrorHUDWithText("错误", "详情");
  screen_->hideHud();
  finishHiding();
  // After a completed hide, nothing carries over: spinner mode, empty labels and the indicator on
  // again.
  screen_->showHudWithText(std::nullopt);
  ASSERT_TRUE(hud());
  EXPECT_EQ(hud()->mode(), ui::HUDMode::Indeterminate);
  EXPECT_EQ(hud()->labelText(), "");
  EXPECT_EQ(hud()->detailsLabelText(), "");
  EXPECT_TRUE(indicator());
}

TEST_F(HudHelpersTest, ScreenGoingAwayTakesItsHidingHudWithIt) {
  screen_->showHudWithText("x");
  screen_->hideHud();
  // A weak reference lets the test see that the HUD is freed with the screen and not kept alive by
  // its hide.
  std::weak_ptr<ui::ProgressHUD> weak = hud();
  screen_.reset();
  EXPECT_TRUE(weak.expired());
  loop().fastForwardBy(1.0);  // the pending hide went with it
}

TEST_F(HudHelpersTest, DelayedHidesRunOnTimeAndGoWithTheScreen) {
  screen_->showHudWithText(std::string("请稍候"));
  screen_->hideHudAfter(2.0);
  screen_->hideHudAfter(3.0);  // a second hide does not push the first one back
  // At 1.9 s the first hide, due at 2 s, has not run, so the HUD and the indicator are still
  // there.
  loop().fastForwardBy(1.9);
  ASSERT_TRUE(hud());
  EXPECT_TRUE(indicator());
  // 0.1 s more reaches the first hide; adding the hide duration lets it finish.
  loop().fastForwardBy(0.1 + ui::ProgressHUD::kHideDuration);
  EXPECT_FALSE(hud());  // hidden and dropped
  EXPECT_FALSE(indicator());

  screen_->showHudWithText(std::string("请稍候"));
  screen_->hideHudAfter(2.0);
  // The helpers are shared-owned; a weak reference shows they die with the screen.
  std::weak_ptr<HudHelpers> helpers = screen_->hudHelpers().shared_from_this();
  screen_.reset();
  EXPECT_TRUE(helpers.expired());
  loop().fastForwardBy(5.0);  // the pending hide went with the screen: nothing runs on it
  // The indicator stays on because the pending hide that would switch it off never ran.
  EXPECT_TRUE(indicator());
}

}  // namespace
