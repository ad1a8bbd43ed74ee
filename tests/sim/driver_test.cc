#include "sim/driver.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/action_sheet.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/drawer_controller.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/render.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "sim/session.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// A small screen: a button that counts its taps, two labels with the same
// text, a text field, inside a navigation stack on a window.
class SimDriverTest : public testsupport::ManualClockTest {
 protected:
  void SetUp() override {
    ManualClockTest::SetUp();
    window = ui::Window::make();
    home = std::make_shared<ui::ViewController>();
    home->setTitle("Home");
    nav = ui::NavigationController::make(home);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();

    auto v = home->view();
    go = ui::Button::buttonWithType(ui::ButtonType::Custom);
    go->setFrame(ui::Rect(20, 100, 120, 40));
    go->setTitle("Go");
    go->addTarget(ui::ControlEventTouchUpInside, [this] { ++taps; });
    v->addSubview(go);
    for (double y : {200.0, 260.0}) {
      auto l = ui::make<ui::Label>(ui::Rect(20, y, 200, 30));
      l->setText("Same");
      v->addSubview(l);
    }
    hiddenButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    hiddenButton->setFrame(ui::Rect(20, 320, 120, 40));
    hiddenButton->setTitle("Hidden");
    hiddenButton->setHidden(true);
    hiddenButton->addTarget(ui::ControlEventTouchUpInside, [this] { ++taps; });
    v->addSubview(hiddenButton);
    field = ui::make<ui::TextField>(ui::Rect(20, 400, 200, 30));
    field->setPlaceholder("账号");
    v->addSubview(field);
  }
  void TearDown() override {
    window.reset();
    ManualClockTest::TearDown();
  }

  sim::Driver driver() {
    return sim::Driver([this] { return window; }, {}, 0.3, 1.0);
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::ViewController> home;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<ui::Button> go, hiddenButton;
  std::shared_ptr<ui::TextField> field;
  int taps = 0;
};

TEST(SimParseTest, SplitsVerbAndArgumentAndSkipsComments) {
  struct Case {
    const char* line;
    bool command;
    const char* verb;
    const char* argument;
  } cases[] = {
      {"", false, "", ""},
      {"   ", false, "", ""},
      {"# a comment", false, "", ""},
      {"  # indented comment", false, "", ""},
      {"show", true, "show", ""},
      {"tap <<开始拓瑞", true, "tap", "<<开始拓瑞"},
      {"  type  账号 = demo  \r", true, "type", "账号 = demo"},
      {"tap #title#1", true, "tap", "#title#1"},
      {"wait\t2", true, "wait", "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto cmd = sim::parseCommand(c.line);
    ASSERT_EQ(cmd.has_value(), c.command);
    if (!cmd) continue;
    EXPECT_EQ(cmd->verb, c.verb);
    EXPECT_EQ(cmd->argument, c.argument);
  }
}

// Each command's outcome; refused ones leave the screen as it was and touch nothing.
TEST_F(SimDriverTest, CommandsAnswerAsTheyShould) {
  struct Case {
    const char* line;
    bool ok;
    const char* says;  // a fragment of the message ("" for none)
    int taps;          // the button's taps after the command
  } cases[] = {
      {"show", true, "", 0},
      {"# nothing", true, "", 0},
      {"tap Go", true, "", 1},
      {"tap @80,120", true, "", 2},  // the button's centre in window coordinates
      {"frobnicate now", false, "unknown command \"frobnicate\"", 2},
      {"tap Nowhere", false, "no visible view with text \"Nowhere\"", 2},
      {"tap Hidden", false, "no visible view with text \"Hidden\"", 2},
      {"tap Same", false, "2 visible views show \"Same\"", 2},
      {"tap", false, "tap needs", 2},
      {"tap @x,1", false, "two numbers", 2},
      {"tap @5000,10", false, "outside the screen", 2},
      {"tap #9/9/9", false, "no view at #9/9/9", 2},
      {"type hello", false, "no text field is being edited", 2},
      {"type Password = x", false, "no visible text field \"Password\"", 2},
      {"return", false, "no text field is being edited", 2},
      {"wait soon", false, "wait needs a number", 2},
      {"wait -1", false, "wait needs a number", 2},
      {"drawer left", false, "no side drawer on screen", 2},
      {"drawer sideways", false, "no side drawer on screen", 2},
      {"alert OK", false, "no alert or sheet on screen", 2},
      {"back", false, "nothing to go back to", 2},
      {"swipe sideways", false, "swipe needs left, right, up or down", 2},
      {"swipe left", false, "no scroll view under the screen centre", 2},
      {"background", false, "no background events", 2},
      {"url tuobi://x", false, "no incoming URLs", 2},
      {"show extra", false, "takes no argument", 2},
  };
  auto d = driver();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string before = d.screen();
    const auto outcome = d.execute(c.line);
    EXPECT_EQ(outcome.ok, c.ok);
    EXPECT_NE(outcome.message.find(c.says), std::string::npos) << outcome.message;
    EXPECT_EQ(taps, c.taps);
    if (!c.ok) {
      EXPECT_EQ(d.screen(), before);
    }
  }
  EXPECT_FALSE(d.finished());
}

TEST_F(SimDriverTest, AmbiguousTextListsPathsThatTapWorks) {
  auto d = driver();
  const auto outcome = d.execute("tap Same");
  ASSERT_FALSE(outcome.ok);
  // The listing names each view's path, which "tap #PATH" takes.
  const auto labels = sim::visibleViewsWithText(*window, "Same");
  ASSERT_EQ(labels.size(), 2u);
  const std::string path = sim::pathOf(*labels[0]);
  EXPECT_NE(outcome.message.find("#" + path), std::string::npos) << outcome.message;
  EXPECT_EQ(d.execute("tap #" + sim::pathOf(*go)).ok, true);
  EXPECT_EQ(taps, 1);
  go->setName("goButton");
  EXPECT_TRUE(d.execute("tap #goButton").ok);
  EXPECT_EQ(taps, 2);
}

TEST_F(SimDriverTest, TypingReturnAndFieldsByPlaceholder) {
  auto d = driver();
  ASSERT_TRUE(d.execute("type 账号 = demo").ok);
  EXPECT_EQ(field->text(), "demo");
  EXPECT_TRUE(field->isFirstResponder());
  ASSERT_TRUE(d.execute("type 123").ok);  // into the field being edited
  EXPECT_EQ(field->text(), "demo123");
  EXPECT_NE(d.screen().find("[field] demo123"), std::string::npos);
  EXPECT_TRUE(d.execute("return").ok);
}

// Nothing after "FIELD =" empties that field; the field being edited keeps its text.
TEST_F(SimDriverTest, TypeFieldWithNothingAfterEmptiesIt) {
  auto other = ui::make<ui::TextField>(ui::Rect(20, 440, 200, 30));
  other->setPlaceholder("昵称");
  home->view()->addSubview(other);
  auto d = driver();
  ASSERT_TRUE(d.execute("type 账号 = demo").ok);
  ASSERT_TRUE(d.execute("type 昵称 = keep").ok);
  ASSERT_TRUE(other->isFirstResponder());
  for (const char* line : {"type 账号 = ", "type 账号 ="}) {
    SCOPED_TRACE(line);
    field->setText("demo");
    const auto outcome = d.execute(line);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.message, "");
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(other->text(), "keep");
    ASSERT_TRUE(other->becomeFirstResponder());
  }
  EXPECT_NE(d.screen().find("[field] (账号)"), std::string::npos) << d.screen();
  EXPECT_EQ(d.execute("type nobody =").message, "no visible text field \"nobody\"");
  EXPECT_EQ(other->text(), "keep");
}

TEST_F(SimDriverTest, EchoMasksWhatIsTypedIntoSecureFields) {
  auto password = ui::make<ui::TextField>(ui::Rect(20, 440, 200, 30));
  password->setPlaceholder("请输入密码");
  password->setSecureTextEntry(true);
  home->view()->addSubview(password);
  auto d = driver();
  struct Case {
    const char* line;
    const char* echoed;
  };
  const Case cases[] = {
      {"type 请输入密码 = s3cr€t", "type 请输入密码 = \u2022\u2022\u2022\u2022\u2022\u2022"},
      {"type 账号 = demo", "type 账号 = demo"},
      {"tap Go", "tap Go"},
      // A name that finds no field: the text may be a secret.
      {"type nobody = s3cr€t", "type nobody = \u2022\u2022\u2022\u2022\u2022\u2022"},
      {"type", "type"},
  };
  for (const auto& c : cases) EXPECT_EQ(d.echo(c.line), c.echoed) << c.line;
  // Typed into the secure field being edited, without naming it.
  ASSERT_TRUE(d.execute("type 请输入密码 = ab").ok);
  EXPECT_EQ(d.echo("type secret"), "type \u2022\u2022\u2022\u2022\u2022\u2022");
  ASSERT_TRUE(d.execute("type cd").ok);
  EXPECT_EQ(password->text(), "abcd");
}

TEST_F(SimDriverTest, WaitAndSettleRunTheLoopClock) {
  auto d = driver();
  int fired = 0;
  base::postDelayed(2.0, [&] { ++fired; });
  const double start = loop().now();
  ASSERT_TRUE(d.execute("wait 1.5").ok);
  EXPECT_EQ(fired, 0);
  EXPECT_DOUBLE_EQ(loop().now() - start, 1.5);
  ASSERT_TRUE(d.execute("tap Go").ok);  // settles 0.3 s after the tap
  EXPECT_EQ(fired, 0);
  ASSERT_TRUE(d.execute("wait 0.2").ok);
  EXPECT_EQ(fired, 1);
}

TEST_F(SimDriverTest, AlertButtonsBackAndQuit) {
  auto d = driver();
  int clicked = -1;
  auto a = ui::AlertView::make("Title", "Message", {}, "取消", {"确定"});
  a->setOnClick([&](int i) { clicked = i; });
  a->show();
  EXPECT_NE(d.screen().find("Title"), std::string::npos);
  const auto wrong = d.execute("alert Nope");
  EXPECT_FALSE(wrong.ok);
  EXPECT_NE(wrong.message.find("\"确定\""), std::string::npos) << wrong.message;
  EXPECT_TRUE(d.execute("alert 确定").ok);
  EXPECT_EQ(clicked, 1);

  auto pushed = std::make_shared<ui::ViewController>();
  pushed->setTitle("Pushed");
  nav->pushViewController(pushed, false);
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_TRUE(d.execute("back").ok);
  EXPECT_EQ(nav->viewControllers().size(), 1u);

  EXPECT_TRUE(d.execute("quit").ok);
  EXPECT_TRUE(d.finished());
  EXPECT_EQ(d.exitStatus(), 0);
  EXPECT_FALSE(d.execute("tap Go").ok);  // nothing runs after the end
  EXPECT_EQ(taps, 0);
}

TEST_F(SimDriverTest, ApplicationHooksAndExitStatus) {
  std::vector<std::string> calls;
  sim::AppHooks hooks;
  hooks.enterBackground = [&] { calls.push_back("background"); };
  hooks.enterForeground = [&] { calls.push_back("foreground"); };
  hooks.openURL = [&](const std::string& url) {
    calls.push_back(url);
    return url.rfind("wx", 0) == 0;
  };
  sim::Driver d([this] { return window; }, hooks, 0.3, 1.0);
  EXPECT_TRUE(d.execute("background").ok);
  EXPECT_TRUE(d.execute("foreground").ok);
  EXPECT_EQ(d.execute("url wx123://pay").message, "the application took the URL");
  EXPECT_EQ(d.execute("url other://x").message, "the application refused the URL");
  EXPECT_EQ(calls, (std::vector<std::string>{"background", "foreground", "wx123://pay", "other://x"}));
  // The application's exit (after its fade) ends a wait early with its status.
  base::postDelayed(1.0, [&] { d.requestExit(3); });
  const double start = loop().now();
  EXPECT_TRUE(d.execute("wait 30").ok);
  EXPECT_TRUE(d.finished());
  EXPECT_EQ(d.exitStatus(), 3);
  EXPECT_LT(loop().now() - start, 2.0);
}

TEST_F(SimDriverTest, DrawerAndSwipeReachTheDeckAndTheScrollView) {
  // A paging carousel in the middle of the screen, inside a deck with two menus.
  auto carousel = ui::make<ui::ScrollView>(ui::Rect(0, 200, 320, 150));
  carousel->setPagingEnabled(true);
  carousel->setContentSize(ui::Size(320 * 3, 150));
  carousel->setName("carousel");
  home->view()->addSubview(carousel);
  auto left = std::make_shared<ui::ViewController>(), right = std::make_shared<ui::ViewController>();
  window->setRootViewController(nullptr);
  auto deck = ui::DrawerController::make(nav, left, right);
  window->setRootViewController(deck);
  auto d = driver();

  ASSERT_TRUE(d.execute("swipe left").ok);
  EXPECT_DOUBLE_EQ(carousel->contentOffset().x, 320);
  ASSERT_TRUE(d.execute("swipe right carousel").ok);
  EXPECT_DOUBLE_EQ(carousel->contentOffset().x, 0);
  EXPECT_FALSE(d.execute("swipe up nothing").ok);

  ASSERT_TRUE(d.execute("drawer left").ok);
  EXPECT_EQ(deck->state(), ui::DrawerState::LeftOpen);
  ASSERT_TRUE(d.execute("drawer right").ok);
  EXPECT_EQ(deck->state(), ui::DrawerState::RightOpen);
  ASSERT_TRUE(d.execute("drawer close").ok);
  EXPECT_EQ(deck->state(), ui::DrawerState::Closed);
}

// While an alert or a sheet is up, every command aimed behind it is refused with what is up,
// its buttons and how to answer it, and changes nothing; once answered, the same commands run.
TEST_F(SimDriverTest, AlertsAndSheetsHoldTheCommandsBehindThem) {
  auto carousel = ui::make<ui::ScrollView>(ui::Rect(0, 450, 320, 100));
  carousel->setContentSize(ui::Size(320 * 3, 100));
  carousel->setName("carousel");
  home->view()->addSubview(carousel);
  int barTaps = 0;
  home->navigationItem().rightBarButtonItem = ui::BarButtonItem::withTitle("Edit", [&] { ++barTaps; });
  nav->updateNavigationBar();
  window->setRootViewController(nullptr);
  auto deck = ui::DrawerController::make(nav, std::make_shared<ui::ViewController>(), nullptr);
  window->setRootViewController(deck);
  auto d = driver();

  struct Holder {
    std::function<void()> show;
    const char* refusal;
    const char* answer;
  };
  const Holder holders[] = {
      {[] { ui::AlertView::make("删除收藏广告", std::nullopt, {}, "取消", {"确定"})->show(); },
       "an alert is up: 删除收藏广告 [取消] [确定]; answer it with `alert BUTTON`", "确定"},
      {[] { ui::showAlert("不能提交", "账号不能为空", "确定"); },
       "an alert is up: 不能提交 / 账号不能为空 [确定]; answer it with `alert BUTTON`", "确定"},
      {[this] { ui::ActionSheet::make("\n\n", {}, "取消", std::nullopt, {"应用运行错误"})->showInView(*window); },
       "a sheet is up: [应用运行错误] [取消]; answer it with `alert BUTTON`", "取消"},
  };
  const char* commands[] = {
      "tap Go",      "tap @80,120", "tap Edit", "type 账号 = demo", "type demo", "return", "swipe left carousel",
      "drawer left", "back"};
  for (const auto& holder : holders) {
    SCOPED_TRACE(holder.refusal);
    ASSERT_TRUE(field->becomeFirstResponder());
    holder.show();
    const std::string before = d.screen();
    for (const char* command : commands) {
      SCOPED_TRACE(command);
      const auto outcome = d.execute(command);
      EXPECT_FALSE(outcome.ok);
      EXPECT_EQ(outcome.message, holder.refusal);
    }
    EXPECT_EQ(d.screen(), before);
    EXPECT_EQ(taps + barTaps, 0);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(carousel->contentOffset().x, 0);
    EXPECT_EQ(deck->state(), ui::DrawerState::Closed);
    ASSERT_TRUE(d.execute(std::string("alert ") + holder.answer).ok);
  }
  for (const char* command : {"tap Go", "tap Edit", "type 账号 = demo", "swipe left carousel", "drawer left"}) {
    EXPECT_TRUE(d.execute(command).ok) << command;
  }
  EXPECT_EQ(taps + barTaps, 2);
}

// A tap that an overlay laid over its target takes is refused with the overlay's name.
TEST_F(SimDriverTest, ATapTakenByAnOverlayNamesIt) {
  auto d = driver();
  auto hud = ui::ProgressHUD::make(*home->view());
  hud->setLabelText("加载中");
  home->view()->addSubview(hud);
  hud->show(false);
  EXPECT_EQ(d.execute("tap Go").message, "[HUD spinner] 加载中 lies over \"Go\" and takes the tap");
  EXPECT_EQ(d.execute("tap @80,120").message, "[HUD spinner] 加载中 lies over @80,120 and takes the tap");
  hud->removeFromSuperview();

  // A popup laid over the window's screens; a tap on its own text is no tap behind it.
  auto popup = ui::make<ui::View>(ui::Rect(0, 80, 320, 100));
  popup->setName("RedPacketView");
  auto caption = ui::make<ui::Label>(ui::Rect(20, 60, 100, 30));
  caption->setText("红包");
  popup->addSubview(caption);
  window->addSubview(popup);
  EXPECT_EQ(d.execute("tap Go").message, "#RedPacketView lies over \"Go\" and takes the tap");
  EXPECT_EQ(d.execute("tap 红包").message, "nothing takes a tap at \"红包\"");
  EXPECT_EQ(taps, 0);
  popup->removeFromSuperview();
  EXPECT_TRUE(d.execute("tap Go").ok);
  EXPECT_EQ(taps, 1);

  // A panel of the screen slid down over the button, as the quiz's question panel slides over
  // its ad: a tap aimed at the button behind it, by text or by name, names the panel; a tap on
  // the panel's own text is no tap behind it.
  auto panel = ui::make<ui::View>(ui::Rect(0, 0, 320, 130));
  panel->setName("answerView");
  auto question = ui::make<ui::Label>(ui::Rect(0, 70, 320, 30));  // below the bar
  question->setText("哪种咖啡最浓?");
  panel->addSubview(question);
  go->setName("goButton");
  home->view()->addSubview(panel);
  EXPECT_EQ(d.execute("tap Go").message, "#answerView lies over \"Go\" and takes the tap");
  EXPECT_EQ(d.execute("tap #goButton").message, "#answerView lies over #goButton and takes the tap");
  EXPECT_EQ(d.execute("tap 哪种咖啡最浓?").message, "nothing takes a tap at \"哪种咖啡最浓?\"");
  EXPECT_EQ(taps, 1);
}

// A person cannot reach the bar, go back, pull a drawer or move a list through a popup laid
// over the window (a dimming view under a card): each is refused with the popup's name, a
// popup without a line or a name by its place and the first lines it holds, and nothing
// moves. Once the popup is gone, each runs.
TEST_F(SimDriverTest, BarItemsBackDrawerAndSwipesBehindAPopupAreRefused) {
  auto carousel = ui::make<ui::ScrollView>(ui::Rect(0, 450, 320, 100));
  carousel->setContentSize(ui::Size(320 * 3, 100));
  carousel->setName("carousel");
  home->view()->addSubview(carousel);
  auto pushed = std::make_shared<ui::ViewController>();
  pushed->setTitle("Pushed");
  int barTaps = 0;
  pushed->navigationItem().rightBarButtonItem = ui::BarButtonItem::withTitle("Edit", [&] { ++barTaps; });
  nav->pushViewController(pushed, false);
  pushed->view()->addSubview(carousel);
  window->setRootViewController(nullptr);
  auto deck = ui::DrawerController::make(nav, std::make_shared<ui::ViewController>(), nullptr);
  window->setRootViewController(deck);
  auto d = driver();

  struct Popup {
    const char* name;  // "" for none
    const char* named;
  };
  const Popup popups[] = {
      {"", "#1 (holding [label] 限时下载任务, [button] 关闭)"},
      {"RedPacketView", "#RedPacketView"},
  };
  for (const auto& p : popups) {
    SCOPED_TRACE(p.named);
    auto dim = ui::make<ui::View>(ui::Rect(0, 0, 320, 568));
    dim->setBackgroundColor(ui::Color(0, 0, 0, 0.3));
    dim->setName(p.name);
    auto card = ui::make<ui::View>(ui::Rect(20, 159, 280, 250));
    card->setBackgroundColor(ui::Color::white());
    auto title = ui::make<ui::Label>(ui::Rect(10, 10, 200, 20));
    title->setText("限时下载任务");
    auto close = ui::Button::buttonWithType(ui::ButtonType::Custom);
    close->setFrame(ui::Rect(240, 13, 31, 31));
    close->setTitle("关闭");
    card->addSubview(title);
    card->addSubview(close);
    dim->addSubview(card);
    window->addSubview(dim);
    const std::string popup = p.named;
    const std::pair<const char*, std::string> refusals[] = {
        {"tap Edit", popup + " lies over \"Edit\" and takes the tap"},
        {"tap <", popup + " lies over \"<\" and takes the tap"},
        {"back", popup + " lies over the bar's left item and takes the tap"},
        {"drawer left", popup + " lies over the side drawer and takes the tap"},
        {"swipe left carousel", popup + " lies over \"carousel\" and takes the tap"},
    };
    for (const auto& [command, refusal] : refusals) {
      SCOPED_TRACE(command);
      const auto outcome = d.execute(command);
      EXPECT_FALSE(outcome.ok);
      EXPECT_EQ(outcome.message, refusal);
    }
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(deck->state(), ui::DrawerState::Closed);
    EXPECT_EQ(barTaps, 0);
    EXPECT_EQ(carousel->contentOffset().x, 0);
    dim->removeFromSuperview();
  }
  for (const char* command : {"tap Edit", "swipe left carousel", "drawer left", "drawer close", "back"})
    EXPECT_TRUE(d.execute(command).ok) << command;
  EXPECT_EQ(barTaps, 1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// A tap aimed at a view that another view takes (a view laid over it that reacts to taps, or an
// opaque one that hides it wholly, as the sponsor's address view hides its phone line) is
// refused with that view's name before anything is delivered: the view over it does not react.
TEST_F(SimDriverTest, ATapAnotherViewWouldTakeIsRefusedBeforeItIsDelivered) {
  auto d = driver();
  int caught = 0;
  auto catcher = ui::make<ui::View>(ui::Rect(0, 110, 320, 20));  // clear, across the button's middle
  catcher->setName("catcher");
  catcher->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { ++caught; }));
  home->view()->addSubview(catcher);
  EXPECT_EQ(d.execute("tap Go").message, "#catcher lies over \"Go\" and takes the tap");
  EXPECT_EQ(caught, 0);
  EXPECT_EQ(taps, 0);
  catcher->removeFromSuperview();

  auto phone = ui::make<ui::Label>(ui::Rect(100, 470, 150, 30));
  phone->setText("010-8888 6666");
  home->view()->addSubview(phone);
  EXPECT_NE(d.screen().find("[label] 010-8888 6666\n"), std::string::npos) << d.screen();
  auto address = ui::make<ui::TextView>(ui::Rect(0, 460, 320, 100));
  address->setEditable(false);
  address->setText("北京市朝阳区建国路一号");
  address->setBackgroundColor(ui::Color::white());
  address->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { ++caught; }));
  home->view()->addSubview(address);
  EXPECT_EQ(d.screen().find("010-8888 6666"), std::string::npos) << d.screen();
  EXPECT_EQ(d.execute("tap 010-8888 6666").message,
            "[text] 北京市朝阳区建国路一号 lies over \"010-8888 6666\" and takes the tap");
  const std::string path = "#" + sim::pathOf(*phone);
  EXPECT_EQ(d.execute("tap " + path).message, "[text] 北京市朝阳区建国路一号 lies over " + path + " and takes the tap");
  EXPECT_EQ(caught, 0);
  EXPECT_TRUE(d.execute("tap 北京市朝阳区建国路一号").ok);
  EXPECT_EQ(caught, 1);
}

// "swipe up" on the middle of a form moves the innermost scroll view there that can still move
// that way: an explanation that shows all of its text passes the swipe on to the form around
// it, as on a short screen where the form's last controls lie below the bottom. A swipe that
// can move nothing is refused, by name too.
TEST_F(SimDriverTest, SwipesMoveWhatCanStillScrollThatWay) {
  auto form = ui::make<ui::ScrollView>(ui::Rect(0, 64, 320, 416));
  form->setContentSize(ui::Size(320, 600));
  form->setName("exchangeScroll");
  auto explanation = ui::make<ui::TextView>(ui::Rect(10, 100, 300, 150));  // over the screen's middle
  explanation->setEditable(false);
  explanation->setText("1个Q币需要10万拓币");
  form->addSubview(explanation);
  home->view()->addSubview(form);
  auto d = driver();

  ASSERT_TRUE(d.execute("swipe up").ok);
  EXPECT_EQ(explanation->contentOffset(), ui::Point(0, 0));
  EXPECT_EQ(form->contentOffset(), ui::Point(0, 184)) << "600 - 416: the form's end";
  EXPECT_EQ(d.execute("swipe up").message, "nothing under the screen centre scrolls further up");
  EXPECT_EQ(d.execute("swipe up exchangeScroll").message, "\"exchangeScroll\" scrolls no further up");
  ASSERT_TRUE(d.execute("swipe down").ok);
  EXPECT_EQ(form->contentOffset(), ui::Point(0, 0));
  EXPECT_EQ(d.execute("swipe left").message, "nothing under the screen centre scrolls further left");
}

// Rows of a table scrolled under the navigation bar: a row wholly under the bar is not on the
// screen text and cannot be named; a row partly under it is listed, and a tap aimed at it lands
// on its part below the bar.
TEST_F(SimDriverTest, RowsUnderTheBarAreLeftOutAndPartlyCoveredOnesTakeTheTap) {
  struct Rows : ui::TableViewDataSource, ui::TableViewDelegate {
    int numberOfRowsInSection(ui::TableView&, int) override { return 30; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override {
      auto cell = t.dequeueReusableCellWithIdentifier("row");
      if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "row");
      cell->textLabel()->setText("Row " + std::to_string(ip.row));
      return cell;
    }
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override { selected.push_back(ip.row); }
    std::vector<int> selected;
  };
  auto rows = std::make_shared<Rows>();
  auto list = std::make_shared<ui::ViewController>();
  list->setTitle("List");
  // The whole screen, the bar's band included (64 points: the status bar and the bar).
  auto table = ui::make<ui::TableView>(ui::Rect(0, 0, 320, 568));
  table->setRowHeight(50);
  table->setDataSource(rows);
  table->setDelegate(rows);
  list->view()->addSubview(table);
  nav->pushViewController(list, false);
  auto d = driver();

  table->setContentOffset(ui::Point(0, 30));  // row 0 at -30..20, row 1 at 20..70, row 2 at 70..120
  std::string screen = d.screen();
  EXPECT_EQ(screen.find("] Row 0\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("] Row 1\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("] Row 2\n"), std::string::npos) << screen;
  EXPECT_EQ(d.execute("tap Row 0").message, "no visible view with text \"Row 0\"");
  const auto row1 = sim::visibleViewsWithText(*window, "Row 1");
  ASSERT_EQ(row1.size(), 1u);
  EXPECT_EQ(ui::visiblePart(*row1.front()), ui::Rect(0, 64, 320, 6));
  const auto outcome = d.execute("tap Row 1");
  EXPECT_TRUE(outcome.ok) << outcome.message;
  EXPECT_EQ(rows->selected, std::vector<int>{1});

  table->setContentOffset(ui::Point(0, 64));  // row 1 at 0..50 and row 2 at 50..100
  screen = d.screen();
  EXPECT_EQ(screen.find("] Row 1\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("] Row 2\n"), std::string::npos) << screen;
  EXPECT_EQ(d.execute("tap #" + sim::pathOf(*row1.front())).message,
            "the view at #" + sim::pathOf(*row1.front()) + " is not visible");
  EXPECT_TRUE(d.execute("tap Row 2").ok);
  EXPECT_EQ(rows->selected, (std::vector<int>{1, 2}));
}

using SimSessionTest = testsupport::ManualClockTest;

// A script is a check: a run in which any command was refused ends with status 1, once the
// script has run to its last command; a run without one ends with 0.
TEST_F(SimSessionTest, ARefusedCommandFailsTheScript) {
  struct Case {
    const char* script;
    const char* last;  // the last command's echo
    int status;
    const char* says;  // on standard error
  };
  const Case cases[] = {
      {"show\nwait 0\n", "> wait 0", 0, ""},
      {"tap Nowhere\nshow\n", "> show", 1, "tuobi-sim: 1 command of the script refused\n"},
      {"frobnicate\ntap Nowhere\nquit\n", "> quit", 1, "tuobi-sim: 2 commands of the script refused\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    sim::Options options;
    options.baseUrl = "http://127.0.0.1:9";  // nothing answers there
    options.data = dataDir() / "sim";
    options.bundle = sim::defaultBundleDir();
    options.settle = 0;
    std::istringstream in(c.script);
    std::ostringstream out, err;
    EXPECT_EQ(sim::runSession(options, in, false, out, err), c.status) << out.str();
    EXPECT_EQ(err.str(), c.says);
    EXPECT_NE(out.str().find(c.last), std::string::npos) << out.str();
  }
}

TEST(SimOptionsTest, BaseUrlsAndArguments) {
  struct Case {
    const char* url;
    const char* normalised;  // nullptr: refused
  } cases[] = {
      {"http://127.0.0.1:8787", "http://127.0.0.1:8787"},
      {"https://example.test/api/", "https://example.test/api"},
      {"ftp://127.0.0.1", nullptr},
      {"127.0.0.1:8787", nullptr},
      {"http://", nullptr},
      {"http://a b", nullptr},
      {"http://host/?x=1", nullptr},
      {"http://user@host", nullptr},
      {"http://host/\"; rm -rf /", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto n = sim::normaliseBaseUrl(c.url);
    ASSERT_EQ(n.has_value(), c.normalised != nullptr);
    if (n) {
      EXPECT_EQ(*n, c.normalised);
    }
  }

  std::string error;
  const char* good[] = {"tuobi-sim", "--base-url", "http://127.0.0.1:9/", "--data", "d", "--script", "s",
                        "--settle",  "0.1"};
  auto o = sim::parseOptions(9, good, &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->baseUrl, "http://127.0.0.1:9");
  EXPECT_EQ(o->data, fs::path("d"));
  EXPECT_EQ(o->script, fs::path("s"));
  EXPECT_DOUBLE_EQ(o->settle, 0.1);
  EXPECT_FALSE(o->bundle.empty());

  const char* missing[] = {"tuobi-sim", "--data", "d"};
  EXPECT_FALSE(sim::parseOptions(3, missing, &error));
  EXPECT_NE(error.find("--base-url"), std::string::npos);
  const char* unknown[] = {"tuobi-sim", "--base-url", "http://h", "--frob"};
  EXPECT_FALSE(sim::parseOptions(4, unknown, &error));
  const char* noValue[] = {"tuobi-sim", "--base-url"};
  EXPECT_FALSE(sim::parseOptions(2, noValue, &error));
  const char* badSettle[] = {"tuobi-sim", "--base-url", "http://h", "--settle", "-1"};
  EXPECT_FALSE(sim::parseOptions(5, badSettle, &error));
}

TEST(SimBundleTest, CopiesRegularFilesAndSkipsLinks) {
  testsupport::TempDir tmp;
  const fs::path from = tmp.path() / "bundle", to = tmp.path() / "data" / "Bundle";
  fs::create_directories(from / "images");
  std::ofstream(from / "settings.json") << "{}";
  std::ofstream(from / "images" / "a.png") << "png";
  std::ofstream(tmp.path() / "secret.txt") << "secret";
  fs::create_symlink(tmp.path() / "secret.txt", from / "link.txt");
  fs::create_directories(to);
  std::ofstream(to / "settings.json") << "old";

  std::string error;
  ASSERT_TRUE(sim::copyBundle(from, to, &error)) << error;
  std::ifstream settings(to / "settings.json");
  std::string text((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "{}");
  EXPECT_TRUE(fs::exists(to / "images" / "a.png"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(to / "link.txt")));

  EXPECT_FALSE(sim::copyBundle(tmp.path() / "absent", to, &error));
  EXPECT_NE(error.find("does not exist"), std::string::npos);
}

}  // namespace
