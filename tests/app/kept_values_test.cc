// What a record or a screen keeps of each value an answer brings, one row per value, each
// driven with the same shapes: a text past the value's bound (plain and of three-byte
// characters), an object of 1,024 members, a list of 100,000 elements and a value of the other
// kind. A text is kept as its first bytes up to the bound, cut where a character ends; an object
// or a list as null (a screen shows ""); a number where a text is read as the number; a long
// text where a number is read as its first 1,024 bytes, which read as the same integer. The log
// names what is cut or not kept by its excerpt and never holds it whole.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/feedback_view_ctrl.h"
#include "account/my_favorite_view_ctrl.h"
#include "app/base_nav_ctrl.h"
#include "app/launch.h"
#include "core/ad_model.h"
#include "core/list_model.h"
#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/drawer_controller.h"
#include "platform/ui/touch.h"
#include "quiz/merchant_model.h"
#include "quiz/question_view_ctrl.h"
#include "shell/main_center_view_ctrl.h"
#include "shell/red_packet_view.h"
#include "tasks/invitor_view_ctrl.h"
#include "tasks/task_cache.h"
#include "tasks/task_list_view_ctrl.h"
#include "tests/app/app_fixture.h"

namespace {

using service::Script;

// The shared home screen goes with each case's environment, like every other global.
[[maybe_unused]] const bool kSharedHomeScreenResets =
    testsupport::TestEnvironment::addReset(&MainCenterViewCtrl::resetSharedInstance);

constexpr std::size_t kMiB = 1'048'576;
// Every long text starts so (15 bytes): an address the image loader asks for, and after it
// characters of one byte, or of three (a bound minus 15 is no multiple of 3, so the cut falls
// inside a character).
const std::string kLead = "http://t.test/q";

// How a value is read where it is kept.
enum class Read { Text, Number };
// What the row answers for a value that is not kept as a text: the value as kept (null for an
// object or a list, a number as it is), the text a view shows of it ("" and the number's
// decimal text), or the text of a view that shows only a text ("" for both).
enum class Holds { Value, Shown, ShownIfText };

class KeptValuesTest;
struct Row;
// Sends `value` where the row's value comes from and answers what is kept of it.
using Keep = std::function<base::Value(KeptValuesTest&, const Row&, const base::Json& value)>;

struct Row {
  const char* where;
  const char* key;    // the answer's key (a JSON pointer below the answer's top for the quiz)
  std::size_t bound;  // the longest text kept, in bytes
  Read read;
  Holds holds;
  Keep keep;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.where << " " << row.key; }

enum class Shape { Text, Multibyte, Object, List, OtherKind };
constexpr Shape kShapes[] = {Shape::Text, Shape::Multibyte, Shape::Object, Shape::List, Shape::OtherKind};

const char* nameOf(Shape s) {
  switch (s) {
    case Shape::Text:
      return "a text of 1 MiB";
    case Shape::Multibyte:
      return "a text of 1 MiB of three-byte characters";
    case Shape::Object:
      return "an object of 1,024 members";
    case Shape::List:
      return "a list of 100,000 elements";
    case Shape::OtherKind:
      return "a value of the other kind";
  }
  return "";
}

const base::Json& longText() {
  static const base::Json text(kLead + std::string(kMiB - kLead.size(), 'x'));
  return text;
}
const base::Json& multibyteText() {
  static const base::Json text = [] {
    std::string s = kLead;
    while (s.size() + 3 <= kMiB) s += "字";
    return base::Json(std::move(s));
  }();
  return text;
}
const base::Json& manyMembers() {
  static const base::Json object = [] {
    base::Json o = base::Json::object();
    for (int i = 0; i < 1024; ++i) o["k" + std::to_string(10000 + i)] = i;
    return o;
  }();
  return object;
}
const base::Json& manyElements() {
  static const base::Json list = base::Json(std::vector<base::Json>(100'000, base::Json::object()));
  return list;
}
// Where a number is read: a text of 1 MiB whose digits read 42.
const base::Json& digitsText() {
  static const base::Json text("42" + std::string(kMiB - 2, 'x'));
  return text;
}

base::Json valueOf(Shape s, Read read) {
  switch (s) {
    case Shape::Text:
      return longText();
    case Shape::Multibyte:
      return multibyteText();
    case Shape::Object:
      return manyMembers();
    case Shape::List:
      return manyElements();
    case Shape::OtherKind:
      return read == Read::Text ? base::Json(42) : digitsText();
  }
  return {};
}

// The bytes kept of the text of three-byte characters: the lead, then whole characters.
std::size_t multibyteKept(std::size_t bound) {
  switch (bound) {
    case 1024:
      return 1023;
    case 4096:
      return 4095;
    case 8192:
      return 8190;
  }
  ADD_FAILURE() << "no such bound " << bound;
  return 0;
}

base::Json expectedOf(const Row& row, Shape s) {
  const bool value = row.holds == Holds::Value;
  switch (s) {
    case Shape::Text:
      return longText().get<std::string>().substr(0, row.bound);
    case Shape::Multibyte:
      return multibyteText().get<std::string>().substr(0, multibyteKept(row.bound));
    case Shape::Object:
    case Shape::List:
      return value ? base::Json() : base::Json("");
    case Shape::OtherKind:
      if (row.read == Read::Number) return digitsText().get<std::string>().substr(0, 1024);
      return value ? base::Json(42) : row.holds == Holds::Shown ? base::Json("42") : base::Json("");
  }
  return {};
}

// The start of the log's words for a value cut or not kept (base::excerptOf); empty for one
// kept as it is.
std::string excerptHead(Shape s, Read read) {
  switch (s) {
    case Shape::Text:
      return "a text of 1048576 bytes: " + kLead + "xxx";
    case Shape::Multibyte:
      return "a text of 1048575 bytes: " + kLead + "字";
    case Shape::Object:
      return "an object of " + std::to_string(manyMembers().dump().size()) + " bytes: {\"k10000\":0,";
    case Shape::List:
      return "a list of " + std::to_string(manyElements().dump().size()) + " bytes: [{},{},";
    case Shape::OtherKind:
      return read == Read::Number ? "a text of 1048576 bytes: 42xxx" : "";
  }
  return "";
}

class KeptValuesTest : public apptest::AppTest, public ::testing::WithParamInterface<Row> {
 public:
  // ---- the records, made of an answer's entry ----

  // The record's member filled from an entry holding `value` under the row's key; made from the
  // entry copied, from the entry taken, and from the members a screen keeps of it
  // (recordMembers), which all keep the same.
  template <typename M>
  static base::Value record(base::Value M::*member, const Row& row, const base::Json& value) {
    const base::Json entry = {{row.key, value}, {"unread", "x"}};
    auto copied = BaseModel::initWithContent<M>(entry);
    auto taken = BaseModel::initWithContent<M>(base::Json(entry));
    auto kept = BaseModel::initWithContent<M>(M::recordMembers(base::Json(entry)));
    EXPECT_EQ((*taken).*member, (*copied).*member);
    EXPECT_EQ((*kept).*member, (*copied).*member);
    return (*copied).*member;
  }

  // ---- the screens, each through its own request ----

  // A window whose root is the client's navigation controller over a plain screen.
  std::shared_ptr<ui::NavigationController> showNav() {
    auto nav = BaseNavCtrl::make(std::make_shared<ui::ViewController>());
    window_ = ui::Window::make();
    window_->setRootViewController(nav);
    window_->makeKeyAndVisible();
    loop().runUntilIdle();
    return nav;
  }
  // The last alert's title (or message); absent when none was shown.
  static base::Value lastAlert(bool message = false) {
    const auto& alerts = ui::AlertQueue::shared().history();
    if (alerts.empty()) return std::nullopt;
    const auto& a = alerts.back();
    return base::Json((message ? a->message() : a->title()).value_or(""));
  }

  // The quiz opened on a question answer holding `value` at the row's key.
  base::Value quiz(const Row& row, const base::Json& value, const std::function<base::Value(QuestionViewCtrl&)>& held) {
    base::Json answer = {{"id", 77},
                         {"size", 1},
                         {"stype", 10},
                         {"question", "Q"},
                         {"answer", "b"},
                         {"options", "a|b|c|d"},
                         {"img", "http://t.test/ok.png"},
                         {"merchant", {{"title", "M"}}}};
    answer[base::Json::json_pointer(std::string("/") + row.key)] = value;
    Tool::SaveUID(base::Json("100001"));
    front_->scriptOnce("question.action", Script::json(answer));
    auto nav = showNav();
    quiz_ = QuestionViewCtrl::init();
    quiz_->setListModel(BaseModel::initWithContent<ListModel>(base::Json{{"id", 20}}));
    nav->pushViewController(quiz_, false);
    loop().runUntilIdle();
    return held(*quiz_);
  }
  // The address of the picture the quiz asked for ("" when it asked for none).
  base::Value pictureAsked() const {
    for (const auto& r : front_->requests()) {
      if (r.endpoint != "question.action") return base::Json("http://t.test" + r.path);
    }
    return base::Json("");
  }

  // The red packet asked for, its answer's "money" being `value`: the amount shown before "拓币".
  base::Value redPacketMoney(const base::Json& value) {
    Tool::SaveUID(base::Json("100001"));
    front_->scriptOnce("redenvelope.action", Script::json({{"money", value}}));
    window_ = ui::Window::make();
    auto popup = RedPacketView::make(ui::Screen::bounds());
    window_->addSubview(popup);
    loop().fastForwardBy(0.4);
    EXPECT_EQ(ui::tapView(*popup->requestButton()), ui::TapResult::Control);
    loop().runUntilIdle();
    std::string shown = popup->getMoney->text().value_or("");
    const std::string unit = "拓币";
    EXPECT_TRUE(shown.ends_with(unit)) << shown.substr(0, 100);
    if (shown.ends_with(unit)) shown.resize(shown.size() - unit.size());
    return base::Json(shown);
  }

  // The inviter code sent and `answer` received: the title of the alert it shows.
  base::Value inviterAlert(const base::Json& answer) {
    Tool::SaveUID(base::Json("100001"));
    front_->scriptOnce("inviter.action", Script::json(answer));
    auto nav = showNav();
    auto screen = InvitorViewCtrl::initWithNibName();
    screen->setListModel(std::make_shared<ListModel>());
    nav->pushViewController(screen, true);
    loop().fastForwardBy(1.0);
    screen->inviteText()->setText("100002");
    auto commit = ui::findViewWithText(*window_, "确认");
    EXPECT_TRUE(commit);
    if (commit) ui::tapView(*commit);
    loop().runUntilIdle();
    return lastAlert();
  }

  // The finish-tips answer with `value` as its one message: the message kept for the alert.
  base::Value finishTip(const base::Json& value) {
    delegate_ = launchApplication();
    loop().runUntilIdle();
    Tool::SaveUID(base::Json("100001"));
    front_->scriptOnce("finishtips.action", Script::json({{"errMsg", ""}, {"messages", base::Json::array({value})}}));
    delegate_->requestNotificationTip();
    loop().runUntilIdle();
    const auto& messages = delegate_->msgArr2();
    return messages.empty() ? std::nullopt : base::Value(base::Json(messages.front()));
  }

  // A feedback sent, its answer's "message" being `value`: the alert's message.
  base::Value feedbackMessage(const base::Json& value) {
    Tool::SaveUID(base::Json("100001"));
    front_->scriptOnce("feedback.action", Script::json({{"message", value}}));
    auto screen = FeedbackViewCtrl::init();
    window_ = ui::Window::make();
    window_->setRootViewController(BaseNavCtrl::make(screen));
    window_->makeKeyAndVisible();
    loop().runUntilIdle();
    screen->questionText->setText("页面打不开");
    screen->phoneText->setText("13800138000");
    EXPECT_EQ(ui::tapView(*screen->sendBut), ui::TapResult::Control);
    loop().runUntilIdle();
    return lastAlert(true);
  }

  // A task's status asked for, its answer's "message" being `value`: the alert's title.
  base::Value taskStatusMessage(const base::Json& value) {
    Tool::SaveUID(base::Json("100001"));
    front_->scriptOnce("checkstatus.action", Script::json({{"message", value}}));
    Tool::CheckTaskStatusWithTaskID(1);
    loop().runUntilIdle();
    return lastAlert();
  }

  // The version check, its answer's "dlurl" being `value`: the download address kept.
  base::Value downloadAddress(const base::Json& value) {
    Tool::SaveVersion();
    Tool::SaveUID(base::Json("100001"));
    front_->scriptOnce("checkversion.action", Script::json({{"version", "1.3"}, {"dlurl", value}}));
    auto home = MainCenterViewCtrl::make();
    home->CheckVersion();
    loop().runUntilIdle();
    return base::Json(home->downloadURL().value_or(""));
  }

  // The home screen's chain run with one banner whose "title" is `value`: its record's title.
  base::Value bannerTitle(const base::Json& value) {
    Tool::SaveVersion();
    Tool::SaveUID(base::Json("100001"));
    front_->scriptAlways("openapp.action", Script::json({{"uid", "100001"}, {"redbag", 1}}));
    front_->scriptAlways(
        "adlist.action",
        Script::json(base::Json::array({{{"id", 1}, {"img", "http://img.test/1.png"}, {"title", value}}})));
    front_->scriptAlways("checkversion.action", Script::json(base::Json::object()));
    front_->scriptAlways("checkstatus.action", Script::json(base::Json::object()));
    front_->scriptAlways("Text.strings", Script::raw(200, "text/plain", "\"about\" = \"x\";"));
    auto home = MainCenterViewCtrl::make();
    auto nav = ui::NavigationController::make(home);
    window_ = ui::Window::make();
    window_->setRootViewController(ui::DrawerController::make(nav, std::make_shared<ui::ViewController>(),
                                                              std::make_shared<ui::ViewController>()));
    window_->makeKeyAndVisible();
    loop().fastForwardBy(10.0);
    EXPECT_EQ(home->banners().size(), 1u);
    return home->banners().empty() ? std::nullopt : home->banners().front()->title;
  }

  // The favourites with one entry whose "title" is `value`: what the screen keeps of the entry,
  // which is what its cell's record holds.
  base::Value favouriteTitle(const base::Json& value) {
    Tool::SaveUID(base::Json("100001"));
    front_->scriptOnce(
        "viewfavorite.action",
        Script::json({{"ad", base::Json::array({{{"id", 31}, {"img", "dl/fav31.png"}, {"title", value}}})}}));
    auto screen = MyFavoriteViewCtrl::init();
    window_ = ui::Window::make();
    window_->setRootViewController(BaseNavCtrl::make(screen));
    window_->makeKeyAndVisible();
    loop().fastForwardBy(2.0);
    if (screen->adArray().size() != 1) {
      ADD_FAILURE() << "favourites kept: " << screen->adArray().size();
      return std::nullopt;
    }
    const base::Json* title = base::findValue(screen->adArray().front(), "title");
    const base::Value kept = title ? base::Value(*title) : std::nullopt;
    screen->collectionView()->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<MyFavoriteCell>(
        screen->collectionView()->cellForItemAtIndexPath(ui::IndexPath(0, 0)));
    EXPECT_TRUE(cell && cell->adModel());
    if (cell && cell->adModel()) {
      EXPECT_EQ(cell->adModel()->title, kept);
    }
    return kept;
  }

  // The task list with one task whose row's key holds `value`: the record's member, which the
  // task cache gives back as it was kept.
  base::Value taskValue(base::Value ListModel::*member, const Row& row, const base::Json& value) {
    Tool::SaveVersion();
    Tool::SaveUID(base::Json("100001"));
    base::Json task = {{"id", 1}, {"title", "T"}, {"taskType", 1}};
    task[row.key] = value;
    front_->scriptOnce("tasklist.action", Script::json({{"tasks", base::Json::array({task})}}));
    auto nav = showNav();
    auto list = TaskListViewCtrl::initWithNibName();
    nav->pushViewController(list, true);
    loop().fastForwardBy(3.0);
    if (list->listMutArr().size() != 1) {
      ADD_FAILURE() << "tasks kept: " << list->listMutArr().size();
      return std::nullopt;
    }
    const base::Value kept = (*list->listMutArr().front()).*member;
    const auto cached = TaskCache::fetchAllListModelFromLocal();
    EXPECT_EQ(cached.size(), 1u);
    if (!cached.empty()) {
      const base::Value& cell = (*cached.front()).*member;
      if (row.read == Read::Number) {
        EXPECT_EQ(base::integerValue(cell), base::int32Value(kept));
      } else {
        // A text column holds a text as it was kept, a number's text form, and no null.
        const base::Json want = !kept || kept->is_null() ? base::Json()
                                : kept->is_string()      ? *kept
                                                         : base::Json(base::textValue(kept));
        EXPECT_EQ(cell.value_or(base::Json()), want);
      }
    }
    return kept;
  }

 protected:
  void TearDown() override {
    quiz_.reset();
    window_.reset();
    AppTest::TearDown();
  }

  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<QuestionViewCtrl> quiz_;
};

template <typename M>
Keep member(base::Value M::*m) {
  return [m](KeptValuesTest&, const Row& row, const base::Json& v) { return KeptValuesTest::record(m, row, v); };
}
Keep quizHeld(std::function<base::Value(KeptValuesTest&, QuestionViewCtrl&)> held) {
  return [held](KeptValuesTest& t, const Row& row, const base::Json& v) {
    return t.quiz(row, v, [&t, &held](QuestionViewCtrl& q) { return held(t, q); });
  };
}
base::Value shownText(const std::optional<std::string>& text) { return base::Json(text.value_or("")); }

using T = Read;
using H = Holds;
using LM = ListModel;
using AD = ADModel;
using MM = MerchantModel;

const std::vector<Row>& rows() {
  static const std::
      vector<Row>
          table =
              {
                  // A task as the service lists it.
                  {"ListModel", "title", 1024, T::Text, H::Value, member(&LM::title)},
                  {"ListModel", "payCon", 4096, T::Text, H::Value, member(&LM::payCon)},
                  {"ListModel", "memo", 4096, T::Text, H::Value, member(&LM::memo)},
                  {"ListModel", "icoImg", 8192, T::Text, H::Value, member(&LM::icoImg)},
                  {"ListModel", "detailsUrl", 8192, T::Text, H::Value, member(&LM::detailsUrl)},
                  {"ListModel", "summary", 4096, T::Text, H::Value, member(&LM::summary)},
                  {"ListModel", "packageName", 1024, T::Text, H::Value, member(&LM::packageName)},
                  {"ListModel", "id", 1024, T::Number, H::Value, member(&LM::idNum)},
                  {"ListModel", "status", 1024, T::Number, H::Value, member(&LM::status)},
                  {"ListModel", "taskType", 1024, T::Number, H::Value, member(&LM::taskType)},
                  {"ListModel", "sort", 1024, T::Number, H::Value, member(&LM::sort)},
                  {"ListModel", "recommend", 1024, T::Number, H::Value, member(&LM::recommend)},
                  {"ListModel", "priceOut5", 1024, T::Number, H::Value, member(&LM::priceOut5)},
                  {"ListModel", "priceOut4", 1024, T::Number, H::Value, member(&LM::priceOut4)},
                  {"ListModel", "priceOut3", 1024, T::Number, H::Value, member(&LM::priceOut3)},
                  {"ListModel", "priceOut2", 1024, T::Number, H::Value, member(&LM::priceOut2)},
                  {"ListModel", "priceOut1", 1024, T::Number, H::Value, member(&LM::priceOut1)},
                  {"ListModel", "priceIn5", 1024, T::Number, H::Value, member(&LM::priceIn5)},
                  {"ListModel", "priceIn4", 1024, T::Number, H::Value, member(&LM::priceIn4)},
                  {"ListModel", "priceIn3", 1024, T::Number, H::Value, member(&LM::priceIn3)},
                  {"ListModel", "priceIn2", 1024, T::Number, H::Value, member(&LM::priceIn2)},
                  {"ListModel", "priceIn1", 1024, T::Number, H::Value, member(&LM::priceIn1)},
                  {"ListModel", "isSteps", 1024, T::Number, H::Value, member(&LM::isSteps)},
                  {"ListModel", "difficulty", 1024, T::Number, H::Value, member(&LM::difficulty)},
                  {"ListModel", "deviceIdType", 1024, T::Number, H::Value, member(&LM::deviceIdType)},
                  {"ListModel", "appByte", 1024, T::Number, H::Value, member(&LM::appByte)},
                  // A banner, a favourite, a quiz question's ad.
                  {"ADModel", "adType", 1024, T::Number, H::Value, member(&AD::adType)},
                  {"ADModel", "id", 1024, T::Number, H::Value, member(&AD::idNum)},
                  {"ADModel", "status", 1024, T::Number, H::Value, member(&AD::status)},
                  {"ADModel", "taskIn", 1024, T::Number, H::Value, member(&AD::taskIn)},
                  {"ADModel", "taskOut", 1024, T::Number, H::Value, member(&AD::taskOut)},
                  {"ADModel", "answer", 1024, T::Text, H::Value, member(&AD::answer)},
                  {"ADModel", "img", 8192, T::Text, H::Value, member(&AD::img)},
                  {"ADModel", "options", 4096, T::Text, H::Value, member(&AD::options)},
                  {"ADModel", "question", 4096, T::Text, H::Value, member(&AD::question)},
                  {"ADModel", "title", 1024, T::Text, H::Value, member(&AD::title)},
                  {"ADModel", "endTime", 1024, T::Text, H::Value, member(&AD::endTime)},
                  {"ADModel", "startTime", 1024, T::Text, H::Value, member(&AD::startTime)},
                  {"ADModel", "url", 8192, T::Text, H::Value, member(&AD::url)},
                  {"ADModel", "hasReward", 1024, T::Text, H::Value, member(&AD::hasReward)},
                  {"ADModel", "pageLink", 8192, T::Text, H::Value, member(&AD::pageLink)},
                  // A quiz question's sponsor.
                  {"MerchantModel", "title", 1024, T::Text, H::Value, member(&MM::title)},
                  {"MerchantModel", "address", 4096, T::Text, H::Value, member(&MM::address)},
                  {"MerchantModel", "mobile", 1024, T::Text, H::Value, member(&MM::mobile)},
                  {"MerchantModel", "url", 8192, T::Text, H::Value, member(&MM::url)},

                  // The quiz.
                  {"quiz", "size", 1024, T::Number, H::Value,
                   quizHeld([](auto&, QuestionViewCtrl& q) { return q.size(); })},
                  {"quiz", "stype", 1024, T::Number, H::Value,
                   quizHeld([](auto&, QuestionViewCtrl& q) { return q.stype(); })},
                  {"quiz", "img", 8192, T::Text, H::ShownIfText,
                   quizHeld([](KeptValuesTest& t, QuestionViewCtrl&) { return t.pictureAsked(); })},
                  {"quiz", "question", 4096, T::Text, H::ShownIfText,
                   quizHeld([](auto&, QuestionViewCtrl& q) { return shownText(q.question()->text()); })},
                  {"quiz", "options", 4096, T::Text, H::ShownIfText,
                   quizHeld(
                       [](auto&, QuestionViewCtrl& q) {
                         return shownText(q.answerButton(0)->titleForState(ui::ControlStateNormal));
                       })},
                  {"quiz", "answer", 1024, T::Text, H::ShownIfText,
                   quizHeld([](auto&, QuestionViewCtrl& q) { return shownText(q.rightAnswer()); })},
                  {"quiz sponsor", "merchant/title", 1024, T::Text, H::Value,
                   quizHeld([](auto&, QuestionViewCtrl& q) { return q.merchantModel()->title; })},
                  // The home screen: the red packet, the banners, the version check.
                  {"red packet", "money", 1024, T::Text, H::Shown,
                   [](KeptValuesTest& t, const Row&, const base::Json& v) { return t.redPacketMoney(v); }},
                  {"banners", "title", 1024, T::Text, H::Value,
                   [](KeptValuesTest& t, const Row&, const base::Json& v) { return t.bannerTitle(v); }},
                  {"version check", "dlurl", 8192, T::Text, H::ShownIfText,
                   [](KeptValuesTest& t, const Row&, const base::Json& v) { return t.downloadAddress(v); }},
                  // The inviter code: a refusal's message, or the success shown.
                  {"inviter", "errMsg", 4096, T::Text, H::Shown,
                   [](KeptValuesTest& t, const Row&, const base::Json& v) {
                     return t.inviterAlert({{"errMsg", v}});
                   }},
                  {"inviter", "success", 4096, T::Text, H::Shown,
                   [](KeptValuesTest& t, const Row&, const base::Json& v) {
                     return t.inviterAlert({{"errMsg", ""}, {"success", v}});
                   }},
                  // Messages shown in full.
                  {"finish tips", "messages", 4096, T::Text, H::Shown,
                   [](KeptValuesTest& t, const Row&, const base::Json& v) { return t.finishTip(v); }},
                  {"feedback", "message", 4096, T::Text, H::Shown,
                   [](KeptValuesTest& t, const Row&, const base::Json& v) { return t.feedbackMessage(v); }},
                  {"task status", "message", 4096, T::Text, H::Shown,
                   [](KeptValuesTest& t, const Row&, const base::Json& v) { return t.taskStatusMessage(v); }},
                  // Records kept by their screens.
                  {"favourites", "title", 1024, T::Text, H::Value,
                   [](KeptValuesTest& t, const Row&, const base::Json& v) { return t.favouriteTitle(v); }},
                  {"task list", "title", 1024, T::Text, H::Value,
                   [](KeptValuesTest& t, const Row& r, const base::Json& v) { return t.taskValue(&LM::title, r, v); }},
                  {"task list", "summary", 4096, T::Text, H::Value,
                   [](KeptValuesTest& t, const Row& r, const base::Json& v) {
                     return t.taskValue(&LM::summary, r, v);
                   }},
                  {"task list", "icoImg", 8192, T::Text, H::Value,
                   [](KeptValuesTest& t, const Row& r, const base::Json& v) { return t.taskValue(&LM::icoImg, r, v); }},
                  {"task list", "priceOut1", 1024, T::Number, H::Value,
                   [](KeptValuesTest& t, const Row& r, const base::Json& v) {
                     return t.taskValue(&LM::priceOut1, r, v);
                   }},
              };
  return table;
}

// The longest log line, and the bytes at most that end one cut short.
constexpr std::size_t kLongestLogLine = 8192 + 40;

TEST_P(KeptValuesTest, KeepsTheValueWithinItsBound) {
  const Row& row = GetParam();
  bool first = true;
  for (const Shape shape : kShapes) {
    SCOPED_TRACE(nameOf(shape));
    if (!first) restart();
    first = false;
    base::LogCapture log;
    const base::Value kept = row.keep(*this, row, valueOf(shape, row.read));
    ASSERT_TRUE(kept) << "nothing kept";
    const base::Json expected = expectedOf(row, shape);
    if (kept->is_string() && expected.is_string()) {
      // Compared by size and start, so that a failure does not print megabytes.
      const auto& got = kept->get_ref<const std::string&>();
      const auto& want = expected.get_ref<const std::string&>();
      EXPECT_EQ(got.size(), want.size());
      EXPECT_TRUE(got == want) << "kept starts " << got.substr(0, 40) << " and ends "
                               << got.substr(std::max<std::size_t>(got.size(), 40) - 40);
    } else {
      EXPECT_EQ(kept->dump().substr(0, 200), expected.dump().substr(0, 200));
    }
    if (row.read == Read::Number && shape == Shape::OtherKind) {
      EXPECT_EQ(base::integerValue(kept), 42);
    }

    std::size_t longest = 0;
    for (const auto& line : log.lines()) longest = std::max(longest, line.size());
    EXPECT_LE(longest, kLongestLogLine);
    if (const std::string head = excerptHead(shape, row.read); !head.empty()) {
      EXPECT_TRUE(log.contains(head)) << "no log line names it by its excerpt: " << head;
    }
  }
}

std::string caseName(const ::testing::TestParamInfo<Row>& info) {
  std::string name = std::string(info.param.where) + "_" + info.param.key;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryValue, KeptValuesTest, ::testing::ValuesIn(rows()), caseName);

}  // namespace
