#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app_delegate_base.h"
#include "core/tool.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/settings.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device.h"
#include "platform/device/location.h"
#include "platform/net/transport.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/drawer_controller.h"
#include "platform/ui/image_cache.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/window.h"
#include "service/in_process_transport.h"
#include "shell/main_center_view_ctrl.h"
#include "tests/core/core_fixture.h"

namespace hometest {

using coretest::kIdfa;
using coretest::kSignKey;

// A banner element of an adlist answer.
inline base::Json banner(int id, const std::string& pageLink = "") {
  base::Json b = {
      {"id", id}, {"img", "http://img.test/" + std::to_string(id) + ".png"}, {"title", "B" + std::to_string(id)}};
  if (!pageLink.empty()) b["pageLink"] = pageLink;
  return b;
}
inline base::Json banners(int count) {
  base::Json list = base::Json::array();
  for (int i = 1; i <= count; ++i) list.push_back(banner(i, "http://ad.test/" + std::to_string(i)));
  return list;
}

// The home screen in a navigation stack in the deck, in a window, on the manual clock, talking
// to the in-process service front. Endpoints answer as scripted per test.
class HomeTest : public coretest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    transport_ = std::make_shared<service::InProcessTransport>();
    net::setTransport(transport_);
    Tool::SaveVersion();
    // Sign orders of the chain's endpoints, so every request's signature is checked.
    using T = service::SignToken;
    transport_->service().addSignOrder("adlist.action", {T{"uid"}, T{"deviceId"}});
    transport_->service().addSignOrder("checkversion.action", {T{"uid"}, T{"deviceId"}, T{"2", true}});
    // Quiet defaults: each test scripts what it looks at.
    transport_->scriptAlways("openapp.action", service::Script::json({{"uid", "100001"}, {"redbag", 1}}));
    transport_->scriptAlways("adlist.action", service::Script::json(base::Json::array()));
    transport_->scriptAlways("checkversion.action", service::Script::json(base::Json::object()));
    transport_->scriptAlways("checkstatus.action", service::Script::json(base::Json::object()));
    transport_->scriptAlways("Text.strings", service::Script::raw(200, "text/plain", "\"about\" = \"x\";"));
  }

  void TearDown() override {
    window_.reset();
    deck_.reset();
    nav_.reset();
    home_.reset();
    transport_.reset();
    CoreTest::TearDown();
  }

  // A fresh start for the next case of a table: new data folder, transport and screen.
  void restart() {
    TearDown();
    SetUp();
  }

  // Builds the deck with the home screen in its centre and shows it: the first load starts
  // the chain (its open-app report goes out once the loop runs).
  void showHome() {
    home_ = MainCenterViewCtrl::make();
    nav_ = ui::NavigationController::make(home_);
    deck_ = ui::DrawerController::make(nav_, std::make_shared<ui::ViewController>(),
                                       std::make_shared<ui::ViewController>());
    window_ = ui::Window::make();
    window_->setRootViewController(deck_);
    window_->makeKeyAndVisible();
    loop().runUntilIdle();
  }

  // Shows the home screen and lets the chain run to its end.
  void runChain(double seconds = 10.0) {
    showHome();
    loop().fastForwardBy(seconds);
  }

  std::size_t sent(const std::string& endpoint) const { return transport_->requestsTo(endpoint).size(); }
  // The chain's endpoints in the order they were sent (images left out).
  std::vector<std::string> chainOrder() const {
    std::vector<std::string> out;
    for (const auto& r : transport_->requests()) {
      if (r.endpoint.find(".png") == std::string::npos) out.push_back(r.endpoint);
    }
    return out;
  }
  std::shared_ptr<ui::ProgressHUD> hud() const { return home_->hudHelpers().HUD(); }
  bool hudShowing() const { return hud() && hud()->isShowing(); }
  std::string stored(const std::string& key) const {
    return base::describe(base::UserDefaults::standard().objectForKey(key)).str();
  }

  std::shared_ptr<service::InProcessTransport> transport_;
  std::shared_ptr<MainCenterViewCtrl> home_;
  std::shared_ptr<ui::NavigationController> nav_;
  std::shared_ptr<ui::DrawerController> deck_;
  std::shared_ptr<ui::Window> window_;
};

}  // namespace hometest
