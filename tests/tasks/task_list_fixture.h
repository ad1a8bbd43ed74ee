#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/base/notification_center.h"
#include "platform/net/transport.h"
#include "platform/ui/application.h"
#include "platform/ui/image_cache.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/touch.h"
#include "platform/ui/window.h"
#include "service/endpoints_tasklist.h"
#include "service/in_process_transport.h"
#include "shell/kvt_cell.h"
#include "tasks/task_list_view_ctrl.h"
#include "tests/tasks/task_nav_fixture.h"

namespace tasklisttest {

inline constexpr const char* kUid = "100001";

// The task list pushed onto a navigation stack in a window, talking to the in-process front
// of a service with the task list's endpoint and one user, whose tasks each test sets.
class TaskListTest : public tasktest::TaskNavTest {
 protected:
  base::Json serviceState() const override {
    return base::Json{{"users", {{{"uid", kUid}, {"deviceId", coretest::kIdfa}}}}, {"tasks", base::Json::array()}};
  }
  void installEndpoints(service::Service& service) const override { service::installTasklistEndpoints(service); }

  void SetUp() override {
    TaskNavTest::SetUp();
    Tool::SaveVersion();
    Tool::SaveUID(base::Json(kUid));
  }
  void TearDown() override {
    list_.reset();
    TaskNavTest::TearDown();
  }

  // A fresh start for the next case of a table.
  void restart() {
    TearDown();
    SetUp();
  }

  void setTasks(base::Json tasks) { front_->service().state()["tasks"] = std::move(tasks); }

  // Pushes the task list (its first load goes out) and lets the answer and the HUD settle.
  void openList(double settle = 3.0) {
    list_ = TaskListViewCtrl::initWithNibName();
    nav_->pushViewController(list_, true);
    loop().fastForwardBy(settle);
  }

  std::vector<std::string> rowTitles() {
    std::vector<std::string> out;
    if (!list_->tableView) return out;
    for (const auto& cell : list_->tableView->visibleCells()) {
      auto kvt = std::dynamic_pointer_cast<KVTCell>(cell);
      out.push_back(kvt && kvt->listModel() ? kvt->listModel()->titleText() : "?");
    }
    return out;
  }

  std::string hudText() { return list_->HUD() ? list_->HUD()->labelText() : "<no hud>"; }

  std::shared_ptr<TaskListViewCtrl> list_;
};

}  // namespace tasklisttest
