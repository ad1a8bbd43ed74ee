#pragma once

#include <memory>
#include <string>

#include "account/main_exchange_view_ctrl.h"
#include "app/base_nav_ctrl.h"
#include "core/tool.h"
#include "platform/base/files.h"
#include "platform/base/notification_center.h"
#include "platform/net/transport.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/application.h"
#include "platform/ui/image_cache.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/touch.h"
#include "platform/ui/window.h"
#include "service/endpoints_exchange.h"
#include "service/in_process_transport.h"
#include "tests/core/core_fixture.h"
#include "tests/core/service_screen_fixture.h"

namespace exchangetest {

inline constexpr const char* kUid = "100001";
inline constexpr const char* kFriend = "100002";

// A registered user with a login password and a second user to give to.
inline base::Json fixture() {
  return base::Json::parse(R"({
    "loginPasswords": {"demo": "pw123"},
    "users": [
      {"uid": "100001", "deviceId": "DEV", "account": "demo", "exchange": 650000, "donation": 250000,
       "total": 900000, "alipay": "a@b.cn", "qq": "10001"},
      {"uid": "100002", "deviceId": "DEV2", "exchange": 0, "donation": 0, "total": 0}
    ]
  })");
}

// The exchange screen in a BaseNavCtrl as the window's root, talking to the in-process front.
class ExchangeTest : public coretest::ServiceScreenTest {
 protected:
  base::Json serviceState() const override { return fixture(); }
  void installEndpoints(service::Service& service) const override { service::installExchangeEndpoints(service); }

  void TearDown() override {
    window_.reset();
    nav_.reset();
    screen_.reset();
    ServiceScreenTest::TearDown();
  }

  // The stored state of a registered user with the given balances.
  static void storeUser(std::int64_t exchange, std::int64_t donation) {
    Tool::SaveUID(base::Json(kUid));
    Tool::SaveAccount(base::Json("demo"), "account");
    Tool::SaveExchange(exchange);
    Tool::SaveDonation(donation);
  }
  static void writeText(const std::string& body) {
    ASSERT_TRUE(base::Files::writeFileAtomic(base::Files::documentsDir() / "Text.strings", body));
  }
  static std::string textStrings() {
    return "\"QQExTitle\" = \"Q币兑换\";\n\"qqExDetail\" = \"QQ说明\";\n\"qqAtlease\" = \"2\";\n"
           "\"alExTitle\" = \"支付宝兑换\";\n\"alExDetail\" = \"支付宝说明\";\n\"alAtlease\" = \"3\";\n"
           "\"prExTitle\" = \"赠送拓币\";\n\"prExDetail\" = \"赠送说明\";\n\"prAtlease\" = \"1\";\n";
  }

  // Makes the screen, pushes nothing: it is the root of a navigation controller in a window.
  void open() {
    screen_ = MainExchangeViewCtrl::initWithNibName(MainExchangeViewCtrl::kNibName);
    nav_ = BaseNavCtrl::make(screen_);
    window_ = ui::Window::make();
    window_->setRootViewController(nav_);
    window_->makeKeyAndVisible();
    loop().runUntilIdle();
  }
  // Fills the form as code does and taps the submit button.
  void submit(const std::string& amount, const std::string& account, const std::string& pass) {
    screen_->wantTo->setText(amount);
    screen_->distination->setText(account);
    screen_->password->setText(pass);
    ASSERT_EQ(ui::tapView(*screen_->commitBut), ui::TapResult::Control);
    loop().runUntilIdle();
  }
  // Answers the visible confirmation.
  void confirm(const std::string& button = "确定") {
    ASSERT_TRUE(ui::AlertQueue::shared().tapButton(button));
    loop().runUntilIdle();
  }
  bool hudShowing() {
    auto hud = screen_->HUD();
    return hud && hud->isShowing();
  }

  std::shared_ptr<MainExchangeViewCtrl> screen_;
  std::shared_ptr<ui::NavigationController> nav_;
};

}  // namespace exchangetest
