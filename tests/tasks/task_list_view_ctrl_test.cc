#include "tasks/task_list_view_ctrl.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "core/my_md5.h"
#include "quiz/question_view_ctrl.h"
#include "tasks/invitor_view_ctrl.h"
#include "tasks/regist_view_ctrl.h"
#include "tasks/task_cache.h"
#include "tasks/verifi_code_view_ctrl.h"
#include "tests/tasks/task_list_fixture.h"
#include "walls/task_detail_view_ctrl.h"
#include "web/base_web_view_ctrl.h"

namespace tasklisttest {
namespace {

base::Json taskJson(int id, int type, const std::string& title, base::Json extra = base::Json::object()) {
  base::Json t = {{"id", id}, {"taskType", type}, {"title", title}, {"summary", title + " summary"}};
  for (auto& [k, v] : extra.items()) t[k] = v;
  return t;
}

TEST_F(TaskListTest, LoadSendsTheSignedRequestAndDrawsRowsFromTheCache) {
  setTasks({taskJson(2, 0, "注册"), taskJson(101, 1, "下载"), taskJson(201, 3, "网页")});
  openList();

  const auto sent = front_->requestsTo("tasklist.action");
  ASSERT_EQ(sent.size(), 1u);
  const auto& r = sent[0];
  EXPECT_EQ(r.field("uid"), kUid);
  EXPECT_EQ(r.field("deviceId"), coretest::kIdfa);
  EXPECT_EQ(r.field("platType"), "2");
  EXPECT_EQ(r.field("version"), "1.211");
  EXPECT_EQ(r.field("sign"),
            MyMD5::md5(std::string(kUid) + coretest::kIdfa + "2" + r.field("tstamp") + coretest::kSignKey));
  EXPECT_TRUE(r.signChecked && r.signValid);

  EXPECT_EQ(list_->title(), "做任务");
  EXPECT_EQ(rowTitles(), (std::vector<std::string>{"注册", "下载", "网页"}));
  EXPECT_EQ(TaskCache::fetchAllListModelFromLocal().size(), 3u);
  EXPECT_EQ(list_->tableView->rowHeight(), 65);
  EXPECT_EQ(list_->HUD(), nullptr);  // hidden 2.0 s after the answer

  // The cache, not the answer, feeds the rows: a changed cache shows at the next reload.
  ASSERT_TRUE(TaskCache::insertListModel({BaseModel::initWithContent<ListModel>(taskJson(7, 0, "缓存"))}));
  list_->tableView->reloadData();
  EXPECT_EQ(rowTitles(), (std::vector<std::string>{"缓存"}));
}

TEST_F(TaskListTest, ErrMsgKeepsTheListAndTheCache) {
  setTasks({taskJson(2, 0, "注册")});
  openList();
  auto table = list_->tableView;
  front_->scriptOnce("tasklist.action",
                     service::Script::json({{"errMsg", "系统维护中"}, {"tasks", base::Json::array()}}));
  list_->loadData();
  loop().fastForwardBy(0.1);
  EXPECT_EQ(hudText(), "系统维护中");
  EXPECT_EQ(list_->tableView, table);
  EXPECT_EQ(rowTitles(), (std::vector<std::string>{"注册"}));
  EXPECT_EQ(TaskCache::fetchAllListModelFromLocal().size(), 1u);
  loop().fastForwardBy(2.5);
  EXPECT_EQ(list_->HUD(), nullptr);
}

TEST_F(TaskListTest, AnEmptyOrMissingTaskArrayShowsAnEmptyListAndEmptiesTheCache) {
  for (const base::Json& answer :
       {base::Json{{"tasks", base::Json::array()}}, base::Json{{"tasks", nullptr}}, base::Json::object()}) {
    ASSERT_TRUE(TaskCache::insertListModel({BaseModel::initWithContent<ListModel>(taskJson(1, 0, "old"))}));
    front_->scriptOnce("tasklist.action", service::Script::json(answer));
    openList();
    EXPECT_TRUE(rowTitles().empty()) << answer.dump();
    EXPECT_TRUE(TaskCache::fetchAllListModelFromLocal().empty()) << answer.dump();
    nav_->popViewControllerAnimated(false);
  }
}

TEST_F(TaskListTest, AMalformedAnswerKeepsTheListAndTheCacheAndIsRetried) {
  setTasks({taskJson(2, 0, "注册")});
  openList();
  for (const base::Json& answer :
       {base::Json::array({taskJson(9, 0, "x")}), base::Json{{"tasks", "oops"}}, base::Json{{"tasks", {{"id", 9}}}}}) {
    SCOPED_TRACE(answer.dump());
    front_->service().clearRequests();
    front_->scriptOnce("tasklist.action", service::Script::json(answer));
    list_->loadData();
    loop().fastForwardBy(0.1);
    EXPECT_EQ(list_->requestListTimes(), 1);
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"注册"}));
    EXPECT_EQ(TaskCache::fetchAllListModelFromLocal().size(), 1u);
    loop().fastForwardBy(2.0 + 2.5);  // the retry gets the real list
    EXPECT_EQ(front_->requestsTo("tasklist.action").size(), 2u);
    EXPECT_EQ(list_->requestListTimes(), 0);
  }

  // Entries that are not tasks are skipped; the others keep their order.
  front_->scriptOnce("tasklist.action",
                     service::Script::json({{"tasks", {taskJson(2, 0, "注册"), "junk", 5, taskJson(3, 0, "注册二")}}}));
  list_->loadData();
  loop().fastForwardBy(2.5);
  EXPECT_EQ(rowTitles(), (std::vector<std::string>{"注册", "注册二"}));
  EXPECT_EQ(TaskCache::fetchAllListModelFromLocal().size(), 2u);
}

TEST_F(TaskListTest, RowsComeFromTheAnswerWhenTheCacheCannotBeRead) {
  std::filesystem::create_directories(TaskCache::databasePath());  // the file cannot be opened
  setTasks({taskJson(2, 0, "注册"), taskJson(3, 0, "注册二")});
  openList();
  EXPECT_EQ(rowTitles(), (std::vector<std::string>{"注册", "注册二"}));
}

TEST_F(TaskListTest, SevenFailuresEndInTimeOutAndASuccessResetsTheCount) {
  setTasks({taskJson(2, 0, "注册")});
  for (int i = 0; i < 3; ++i) front_->scriptOnce("tasklist.action", service::Script::fail("offline"));
  openList(7.0);  // three failures, retried 2.0 s apart, then the answer
  EXPECT_EQ(front_->requestsTo("tasklist.action").size(), 4u);
  EXPECT_EQ(list_->requestListTimes(), 0);
  EXPECT_EQ(rowTitles(), (std::vector<std::string>{"注册"}));

  front_->service().clearRequests();
  front_->scriptAlways("tasklist.action", service::Script::fail("offline"));
  base::LogCapture log;
  list_->loadData();
  loop().fastForwardBy(6 * 2.0 + 0.5);
  EXPECT_EQ(front_->requestsTo("tasklist.action").size(), 7u);
  EXPECT_EQ(hudText(), "请求超时");
  EXPECT_TRUE(log.contains("LIST_URL - Error: offline"));
  EXPECT_EQ(list_->requestListTimes(), 0);
  loop().fastForwardBy(2.4);
  EXPECT_EQ(list_->HUD(), nullptr);
  loop().fastForwardBy(30);
  EXPECT_EQ(front_->requestsTo("tasklist.action").size(), 7u);  // stopped
  EXPECT_EQ(rowTitles(), (std::vector<std::string>{"注册"}));   // the list stays
}

TEST_F(TaskListTest, ReturningAfterAWallReloadsOnce) {
  setTasks({taskJson(17, 0, "点入")});
  openList();
  front_->service().clearRequests();
  auto covering = std::make_shared<ui::ViewController>();

  Tool::appDlg()->currentWallBack = 4;
  nav_->pushViewController(covering, false);
  nav_->popViewControllerAnimated(false);
  loop().fastForwardBy(3.0);
  EXPECT_EQ(front_->requestsTo("tasklist.action").size(), 1u);
  EXPECT_EQ(Tool::appDlg()->currentWallBack, 0);

  nav_->pushViewController(covering, false);
  nav_->popViewControllerAnimated(false);
  loop().fastForwardBy(3.0);
  EXPECT_EQ(front_->requestsTo("tasklist.action").size(), 1u);
}

TEST_F(TaskListTest, BackButtonShrinksOnADeepStackAndPops) {
  for (const bool deep : {false, true}) {
    SCOPED_TRACE(deep);
    restart();
    if (deep) nav_->pushViewController(std::make_shared<ui::ViewController>(), false);
    openList();
    auto item = list_->navigationItem().leftBarButtonItem;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->customView()->frame(), deep ? ui::Rect(5, 0, 15, 20) : ui::Rect(0, 0, 30, 30));
    auto button = std::dynamic_pointer_cast<ui::Button>(item->customView());
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->touchUpInside(button->bounds().center()));
    loop().fastForwardBy(1.0);
    EXPECT_NE(nav_->topViewController(), list_);
  }
}

// ---- the dispatch ----

class DispatchTest : public TaskListTest {
 protected:
  // Opens the list with the one task and taps its row.
  std::shared_ptr<KVTCell> tapTask(const base::Json& task) {
    setTasks(base::Json::array({task}));
    openList();
    auto cell = std::dynamic_pointer_cast<KVTCell>(list_->tableView->cellForRowAtIndexPath(ui::IndexPath(0, 0)));
    EXPECT_NE(cell, nullptr);
    if (!cell) return nullptr;
    EXPECT_EQ(ui::tapView(*cell), ui::TapResult::CellSelection);
    return cell;
  }
  bool rowSelected() { return list_->tableView->indexPathForSelectedRow().has_value(); }
};

TEST_F(DispatchTest, TaskIdentifiersOpenTheirScreens) {
  struct Case {
    int idNum;
    std::string title;  // the pushed screen's title
    std::function<bool(const std::shared_ptr<ui::ViewController>&)> isExpected;
  };
  auto is = [](auto* typeTag) {
    using T = std::remove_pointer_t<decltype(typeTag)>;
    return [](const std::shared_ptr<ui::ViewController>& vc) { return std::dynamic_pointer_cast<T>(vc) != nullptr; };
  };
  const std::vector<Case> cases = {
      {2, "注册", is((RegistViewCtrl*)nullptr)},          {3, "注册", is((RegistViewCtrl*)nullptr)},
      {160, "填写邀请码", is((InvitorViewCtrl*)nullptr)}, {161, "手机验证码", is((VerifiCodeViewCtrl*)nullptr)},
      {10, "任务十", is((TaskDetailViewCtrl*)nullptr)},   {34, "任务十", is((TaskDetailViewCtrl*)nullptr)},
      {20, "", is((QuestionViewCtrl*)nullptr)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.idNum);
    restart();
    tapTask(taskJson(c.idNum, 2, "任务十"));  // taskType plays no part for these
    auto top = nav_->topViewController();
    EXPECT_TRUE(c.isExpected(top));
    if (!c.title.empty()) {
      EXPECT_EQ(top->title(), c.title);
    }
    EXPECT_FALSE(rowSelected());
    ASSERT_NE(list_->baseTaskVc(), nullptr);
    if (auto detail = std::dynamic_pointer_cast<TaskDetailViewCtrl>(top)) {
      EXPECT_EQ(detail, list_->baseTaskVc());
    }
    // The screen got the tapped task.
    std::shared_ptr<ListModel> given;
    if (auto s = std::dynamic_pointer_cast<RegistViewCtrl>(top)) given = s->listModel();
    if (auto s = std::dynamic_pointer_cast<InvitorViewCtrl>(top)) given = s->listModel();
    if (auto s = std::dynamic_pointer_cast<VerifiCodeViewCtrl>(top)) given = s->listModel();
    if (auto s = std::dynamic_pointer_cast<TaskDetailViewCtrl>(top)) given = s->listModel();
    if (auto s = std::dynamic_pointer_cast<QuestionViewCtrl>(top)) given = s->listModel();
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given->idNumValue(), c.idNum);
  }
}

TEST_F(DispatchTest, EveryTapMakesAFreshDetailScreen) {
  setTasks({taskJson(19, 0, "甲"), taskJson(21, 0, "乙")});
  openList();
  list_->tableView->userSelectRow(ui::IndexPath(0, 0));
  auto first = list_->baseTaskVc();
  list_->tableView->userSelectRow(ui::IndexPath(0, 1));
  ASSERT_NE(list_->baseTaskVc(), nullptr);
  EXPECT_NE(list_->baseTaskVc(), first);
  EXPECT_EQ(nav_->topViewController(), list_);
}

TEST_F(DispatchTest, DownloadTasksShowThePopupAndOtherTypesOnlyDeselect) {
  auto cell = tapTask(taskJson(19, 2, "下载", {{"payCon", "下载说明"}}));
  ASSERT_NE(cell, nullptr);
  EXPECT_NE(cell->taskBaseBg(), nullptr);
  EXPECT_TRUE(rowSelected());
  EXPECT_EQ(nav_->topViewController(), list_);

  restart();
  cell = tapTask(taskJson(19, 0, "其他"));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->taskBaseBg(), nullptr);
  EXPECT_FALSE(rowSelected());
  EXPECT_EQ(nav_->topViewController(), list_);
}

TEST_F(DispatchTest, WebTaskWithoutAddressDoesNothing) {
  tapTask(taskJson(201, 3, "网页", {{"detailsUrl", "(null)"}}));
  EXPECT_EQ(nav_->topViewController(), list_);
  EXPECT_TRUE(rowSelected());
}

TEST_F(DispatchTest, WebTaskOpensItsPageWithTheUsersQuery) {
  auto& facts = device::Device::facts();
  facts.wifiName = "Home & Co=1#x";
  facts.wifiBSSID = "a4:56:02:3b:7c:01";
  tapTask(taskJson(201, 3, "问卷", {{"detailsUrl", "http://tasks.test/survey?"}}));
  auto web = std::dynamic_pointer_cast<BaseWebViewCtrl>(nav_->topViewController());
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->title(), "问卷");
  EXPECT_FALSE(rowSelected());
  const std::string tstamp = Tool::GetTimeStampStr();
  EXPECT_EQ(web->url(), "http://tasks.test/survey?uid=100001&tid=201&deviceId=" + std::string(coretest::kIdfa) +
                            "&wifiName=Home%20%26%20Co%3D1%23x&wifiMac=a4:56:02:3b:7c:01&tstamp=" + tstamp);
}

TEST_F(TaskListTest, WebTaskUrlTable) {
  struct Case {
    std::string detailsUrl, wifiName, wifiMac, expectedStart;
  };
  const std::vector<Case> cases = {
      {"http://t.test/a?", "net", "aa:bb", "http://t.test/a?uid=100001&tid=5&"},
      {"http://t.test/a?x=1", "net", "aa:bb", "http://t.test/a?x=1?uid=100001&tid=5&"},
      {"http://t.test/a", "net", "aa:bb", "http://t.test/a?uid=100001&tid=5&"},
  };
  for (const auto& c : cases) {
    auto& facts = device::Device::facts();
    facts.wifiName = c.wifiName;
    facts.wifiBSSID = c.wifiMac;
    auto task = BaseModel::initWithContent<ListModel>(taskJson(5, 3, "t", {{"detailsUrl", c.detailsUrl}}));
    EXPECT_EQ(TaskListViewCtrl::webTaskUrl(*task).rfind(c.expectedStart, 0), 0u) << c.detailsUrl;
  }
  // No Wi-Fi: both sent empty, the rest unchanged.
  device::Device::facts().wifiName = "";
  device::Device::facts().wifiBSSID = "(null)";
  auto task = BaseModel::initWithContent<ListModel>(taskJson(5, 3, "t", {{"detailsUrl", "http://t.test/a"}}));
  EXPECT_EQ(TaskListViewCtrl::webTaskUrl(*task),
            "http://t.test/a?uid=100001&tid=5&deviceId=" + std::string(coretest::kIdfa) +
                "&wifiName=&wifiMac=&tstamp=" + Tool::GetTimeStampStr());
  EXPECT_EQ(TaskListViewCtrl::escapeQueryValue("无线 a+b/c?"), "%E6%97%A0%E7%BA%BF%20a%2Bb/c%3F");
}

}  // namespace
}  // namespace tasklisttest
