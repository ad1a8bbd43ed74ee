/*
 * A test fixture that extends CoreTest. SetUp stores the outside clients' settings, builds an
 * in-process service holding one user, routes network traffic through it, and replaces the exit
 * hook with one that records statuses in exits_. TearDown undoes this in reverse order, and
 * restart runs TearDown and then SetUp for each new case.
 */
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/app_delegate.h"
#include "app/base_nav_ctrl.h"
#include "platform/base/notification_center.h"
#include "platform/device/audio.h"
#include "platform/device/reachability.h"
#include "platform/net/transport.h"
#include "platform/sdk/offer_wall.h"
#include "platform/sdk/weibo_sdk.h"
#include "platform/sdk/wx_api.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "service/in_process_transport.h"
#include "tests/core/core_fixture.h"

namespace apptest {

inline constexpr const char* kWeChatAppId = "wx4e7b2a9c1d3f5860";
inline constexpr const char* kWeiboAppKey = "2045861379";

// CoreTest plus the outside clients' identifiers set, the service's in-process front installed
// and the exit hook recording instead of exiting.
class AppTest : public coretest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    base::Settings::set("dianruAppKey", "3F50C9EBB22FD49E");
    base::Settings::set("wechatAppId", kWeChatAppId);
    base::Settings::set("qumiAppId", "8c1e5a7f3b9d2046");
    base::Settings::set("qumiSecret", "b2fec34c488522ce");
    base::Settings::set("weiboAppKey", kWeiboAppKey);
    base::Settings::set("reachabilityHost", "www.apple.com");
    base::Json fixture = {
        {"ip", "10.1.2.3"},
        {"nextUid", 200000},
        {"users", {{{"uid", "100001"}, {"deviceId", coretest::kIdfa}, {"tips", {"任务一", "任务二", "任务三"}}}}}};
    front_ = std::make_shared<service::InProcessTransport>(std::make_shared<service::Service>(fixture));
    net::setTransport(front_);
    // The hook captures this, so TearDown must clear it before the fixture goes away.
    AppDelegate::setExitHook([this](int status) { exits_.push_back(status); });
  }
  void TearDown() override {
    AppDelegate::setExitHook(nullptr);
    delegate_.reset();
    AppDelegateBase::setShared(nullptr);
    // Queued work runs out after the delegate is dropped but before front_ is released, so its
    // requests still have a transport.
    loop().runUntilIdle();
    front_.reset();
    CoreTest::TearDown();
  }

  // A fresh start for the next case of a table: new environment, service front and delegate.
  void restart() {
    // The old hook, delegate and transport are cleared before SetUp installs new ones.
    TearDown();
    SetUp();
  }

  std::shared_ptr<service::InProcessTransport> front_;
  std::shared_ptr<AppDelegate> delegate_;
  // Exit statuses, in the order the exit hook received them.
  std::vector<int> exits_;
};

}  // namespace apptest
