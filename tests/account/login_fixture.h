#pragma once

#include <memory>
#include <string>

#include "account/user_log_in_view_ctrl.h"
#include "app/base_nav_ctrl.h"
#include "core/tool.h"
#include "platform/net/transport.h"
#include "platform/ui/application.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/window.h"
#include "service/endpoints_login.h"
#include "service/in_process_transport.h"
#include "tests/core/core_fixture.h"

namespace logintest {

inline constexpr const char* kAccount = "demo";
inline constexpr const char* kPassword = "pw 1&=+";  // needs escaping on the wire

// A service with one returning user and the login endpoint.
inline std::shared_ptr<service::Service> makeService() {
  base::Json fixture = {{"users",
                         {{{"uid", "100001"},
                           {"deviceId", "somewhere-else"},
                           {"account", kAccount},
                           {"alipay", "demo@example.com"},
                           {"qq", "10001"}}}},
                        {"loginPasswords", {{kAccount, kPassword}}}};
  auto service = std::make_shared<service::Service>(fixture);
  service::installLoginEndpoints(*service);
  return service;
}

// Counts the launchEnd calls a successful login sends to the application's delegate.
class RecordingDelegate : public AppDelegateBase {
 public:
  void launchEnd() override { ++ends; }
  int ends = 0;
};

// The login screen presented in a BaseNavCtrl over a plain first screen, in a window, talking
// to the in-process service front.
class LoginTest : public coretest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    front_ = std::make_shared<service::InProcessTransport>(makeService());
    net::setTransport(front_);
    AppDelegateBase::setShared(delegate_);
  }
  void TearDown() override {
    window_.reset();
    first_.reset();
    screen_.reset();
    loop().runUntilIdle();
    front_.reset();
    CoreTest::TearDown();
  }

  void present() {
    screen_ = UserLogInViewCtrl::make();
    first_ = std::make_shared<ui::ViewController>();
    window_ = ui::Window::make();
    window_->setRootViewController(first_);
    window_->makeKeyAndVisible();
    first_->presentViewController(BaseNavCtrl::make(screen_), false);
    loop().runUntilIdle();
  }
  // Types into both fields (empty texts are left untyped) and taps the login button.
  void logIn(const std::string& account, const std::string& password) {
    if (!account.empty()) {
      ASSERT_TRUE(screen_->userAccount()->typeText(account));
    }
    if (!password.empty()) {
      ASSERT_TRUE(screen_->userPassword()->typeText(password));
    }
    ASSERT_EQ(ui::tapView(*screen_->logInButton()), ui::TapResult::Control);
  }
  std::shared_ptr<ui::ProgressHUD> hud() { return screen_->hudHelpers().HUD(); }
  bool hudShowing() { return hud() && hud()->isShowing(); }
  // Whether hideHud has run: the indicator goes off at once, the HUD when its hide has ended.
  static bool indicatorOn() { return ui::Application::shared().isNetworkActivityIndicatorVisible(); }
  bool hudGoneAfterHiding() {
    loop().fastForwardBy(ui::ProgressHUD::kHideDuration);
    return !hud();
  }
  std::size_t logins() const { return front_->requestsTo("login.action").size(); }

  std::shared_ptr<service::InProcessTransport> front_;
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
  std::shared_ptr<UserLogInViewCtrl> screen_;
  std::shared_ptr<ui::ViewController> first_;
  std::shared_ptr<ui::Window> window_;
};

}  // namespace logintest
