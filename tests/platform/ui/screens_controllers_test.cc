#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/device/device.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_items.h"
#include "platform/ui/button.h"
#include "platform/ui/drawer_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/nib_registry.h"
#include "platform/ui/screen_render.h"
#include "platform/ui/window.h"
#include "tests/support/test_env.h"

namespace {

using Log = std::vector<std::string>;

// A screen that writes its life-cycle calls into a shared log.
class Recorder : public ui::ViewController {
 public:
  Recorder(std::string name, std::shared_ptr<Log> log, std::string nib = "")
      : ui::ViewController(std::move(nib)), name_(std::move(name)), log_(std::move(log)) {
    setTitle(name_);
  }
  void viewDidLoad() override { log_->push_back(name_ + ".load"); }
  void viewWillAppear(bool) override { log_->push_back(name_ + ".willAppear"); }
  void viewDidAppear(bool) override { log_->push_back(name_ + ".didAppear"); }
  void viewWillDisappear(bool) override { log_->push_back(name_ + ".willDisappear"); }
  void viewDidDisappear(bool) override { log_->push_back(name_ + ".didDisappear"); }

 private:
  std::string name_;
  std::shared_ptr<Log> log_;
};

class ControllersTest : public testsupport::ManualClockTest {
 protected:
  void SetUp() override {
    ManualClockTest::SetUp();
    window = ui::Window::make();
  }
  std::shared_ptr<Recorder> screen(const std::string& name, const std::string& nib = "") {
    return std::make_shared<Recorder>(name, log, nib);
  }
  Log take() {
    Log l = *log;
    log->clear();
    return l;
  }
  std::shared_ptr<Log> log = std::make_shared<Log>();
  std::shared_ptr<ui::Window> window;
};

TEST_F(ControllersTest, ViewLoadsLazilyThroughTheInterfaceFileOnce) {
  int built = 0;
  ui::Nib::registerBuilder("RecorderNib", [&](ui::ViewController& vc) {
    ++built;
    auto outlet = std::make_shared<ui::View>(ui::Rect(0, 0, 10, 10));
    outlet->setName("outlet");
    vc.view()->addSubview(outlet);  // the root view exists while the builder runs
  });
  auto a = screen("A", "RecorderNib");
  EXPECT_FALSE(a->isViewLoaded());
  EXPECT_TRUE(take().empty());
  auto v = a->view();
  EXPECT_EQ(a->view(), v);
  EXPECT_EQ(built, 1);
  EXPECT_NE(v->viewWithName("outlet"), nullptr);
  EXPECT_EQ(v->viewController(), a);
  EXPECT_EQ(take(), Log{"A.load"});
  // An unknown interface file leaves a plain view.
  auto b = screen("B", "Missing");
  EXPECT_NE(b->view(), nullptr);
  ui::Nib::unregister("RecorderNib");
}

TEST_F(ControllersTest, RootChangePushPopPresentDismissSendAppearanceInOrder) {
  auto a = screen("A"), b = screen("B"), c = screen("C"), m = screen("M"), r = screen("R");
  auto nav = ui::NavigationController::make(a);
  window->setRootViewController(nav);
  EXPECT_EQ(take(), Log{"A.load"});  // not visible yet: no appearance
  window->makeKeyAndVisible();
  EXPECT_EQ(take(), (Log{"A.willAppear", "A.didAppear"}));
  EXPECT_EQ(ui::Application::shared().keyWindow(), window);

  nav->pushViewController(b, true);
  EXPECT_EQ(take(), (Log{"B.load", "A.willDisappear", "B.willAppear"}));
  EXPECT_EQ(nav->topViewController(), b);  // the stack changes at once
  loop().fastForwardBy(0.34);
  EXPECT_TRUE(take().empty());
  loop().fastForwardBy(0.01);
  EXPECT_EQ(take(), (Log{"A.didDisappear", "B.didAppear"}));
  EXPECT_EQ(b->navigationController(), nav);
  // The pushed screen without a left item gets a back item that pops.
  EXPECT_TRUE(nav->navigationBar().showsBackItem());
  EXPECT_EQ(nav->navigationBar().leftItem()->title(), "A");

  nav->pushViewController(c, false);
  take();
  auto popped = nav->popToRootViewControllerAnimated(false);
  ASSERT_EQ(popped.size(), 2u);
  EXPECT_EQ(take(), (Log{"C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear"}));
  EXPECT_EQ(c->navigationController(), nullptr);

  a->presentViewController(m, true);
  EXPECT_EQ(take(), (Log{"M.load", "M.willAppear", "A.willDisappear"}));
  loop().fastForwardBy(0.35);
  EXPECT_EQ(take(), (Log{"M.didAppear", "A.didDisappear"}));
  EXPECT_EQ(a->presentedViewController(), m);
  EXPECT_EQ(m->presentingViewController(), nav);
  EXPECT_EQ(window->topViewController(), m);

  bool done = false;
  m->dismissViewControllerAnimated(true, [&] { done = true; });
  EXPECT_EQ(take(), (Log{"M.willDisappear", "A.willAppear"}));
  loop().fastForwardBy(0.35);
  EXPECT_EQ(take(), (Log{"M.didDisappear", "A.didAppear"}));
  EXPECT_TRUE(done);
  EXPECT_EQ(m->view()->superview(), nullptr);

  // Replacing the root takes a presented screen away with the old root.
  a->presentViewController(m, false);
  take();
  window->setRootViewController(r);
  EXPECT_EQ(take(), (Log{"M.willDisappear", "M.didDisappear", "R.load", "R.willAppear", "R.didAppear"}));
  EXPECT_EQ(window->topViewController(), r);
  EXPECT_EQ(nav->view()->superview(), nullptr);
}

TEST_F(ControllersTest, PopGestureAsksItsDelegateAndPopsOnAFarSwipe) {
  struct OnlyDeep : ui::GestureRecognizerDelegate {
    std::weak_ptr<ui::NavigationController> nav;
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer&) override {
      return nav.lock()->viewControllers().size() > 1;
    }
  };
  auto a = screen("A"), b = screen("B");
  auto nav = ui::NavigationController::make(a);
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  auto d = std::make_shared<OnlyDeep>();
  d->nav = nav;
  auto& pop = nav->interactivePopGestureRecognizer();
  pop.setDelegate(d);
  ui::Touch touch{ui::Point(5, 300), nav->view().get()};
  EXPECT_FALSE(pop.begin(touch));  // only the root: the delegate refuses
  nav->pushViewController(b, false);
  ASSERT_TRUE(pop.begin(touch));
  pop.move(ui::Point(200, 0));
  pop.end();
  loop().fastForwardBy(0.35);
  EXPECT_EQ(nav->topViewController(), a);
}

// A view kept after its controller is gone still carries the controller's pan recogniser:
// a swipe on it must reach nothing, and once the view goes too the recogniser is unattached.
TEST_F(ControllersTest, PansOutlivingTheirControllerAndViewActOnNothing) {
  auto nav = ui::NavigationController::make(screen("A"));
  nav->pushViewController(screen("B"), false);
  auto deck = ui::DrawerController::make(screen("H"), screen("L"), nullptr);
  deck->panAnywhere = true;
  std::vector<std::shared_ptr<ui::View>> views{nav->view(), deck->view()};
  std::vector<std::shared_ptr<ui::PanGestureRecognizer>> pans{
      std::static_pointer_cast<ui::PanGestureRecognizer>(nav->interactivePopGestureRecognizer().shared_from_this()),
      std::static_pointer_cast<ui::PanGestureRecognizer>(deck->panGestureRecognizer().shared_from_this())};
  ASSERT_NE(pans[0]->view(), nullptr);
  ASSERT_NE(pans[1]->view(), nullptr);
  nav.reset();
  deck.reset();
  for (auto& pan : pans) {
    ASSERT_TRUE(pan->begin(ui::Touch{ui::Point(5, 300), pan->view()}));
    pan->move(ui::Point(200, 0));
    pan->end();  // would run the dead controller's pop or open
  }
  loop().fastForwardBy(1.0);
  views.clear();
  EXPECT_EQ(pans[0]->view(), nullptr);
  EXPECT_EQ(pans[1]->view(), nullptr);
}

// A screen that puts its own back button into its bar while its view loads, as the
// exchange screen does.
class OwnBackButton : public ui::ViewController {
 public:
  explicit OwnBackButton(std::string title) { setTitle(std::move(title)); }
  void viewDidLoad() override {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    navigationItem().leftBarButtonItem =
        ui::BarButtonItem::withCustomView(ui::imageBarButton("navback", ui::Size(30, 25), [weak](ui::View*) {
          if (auto self = weak.lock())
            if (auto nav = self->navigationController()) nav->popViewControllerAnimated(false);
        }));
  }
};

TEST_F(ControllersTest, BarShowsWhatTheShownScreenSetWhileItsViewLoaded) {
  const std::string barOfExchange = "[nav] [button navback] | 兑换与赠送 | -";
  struct Case {
    const char* name;
    std::function<void(ui::NavigationController&, std::shared_ptr<ui::ViewController>)> show;
  } cases[] = {
      {"pushed", [](auto& nav, auto vc) { nav.pushViewController(vc, false); }},
      {"pushed animated", [](auto& nav, auto vc) { nav.pushViewController(vc, true); }},
      {"stack replaced",
       [](auto& nav, auto vc) {
         nav.setViewControllers({nav.viewControllers().front(), vc}, false);
       }},
      {"popped back to, never shown before",
       [](auto& nav, auto vc) {
         nav.setViewControllers({nav.viewControllers().front(), vc, std::make_shared<ui::ViewController>()}, false);
         nav.popViewControllerAnimated(false);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto home = screen("沐岚");
    auto nav = ui::NavigationController::make(home);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto exchange = std::make_shared<OwnBackButton>("兑换与赠送");
    c.show(*nav, exchange);
    ASSERT_EQ(nav->topViewController(), exchange);
    const std::string screenText = ui::renderScreen(*window);
    EXPECT_NE(screenText.find(barOfExchange), std::string::npos) << screenText;
    EXPECT_EQ(screenText.find("< 沐岚"), std::string::npos) << screenText;
    // And the button is the one that is there to be tapped: it takes the screen away.
    EXPECT_TRUE(nav->navigationBar().tapLeftItem());
    loop().fastForwardBy(1.0);
    EXPECT_EQ(nav->topViewController(), home);
  }
  // A root screen's item set in its viewDidLoad shows from the start.
  auto root = std::make_shared<OwnBackButton>("兑换与赠送");
  window->setRootViewController(ui::NavigationController::make(root));
  EXPECT_NE(ui::renderScreen(*window).find(barOfExchange), std::string::npos);
}

// Where a screen's view goes in its stack, as the system lays it out: below an opaque bar
// (from system 7.1 on a bar with a background picture is opaque), under a translucent one
// when the screen extends its layout under the top bar, always below the bar before system 7.
// The top layout guide is the length of the bars over the view.
TEST_F(ControllersTest, ScreensAreLaidOutBelowAnOpaqueBarAndUnderATranslucentOne) {
  struct Case {
    const char* version;
    const char* picture;
    unsigned edges;
    bool underOpaqueBars;
    std::optional<bool> translucent;
    bool barHidden;
    double top;    // the view's y in the stack
    double guide;  // its top layout guide
  } cases[] = {
      {"7.1", "navBg64", ui::RectEdgeAll, false, {}, false, 64, 0},
      {"7.1", "navBg64", ui::RectEdgeTop, false, {}, false, 64, 0},
      {"8.0", "navBg64", ui::RectEdgeAll, false, {}, false, 64, 0},
      {"7.1", "navBg64", ui::RectEdgeNone, false, {}, false, 64, 0},
      {"7.1", "navBg64", ui::RectEdgeAll, true, {}, false, 0, 64},
      {"7.1", "navBg64", ui::RectEdgeAll, false, true, false, 0, 64},
      {"7.1", "", ui::RectEdgeAll, false, {}, false, 0, 64},
      {"7.1", "", ui::RectEdgeBottom, false, {}, false, 64, 0},
      {"7.1", "", ui::RectEdgeAll, false, false, false, 64, 0},
      {"7.0", "navBg64", ui::RectEdgeAll, false, {}, false, 0, 64},
      {"7.0.4", "navBg64", ui::RectEdgeTop, false, {}, false, 0, 64},
      {"7.0", "navBg64", ui::RectEdgeNone, false, {}, false, 64, 0},
      {"6.1.3", "navBg44", ui::RectEdgeAll, false, {}, false, 64, 0},
      {"6.1.3", "", ui::RectEdgeAll, true, true, false, 64, 0},
      {"7.1", "navBg64", ui::RectEdgeAll, false, {}, true, 0, 0},
      {"7.0", "", ui::RectEdgeAll, false, {}, true, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " picture \"" + c.picture + "\" edges " + std::to_string(c.edges) +
                 (c.underOpaqueBars ? " under opaque bars" : "") + (c.barHidden ? " bar hidden" : ""));
    device::Device::facts().systemVersion = c.version;
    auto home = screen("home");
    home->setEdgesForExtendedLayout(c.edges);
    home->setExtendedLayoutIncludesOpaqueBars(c.underOpaqueBars);
    auto nav = ui::NavigationController::make(home);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // The look is set once the stack's view is there (as the client's controller does in its
    // viewDidLoad): the screen already in it moves.
    nav->navigationBar().setBackgroundImageName(c.picture);
    if (c.translucent) nav->navigationBar().setTranslucent(*c.translucent);
    if (c.barHidden) nav->setNavigationBarHidden(true);
    EXPECT_EQ(home->view()->frame(), ui::Rect(0, c.top, 320, 568 - c.top));
    EXPECT_EQ(home->topLayoutGuideLength(), c.guide);
    // A screen pushed on it is laid out by the same rule.
    auto pushed = screen("pushed");
    pushed->setEdgesForExtendedLayout(c.edges);
    pushed->setExtendedLayoutIncludesOpaqueBars(c.underOpaqueBars);
    nav->pushViewController(pushed, false);
    EXPECT_EQ(pushed->view()->frame().y(), c.top);
    EXPECT_EQ(pushed->topLayoutGuideLength(), c.guide);
  }
  // Outside a navigation stack nothing lies over a screen.
  EXPECT_EQ(screen("alone")->topLayoutGuideLength(), 0);
}

// Bar items are tapped as a finger would tap them: a custom button takes a touch-up-inside,
// a tappable image its tap; a disabled button or item takes nothing.
TEST_F(ControllersTest, BarItemsWithCustomViewsTakeTaps) {
  auto quiz = screen("答问题赢奖励");
  auto nav = ui::NavigationController::make(quiz);
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  std::vector<std::string> ran;
  auto answer = ui::Button::buttonWithType(ui::ButtonType::Custom);
  answer->setFrame(ui::Rect(0, 0, 60, 44));
  answer->setTitle("答题");
  answer->addTarget(ui::ControlEventTouchUpInside, [&] { ran.push_back("答题"); });
  quiz->navigationItem().rightBarButtonItem = ui::BarButtonItem::withCustomView(answer);
  quiz->navigationItem().leftBarButtonItem =
      ui::BarButtonItem::withCustomView(ui::tappableBarImage("user", [&] { ran.push_back("user"); }));
  nav->updateNavigationBar();
  auto& bar = nav->navigationBar();
  EXPECT_TRUE(bar.tapRightItem());
  EXPECT_TRUE(bar.tapLeftItem());
  EXPECT_EQ(ran, (std::vector<std::string>{"答题", "user"}));

  answer->setEnabled(false);
  EXPECT_FALSE(bar.tapRightItem());
  answer->setEnabled(true);
  bar.rightItem()->setEnabled(false);
  EXPECT_FALSE(bar.tapRightItem());
  EXPECT_EQ(ran.size(), 2u);
}

TEST_F(ControllersTest, DrawerOpensMenusClosesOnATapAndSwapsTheCentre) {
  auto home = screen("H"), left = screen("L"), right = screen("R"), other = screen("O");
  auto deck = ui::DrawerController::make(home, left, right);
  window->setRootViewController(deck);
  window->makeKeyAndVisible();
  take();
  EXPECT_EQ(home->drawerController(), deck);

  EXPECT_TRUE(deck->openLeft());
  EXPECT_EQ(take(), Log{"L.willAppear"});  // the centre's ledge stays on screen: no calls for it
  loop().fastForwardBy(0.25);
  EXPECT_EQ(take(), Log{"L.didAppear"});
  EXPECT_EQ(deck->state(), ui::DrawerState::LeftOpen);
  EXPECT_EQ(deck->centerFrame().x(), 320 - 140);

  // While open the centre takes no touches: a tap on its ledge hits the closer.
  ui::Point ledge(320 - 70, 300);
  auto hit = window->hitTest(ledge);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->name(), "drawer closer");
  ui::Touch touch{ledge, hit.get()};
  for (auto& g : hit->gestureRecognizers())
    if (auto tap = std::dynamic_pointer_cast<ui::TapGestureRecognizer>(g)) tap->handleTap(touch);
  loop().fastForwardBy(0.25);
  EXPECT_EQ(deck->state(), ui::DrawerState::Closed);
  EXPECT_EQ(take(), (Log{"L.willDisappear", "L.didDisappear"}));
  EXPECT_NE(window->hitTest(ledge), hit);

  EXPECT_TRUE(deck->toggleRight(false));
  EXPECT_EQ(deck->centerFrame().x(), -(320 - 180));
  EXPECT_TRUE(deck->toggleRight(false));
  EXPECT_FALSE(deck->close());
  take();

  deck->setCenterViewController(other);
  EXPECT_EQ(take(), (Log{"H.willDisappear", "O.load", "O.willAppear", "H.didDisappear", "O.didAppear"}));
  EXPECT_EQ(home->parentViewController(), nullptr);
  EXPECT_EQ(other->drawerController(), deck);
}

TEST_F(ControllersTest, ApplicationOpensOnlyWellFormedKnownSchemesAndCountsBackgroundTasks) {
  auto& app = ui::Application::shared();
  struct Case {
    std::string url;
    bool opens;
  } cases[] = {{"http://example.com/a?b=c", true},
               {"https://x.y", true},
               {"itms-apps://itunes.apple.com/app", true},
               {"weixin://app", false},
               {"", false},
               {"http://a b", false},
               {"javascript:alert(1)", false},
               {"1http://x", false},
               {"http:", false}};
  for (const auto& c : cases) EXPECT_EQ(app.openURL(c.url), c.opens) << c.url;
  EXPECT_EQ(app.openedURLs().size(), 3u);
  app.addOpenableScheme("weixin");
  EXPECT_TRUE(app.canOpenURL("weixin://app"));

  int expired = 0;
  auto t1 = app.beginBackgroundTask([&] { ++expired; });
  auto t2 = app.beginBackgroundTask([&] { ++expired; });
  EXPECT_LT(t1, t2);
  EXPECT_NE(t1, ui::kInvalidBackgroundTask);
  app.endBackgroundTask(t1);
  app.endBackgroundTask(t1);  // twice: ignored
  EXPECT_EQ(app.backgroundTasks(), std::vector<ui::BackgroundTaskId>{t2});
  app.expireBackgroundTasks();
  EXPECT_EQ(expired, 1);
}

}  // namespace
