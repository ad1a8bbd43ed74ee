/*
 * Drives the task list screen end to end through the fixture's window, navigation stack and
 * in-process service. Each load sends a signed request to tasklist.action, writes the answer's
 * tasks to TaskCache, and draws the rows from that cache. The list tests cover error messages,
 * malformed or empty answers, retries and the timeout after seven failures, answers that arrive
 * after the screen is left, the row bound, reloads after a wall, layout below the bar and the back
 * button. DispatchTest then taps single rows to check which screen each task identifier opens. The
 * last tests cover how a web task's address is built and that screens come only from their
 * factories.
 */
#include "tasks/task_list_view_ctrl.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "core/my_md5.h"
#include "platform/device/device.h"
#include "platform/ui/render.h"
#include "quiz/question_view_ctrl.h"
#include "tasks/invitor_view_ctrl.h"
#include "tasks/regist_view_ctrl.h"
#include "tasks/sign_view_ctrl.h"
#include "tasks/task_cache.h"
#include "tasks/verifi_code_view_ctrl.h"
#include "tests/tasks/task_list_fixture.h"
#include "walls/task_detail_view_ctrl.h"
#include "web/base_web_view_ctrl.h"

namespace tasklisttest {
namespace {

// Builds one task dictionary. Keys in `extra` are added or overwrite the defaults, so taskJson(19,
// 2, "下载", {{"payCon", "下载说明"}}) has five keys and taskType 2.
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
  // The signature is the MD5 of uid, deviceId, platType "2", tstamp and the sign key joined with
  // no separators. tstamp is read back from the request itself, so the check does not depend on
  // the clock.
  EXPECT_EQ(r.field("sign"),
            MyMD5::md5(std::string(kUid) + coretest::kIdfa + "2" + r.field("tstamp") + coretest::kSignKey));
  // Both flags are needed: the service must have checked the signature, not merely accepted the
  // request.
  EXPECT_TRUE(r.signChecked && r.signValid);

  EXPECT_EQ(list_->title(), "做任务");
  EXPECT_EQ(rowTitles(), (std::vector<std::string>{"注册", "下载", "网页"}));
  EXPECT_EQ(TaskCache::fetchAllListModelFromLocal().size(), 3u);
  EXPECT_EQ(list_->tableView->rowHeight(), 65);
  // openList settles 3.0 s, which is past the 2.0 s after which the HUD hides.
  EXPECT_EQ(list_->HUD(), nullptr);  // hidden 2.0 s after the answer

  // The cache, not the answer, feeds the rows: a changed cache shows at the next reload.
  ASSERT_TRUE(TaskCache::insertListModel({BaseModel::initWithContent<ListModel>(taskJson(7, 0, "缓存"))}));
  // A reload reads the cache again without a new request, so only the row written straight into
  // the cache shows.
  list_->tableView->reloadData();
  EXPECT_EQ(rowTitles(), (std::vector<std::string>{"缓存"}));
}

TEST_F(TaskListTest, ErrMsgIsShownWhateverElseTheAnswerHolds) {
  setTasks({taskJson(2, 0, "注册")});
  openList();
  auto table = list_->tableView;
  // The server's message comes first, also when "tasks" is missing or not a list at all.
  for (const base::Json& tasks : {base::Json::array(), base::Json("oops"), base::Json{{"id", 9}}, base::Json()}) {
    SCOPED_TRACE(tasks.dump());
    front_->service().clearRequests();
    base::Json answer = {{"errMsg", "系统维护中"}};
    if (!tasks.is_null()) answer["tasks"] = tasks;
    front_->scriptOnce("tasklist.action", service::Script::json(answer));
    list_->loadData();
    loop().fastForwardBy(0.1);
    EXPECT_EQ(hudText(), "系统维护中");
    // 0 means no retry is waiting; an errMsg answer is final.
    EXPECT_EQ(list_->requestListTimes(), 0);
    // The same table object stays, so the rows drawn before the error are not rebuilt.
    EXPECT_EQ(list_->tableView, table);
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"注册"}));
    EXPECT_EQ(TaskCache::fetchAllListModelFromLocal().size(), 1u);
    loop().fastForwardBy(2.5);
    EXPECT_EQ(list_->HUD(), nullptr);
    loop().fastForwardBy(20);
    // clearRequests above makes this count only the loadData request: 20 s later there is still no
    // retry.
    EXPECT_EQ(front_->requestsTo("tasklist.action").size(), 1u);  // no retry
  }
}

TEST_F(TaskListTest, AnEmptyOrMissingTaskArrayShowsAnEmptyListAndEmptiesTheCache) {
  for (const base::Json& answer :
       {base::Json{{"tasks", base::Json::array()}}, base::Json{{"tasks", nullptr}}, base::Json::object()}) {
    // The cache is refilled before each case, so an emptied cache can only come from the answer.
    ASSERT_TRUE(TaskCache::insertListModel({BaseModel::initWithContent<ListModel>(taskJson(1, 0, "old"))}));
    front_->scriptOnce("tasklist.action", service::Script::json(answer));
    openList();
    EXPECT_TRUE(rowTitles().empty()) << answer.dump();
    EXPECT_TRUE(TaskCache::fetchAllListModelFromLocal().empty()) << answer.dump();
    // Popping lets the next openList push a fresh screen whose first load takes the next scripted
    // answer.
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
    // 1 is the retry now waiting; the rows and the cache keep the earlier list.
    EXPECT_EQ(list_->requestListTimes(), 1);
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"注册"}));
    EXPECT_EQ(TaskCache::fetchAllListModelFromLocal().size(), 1u);
    // The scripted answer was used once, so the retry, 2.0 s later, gets the service's own tasks.
    loop().fastForwardBy(2.0 + 2.5);  // the retry gets the real list
    EXPECT_EQ(front_->requestsTo("tasklist.action").size(), 2u);
    EXPECT_EQ(list_->requestListTimes(), 0);
  }

  // An entry that is not a dictionary is a task with every property absent, in its place.
  front_->scriptOnce(
      "tasklist.action",
      service::Script::json({{"tasks", {taskJson(2, 0, "注册"), "junk", 5, nullptr, taskJson(3, 0, "注册二")}}}));
  list_->loadData();
  loop().fastForwardBy(2.5);
  // A non-dictionary entry keeps its place as a row whose title text is empty.
  EXPECT_EQ(rowTitles(), (std::vector<std::string>{"注册", "", "", "", "注册二"}));
  ASSERT_EQ(list_->listMutArr().size(), 5u);
  for (const auto& p : ListModel::properties()) EXPECT_FALSE((list_->listMutArr()[1].get()->*p.member).has_value());
  const auto cached = TaskCache::fetchAllListModelFromLocal();
  ASSERT_EQ(cached.size(), 5u);
  // The null entry at index 3 is read back from the cache with idNum 0, as the cache reads absent
  // numbers.
  EXPECT_EQ(cached[3]->idNum, base::Json(0));
  EXPECT_FALSE(cached[3]->title.has_value());
}

TEST_F(TaskListTest, RowsComeFromTheAnswerWhenTheCacheCannotBeRead) {
  // A directory at the database path makes every cache call fail, so the answer's tasks must feed
  // the rows.
  std::filesystem::create_directories(TaskCache::databasePath());  // the file cannot be opened
  setTasks({taskJson(2, 0, "注册"), taskJson(3, 0, "注册二")});
  openList();
  EXPECT_EQ(rowTitles(), (std::vector<std::string>{"注册", "注册二"}));
}

TEST_F(TaskListTest, SevenFailuresEndInTimeOutAndASuccessResetsTheCount) {
  setTasks({taskJson(2, 0, "注册")});
  for (int i = 0; i < 3; ++i) front_->scriptOnce("tasklist.action", service::Script::fail("offline"));
  // Failures go out at 0, 2.0 and 4.0 s and the answer at 6.0 s: four requests within 7.0 s.
  openList(7.0);  // three failures, retried 2.0 s apart, then the answer
  EXPECT_EQ(front_->requestsTo("tasklist.action").size(), 4u);
  EXPECT_EQ(list_->requestListTimes(), 0);
  EXPECT_EQ(rowTitles(), (std::vector<std::string>{"注册"}));

  front_->service().clearRequests();
  front_->scriptAlways("tasklist.action", service::Script::fail("offline"));
  base::LogCapture log;
  list_->loadData();
  // 12.5 s covers the first try plus six retries 2.0 s apart, seven requests in all.
  loop().fastForwardBy(6 * 2.0 + 0.5);
  EXPECT_EQ(front_->requestsTo("tasklist.action").size(), 7u);
  EXPECT_EQ(hudText(), "请求超时");
  // Each failure is logged with the transport's message.
  EXPECT_TRUE(log.contains("LIST_URL - Error: offline"));
  // After the seventh failure nothing more is waiting: the count is back to 0.
  EXPECT_EQ(list_->requestListTimes(), 0);
  loop().fastForwardBy(2.4);
  EXPECT_EQ(list_->HUD(), nullptr);
  loop().fastForwardBy(30);
  EXPECT_EQ(front_->requestsTo("tasklist.action").size(), 7u);  // stopped
  EXPECT_EQ(rowTitles(), (std::vector<std::string>{"注册"}));   // the list stays
}

TEST_F(TaskListTest, TheAnswerIsHandledAfterTheUserHasLeft) {
  setTasks({taskJson(2, 0, "注册"), taskJson(3, 0, "注册二")});
  // The answer is held back 5.0 s, so it arrives after the screen has been popped and released.
  front_->scriptOnce("tasklist.action", service::Script::serve(5.0));
  openList(1.0);
  nav_->popViewControllerAnimated(false);
  std::weak_ptr<TaskListViewCtrl> weak = list_;
  list_.reset();
  loop().fastForwardBy(1.0);
  // Only the pending request keeps the screen alive here; the test's own reference is gone.
  ASSERT_FALSE(weak.expired());  // the pending answer holds the screen
  EXPECT_TRUE(TaskCache::fetchAllListModelFromLocal().empty());
  loop().fastForwardBy(4.0);
  // At 6.0 s the delayed answer has been handled and written to the cache even though the screen
  // is gone.
  EXPECT_EQ(TaskCache::fetchAllListModelFromLocal().size(), 2u);
  loop().runUntilIdle();
  EXPECT_TRUE(weak.expired());  // and lets it go once it has run

  // A failure, and the user leaves while the retry waits its 2.0 s: the retry holds the screen
  // as the handlers do, and its answer replaces the cache.
  front_->service().clearRequests();
  setTasks({taskJson(9, 0, "新任务")});
  front_->scriptOnce("tasklist.action", service::Script::fail("offline"));
  openList(1.0);
  // The scripted failure leaves one retry waiting.
  EXPECT_EQ(list_->requestListTimes(), 1);
  nav_->popViewControllerAnimated(false);
  weak = list_;
  list_.reset();
  loop().runUntilIdle();
  ASSERT_FALSE(weak.expired());
  // With the 1.0 s of openList this passes the retry's 2.0 s wait; its answer carries the
  // service's one new task.
  loop().fastForwardBy(1.5);
  EXPECT_EQ(front_->requestsTo("tasklist.action").size(), 2u);
  const auto cached = TaskCache::fetchAllListModelFromLocal();
  ASSERT_EQ(cached.size(), 1u);
  EXPECT_EQ(cached[0]->title, base::Json("新任务"));
  loop().runUntilIdle();
  EXPECT_TRUE(weak.expired());
}

// An answer of a million tasks (a few MB of text, far within the answer cap): the list and the
// cache keep the first ones, as many as the cache reads; the largest list kept parses.
TEST_F(TaskListTest, AHugeAnswerKeepsNoMoreTasksThanTheCacheReads) {
  // Checks that the largest list the cache keeps, as values per task times kMaxRows plus the
  // counted extra, fits the JSON parser's value cap, so such an answer always parses.
  EXPECT_LE(TaskCache::kMaxRows * (ListModel::properties().size() + 1) + 3, base::kMaxJsonValues);

  std::string text = R"({"errMsg":"","tasks":[)";
  for (std::size_t i = 0; i < 1000000; ++i) {
    if (i > 0) text += ',';
    // Index 99999 is the last task kept (id 7) and 100000 the first dropped (id 8). A last kept
    // task of id 7 shows the cut falls exactly at the bound.
    text += i == 99999 ? R"({"id":7})" : i == 100000 ? R"({"id":8})" : "{}";
  }
  text += "]}";
  front_->scriptOnce("tasklist.action", service::Script::raw(200, "application/json", std::move(text)));
  base::LogCapture log;
  openList();
  ASSERT_EQ(list_->listMutArr().size(), 100000u);
  EXPECT_EQ(list_->listMutArr().back()->idNumValue(), 7);
  // 1,000,000 sent minus 100,000 kept gives the 900,000 logged.
  EXPECT_TRUE(log.contains("LIST_URL - 900000 tasks beyond the first 100000 are not kept"));
  const auto cached = TaskCache::fetchAllListModelFromLocal();
  ASSERT_EQ(cached.size(), 100000u);
  EXPECT_EQ(cached.back()->idNumValue(), 7);
}

// Any value but 0 reloads: the walls set a positive one, a confirmed binding or inviter code
// -1.
TEST_F(TaskListTest, ReturningAfterAWallReloadsOnce) {
  // Two positive values and -1, all of which must reload.
  for (const int wallBack : {4, 1, -1}) {
    SCOPED_TRACE(wallBack);
    restart();
    setTasks({taskJson(17, 0, "点入")});
    openList();
    front_->service().clearRequests();
    auto covering = std::make_shared<ui::ViewController>();

    // The value is set while the list is covered; when it shows again it reloads once and puts the
    // value back to 0.
    Tool::appDlg()->currentWallBack = wallBack;
    nav_->pushViewController(covering, false);
    nav_->popViewControllerAnimated(false);
    loop().fastForwardBy(3.0);
    EXPECT_EQ(front_->requestsTo("tasklist.action").size(), 1u);
    EXPECT_EQ(Tool::appDlg()->currentWallBack, 0);

    // A second cover and return with the value now 0 must not send a request.
    nav_->pushViewController(covering, false);
    nav_->popViewControllerAnimated(false);
    loop().fastForwardBy(3.0);
    EXPECT_EQ(front_->requestsTo("tasklist.action").size(), 1u);
  }
}

// The first row starts right below the navigation bar, with no gap: on 7.1 the view is laid
// out below the opaque bar; on 7.0 it runs under the bar and the table's content is inset by
// the bars' length; before 7 the view is below the bar.
TEST_F(TaskListTest, TheFirstRowStartsRightBelowTheBar) {
  setTasks({taskJson(17, 0, "点入"), taskJson(34, 0, "趣米")});
  for (const char* version : {"7.1", "7.0", "6.1.3"}) {
    SCOPED_TRACE(version);
    // Each version needs a fresh navigation controller and window root, so the list is laid out
    // under that version's rules.
    device::Device::facts().systemVersion = version;
    nav_ = BaseNavCtrl::make(std::make_shared<ui::ViewController>());
    window_->setRootViewController(nav_);
    openList();
    auto first = list_->tableView->cellForRowAtIndexPath(ui::IndexPath(0, 0));
    ASSERT_TRUE(first);
    // 64 in window coordinates is the first row's top; the whole 65-point row must be visible.
    EXPECT_EQ(first->convertRectTo(first->bounds(), nullptr).minY(), 64);
    EXPECT_TRUE(ui::isVisible(*first));
    EXPECT_EQ(ui::visiblePart(*first).height(), 65);
  }
}

TEST_F(TaskListTest, BackButtonShrinksOnADeepStackAndPops) {
  for (const bool deep : {false, true}) {
    SCOPED_TRACE(deep);
    restart();
    // A controller under the list makes the stack deep, which shrinks the custom back button's
    // frame.
    if (deep) nav_->pushViewController(std::make_shared<ui::ViewController>(), false);
    openList();
    auto item = list_->navigationItem().leftBarButtonItem;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->customView()->frame(), deep ? ui::Rect(5, 0, 15, 20) : ui::Rect(0, 0, 30, 30));
    // The bar shows the list's own button, not a back item of the navigation controller.
    EXPECT_EQ(nav_->navigationBar().leftItem(), item);
    EXPECT_FALSE(nav_->navigationBar().showsBackItem());
    EXPECT_EQ(nav_->navigationBar().titleText(), "做任务");
    auto button = std::dynamic_pointer_cast<ui::Button>(item->customView());
    ASSERT_NE(button, nullptr);
    // Tapping the list's own button pops the list off the stack.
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
    // Sets the service to answer with this one task only, so row 0 is that task.
    setTasks(base::Json::array({task}));
    openList();
    auto cell = std::dynamic_pointer_cast<KVTCell>(list_->tableView->cellForRowAtIndexPath(ui::IndexPath(0, 0)));
    EXPECT_NE(cell, nullptr);
    if (!cell) return nullptr;
    // The tap must land on the cell as a selection, not on some subview.
    EXPECT_EQ(ui::tapView(*cell), ui::TapResult::CellSelection);
    return cell;
  }
  // A selected row is left only when nothing is pushed; an opened screen deselects it.
  bool rowSelected() { return list_->tableView->indexPathForSelectedRow().has_value(); }
};

// Every identifier of the dispatch, and its neighbours that must open nothing of their own: a
// task of type 2 (download) that no identifier claims shows the cell's popup instead.
TEST_F(DispatchTest, TaskIdentifiersOpenTheirScreens) {
  enum class Opens { Regist, Invitor, VerifiCode, Detail, Quiz, None };
  struct Case {
    int idNum;
    Opens opens;
  };
  std::vector<Case> cases = {
      {2, Opens::Regist}, {3, Opens::Regist}, {160, Opens::Invitor}, {161, Opens::VerifiCode}, {20, Opens::Quiz}};
  // Identifiers that open the detail screen.
  for (int id : {10, 11, 12, 13, 15, 16, 17, 18, 32, 34, 35, 45, 46, 47, 56, 60, 68})
    cases.push_back({id, Opens::Detail});
  // Numbers next to the claimed ones. With taskType 2 they must fall through to the download
  // popup.
  for (int id : {0, 1, 4, 9, 14, 19, 21, 31, 33, 36, 44, 48, 55, 57, 59, 61, 67, 69, 159, 162}) {
    cases.push_back({id, Opens::None});
  }
  const std::map<Opens, std::string> titles = {{Opens::Regist, "注册"},
                                               {Opens::Invitor, "填写邀请码"},
                                               {Opens::VerifiCode, "手机验证码"},
                                               {Opens::Detail, "任务"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.idNum);
    // A fresh start per case keeps the stack, cache and HUD of one case from leaking into the
    // next.
    restart();
    auto cell = tapTask(taskJson(c.idNum, 2, "任务"));
    ASSERT_NE(cell, nullptr);
    // baseTaskVc exists after the tap even when no screen is pushed.
    ASSERT_NE(list_->baseTaskVc(), nullptr);  // made on every tap
    auto top = nav_->topViewController();
    if (c.opens == Opens::None) {
      EXPECT_EQ(top, list_);
      EXPECT_NE(cell->taskBaseBg(), nullptr);  // the download popup
      EXPECT_TRUE(rowSelected());
      continue;
    }
    // When a screen opens there is no popup and the row is deselected.
    EXPECT_EQ(cell->taskBaseBg(), nullptr);
    EXPECT_FALSE(rowSelected());
    std::shared_ptr<ListModel> given;
    switch (c.opens) {
      case Opens::Regist:
        if (auto s = std::dynamic_pointer_cast<RegistViewCtrl>(top)) given = s->listModel();
        break;
      case Opens::Invitor:
        if (auto s = std::dynamic_pointer_cast<InvitorViewCtrl>(top)) given = s->listModel();
        break;
      case Opens::VerifiCode:
        if (auto s = std::dynamic_pointer_cast<VerifiCodeViewCtrl>(top)) given = s->listModel();
        break;
      case Opens::Detail:
        if (auto s = std::dynamic_pointer_cast<TaskDetailViewCtrl>(top)) given = s->listModel();
        // The detail screen pushed is the same object the list keeps as baseTaskVc.
        EXPECT_EQ(top, list_->baseTaskVc());
        break;
      case Opens::Quiz:
        if (auto s = std::dynamic_pointer_cast<QuestionViewCtrl>(top)) given = s->listModel();
        break;
      case Opens::None:
        break;
    }
    ASSERT_NE(given, nullptr) << "not the expected screen";
    EXPECT_EQ(given->idNumValue(), c.idNum);  // the screen got the tapped task
    // Quiz has no entry in `titles`, so only its task is checked.
    if (auto title = titles.find(c.opens); title != titles.end()) {
      EXPECT_EQ(top->title(), title->second);
    }
  }
}

TEST_F(DispatchTest, EveryTapMakesAFreshDetailScreen) {
  // Types 0 with identifiers no dispatch entry claims: nothing is pushed, yet each tap builds its
  // own baseTaskVc.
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

// The text "(null)" counts as no address: nothing is pushed and the row stays selected.
TEST_F(DispatchTest, WebTaskWithoutAddressDoesNothing) {
  tapTask(taskJson(201, 3, "网页", {{"detailsUrl", "(null)"}}));
  EXPECT_EQ(nav_->topViewController(), list_);
  EXPECT_TRUE(rowSelected());
}

TEST_F(DispatchTest, WebTaskOpensItsPageWithTheUsersQuery) {
  auto& facts = device::Device::facts();
  // The network name holds a space, "&", "=" and "#", which must be percent-escaped; the BSSID's
  // colons stay as they are.
  facts.wifiName = "Home & Co=1#x";
  facts.wifiBSSID = "a4:56:02:3b:7c:01";
  tapTask(taskJson(201, 3, "问卷", {{"detailsUrl", "http://tasks.test/survey?"}}));
  auto web = std::dynamic_pointer_cast<BaseWebViewCtrl>(nav_->topViewController());
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->title(), "问卷");
  EXPECT_FALSE(rowSelected());
  // The stamp is read after the tap; the check relies on it matching the one built into the
  // address.
  const std::string tstamp = Tool::GetTimeStampStr();
  EXPECT_EQ(web->url(), "http://tasks.test/survey?uid=100001&tid=201&deviceId=" + std::string(coretest::kIdfa) +
                            "&wifiName=Home%20%26%20Co%3D1%23x&wifiMac=a4:56:02:3b:7c:01&tstamp=" + tstamp);
}

TEST_F(TaskListTest, WebTaskUrlTable) {
  struct Case {
    std::string detailsUrl, wifiName, wifiMac, expectedStart;
  };
  // Only a trailing "?" is reused. An address with a query or with no "?" gets "?" added, so
  // "a?x=1" becomes "a?x=1?uid=…".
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
  // An empty name and a "(null)" BSSID are both sent as empty values.
  device::Device::facts().wifiBSSID = "(null)";
  auto task = BaseModel::initWithContent<ListModel>(taskJson(5, 3, "t", {{"detailsUrl", "http://t.test/a"}}));
  EXPECT_EQ(TaskListViewCtrl::webTaskUrl(*task),
            "http://t.test/a?uid=100001&tid=5&deviceId=" + std::string(coretest::kIdfa) +
                "&wifiName=&wifiMac=&tstamp=" + Tool::GetTimeStampStr());
  // Space, "+" and "?" are escaped and "/" is kept; non-ASCII text is escaped byte by byte in
  // UTF-8.
  EXPECT_EQ(TaskListViewCtrl::escapeQueryValue("无线 a+b/c?"), "%E6%97%A0%E7%BA%BF%20a%2Bb/c%3F");
}

// Each screen is made by its factory alone, owned by a shared_ptr from the start, so loading
// its view (which hands out references to the screen) cannot fail.
TEST_F(TaskListTest, TaskScreensAreMadeOnlyByTheirFactories) {
  // No default constructor, so a screen cannot be made outside a shared_ptr.
  EXPECT_FALSE(std::is_default_constructible_v<TaskListViewCtrl>);
  EXPECT_FALSE(std::is_default_constructible_v<RegistViewCtrl>);
  EXPECT_FALSE(std::is_default_constructible_v<VerifiCodeViewCtrl>);
  EXPECT_FALSE(std::is_default_constructible_v<InvitorViewCtrl>);
  EXPECT_FALSE(std::is_default_constructible_v<SignViewCtrl>);
  EXPECT_FALSE(std::is_default_constructible_v<TaskDetailViewCtrl>);

  std::vector<std::shared_ptr<ui::ViewController>> screens;
  EXPECT_NO_THROW(screens.push_back(TaskListViewCtrl::initWithNibName()));
  EXPECT_NO_THROW(screens.push_back(RegistViewCtrl::initWithNibName()));
  EXPECT_NO_THROW(screens.push_back(VerifiCodeViewCtrl::initWithNibName()));
  EXPECT_NO_THROW(screens.push_back(InvitorViewCtrl::initWithNibName()));
  EXPECT_NO_THROW(screens.push_back(SignViewCtrl::initWithNibName()));
  for (const auto& screen : screens) {
    // Loading the view hands out references to the screen, which needs the shared_ptr made by the
    // factory.
    EXPECT_NO_THROW(screen->view());
    EXPECT_TRUE(screen->isViewLoaded());
  }
}

}  // namespace
}  // namespace tasklisttest
