#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/factory_made.h"
#include "core/hud_helpers.h"
#include "core/list_model.h"
#include "core/retry_counter.h"
#include "platform/base/json.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

class TaskDetailViewCtrl;

// The task list "做任务": asks the service for the user's tasks (tasklist.action), replaces the
// local task cache with them and draws its rows from the cache. A tapped task opens its screen:
// a built-in task screen by its idNum, the task detail screen with its offer wall, the cell's
// download popup (download tasks) or the task's web page (web tasks).
//
// The home screen opens it (the view, and with it the first load, comes with the push):
//   nav->pushViewController(TaskListViewCtrl::initWithNibName(), true);
// When it is shown again after an offer wall or a task screen set currentWallBack, it loads again.
class TaskListViewCtrl : public ui::ViewController,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public HudCarrier,
                         public FactoryMade<TaskListViewCtrl> {
 public:
  static constexpr const char* kCellIdentifier = "cell";
  static constexpr double kRowHeight = 65;

  // Both arguments are ignored (the home screen passes none); the view is not loaded yet.
  static std::shared_ptr<TaskListViewCtrl> initWithNibName(std::optional<std::string> nibName = std::nullopt,
                                                           std::optional<std::string> bundle = std::nullopt);
  explicit TaskListViewCtrl(PassKey);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // The list request; a failure retries after 2.0 s, the seventh ends in "请求超时". The answer
  // is handled (and the cache replaced), and a failure retried, also when the user has left the
  // screen meanwhile.
  void loadData();
  // A fresh table in place of the previous one.
  void initSubViews();
  // The back button: pops the screen, animated.
  void backToView(ui::View* sender);

  // Table: one section; rows from the cache, or from the last answer when the cache reads empty.
  int numberOfRowsInSection(ui::TableView& t, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
  // The task dispatch.
  void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;

  // The page of a web task: its detailsUrl with the user's query (uid, tid, deviceId, wifiName,
  // wifiMac, tstamp) appended; the Wi-Fi name and address are escaped so that no name can add
  // or change a field.
  static std::string webTaskUrl(const ListModel& task);
  // The escaping of webTaskUrl: UTF-8 percent escapes of everything but letters, digits and
  // "-._~:/@!*'(),".
  static std::string escapeQueryValue(const std::string& text);

  std::shared_ptr<ui::TableView> tableView;
  // The records of the last successful load, in answer order.
  const std::vector<std::shared_ptr<ListModel>>& listMutArr() const { return listMutArr_; }
  // The task detail screen made by the latest tap.
  const std::shared_ptr<TaskDetailViewCtrl>& baseTaskVc() const { return baseTaskVc_; }
  int requestListTimes() const { return requestListTimes_.count(); }
  const std::shared_ptr<ui::ProgressHUD>& HUD() { return hudHelpers().HUD(); }

 private:
  void onListAnswer(base::Json answer);
  // The record a row shows, from the rows read at the table's last reload.
  std::shared_ptr<ListModel> recordAt(int row) const;
  void pushTaskScreen(std::shared_ptr<ui::ViewController> screen, ui::TableView& t, const ui::IndexPath& ip);

  std::vector<std::shared_ptr<ListModel>> listMutArr_;
  // The rows the table shows: the cache's, or the last answer's when the cache reads empty.
  std::vector<std::shared_ptr<ListModel>> rows_;
  // The list request under the retry rule; a pending retry holds the screen.
  RetriedRequest requestListTimes_;
  std::shared_ptr<TaskDetailViewCtrl> baseTaskVc_;
};
