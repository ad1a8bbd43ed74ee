#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/base/notification_center.h"
#include "platform/net/transport.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/touch.h"
#include "platform/ui/window.h"
#include "service/endpoints_taskscreens.h"
#include "service/in_process_transport.h"
#include "tests/core/core_fixture.h"

namespace taskscreenstest {

inline constexpr const char* kUid = "100001";
inline constexpr const char* kOtherUid = "100002";

// A task screen pushed over a root screen in a window, talking to the in-process front of a
// service with the task screens' endpoints and two users.
class TaskScreensTest : public coretest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    resetPlatform();
    Tool::SaveUID(base::Json(kUid));
    base::UserDefaults::standard().removeObject("account");  // the data folder outlives a restart
    auto service = std::make_shared<service::Service>(
        base::Json{{"users",
                    {{{"uid", kUid}, {"deviceId", coretest::kIdfa}, {"total", 100}, {"exchange", 50}},
                     {{"uid", kOtherUid}, {"deviceId", "other"}, {"account", "taken_name"}}}}});
    service::installTaskscreensEndpoints(*service);
    front_ = std::make_shared<service::InProcessTransport>(service);
    net::setTransport(front_);
    window_ = ui::Window::make();
    home_ = std::make_shared<ui::ViewController>();
    nav_ = ui::NavigationController::make(home_);
    window_->setRootViewController(nav_);
    window_->makeKeyAndVisible();
    loop().runUntilIdle();
  }
  void TearDown() override {
    window_.reset();
    nav_.reset();
    home_.reset();
    loop().runUntilIdle();
    net::setTransport(nullptr);
    resetPlatform();
    CoreTest::TearDown();
  }
  static void resetPlatform() {
    ui::Application::shared().reset();
    ui::Screen::reset();
    ui::resetKeyboard();
    base::NotificationCenter::defaultCenter().reset();
  }

  // Pushes the screen the way the task list does and lets the push settle.
  void push(const std::shared_ptr<ui::ViewController>& screen) {
    nav_->pushViewController(screen, true);
    loop().fastForwardBy(1.0);
  }
  std::shared_ptr<ui::ViewController> top() const { return nav_->topViewController(); }

  // Taps the visible view showing `text`; fails the test when there is none.
  void tapText(const std::string& text) {
    auto view = ui::findViewWithText(*window_, text);
    ASSERT_TRUE(view) << "nothing shows " << text;
    ui::tapView(*view);
  }

  std::vector<std::string> alertTitles() const {
    std::vector<std::string> out;
    for (const auto& a : ui::AlertQueue::shared().history()) out.push_back(a->title().value_or("<none>"));
    return out;
  }
  // Answers the visible alert with "确定".
  void dismissAlert() { ASSERT_TRUE(ui::AlertQueue::shared().tapButton("确定")); }

  base::Json& user(const char* uid = kUid) { return *front_->service().userByUid(uid); }

  std::shared_ptr<service::InProcessTransport> front_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<ui::ViewController> home_;
  std::shared_ptr<ui::NavigationController> nav_;
};

}  // namespace taskscreenstest
