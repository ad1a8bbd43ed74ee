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
#include "tests/tasks/task_nav_fixture.h"

namespace taskscreenstest {

inline constexpr const char* kUid = "100001";
inline constexpr const char* kOtherUid = "100002";

// A task screen pushed over a root screen in a window, talking to the in-process front of a
// service with the task screens' endpoints and two users.
class TaskScreensTest : public tasktest::TaskNavTest {
 protected:
  base::Json serviceState() const override {
    return base::Json{{"users",
                       {{{"uid", kUid}, {"deviceId", coretest::kIdfa}, {"total", 100}, {"exchange", 50}},
                        {{"uid", kOtherUid}, {"deviceId", "other"}, {"account", "taken_name"}}}}};
  }
  void installEndpoints(service::Service& service) const override { service::installTaskscreensEndpoints(service); }

  void SetUp() override {
    TaskNavTest::SetUp();
    Tool::SaveUID(base::Json(kUid));
    base::UserDefaults::standard().removeObject("account");  // the data folder outlives a restart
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
};

}  // namespace taskscreenstest
