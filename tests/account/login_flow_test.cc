// A returning user on a first launch: the first-launch screen, the login screen, the deck.
#include <gtest/gtest.h>

#include "account/user_log_in_view_ctrl.h"
#include "app/launch.h"
#include "core/tool.h"
#include "platform/ui/drawer_controller.h"
#include "platform/ui/touch.h"
#include "service/endpoints_login.h"
#include "shell/launch_view_ctrl.h"
#include "tests/app/app_fixture.h"

namespace {

// The test uses AppTest's front_, delegate_ and loop() unchanged.
class LoginFlowTest : public apptest::AppTest {};

TEST_F(LoginFlowTest, ReturningUserLogsInFromTheFirstLaunchScreenAndGetsTheDeck) {
  // Gives the first user the account and alipay value checked below, and a password for that
  // account, before the login endpoints are installed.
  auto& state = front_->service().state();
  state["users"][0]["account"] = "demo";
  state["users"][0]["alipay"] = "demo@example.com";
  state["loginPasswords"] = {{"demo", "secret"}};
  service::installLoginEndpoints(front_->service());

  // delegate_ becomes the launched application's delegate, and a first launch shows LaunchViewCtrl
  // as the window's root.
  delegate_ = launchApplication();
  loop().runUntilIdle();
  auto launch = std::dynamic_pointer_cast<LaunchViewCtrl>(delegate_->window->rootViewController());
  ASSERT_TRUE(launch);
  auto old = ui::findViewWithText(*delegate_->window, "老用户登录>>");
  ASSERT_TRUE(old);
  ASSERT_EQ(ui::tapView(*old), ui::TapResult::Control);
  // Lets the presentation transition end before the login screen is looked up.
  loop().fastForwardBy(ui::kTransitionDuration);

  // The login screen is the first child of the controller now on top of the window.
  auto login = std::dynamic_pointer_cast<UserLogInViewCtrl>(
      delegate_->window->topViewController()->childViewControllers().front());
  ASSERT_TRUE(login);
  ASSERT_TRUE(login->userAccount()->typeText("demo"));
  ASSERT_TRUE(login->userAccount()->pressReturn());
  ASSERT_TRUE(login->userPassword()->typeText("secret"));
  ASSERT_EQ(ui::tapView(*login->logInButton()), ui::TapResult::Control);
  // Runs the in-process request and its answer to the end before checking what was stored.
  loop().runUntilIdle();

  EXPECT_EQ(Tool::GetUID(), "100001");
  EXPECT_EQ(Tool::GetAccountForKey("alipayAccount"), base::Value("demo@example.com"));
  auto deck = std::dynamic_pointer_cast<ui::DrawerController>(delegate_->window->rootViewController());
  ASSERT_TRUE(deck);
  EXPECT_EQ(delegate_->mainDeckCtrl, deck);
  EXPECT_FALSE(launch->presentedViewController());
  EXPECT_EQ(delegate_->window->topViewController(), deck);
}

}  // namespace
