#include "quiz/question_view_ctrl.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/log.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen_render.h"
#include "platform/ui/touch.h"
#include "tests/quiz/quiz_fixture.h"

namespace {

using service::Script;

// The quiz screen and its sponsor popup are made by their factories only.
static_assert(!std::is_default_constructible_v<QuestionViewCtrl>);
static_assert(!std::is_constructible_v<MerchantView, ui::Rect>);

class QuestionTest : public quiztest::QuizTest {
 protected:
  void TearDown() override {
    quiz_.reset();
    QuizTest::TearDown();
  }

  // Makes and pushes the quiz the way the task list does, and lets the first answer arrive.
  void openQuiz() {
    quiz_ = QuestionViewCtrl::init();
    quiz_->setListModel(BaseModel::initWithContent<ListModel>(base::Json{{"id", 20}, {"title", "每日答题"}}));
    nav_->pushViewController(quiz_, false);
    loop().runUntilIdle();
  }
  // A question answer as the service would send it.
  static base::Json questionAnswer(base::Json size, base::Json stype, const std::string& options = "a|b|c|d",
                                   const std::string& answer = "b") {
    base::Json a = {{"id", 77}, {"question", "Q"}, {"answer", answer}, {"options", options}};
    if (!size.is_discarded()) a["size"] = size;
    if (!stype.is_discarded()) a["stype"] = stype;
    return a;
  }
  static base::Json absent() { return base::Json(base::Json::value_t::discarded); }

  std::string rightTitle() const {
    auto item = nav_->navigationBar().rightItem();
    if (!item) return "<none>";
    auto* button = dynamic_cast<ui::Button*>(item->customView().get());
    return button ? button->currentTitle().value_or("") : "<not a button>";
  }
  // A finger on the bar's right button.
  void tapRight() {
    window_->layoutIfNeeded();  // the bar places its items at layout
    auto item = nav_->navigationBar().rightItem();
    ASSERT_TRUE(item);
    ASSERT_EQ(ui::tapView(*item->customView()), ui::TapResult::Control);
  }
  // Slides the panel down with "答题" and lets the slide end.
  void openPanel() {
    tapRight();
    loop().fastForwardBy(0.3);
  }
  ui::TapResult tapOption(int index) { return ui::tapView(*quiz_->answerButton(index)); }
  std::string optionTitle(int index) const {
    return quiz_->answerButton(index)->titleForState(ui::ControlStateNormal).value_or("<none>");
  }
  // The HUD's lines while it is up ("" when none is up).
  std::string hud() const {
    const auto& h = quiz_->hudHelpers().HUD();
    if (!h || !h->isShowing()) return "";
    return h->detailsLabelText().empty() ? h->labelText() : h->labelText() + "/" + h->detailsLabelText();
  }
  std::size_t sent(const std::string& endpoint) const { return front_->requestsTo(endpoint).size(); }

  std::shared_ptr<QuestionViewCtrl> quiz_;
};

TEST_F(QuestionTest, CreationSendsTheSignedQuestionRequestAndShowsTheQuestion) {
  front_->scriptOnce("q1.png", Script::raw(200, "image/png", "PNGDATA"));
  quiz_ = QuestionViewCtrl::init();
  // The request goes out while the screen is being made, before the task record is handed over.
  ASSERT_EQ(sent("question.action"), 1u);
  EXPECT_EQ(quiz_->title(), "答问题赢奖励");
  const auto request = *front_->lastRequest("question.action");
  EXPECT_TRUE(request.signChecked && request.signValid);
  EXPECT_EQ(request.field("uid"), quiztest::kUid);
  EXPECT_EQ(request.field("deviceId"), coretest::kIdfa);
  EXPECT_FALSE(request.has("tid"));
  EXPECT_EQ(quiz_->navigationItem().rightBarButtonItem, nullptr);  // nothing to answer yet
  EXPECT_TRUE(quiz_->hidesBottomBarWhenPushed);

  quiz_->setListModel(BaseModel::initWithContent<ListModel>(base::Json{{"id", 20}}));
  nav_->pushViewController(quiz_, false);
  base::LogCapture log;
  loop().runUntilIdle();
  EXPECT_TRUE(log.contains(" QUESTION_URL - JSON: "));

  EXPECT_EQ(rightTitle(), "答题");
  EXPECT_EQ(quiz_->finish()->text(), "0/10");
  EXPECT_EQ(quiz_->question()->text(), "哪种咖啡最浓?");
  EXPECT_EQ(optionTitle(0), "拿铁");
  EXPECT_EQ(optionTitle(1), "浓缩 咖啡");
  EXPECT_EQ(optionTitle(3), "卡布奇诺");
  ASSERT_TRUE(quiz_->merchantModel());
  EXPECT_EQ(quiz_->merchantModel()->title, base::Json("沐岚咖啡"));
  ASSERT_TRUE(quiz_->questionImg()->image());
  EXPECT_EQ(quiz_->questionImg()->image()->url(), "http://img.test/q1.png");
  EXPECT_TRUE(quiz_->merchantBut()->isShown());
  EXPECT_TRUE(quiz_->collectBut()->isShown());
  EXPECT_EQ(quiz_->questionImg()->viewWithName("questionImgSpinner"), nullptr);
  // Frames under the navigation bar; the panel waits above the top edge.
  EXPECT_EQ(quiz_->questionImg()->frame(), ui::Rect(0, 0, 320, 504));
  EXPECT_EQ(quiz_->merchantBut()->frame(), ui::Rect(215, 454, 45, 45));
  EXPECT_EQ(quiz_->collectBut()->frame(), ui::Rect(270, 454, 45, 45));
  EXPECT_EQ(quiz_->answerView()->frame(), ui::Rect(0, -130, 320, 130));
  EXPECT_EQ(quiz_->answerButton(3)->frame(), ui::Rect(161, 65, 140, 20));
}

TEST_F(QuestionTest, AFailedImageLoadLeavesNoImageButShowsTheButtons) {
  openQuiz();  // the image address answers nothing usable
  EXPECT_FALSE(quiz_->questionImg()->image());
  EXPECT_TRUE(quiz_->merchantBut()->isShown());
}

TEST_F(QuestionTest, AnAdStillLoadingWhenTheNextQuestionArrivesLeavesOneSpinner) {
  front_->scriptAlways("q1.png", Script::never());
  openQuiz();
  quiz_->loadQuestionData();  // the same ad again, while the first load has not ended
  loop().runUntilIdle();
  std::size_t spinners = 0;
  for (const auto& sub : quiz_->questionImg()->subviews()) spinners += sub->name() == "questionImgSpinner";
  EXPECT_EQ(spinners, 1u);
}

// A question's ad never gives way to the ad of a question before it, however late that one's
// image arrives: the ad on screen is always the one `aid` names.
TEST_F(QuestionTest, AnAdThatArrivesLateNeverShowsOverTheCurrentQuestion) {
  struct Case {
    const char* name;
    base::Json img;     // "img" of the second question
    const char* shown;  // URL of the image on screen at the end ("" for none)
  } cases[] = {
      {"second ad loads at once", "http://img.test/q2.png", "http://img.test/q2.png"},
      {"second question has no ad", nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::ImageCache::shared().reset();
    ui::ImageCache::shared().clearDisk();
    front_->clearScripts();
    front_->scriptOnce("q1.png", Script::raw(200, "image/png", "PNG1", 5.0));
    front_->scriptOnce("q2.png", Script::raw(200, "image/png", "PNG2"));
    openQuiz();
    EXPECT_EQ(quiz_->aid(), base::Json(501));

    front_->scriptOnce(
        "question.action",
        Script::json(
            {{"size", 1}, {"id", 502}, {"img", c.img}, {"question", "Q2"}, {"answer", "b"}, {"options", "a|b"}}));
    quiz_->loadQuestionData();
    loop().runUntilIdle();
    loop().fastForwardBy(6.0);  // the first ad's image arrives now

    EXPECT_EQ(quiz_->aid(), base::Json(502));
    const auto& image = quiz_->questionImg()->image();
    EXPECT_EQ(image ? image->url() : std::string(), c.shown);
    EXPECT_EQ(quiz_->questionImg()->viewWithName("questionImgSpinner"), nullptr);
    nav_->popToRootViewControllerAnimated(false);
    nav_->pushViewController(middle_, false);
  }
}

TEST_F(QuestionTest, AQuestionWithoutAnAdLeavesNoImageOnScreen) {
  struct Case {
    const char* name;
    base::Json img;
  } cases[] = {{"img null", nullptr}, {"img absent", absent()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::ImageCache::shared().reset();
    ui::ImageCache::shared().clearDisk();
    front_->scriptOnce("q1.png", Script::raw(200, "image/png", "PNG1"));
    openQuiz();
    ASSERT_TRUE(quiz_->questionImg()->image());

    base::Json next = questionAnswer(1, 10);
    if (!c.img.is_discarded()) next["img"] = c.img;
    front_->scriptOnce("question.action", Script::json(next));
    quiz_->loadQuestionData();
    loop().runUntilIdle();
    EXPECT_EQ(quiz_->aid(), base::Json(77));
    EXPECT_FALSE(quiz_->questionImg()->image());
    EXPECT_EQ(quiz_->questionImg()->viewWithName("questionImgSpinner"), nullptr);
    nav_->popToRootViewControllerAnimated(false);
    nav_->pushViewController(middle_, false);
  }
}

TEST_F(QuestionTest, WrongThenRightAnswerThenNextQuestion) {
  openQuiz();
  openPanel();
  EXPECT_EQ(rightTitle(), "关闭");
  EXPECT_EQ(quiz_->answerView()->frame().y(), 0);

  // A wrong choice is decided on the device.
  EXPECT_EQ(tapOption(0), ui::TapResult::Control);
  EXPECT_EQ(hud(), "答错了");
  loop().fastForwardBy(0.79);
  EXPECT_EQ(hud(), "答错了");
  loop().fastForwardBy(0.5);
  EXPECT_EQ(hud(), "");
  EXPECT_EQ(sent("answer.action"), 0u);

  // The right one goes to the service, which counts it and credits the reward.
  base::LogCapture log;
  tapOption(1);
  loop().runUntilIdle();
  ASSERT_EQ(sent("answer.action"), 1u);
  const auto request = *front_->lastRequest("answer.action");
  EXPECT_TRUE(request.signChecked && request.signValid);
  EXPECT_EQ(request.field("tid"), "20");
  EXPECT_EQ(request.field("aid"), "501");
  EXPECT_EQ(request.field("platType"), "2");
  EXPECT_TRUE(log.contains(" ANSWER_URL - JSON: "));
  EXPECT_EQ(hud(), "答对了/已经答对了第1题了");
  EXPECT_EQ(quiz_->finish()->text(), "1/10");
  EXPECT_EQ(rightTitle(), "下一题");
  EXPECT_TRUE(quiz_->isSuccess());
  EXPECT_TRUE(Tool::appDlg()->canRequestOpenApp);
  EXPECT_EQ(user()["total"], 105);
  EXPECT_EQ(quiz_->answerView()->frame().y(), 0);  // the panel stays down
  loop().fastForwardBy(2.4);
  EXPECT_EQ(hud(), "");

  // The right choice again: nothing is sent.
  tapOption(1);
  EXPECT_EQ(hud(), "已经答过题了");
  loop().fastForwardBy(1.0);
  EXPECT_EQ(sent("answer.action"), 1u);

  // "下一题" slides the panel up and brings the next question.
  tapRight();
  loop().runUntilIdle();
  loop().fastForwardBy(0.3);
  EXPECT_EQ(sent("question.action"), 2u);
  EXPECT_FALSE(quiz_->isSuccess());
  EXPECT_EQ(rightTitle(), "答题");
  EXPECT_EQ(quiz_->answerView()->frame().y(), -130);
  EXPECT_EQ(quiz_->question()->text(), "Q2");
  EXPECT_EQ(quiz_->finish()->text(), "1/10");
  // Three options this time: the fourth keeps no title of the earlier question, and does nothing.
  EXPECT_EQ(optionTitle(2), "c");
  EXPECT_EQ(optionTitle(3), "<none>");
  openPanel();
  tapOption(3);
  EXPECT_EQ(hud(), "");
  EXPECT_EQ(sent("answer.action"), 1u);
}

// An alert over the open panel takes every tap until it is answered: neither the right
// option nor the bar's "关闭" behind it does anything.
// The options take the first four parts of "options" split on "|" (empty parts kept); what
// follows the fourth part is never split, however many "|" it holds.
TEST_F(QuestionTest, OptionsTakeTheFirstFourPartsAndSplitNoFurther) {
  const std::string bars(100000, '|');
  const struct {
    std::string options;
    std::vector<std::string> parts;
  } cases[] = {
      {"", {""}},
      {"a|b|c", {"a", "b", "c"}},
      {"|b||", {"", "b", "", ""}},
      {"a|b|c|d", {"a", "b", "c", "d"}},
      {"a|b|c|d|e|f", {"a", "b", "c", "d"}},
      {"a|b|c|d" + bars + "e", {"a", "b", "c", "d"}},
      {"a" + bars, {"a", "", "", ""}},
  };
  openQuiz();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.substr(0, 16));
    EXPECT_EQ(QuestionViewCtrl::optionParts(c.options), c.parts);
    front_->scriptOnce("question.action", Script::json(questionAnswer(1, 10, c.options)));
    quiz_->nextQuestion(nullptr);
    loop().runUntilIdle();
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(optionTitle(static_cast<int>(i)), i < c.parts.size() ? c.parts[i] : "<none>") << i;
    }
  }
}

TEST_F(QuestionTest, AnAlertOverThePanelHoldsItsTaps) {
  openQuiz();
  openPanel();
  ui::showAlert("Alert", std::nullopt, "OK");
  EXPECT_EQ(tapOption(1), ui::TapResult::Held);
  EXPECT_FALSE(nav_->navigationBar().tapRightItem());
  loop().runUntilIdle();
  EXPECT_EQ(hud(), "");
  EXPECT_EQ(sent("answer.action"), 0u);
  EXPECT_EQ(rightTitle(), "关闭");
  EXPECT_EQ(quiz_->answerView()->frame().y(), 0);

  ASSERT_TRUE(ui::AlertQueue::shared().tapButton("OK"));
  EXPECT_EQ(tapOption(1), ui::TapResult::Control);
  loop().runUntilIdle();
  EXPECT_EQ(sent("answer.action"), 1u);
  EXPECT_EQ(hud(), "答对了/已经答对了第1题了");
}

TEST_F(QuestionTest, PanelCloseOffersAnswerOrNext) {
  openQuiz();
  openPanel();
  ASSERT_EQ(ui::tapView(*quiz_->panelCloseButton()), ui::TapResult::Control);
  loop().fastForwardBy(0.3);
  EXPECT_EQ(rightTitle(), "答题");
  EXPECT_EQ(quiz_->answerView()->frame().y(), -130);

  openPanel();
  tapRight();  // "关闭" in the bar
  loop().fastForwardBy(0.3);
  EXPECT_EQ(rightTitle(), "答题");
  EXPECT_EQ(quiz_->answerView()->frame().y(), -130);

  // After a right answer the panel's own close offers the next question. The success HUD
  // covers the panel until it has faded (hidden at 2.0 s, gone 0.3 s later); the close is
  // tapped once it has gone.
  openPanel();
  ASSERT_EQ(tapOption(1), ui::TapResult::Control);
  loop().runUntilIdle();
  EXPECT_EQ(hud(), "答对了/已经答对了第1题了");
  loop().fastForwardBy(2.4);
  ASSERT_EQ(quiz_->answerView()->frame().y(), 0);
  ASSERT_EQ(ui::tapView(*quiz_->panelCloseButton()), ui::TapResult::Control);
  loop().fastForwardBy(0.3);
  EXPECT_EQ(rightTitle(), "下一题");
  EXPECT_EQ(quiz_->answerView()->frame().y(), -130);
}

// The panel waiting above the screen lies under the status and navigation bars: the screen
// text leaves out what lies there (its close and its lower options, which no tap reaches)
// until the panel slides down.
TEST_F(QuestionTest, ThePanelUnderTheBarsIsNotOnTheScreenText) {
  openQuiz();
  const std::string closed = ui::renderScreen(*window_);
  for (const char* text : {"关闭", "拿铁", "浓缩 咖啡", "摩卡", "卡布奇诺", "哪种咖啡最浓?"}) {
    EXPECT_EQ(closed.find(text), std::string::npos) << text << " in\n" << closed;
  }
  EXPECT_NE(closed.find("| 答问题赢奖励 | [button] 答题\n"), std::string::npos) << closed;
  EXPECT_FALSE(ui::isVisible(*quiz_->panelCloseButton()));
  EXPECT_FALSE(ui::isVisible(*quiz_->answerButton(3)));

  openPanel();
  const std::string open = ui::renderScreen(*window_);
  for (const char* text : {"[button] 关闭", "[button] 拿铁", "[button] 卡布奇诺", "[label] 哪种咖啡最浓?"}) {
    EXPECT_NE(open.find(text), std::string::npos) << text << " not in\n" << open;
  }
  EXPECT_TRUE(ui::isVisible(*quiz_->panelCloseButton()));
  EXPECT_EQ(ui::tapView(*quiz_->panelCloseButton()), ui::TapResult::Control);
}

// How the question answer's "size" and "stype" shape the screen.
TEST_F(QuestionTest, SizeAndStypeDecideCounterOrEnd) {
  struct Case {
    const char* name;
    base::Json size, stype;
    const char* counter;     // "" when the quiz ends
    const char* hud;         // the HUD that stays up when it ends
    std::size_t stackAfter;  // screens left on the stack 1.5 s later
  } cases[] = {
      {"9 of 10", 9, 10, "9/10", "", 3},
      {"stype absent", 3, absent(), "3/10", "", 3},
      {"stype null", 3, nullptr, "3/10", "", 3},
      {"texts", "4", "8", "4/8", "", 3},
      {"ten right: back to the root", 10, 10, "", "今天已经答完10道题目", 1},
      {"ten whatever stype says", 10, 12, "", "今天已经答完10道题目", 1},
      {"no size: the screen leaves", absent(), 10, "", "已经没有广告了", 2},
      {"size (null)", "(null)", 10, "", "已经没有广告了", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    nav_->popToRootViewControllerAnimated(false);
    nav_->pushViewController(middle_, false);
    front_->scriptOnce("question.action", Script::json(questionAnswer(c.size, c.stype)));
    openQuiz();
    if (std::string(c.counter).empty()) {
      EXPECT_EQ(quiz_->navigationItem().rightBarButtonItem, nullptr);
      EXPECT_EQ(optionTitle(0), "<none>");
      EXPECT_EQ(hud(), c.hud);
      loop().fastForwardBy(1.4);
      EXPECT_EQ(nav_->viewControllers().size(), 3u);
      loop().fastForwardBy(0.2);
      EXPECT_EQ(hud(), c.hud);  // not hidden by a delay
    } else {
      EXPECT_EQ(quiz_->finish()->text(), c.counter);
      EXPECT_EQ(rightTitle(), "答题");
      loop().fastForwardBy(1.6);
    }
    EXPECT_EQ(nav_->viewControllers().size(), c.stackAfter);
    if (std::string(c.hud) == "今天已经答完10道题目") {
      EXPECT_TRUE(quiz_->merchantBut()->isHidden());
      EXPECT_TRUE(quiz_->collectBut()->isHidden());
    }
  }
}

TEST_F(QuestionTest, NinthRightAnswerReadsTenOfTen) {
  front_->scriptOnce("question.action", Script::json(questionAnswer(9, 10)));
  front_->scriptOnce("answer.action", Script::json({{"errMsg", ""}}));
  openQuiz();
  openPanel();
  tapOption(1);
  loop().runUntilIdle();
  EXPECT_EQ(hud(), "答对了/已经答对了第10题了");
  EXPECT_EQ(quiz_->finish()->text(), "10/10");
}

// A count beyond what an integer holds reads as the largest one and never overflows when the
// right answer adds one to it.
TEST_F(QuestionTest, HugeSizeNeitherOverflowsNorWraps) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  struct Case {
    const char* name;
    base::Json size;
  } cases[] = {
      {"largest integer", kMax},
      {"larger unsigned", std::numeric_limits<std::uint64_t>::max()},
      {"text beyond range", "99999999999999999999"},
      {"huge float", 1e30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    nav_->popToRootViewControllerAnimated(false);
    nav_->pushViewController(middle_, false);
    Tool::appDlg()->canRequestOpenApp = false;
    front_->scriptOnce("question.action", Script::json(questionAnswer(c.size, 10)));
    front_->scriptOnce("answer.action", Script::json({{"errMsg", ""}}));
    openQuiz();
    EXPECT_EQ(quiz_->finish()->text(), "9223372036854775807/10");
    openPanel();
    tapOption(1);
    loop().runUntilIdle();
    EXPECT_EQ(hud(), "答对了/已经答对了第9223372036854775807题了");
    EXPECT_EQ(quiz_->finish()->text(), "9223372036854775807/10");
    EXPECT_TRUE(quiz_->isSuccess());
    EXPECT_TRUE(Tool::appDlg()->canRequestOpenApp);
    loop().fastForwardBy(2.5);
  }
}

TEST_F(QuestionTest, AnswerTextIsEscapedAndUnsigned) {
  EXPECT_EQ(QuestionViewCtrl::escapeAnswer("a b&c=d+e"), "a%20b&c=d+e");
  EXPECT_EQ(QuestionViewCtrl::escapeAnswer("咖啡"), "%E5%92%96%E5%95%A1");
  EXPECT_EQ(QuestionViewCtrl::escapeAnswer("50%|<x>"), "50%25%7C%3Cx%3E");

  openQuiz();
  openPanel();
  tapOption(1);  // "浓缩 咖啡"
  loop().runUntilIdle();
  const auto request = *front_->lastRequest("answer.action");
  // One decoding of the form gives the client's escaped text; the body carries it escaped again.
  EXPECT_EQ(request.field("answer"), QuestionViewCtrl::escapeAnswer("浓缩 咖啡"));
  EXPECT_NE(request.body.find("answer=%25E6%25B5%2593"), std::string::npos);
  EXPECT_TRUE(request.signValid);
  EXPECT_EQ(request.field("sign"),
            service().signValues({quiztest::kUid, coretest::kIdfa, "20", "501", "2", request.field("tstamp")}));
}

TEST_F(QuestionTest, FailuresAndErrMsgChangeNothing) {
  struct Case {
    const char* name;
    Script script;
    const char* hud;
  } cases[] = {
      {"errMsg", Script::json({{"errMsg", "今日已达上限"}}), "今日已达上限"},
      {"transfer failure", Script::fail("no connection"), "服务超时,稍后再尝试"},
      {"not JSON", Script::raw(200, "text/html", "<html>"), "服务超时,稍后再尝试"},
  };
  openQuiz();
  loop().fastForwardBy(1.0);  // the hide the question scheduled has run
  openPanel();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    front_->scriptOnce("answer.action", c.script);
    tapOption(1);
    loop().runUntilIdle();
    EXPECT_EQ(hud(), c.hud);
    EXPECT_FALSE(quiz_->isSuccess());
    EXPECT_EQ(quiz_->finish()->text(), "0/10");
    EXPECT_FALSE(Tool::appDlg()->canRequestOpenApp);
    EXPECT_EQ(rightTitle(), "关闭");
    loop().fastForwardBy(2.2);
    EXPECT_EQ(hud(), c.hud);
    loop().fastForwardBy(0.5);
    EXPECT_EQ(hud(), "");
  }
}

// An answer that is JSON but not an object is no answer of the service: each of the three
// requests handles it as a failed transfer, and none claims a success.
TEST_F(QuestionTest, NonObjectAnswersAreFailedTransfers) {
  const char* bodies[] = {"[]", "[{\"errMsg\":\"\"}]", "\"ok\"", "5", "true", "null"};
  const char* endpoints[] = {"question.action", "answer.action", "addfavorite.action"};
  for (const char* endpoint : endpoints) {
    for (const char* body : bodies) {
      SCOPED_TRACE(std::string(endpoint) + " answered " + body);
      nav_->popToRootViewControllerAnimated(false);
      nav_->pushViewController(middle_, false);
      Tool::appDlg()->canRequestOpenApp = false;
      front_->scriptOnce(endpoint, Script::raw(200, "application/json", body));
      base::LogCapture log;
      openQuiz();
      if (std::string(endpoint) == "answer.action") {
        openPanel();
        tapOption(1);
      } else if (std::string(endpoint) == "addfavorite.action") {
        ui::tapView(*quiz_->collectBut());
      }
      loop().runUntilIdle();
      EXPECT_EQ(hud(), "服务超时,稍后再尝试");
      EXPECT_FALSE(quiz_->isSuccess());
      EXPECT_FALSE(Tool::appDlg()->canRequestOpenApp);
      if (std::string(endpoint) == "question.action") {
        EXPECT_TRUE(log.contains("QUESTION_URL - Error: "));
        EXPECT_EQ(quiz_->navigationItem().rightBarButtonItem, nullptr);
        loop().fastForwardBy(1.6);
        EXPECT_EQ(nav_->viewControllers().size(), 3u);  // the screen stays
      } else {
        EXPECT_EQ(quiz_->finish()->text(), "0/10");
      }
      loop().fastForwardBy(2.4);
      EXPECT_EQ(hud(), "");
    }
  }
}

// The call sites alone decide when a message goes: a hide scheduled for one message also
// takes down a message shown after it.
TEST_F(QuestionTest, AScheduledHideIsNotCancelledByTheNextMessage) {
  openQuiz();
  loop().fastForwardBy(1.0);  // the hide the question scheduled has run
  openPanel();
  tapOption(0);
  EXPECT_EQ(hud(), "答错了");  // hidden at 0.8 s
  loop().fastForwardBy(0.5);
  quiz_->collectAD();  // the HUD over the screen takes the taps meanwhile
  loop().runUntilIdle();
  EXPECT_EQ(hud(), "收藏成功/在我的收藏可查看已收藏广告");
  loop().fastForwardBy(0.9);  // past the first hide and its animation, well before 2.3 s
  EXPECT_EQ(hud(), "");
}

// The requests' handlers hold the screen until they have run: an answer the service accepts
// after the user has left still counts on the device.
TEST_F(QuestionTest, AnAnswerArrivingAfterTheScreenWasPoppedStillCounts) {
  front_->scriptOnce("answer.action", Script::serve(1.0));
  openQuiz();
  openPanel();
  base::LogCapture log;
  tapOption(1);
  loop().runUntilIdle();
  nav_->popViewControllerAnimated(false);
  std::weak_ptr<QuestionViewCtrl> gone = quiz_;
  quiz_.reset();
  loop().runUntilIdle();
  EXPECT_FALSE(gone.expired());  // kept by the answer's handler
  EXPECT_FALSE(Tool::appDlg()->canRequestOpenApp);

  loop().fastForwardBy(1.1);
  EXPECT_TRUE(log.contains(" ANSWER_URL - JSON: "));
  EXPECT_TRUE(Tool::appDlg()->canRequestOpenApp);
  EXPECT_EQ(user()["total"], 105);
  loop().fastForwardBy(3.0);
  EXPECT_TRUE(gone.expired());  // and let go once it has run
}

TEST_F(QuestionTest, FailedQuestionRequestShowsTimeoutAndLeavesNoRightItem) {
  front_->scriptOnce("question.action", Script::fail("no connection"));
  base::LogCapture log;
  openQuiz();
  EXPECT_TRUE(log.contains("QUESTION_URL - Error: no connection"));
  EXPECT_EQ(hud(), "服务超时,稍后再尝试");
  EXPECT_EQ(quiz_->navigationItem().rightBarButtonItem, nullptr);
  loop().fastForwardBy(2.7);
  EXPECT_EQ(hud(), "");
  EXPECT_EQ(sent("question.action"), 1u);  // no retry
  EXPECT_EQ(nav_->viewControllers().size(), 3u);
}

TEST_F(QuestionTest, NullQuestionFieldsMatchNothing) {
  front_->scriptOnce("question.action", Script::json({{"size", 1},
                                                      {"id", 9},
                                                      {"img", nullptr},
                                                      {"question", nullptr},
                                                      {"answer", nullptr},
                                                      {"options", "x|y"},
                                                      {"merchant", nullptr}}));
  openQuiz();
  EXPECT_EQ(quiz_->question()->text(), "");
  EXPECT_FALSE(quiz_->questionImg()->image());
  ASSERT_TRUE(quiz_->merchantModel());
  EXPECT_FALSE(quiz_->merchantModel()->title);
  openPanel();
  tapOption(0);
  EXPECT_EQ(hud(), "答错了");
  EXPECT_EQ(sent("answer.action"), 0u);
}

TEST_F(QuestionTest, QuestionWithoutIdCannotBeAnswered) {
  base::Json answer = questionAnswer(1, 10);
  answer.erase("id");
  front_->scriptOnce("question.action", Script::json(answer));
  openQuiz();
  openPanel();
  tapOption(1);
  loop().runUntilIdle();
  EXPECT_EQ(sent("answer.action"), 0u);
  EXPECT_EQ(hud(), "题目信息不完整");
  EXPECT_FALSE(quiz_->isSuccess());
}

// The id goes back to the service with the answer and the favourite, so it has the stored
// texts' bound: an id of 1024 bytes goes out in requests of about its size; one of 1025 bytes
// leaves a question that can be neither answered nor saved, logged by its start.
TEST_F(QuestionTest, AnIdBeyondTheStoredTextsBoundIsNeverSentBack) {
  const struct {
    std::size_t bytes;
    bool sent;
  } cases[] = {{1024, true}, {1025, false}};
  openQuiz();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::string id(c.bytes, '7');
    base::Json question = questionAnswer(1, 10);
    question["id"] = id;
    front_->scriptOnce("question.action", Script::json(question));
    base::LogCapture log;
    quiz_->nextQuestion(nullptr);
    loop().runUntilIdle();
    const std::size_t answers = sent("answer.action"), favourites = sent("addfavorite.action");
    quiz_->rightAnswerTheQuestion("b");
    loop().runUntilIdle();
    const std::string afterAnswer = hud();
    quiz_->collectAD();
    loop().runUntilIdle();
    if (c.sent) {
      ASSERT_EQ(sent("answer.action"), answers + 1);
      ASSERT_EQ(sent("addfavorite.action"), favourites + 1);
      for (const char* endpoint : {"answer.action", "addfavorite.action"}) {
        const auto request = *front_->lastRequest(endpoint);
        EXPECT_EQ(request.field("aid"), id) << endpoint;
        EXPECT_TRUE(request.signValid) << endpoint;
        EXPECT_LT(request.body.size(), 1200u) << endpoint;  // the id and under 200 bytes of the rest
      }
      EXPECT_FALSE(log.contains("id is not kept"));
    } else {
      EXPECT_EQ(sent("answer.action"), answers);
      EXPECT_EQ(sent("addfavorite.action"), favourites);
      EXPECT_EQ(afterAnswer, "题目信息不完整");
      EXPECT_EQ(hud(), "没有可收藏的广告");
      EXPECT_FALSE(quiz_->aid());
      EXPECT_TRUE(log.contains("QUESTION_URL - the question's id is not kept, it can be neither answered nor saved: "
                               "a text of " +
                               std::to_string(c.bytes) + " bytes: " + std::string(64, '7') + "…"));
    }
  }
}

TEST_F(QuestionTest, FavouriteIsSavedOnceAndNeverClaimedWithoutAnAd) {
  // Before the first question has come there is nothing to save.
  front_->scriptOnce("question.action", Script::never());
  quiz_ = QuestionViewCtrl::init();
  nav_->pushViewController(quiz_, false);
  loop().runUntilIdle();
  ui::tapView(*quiz_->collectBut());
  EXPECT_EQ(hud(), "没有可收藏的广告");
  EXPECT_EQ(sent("addfavorite.action"), 0u);
  nav_->popViewControllerAnimated(false);
  quiz_.reset();
  loop().runUntilIdle();

  openQuiz();
  base::LogCapture log;
  ui::tapView(*quiz_->collectBut());
  loop().runUntilIdle();
  ASSERT_EQ(sent("addfavorite.action"), 1u);
  const auto request = *front_->lastRequest("addfavorite.action");
  EXPECT_TRUE(request.signChecked && request.signValid);
  EXPECT_EQ(request.field("aid"), "501");
  EXPECT_TRUE(log.contains(" COLLECT_URL - JSON: "));
  EXPECT_EQ(hud(), "收藏成功/在我的收藏可查看已收藏广告");
  loop().fastForwardBy(2.7);
  EXPECT_EQ(hud(), "");

  ui::tapView(*quiz_->collectBut());
  loop().runUntilIdle();
  EXPECT_EQ(hud(), "已经收藏过了");
  EXPECT_EQ(service().state()["favorites"][quiztest::kUid].size(), 1u);
}

TEST_F(QuestionTest, SponsorPopupLivesOnTheWindow) {
  // Tapped before the first question has loaded: the popup comes without a sponsor.
  front_->scriptOnce("question.action", Script::json(questionAnswer(1, 10)));
  quiz_ = QuestionViewCtrl::init();
  nav_->pushViewController(quiz_, false);
  ui::tapView(*quiz_->merchantBut());
  auto popup = quiz_->merchantView();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->superview(), window_.get());
  EXPECT_EQ(popup->frame(), ui::Rect(0, 184, 320, 200));
  popup->layoutIfNeeded();
  EXPECT_EQ(popup->merchantStrLab()->text(), "");
  EXPECT_EQ(popup->phoneLab()->text(), "联系电话:");
  EXPECT_EQ(popup->urlStrtLab()->text(), "http://www.product.test");
  loop().fastForwardBy(0.5);
  EXPECT_EQ(popup->alpha(), 1.0);

  // "答题" makes it transparent; the sponsor button brings it back with this question's sponsor.
  loop().runUntilIdle();
  openPanel();
  EXPECT_EQ(popup->alpha(), 0.0);
  front_->scriptOnce("question.action", Script::json({{"size", 2}, {"id", 8}, {"merchant", {{"title", "新商家"}}}}));
  tapRight();  // 关闭
  quiz_->loadQuestionData();
  loop().runUntilIdle();
  ui::tapView(*quiz_->merchantBut());
  EXPECT_EQ(quiz_->merchantView(), popup);
  EXPECT_EQ(popup->transform(), ui::Transform::scale(1.1, 1.1));  // the pop-in runs again
  loop().fastForwardBy(0.5);
  EXPECT_EQ(popup->alpha(), 1.0);
  popup->layoutIfNeeded();
  EXPECT_EQ(popup->merchantStrLab()->text(), "新商家");

  // Leaving hides it and the two buttons; the screen takes it along when it goes.
  nav_->popViewControllerAnimated(false);
  EXPECT_EQ(popup->alpha(), 0.0);
  EXPECT_TRUE(quiz_->merchantBut()->isHidden());
  EXPECT_TRUE(quiz_->collectBut()->isHidden());
  quiz_.reset();
  loop().runUntilIdle();
  EXPECT_EQ(popup->superview(), nullptr);
}

TEST_F(QuestionTest, BackButtonPopsTheScreen) {
  openQuiz();
  window_->layoutIfNeeded();
  auto item = nav_->navigationBar().leftItem();
  ASSERT_TRUE(item);
  ASSERT_EQ(ui::tapView(*item->customView()), ui::TapResult::Control);
  loop().fastForwardBy(0.5);
  EXPECT_EQ(nav_->topViewController(), middle_);
}

// ---- Option texts ----
// The options as the service writes them: words of several Chinese characters.

class QuestionOptionsTest : public QuestionTest {};

// Each option shows its whole text on its button once the panel is down (the title is not cut
// to the button), and the right one goes to the service as it stands. The texts are as long as
// the stand-in's ("拿铁|浓缩咖啡|摩卡|卡布奇诺", "Q币|机票|房子") and as a place name
// ("北京市朝阳区"), up to seven characters, 105 points of the 140 an option has on a 320-point
// screen.
TEST_F(QuestionOptionsTest, RealisticTextsShowWholeOnTheirButtons) {
  const struct {
    const char* options;
    std::vector<std::string> parts;
    std::string right;
  } cases[] = {
      {"拿铁|浓缩咖啡|摩卡|卡布奇诺", {"拿铁", "浓缩咖啡", "摩卡", "卡布奇诺"}, "浓缩咖啡"},
      {"Q币|机票|房子", {"Q币", "机票", "房子"}, "Q币"},
      {"北京市朝阳区|上海市浦东新区|广州市天河区|深圳市南山区",
       {"北京市朝阳区", "上海市浦东新区", "广州市天河区", "深圳市南山区"},
       "上海市浦东新区"},
  };
  openQuiz();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    front_->scriptOnce("question.action", Script::json(questionAnswer(1, 10, c.options, c.right)));
    front_->scriptOnce("answer.action", Script::json(base::Json{{"errMsg", ""}}));
    quiz_->nextQuestion(nullptr);
    loop().runUntilIdle();
    openPanel();
    window_->layoutIfNeeded();
    const std::string screen = ui::renderScreen(*window_);
    for (std::size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const auto& button = *quiz_->answerButton(static_cast<int>(i));
      if (i >= c.parts.size()) {
        EXPECT_EQ(optionTitle(static_cast<int>(i)), "<none>");
        continue;
      }
      const std::string& part = c.parts[i];
      EXPECT_EQ(optionTitle(static_cast<int>(i)), part);
      EXPECT_NE(screen.find("[button] " + part + "\n"), std::string::npos) << screen;
      const double whole = ui::textWidth(part, ui::Font::systemFont(15));
      const ui::Rect title = button.titleLabel()->frame();
      EXPECT_EQ(title.width(), whole);
      EXPECT_GE(title.minX(), 0);
      EXPECT_LE(title.maxX(), button.bounds().width());
      EXPECT_TRUE(ui::isVisible(button));
    }
    const auto right = std::find(c.parts.begin(), c.parts.end(), c.right) - c.parts.begin();
    ASSERT_EQ(tapOption(static_cast<int>(right)), ui::TapResult::Control);
    loop().runUntilIdle();
    const auto request = front_->lastRequest("answer.action");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("answer"), QuestionViewCtrl::escapeAnswer(c.right));
    loop().fastForwardBy(2.5);
  }
}

}  // namespace
