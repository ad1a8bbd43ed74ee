#include "tasks/task_list_view_ctrl.h"

#include <utility>

#include "core/bind.h"
#include "core/request.h"
#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/device/device.h"
#include "platform/net/percent.h"
#include "platform/ui/bar_items.h"
#include "platform/ui/button.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "quiz/question_view_ctrl.h"
#include "shell/kvt_cell.h"
#include "tasks/invitor_view_ctrl.h"
#include "tasks/regist_view_ctrl.h"
#include "tasks/task_cache.h"
#include "tasks/verifi_code_view_ctrl.h"
#include "walls/offer_wall_table.h"
#include "walls/task_detail_view_ctrl.h"
#include "web/base_web_view_ctrl.h"

namespace {

constexpr double kBarsHeight = 64;  // status bar and navigation bar above the table
constexpr double kHideAfterList = 2.0;
constexpr double kHideAfterTimeOut = 2.3;
constexpr const char* kTimeOut = "请求超时";

}  // namespace

std::shared_ptr<TaskListViewCtrl> TaskListViewCtrl::initWithNibName(std::optional<std::string> nibName,
                                                                    std::optional<std::string> bundle) {
  (void)nibName;
  (void)bundle;
  return create();
}

TaskListViewCtrl::TaskListViewCtrl(PassKey)
    : HudCarrier([this] { return view(); }),
      requestListTimes_(
          "LIST_URL - Error: %@", [this] { loadData(); },
          [this] {
            showErrorHUDWithText(std::string(kTimeOut));
            hideHudAfter(kHideAfterTimeOut);
          },
          RetriedRequest::Retry::HoldsScreen) {
  setTitle("做任务");
}

void TaskListViewCtrl::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  if (device::Device::systemVersionNumber() >= 7.0) {
    setEdgesForExtendedLayout(ui::RectEdgeTop);
    view()->setBackgroundColor(ui::Color::white());
  } else {
    view()->setBackgroundColor(ui::Color::clear());
  }

  auto makeBack = [this](ui::Rect frame) {
    auto back = ui::imageBarButton("navback", frame.size, bindWeak(self(), &TaskListViewCtrl::backToView));
    back->setFrame(frame);
    return back;
  };
  navigationItem().leftBarButtonItem = ui::BarButtonItem::withCustomView(makeBack(ui::Rect(0, 0, 30, 30)));
  auto nav = navigationController();
  if (nav && nav->viewControllers().size() >= 3) {
    navigationItem().leftBarButtonItem = ui::BarButtonItem::withCustomView(makeBack(ui::Rect(5, 0, 15, 20)));
  }
  loadData();
}

void TaskListViewCtrl::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  auto app = Tool::appDlg();
  if (app->currentWallBack != 0) {
    loadData();
    app->currentWallBack = 0;
  }
}

void TaskListViewCtrl::backToView(ui::View* sender) {
  (void)sender;
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- the list request ----

void TaskListViewCtrl::loadData() {
  showHudWithText(std::nullopt);
  // The handlers, and a retry after a failure, hold the screen until they have run: an answer
  // that arrives after the user has left still replaces the cache.
  requestListTimes_.post("tasklist.action",
                         ServiceRequest::form({"uid", "deviceId", "platType", "tstamp", "version"},
                                              {"uid", "deviceId", "platType", "tstamp"}),
                         bindStrong(self(), &TaskListViewCtrl::onListAnswer), self());
}

void TaskListViewCtrl::onListAnswer(base::Json answer) {
  base::logf(" LIST_URL - JSON: %@", base::describe(answer));
  if (!answer.is_object()) {
    // Not an answer of this service at all: handled as a failed transfer, so the list and the
    // cache stay.
    requestListTimes_.failed("the answer is not a JSON object");
    return;
  }
  // The server's message comes first, whatever else the answer holds.
  if (ServiceRequest::hasErrMsg(answer)) {
    requestListTimes_.succeeded();
    showErrorHUDWithText(ServiceRequest::errMsg(answer));
    hideHudAfter(kHideAfterList);
    return;
  }
  // Read in place, and the records take their values out of it: it may be large.
  base::Json* tasks = base::findValue(answer, "tasks");
  if (tasks && !tasks->is_null() && !tasks->is_array()) {
    // Not a task list: handled as a failed transfer, so the list and the cache stay.
    requestListTimes_.failed("the answer is not a task list");
    return;
  }
  requestListTimes_.succeeded();
  // One record per entry, in order, taking the values out of the answer; an entry that is not
  // a dictionary makes a record with every property absent. No more records than the cache
  // keeps.
  std::vector<std::shared_ptr<ListModel>> list;
  if (tasks) list = BaseModel::recordsFrom<ListModel>(std::move(*tasks), TaskCache::kMaxRows, "LIST_URL", "tasks");
  listMutArr_ = std::move(list);
  (void)TaskCache::insertListModel(listMutArr_);
  initSubViews();
  hideHudAfter(kHideAfterList);
}

// ---- the table ----

void TaskListViewCtrl::initSubViews() {
  // The previous table goes: one table on the screen, however often the list is loaded.
  if (tableView) tableView->removeFromSuperview();
  const ui::Rect screen = ui::Screen::bounds();
  auto table =
      ui::make<ui::TableView>(ui::Rect(0, 0, screen.width(), screen.height() - kBarsHeight), ui::TableViewStyle::Plain);
  table->setBackgroundColor(ui::Color::white());
  table->setDelegate(self());
  table->setDataSource(self());
  table->setRowHeight(kRowHeight);
  table->setShowsVerticalScrollIndicator(false);
  table->setName("taskTable");
  if (const double bars = topLayoutGuideLength(); bars > 0) {
    // The view runs under the bars (a translucent bar): the system insets the table's content
    // by their length, so the first row starts right below the navigation bar.
    table->setContentInset(ui::EdgeInsets(bars, 0, 0, 0));
    table->setContentOffset(ui::Point(0, -bars));
  }
  view()->addSubview(table);
  tableView = table;
}

std::shared_ptr<ListModel> TaskListViewCtrl::recordAt(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return nullptr;
  return rows_[static_cast<std::size_t>(row)];
}

int TaskListViewCtrl::numberOfRowsInSection(ui::TableView& t, int section) {
  (void)t;
  (void)section;
  // The table asks for the count on every reload, before any cell: the cache is read once
  // here, and the cells drawn (also while scrolling) come from what was read.
  rows_ = TaskCache::fetchAllListModelFromLocal();
  if (rows_.empty()) rows_ = listMutArr_;
  return static_cast<int>(rows_.size());
}

std::shared_ptr<ui::TableViewCell> TaskListViewCtrl::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<KVTCell>(t.dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell) cell = KVTCell::initWithStyle(ui::TableViewCellStyle::Default, std::string(kCellIdentifier));
  cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
  cell->setListModel(recordAt(ip.row));
  auto selected = ui::make<ui::View>(cell->bounds());
  selected->setBackgroundColor(ui::Color::rgb255(6, 75, 77, 0.3));
  cell->setSelectedBackgroundView(selected);
  if (device::Device::systemVersionNumber() >= 7.0) cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
  return cell;
}

// ---- the task dispatch ----

void TaskListViewCtrl::pushTaskScreen(std::shared_ptr<ui::ViewController> screen, ui::TableView& t,
                                      const ui::IndexPath& ip) {
  if (auto nav = navigationController()) nav->pushViewController(std::move(screen), true);
  t.deselectRowAtIndexPath(ip, true);
}

void TaskListViewCtrl::didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<KVTCell>(t.cellForRowAtIndexPath(ip));
  std::shared_ptr<ListModel> record = cell ? cell->listModel() : nullptr;
  if (!record) record = std::make_shared<ListModel>();  // reads as idNum 0, taskType 0

  // Made on every tap, whatever the task: its creation sets the offer walls up.
  baseTaskVc_ = TaskDetailViewCtrl::initWithNibName();

  // A task screen gets the tapped task and is pushed.
  auto open = [&](const auto& screen) {
    screen->setListModel(record);
    pushTaskScreen(screen, t, ip);
  };
  const std::int64_t idNum = record->idNumValue();
  if (idNum == 2 || idNum == 3) return open(RegistViewCtrl::initWithNibName());
  if (idNum == 160) return open(InvitorViewCtrl::initWithNibName());
  if (idNum == 161) return open(VerifiCodeViewCtrl::initWithNibName());
  if (idNum == 20) return open(QuestionViewCtrl::init());
  if (OfferWallTable::opensTaskDetail(idNum)) return open(baseTaskVc_);

  switch (record->taskTypeValue()) {
    case 1:
    case 2:  // download task: the cell's popup; the row stays selected
      if (cell) cell->showTaskView();
      return;
    case 3: {  // web task
      auto web = BaseWebViewCtrl::init();
      if (base::isEmptyValue(record->detailsUrl)) return;  // the row stays selected
      const std::string url = webTaskUrl(*record);
      web->setUrl(url);
      base::logf("url %@", url);
      web->setTitle(record->titleText());
      return pushTaskScreen(web, t, ip);
    }
    default:
      t.deselectRowAtIndexPath(ip, true);
      return;
  }
}

std::string TaskListViewCtrl::escapeQueryValue(const std::string& text) {
  return net::percentEncode(text, net::kept::taskQueryValue);
}

std::string TaskListViewCtrl::webTaskUrl(const ListModel& task) {
  auto escapedOrEmpty = [](const std::string& text) {
    return base::isEmptyValue(base::Json(text)) ? std::string() : escapeQueryValue(text);
  };
  const net::Fields query = ServiceRequest::form({"uid",
                                                  {"tid", std::to_string(task.idNumValue())},
                                                  "deviceId",
                                                  {"wifiName", escapedOrEmpty(Tool::getWifiName())},
                                                  {"wifiMac", escapedOrEmpty(Tool::getWifiMacAddress())},
                                                  "tstamp"});
  // A details address that ends with "?" takes the query directly; any other gets one more "?".
  return ServiceRequest::queryUrl(base::textValue(task.detailsUrl), query, ServiceRequest::QueryValues::AsTheyAre);
}
