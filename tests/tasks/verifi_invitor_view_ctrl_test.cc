#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/device/device.h"
#include "platform/ui/render.h"
#include "tasks/invitor_view_ctrl.h"
#include "tasks/verifi_code_view_ctrl.h"
#include "tests/tasks/task_screens_fixture.h"

namespace taskscreenstest {
namespace {

class VerifiTest : public TaskScreensTest {
 protected:
  void open() {
    screen_ = VerifiCodeViewCtrl::initWithNibName();
    screen_->setListModel(std::make_shared<ListModel>());
    push(screen_);
  }
  // A finger on the label: what took the tap (a gesture when the label itself took it).
  ui::TapResult tapLabel() { return ui::tapView(*screen_->timeLab()); }
  std::shared_ptr<VerifiCodeViewCtrl> screen_;
};

TEST_F(VerifiTest, NumberChecksRefuseBeforeAnythingIsSent) {
  struct Case {
    std::string number, alert;
  };
  const std::vector<Case> cases = {
      {"", "请输入手机号吗||确定"},  // an empty message, not none
      {"138 0013 8000", "请填写正确手机号|<none>|确定"},
      {"23800138000", "填写错误|请检查是否填写有效手机格式|确定"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    TearDown();
    SetUp();
    open();
    screen_->phoneText()->setText(c.number);
    tapLabel();
    dismissAlert();
    screen_->inviteCode2Text()->setText("123456");
    tapText("确认");
    loop().runUntilIdle();
    // One alert for the tap on the label, one for "确认".
    EXPECT_EQ(alertTexts(), std::vector<std::string>(2, c.alert));
    EXPECT_TRUE(front_->requests().empty());
    EXPECT_EQ(screen_->second(), 0);
  }
}

TEST_F(VerifiTest, CountdownRunsSixtyOneTicksWhateverTheAnswerAndKeepsTheScreenAlive) {
  open();
  screen_->phoneText()->setText("13800138000");
  front_->scriptOnce("bindmobile.action", service::Script::json({{"errMsg", "发送太频繁"}}));
  tapLabel();
  EXPECT_EQ(screen_->timeLab()->text().value_or(""), "60s");
  loop().runUntilIdle();
  EXPECT_EQ(alertTitles(), std::vector<std::string>{"发送太频繁"});
  auto sent = front_->lastRequest("bindmobile.action");
  ASSERT_TRUE(sent);
  EXPECT_TRUE(sent->signChecked && sent->signValid);
  EXPECT_EQ(sent->field("platType"), "2");

  // With the alert answered, a tap on the label reaches it and is ignored while counting: no
  // second code is asked for.
  dismissAlert();
  loop().fastForwardBy(5.0);
  EXPECT_EQ(tapLabel(), ui::TapResult::Gesture);
  loop().runUntilIdle();
  EXPECT_EQ(front_->requestsTo("bindmobile.action").size(), 1u);
  EXPECT_EQ(screen_->timeLab()->text().value_or(""), "55s");

  // The user leaves; the countdown runs on and holds the screen.
  std::weak_ptr<VerifiCodeViewCtrl> weak = screen_;
  auto label = screen_->timeLab();
  nav_->popViewControllerAnimated(false);
  screen_.reset();
  loop().fastForwardBy(55.0);
  ASSERT_FALSE(weak.expired());
  EXPECT_EQ(label->text().value_or(""), "0s");
  loop().fastForwardBy(1.0);
  EXPECT_EQ(label->text().value_or(""), "点击获取");
  loop().runUntilIdle();
  EXPECT_TRUE(weak.expired());
}

// The countdown's last second still holds the tap: at "1s" a tap asks for nothing, at "0s" (the
// count done, one tick before "点击获取") it asks again, with a countdown of its own.
TEST_F(VerifiTest, ATapOnTheLastSecondAsksForNoSecondCode) {
  open();
  screen_->phoneText()->setText("13800138000");
  tapLabel();
  loop().fastForwardBy(59.0);
  ASSERT_EQ(screen_->timeLab()->text().value_or(""), "1s");
  EXPECT_EQ(tapLabel(), ui::TapResult::Gesture);
  loop().runUntilIdle();
  EXPECT_EQ(front_->requestsTo("bindmobile.action").size(), 1u);
  EXPECT_EQ(screen_->timeLab()->text().value_or(""), "1s");
  loop().fastForwardBy(1.0);
  ASSERT_EQ(screen_->timeLab()->text().value_or(""), "0s");
  tapLabel();
  loop().runUntilIdle();
  EXPECT_EQ(front_->requestsTo("bindmobile.action").size(), 2u);
  EXPECT_EQ(screen_->timeLab()->text().value_or(""), "60s");
}

TEST_F(VerifiTest, CountdownEndsThenATapAsksAgain) {
  open();
  screen_->phoneText()->setText("13800138000");
  tapLabel();
  loop().fastForwardBy(61.0);
  EXPECT_EQ(screen_->timeLab()->text().value_or(""), "点击获取");
  EXPECT_FALSE(screen_->timer().isValid());
  tapLabel();
  loop().runUntilIdle();
  EXPECT_EQ(front_->requestsTo("bindmobile.action").size(), 2u);
  EXPECT_EQ(screen_->second(), 60);
}

TEST_F(VerifiTest, ConfirmationAnswers) {
  struct Case {
    base::Json answer;
    std::vector<std::string> titles;
    int wallBack;
  };
  const std::vector<Case> cases = {
      {{{"errMsg", "验证码错误"}, {"success", "ok"}}, {"验证码错误"}, 0},
      {{{"success", ""}}, {""}, -1},
      {{{"success", nullptr}}, {}, 0},
      {base::Json::object(), {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.dump());
    TearDown();
    SetUp();
    open();
    screen_->phoneText()->setText("13800138000");
    screen_->inviteCode2Text()->setText("");
    tapText("确认");
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"请输验证码"});
    ui::AlertQueue::shared().reset();
    screen_->inviteCode2Text()->setText("9 9");
    front_->scriptOnce("mobilecheck.action", service::Script::json(c.answer));
    tapText("确认");
    loop().runUntilIdle();
    EXPECT_EQ(front_->lastRequest("mobilecheck.action")->field("code"), "9 9");
    EXPECT_TRUE(front_->lastRequest("mobilecheck.action")->signValid);
    EXPECT_EQ(alertTitles(), c.titles);
    EXPECT_EQ(Tool::appDlg()->currentWallBack, c.wallBack);
    EXPECT_FALSE(Tool::appDlg()->canRequestOpenApp);
    if (!c.titles.empty()) dismissAlert();
    loop().fastForwardBy(1.0);
    EXPECT_EQ(top(), c.wallBack == -1 ? home_ : std::shared_ptr<ui::ViewController>(screen_));
  }
}

TEST_F(VerifiTest, CodeThroughTheServiceBindsTheNumber) {
  open();
  screen_->phoneText()->setText("13800138000");
  tapLabel();
  loop().runUntilIdle();
  screen_->inviteCode2Text()->setText("123456");
  tapText("确认");
  loop().runUntilIdle();
  EXPECT_EQ(alertTitles(), std::vector<std::string>{"手机绑定成功"});
  EXPECT_EQ(user()["mobile"], "13800138000");
}

class InvitorTest : public TaskScreensTest {
 protected:
  void open() {
    screen_ = InvitorViewCtrl::initWithNibName();
    screen_->setListModel(std::make_shared<ListModel>());
    push(screen_);
  }
  std::shared_ptr<InvitorViewCtrl> screen_;
};

TEST_F(InvitorTest, CodeIsSentAsTypedAndAnswersAreShown) {
  open();
  EXPECT_EQ(screen_->title(), "填写邀请码");
  tapText("确认");
  EXPECT_EQ(alertTitles(), std::vector<std::string>{"请输入邀请码"});
  EXPECT_TRUE(front_->requests().empty());
  dismissAlert();

  screen_->inviteText()->typeText("ab cd ");
  front_->scriptOnce("inviter.action", service::Script::json({{"errMsg", "邀请码不存在"}, {"success", "x"}}));
  tapText("确认");
  loop().runUntilIdle();
  auto sent = front_->lastRequest("inviter.action");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->field("inviter"), "ab cd ");
  EXPECT_TRUE(sent->signValid);
  EXPECT_EQ(alertTitles().back(), "邀请码不存在");
  EXPECT_EQ(Tool::appDlg()->currentWallBack, 0);
  ui::AlertQueue::shared().reset();

  // Two quick taps: two requests; the service accepts the first and refuses the second.
  screen_->inviteText()->setText(kOtherUid);
  tapText("确认");
  tapText("确认");
  loop().runUntilIdle();
  EXPECT_EQ(front_->requestsTo("inviter.action").size(), 3u);
  EXPECT_EQ(user()["inviter"], kOtherUid);
  EXPECT_EQ(Tool::appDlg()->currentWallBack, -1);
  EXPECT_EQ(alertTitles(), (std::vector<std::string>{"邀请码填写成功", "您已填写过邀请码"}));
  dismissAlert();  // the success alert pops the screen
  loop().fastForwardBy(1.0);
  EXPECT_EQ(top(), home_);
}

TEST_F(InvitorTest, FailedTransferAndEmptyAnswerDoNothing) {
  open();
  screen_->inviteText()->setText("100002");
  front_->scriptOnce("inviter.action", service::Script::fail("offline"));
  front_->scriptOnce("inviter.action", service::Script::json(base::Json::array()));
  tapText("确认");
  tapText("确认");
  loop().fastForwardBy(5.0);
  EXPECT_EQ(front_->requestsTo("inviter.action").size(), 2u);
  EXPECT_TRUE(alertTitles().empty());
  EXPECT_EQ(Tool::appDlg()->currentWallBack, 0);
  EXPECT_EQ(top(), screen_);
}

// On system 7.0 the client's bar is translucent and a screen extends under it unless it says
// otherwise; both task screens lay their page out from the view's top, so their views start
// below the bar there as on 7.1: every field, the code label and each button lies wholly below
// the bar and takes a tap at its middle.
TEST_F(TaskScreensTest, BindingAndInviterPagesLieBelowTheBarOnSevenZeroAndSevenOne) {
  struct Case {
    const char* screen;
    std::function<std::shared_ptr<ui::ViewController>()> make;
    std::vector<const char*> items;
  };
  const std::vector<Case> cases = {
      {"binding",
       [] { return std::shared_ptr<ui::ViewController>(VerifiCodeViewCtrl::initWithNibName()); },
       {"输入手机号", "输入验证码", "点击刷新获取", "确认"}},
      {"inviter",
       [] { return std::shared_ptr<ui::ViewController>(InvitorViewCtrl::initWithNibName()); },
       {"填写邀请码", "确认"}},
  };
  for (const char* version : {"7.0", "7.1"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.screen) + " on " + version);
      TearDown();
      SetUp();
      device::Device::facts().systemVersion = version;
      auto screen = c.make();
      push(screen);
      EXPECT_EQ(screen->view()->convertRectTo(screen->view()->bounds(), nullptr).y(), 64);
      for (const char* item : c.items) {
        SCOPED_TRACE(item);
        auto view = ui::findViewWithText(*window_, item);
        ASSERT_TRUE(view) << "nothing on screen shows it";
        const ui::Rect frame = view->convertRectTo(view->bounds(), nullptr);
        EXPECT_GE(frame.minY(), 64);
        EXPECT_EQ(ui::visiblePart(*view), frame);
        const auto hit = window_->hitTest(frame.center());
        EXPECT_TRUE(hit && (hit == view || view->isDescendantOfView(hit.get())));
      }
    }
  }
}

}  // namespace
}  // namespace taskscreenstest
