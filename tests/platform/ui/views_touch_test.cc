/*
 * Checks how a touch finds its target and what it does there: hit-testing through overlays,
 * clipping parents and scrolled bounds; the order in which a tap goes to a control, a gesture
 * recogniser or table cell selection; pan recogniser states; and how an open alert or action sheet
 * holds input. TapDelivery builds a container with a button, a three-row table and a tap
 * recogniser, and acts as the table's own data source and delegate, logging each effect so tests
 * compare their order. HeldInput builds a full window with a drawer around a navigation stack, and
 * is rebuilt between cases by calling TearDown then SetUp.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/action_sheet.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/drawer_controller.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_view.h"
#include "platform/ui/touch.h"
#include "platform/ui/window.h"
#include "tests/platform/ui/views_test_util.h"
#include "tests/support/test_env.h"

namespace {

using ui::Point;
using ui::Rect;
using ui::TapResult;
using ui::View;

// Hit-testing through an overlay: the overlay is the topmost view at (50, 50)
// unless it is hidden, transparent or not interactive, when the view below it wins.
TEST(ViewsHitTest, OverlaysDecideWhoGetsTheTouch) {
  // Each case changes only the overlay; overlayWins says whether the hit at (50, 50) should be the
  // overlay or the view below.
  struct Case {
    const char* name;
    void (*change)(View&);
    bool overlayWins;
  };
  // Alpha 0.01 is the boundary: 0.005 lets the touch through, exactly 0.01 still takes it.
  const std::vector<Case> cases = {
      {"plain overlay", [](View&) {}, true},
      {"hidden", [](View& v) { v.setHidden(true); }, false},
      {"alpha below 0.01", [](View& v) { v.setAlpha(0.005); }, false},
      {"alpha exactly 0.01", [](View& v) { v.setAlpha(0.01); }, true},
      {"interaction off", [](View& v) { v.setUserInteractionEnabled(false); }, false},
  };
  for (const auto& c : cases) {
    // A fresh window per case, with the overlay added last so it lies above below.
    auto window = std::make_shared<viewstest::TestWindow>();
    auto below = ui::make<View>(Rect(0, 0, 100, 100));
    auto overlay = ui::make<View>(Rect(0, 0, 320, 568));
    window->addSubview(below);
    window->addSubview(overlay);
    c.change(*overlay);
    auto hit = window->hitTest(Point(50, 50));
    EXPECT_EQ(hit.get(), c.overlayWins ? overlay.get() : below.get()) << c.name;
  }
}

TEST(ViewsHitTest, ChildrenOutsideTheirParentAndScrolledContent) {
  auto window = std::make_shared<viewstest::TestWindow>();
  auto parent = ui::make<View>(Rect(10, 10, 50, 50));
  auto child = ui::make<View>(Rect(40, 40, 40, 40));  // half outside the parent
  parent->addSubview(child);
  window->addSubview(parent);
  // The child's frame is in parent coordinates, so it covers window 50..90; (55, 55) lies in both
  // the parent (10..60) and the child.
  EXPECT_EQ(window->hitTest(Point(55, 55)).get(), child.get());
  EXPECT_EQ(window->hitTest(Point(75, 75)).get(), window.get()) << "outside the parent: not reachable";

  // A parent scrolled by 100 shows its child at content y 120 at window y 20.
  auto scroller = ui::make<View>(Rect(0, 0, 320, 200));
  // Moving the bounds origin to y 100 scrolls the content: a child at y 120 shows at 120 − 100 =
  // 20 in the window, so (5, 25) falls in the row's 20..30 band.
  scroller->setBounds(Rect(0, 100, 320, 200));
  auto row = ui::make<View>(Rect(0, 120, 320, 10));
  scroller->addSubview(row);
  auto w2 = std::make_shared<viewstest::TestWindow>();
  w2->addSubview(scroller);
  EXPECT_EQ(w2->hitTest(Point(5, 25)).get(), row.get());
  // With no target view the point converts to window coordinates, matching the scrolled position.
  EXPECT_EQ(row->convertPointTo(Point(0, 0), nullptr), Point(0, 20));
}

// A screen with a button and a table inside a container that has a tap recogniser.
class TapDelivery : public testsupport::ManualClockTest, public ui::TableViewDataSource, public ui::TableViewDelegate {
 protected:
  void SetUp() override {
    ManualClockTest::SetUp();
    window = std::make_shared<viewstest::TestWindow>();
    container = ui::make<View>(Rect(0, 0, 320, 568));
    window->addSubview(container);
    button = ui::make<ui::Button>(ui::ButtonType::Custom, Rect(10, 10, 100, 40));
    button->setTitle("Go");
    button->addTarget(ui::ControlEventTouchUpInside, [this] { log.push_back("button"); });
    container->addSubview(button);
    table = ui::make<ui::TableView>(Rect(0, 100, 320, 200));
    container->addSubview(table);
    gesture = std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { log.push_back("gesture"); });
    container->addGestureRecognizer(gesture);
    // gtest owns the fixture, so this shared pointer has an empty deleter; it is kept in a member
    // so the table's data source and delegate stay reachable for the whole test.
    self = std::shared_ptr<TapDelivery>(this, [](TapDelivery*) {});
    table->setDataSource(self);
    table->setDelegate(self);
  }
  // Every section has three rows, each labelled with its row number so a test can find a cell's
  // label by text.
  int numberOfRowsInSection(ui::TableView&, int) override { return 3; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
    auto cell = std::make_shared<ui::TableViewCell>();
    cell->textLabel()->setText("row " + std::to_string(ip.row));
    return cell;
  }
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
    // The index path logs as section.row, e.g. select 0.1 for the second row.
    log.push_back("select " + ip.toString());
  }

  std::shared_ptr<TapDelivery> self;
  std::shared_ptr<viewstest::TestWindow> window;
  std::shared_ptr<View> container;
  std::shared_ptr<ui::Button> button;
  std::shared_ptr<ui::TableView> table;
  std::shared_ptr<ui::TapGestureRecognizer> gesture;
  std::vector<std::string> log;
};

TEST_F(TapDelivery, ControlBeatsTheGestureOnItsAncestor) {
  // (20, 20) is inside the button; the control takes the tap and the container's recogniser does
  // not fire.
  EXPECT_EQ(ui::tap(*window, Point(20, 20)), TapResult::Control);
  EXPECT_EQ(log, std::vector<std::string>{"button"});
}

TEST_F(TapDelivery, DisabledControlSwallowsTheTap) {
  button->setEnabled(false);
  // The disabled button still takes the tap and reports Disabled, so neither it nor the gesture
  // logs anything.
  EXPECT_EQ(ui::tap(*window, Point(20, 20)), TapResult::Disabled);
  EXPECT_TRUE(log.empty());
}

TEST_F(TapDelivery, GestureOnAncestorBeatsCellSelectionUnlessItLetsTouchesThrough) {
  // y 149 is 49 points into the table, the second row as the path 0.1 below shows; the recogniser
  // cancels the touch for the table, so no row is selected.
  EXPECT_EQ(ui::tap(*window, Point(100, 100 + 44 + 5)), TapResult::Gesture);
  EXPECT_EQ(log, std::vector<std::string>{"gesture"});
  EXPECT_FALSE(table->indexPathForSelectedRow());

  log.clear();
  // With cancelsTouchesInView off, the gesture fires first and the touch also reaches the table.
  gesture->setCancelsTouchesInView(false);
  EXPECT_EQ(ui::tap(*window, Point(100, 100 + 44 + 5)), TapResult::CellSelection);
  EXPECT_EQ(log, (std::vector<std::string>{"gesture", "select 0.1"}));
  EXPECT_EQ(table->indexPathForSelectedRow(), ui::IndexPath(0, 1));
}

TEST_F(TapDelivery, WithoutGestureTheCellIsSelectedAndTheOldOneDeselected) {
  container->removeGestureRecognizer(*gesture);
  // (100, 105) is 5 points into the table, the first row.
  EXPECT_EQ(ui::tap(*window, Point(100, 105)), TapResult::CellSelection);
  // Tapping the label inside the cell still selects the cell (labels take no touches).
  auto label = ui::findViewWithText(*window, "row 2");
  ASSERT_TRUE(label);
  // The label takes no touch itself, so the tap passes to its cell: row 2 is selected and row 0
  // deselected.
  EXPECT_EQ(ui::tapView(*label), TapResult::CellSelection);
  EXPECT_EQ(log, (std::vector<std::string>{"select 0.0", "select 0.2"}));
  EXPECT_FALSE(table->cellForRowAtIndexPath(ui::IndexPath(0, 0))->isSelected());
  EXPECT_TRUE(table->cellForRowAtIndexPath(ui::IndexPath(0, 2))->isSelected());
}

TEST_F(TapDelivery, NothingThereAndRefusingDelegates) {
  container->removeGestureRecognizer(*gesture);
  // (300, 500) is in the container but clear of the button and below the table; (-5, 20) is
  // outside the window.
  EXPECT_EQ(ui::tap(*window, Point(300, 500)), TapResult::Nothing);
  EXPECT_EQ(ui::tap(*window, Point(-5, 20)), TapResult::Nothing);

  struct Refuse : ui::GestureRecognizerDelegate {
    bool shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch&) override { return false; }
  };
  auto refuse = std::make_shared<Refuse>();
  auto image = ui::make<ui::ImageView>(Rect(200, 10, 40, 40));
  image->setUserInteractionEnabled(true);
  auto g = std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { log.push_back("image"); });
  g->setDelegate(refuse);
  image->addGestureRecognizer(g);
  container->addSubview(image);
  // The delegate refuses every touch, so the recogniser never fires and nothing else takes the
  // tap.
  EXPECT_EQ(ui::tap(*window, Point(210, 20)), TapResult::Nothing);
  // An empty weak pointer removes the delegate.
  g->setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>());
  EXPECT_EQ(ui::tap(*window, Point(210, 20), 2), TapResult::Nothing) << "double tap on a single-tap recogniser";
  // A single tap now reaches the recogniser, the only one that logs image.
  EXPECT_EQ(ui::tap(*window, Point(210, 20)), TapResult::Gesture);
  EXPECT_EQ(log, std::vector<std::string>{"image"});
}

TEST(ViewsPan, PanRecogniserGetsStatesAndTranslation) {
  auto window = std::make_shared<viewstest::TestWindow>();
  auto panel = ui::make<View>(Rect(0, 0, 320, 568));
  window->addSubview(panel);
  std::vector<std::string> seen;
  auto pan = std::make_shared<ui::PanGestureRecognizer>([&](ui::GestureRecognizer& g) {
    auto& p = static_cast<ui::PanGestureRecognizer&>(g);
    seen.push_back(std::to_string(int(g.state())) + ":" + std::to_string(int(p.translationInView().x)));
  });
  panel->addGestureRecognizer(pan);
  // Drags 200 points right from (10, 100) in two steps.
  EXPECT_TRUE(ui::pan(*window, Point(10, 100), 200, 0, 2));
  // Began at 0, two changes, ended at the full distance.
  EXPECT_EQ(seen, (std::vector<std::string>{"1:0", "2:100", "2:200", "3:200"}));
  pan->setEnabled(false);
  // A disabled recogniser takes no pan, so ui::pan reports false.
  EXPECT_FALSE(ui::pan(*window, Point(10, 100), 200, 0));
}

// Every kind of input a person gives, on a deck whose centre is a navigation stack: a bar
// item, a button, a text field, a text view and a scroll view.
class HeldInput : public testsupport::ManualClockTest {
 protected:
  void SetUp() override {
    ManualClockTest::SetUp();
    // The counters are reset here as well as by their initialisers because the held-input test
    // calls SetUp again for each case.
    taps = barTaps = 0;
    window = ui::Window::make();
    auto home = std::make_shared<ui::ViewController>();
    home->navigationItem().rightBarButtonItem = ui::BarButtonItem::withTitle("Edit", [this] { ++barTaps; });
    nav = ui::NavigationController::make(home);
    // The drawer wraps the navigation stack; its pan recogniser and state are what the drawer
    // cases drive and read.
    deck = ui::DrawerController::make(nav, std::make_shared<ui::ViewController>(), nullptr);
    window->setRootViewController(deck);
    window->makeKeyAndVisible();
    button = ui::make<ui::Button>(ui::ButtonType::Custom, Rect(20, 100, 100, 40));
    button->addTarget(ui::ControlEventTouchUpInside, [this] { ++taps; });
    field = ui::make<ui::TextField>(Rect(20, 160, 200, 30));
    textView = ui::make<ui::TextView>(Rect(20, 200, 200, 40));
    scroll = ui::make<ui::ScrollView>(Rect(0, 300, 320, 100));
    // Content three times the view's width leaves room to swipe left and to fling to a positive
    // offset.
    scroll->setContentSize(ui::Size(960, 100));
    for (const std::shared_ptr<View>& v : std::vector<std::shared_ptr<View>>{button, field, textView, scroll})
      home->view()->addSubview(v);
  }
  void TearDown() override {
    // Releasing the window first tears down the scene before the base fixture's teardown runs.
    window.reset();
    ManualClockTest::TearDown();
  }

 public:  // the cases' inputs reach the scene through the fixture
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<ui::DrawerController> deck;
  std::shared_ptr<ui::Button> button;
  std::shared_ptr<ui::TextField> field;
  std::shared_ptr<ui::TextView> textView;
  std::shared_ptr<ui::ScrollView> scroll;
  int taps = 0, barTaps = 0;
};

// While an alert or a sheet is up no touch, key or gesture reaches the screen behind it;
// once it is answered the same input does.
TEST_F(HeldInput, AlertsAndSheetsTakeEveryTouchKeyAndGestureUntilAnswered) {
  struct Input {
    const char* name;
    std::function<bool(HeldInput&)> give;  // gives the input; answers whether it took effect
  };
  // Effects such as taps == 1 or text == "ab" hold only on a freshly built scene, which each case
  // gets.
  const std::vector<Input> inputs = {
      {"tap a button",
       [](HeldInput& t) { return ui::tap(*t.window, Point(70, 120)) == TapResult::Control && t.taps == 1; }},
      {"tap a bar item", [](HeldInput& t) { return t.nav->navigationBar().tapRightItem() && t.barTaps == 1; }},
      {"type", [](HeldInput& t) { return t.field->typeText("ab") && t.field->text() == "ab"; }},
      {"delete a character",
       [](HeldInput& t) {
         // setText is not user input, so the field has two characters to delete; only
         // deleteBackward should be held.
         t.field->setText("ab");
         return t.field->deleteBackward() && t.field->text() == "a";
       }},
      {"clear", [](HeldInput& t) { return t.field->clearText(); }},
      {"return", [](HeldInput& t) { return t.field->pressReturn(); }},
      {"type into a text view", [](HeldInput& t) { return t.textView->typeText("x") && t.textView->text() == "x"; }},
      {"swipe the scroll view", [](HeldInput& t) { return ui::pan(*t.window, Point(160, 350), -100, 0); }},
      {"fling the scroll view",
       [](HeldInput& t) { return t.scroll->fling(-100, 0) && t.scroll->contentOffset().x > 0; }},
      {"pan the drawer open",
       [](HeldInput& t) {
         // Drives the drawer's recogniser by hand: begin fails while input is held, and a
         // 100-point move to the right must leave the drawer open on the left.
         auto& pan = t.deck->panGestureRecognizer();
         if (!pan.begin(ui::Touch{Point(160, 500), nullptr})) return false;
         pan.move(Point(100, 0));
         pan.end();
         return t.deck->state() == ui::DrawerState::LeftOpen;
       }},
  };
  struct Holder {
    const char* name;
    std::function<void(HeldInput&)> show, answer;
  };
  // ASSERT inside these void lambdas returns from the lambda only; its failure is still recorded
  // for the test.
  const std::vector<Holder> holders = {
      {"alert", [](HeldInput&) { ui::showAlert("Title", std::nullopt, "OK"); },
       [](HeldInput&) { ASSERT_TRUE(ui::AlertQueue::shared().tapButton("OK")); }},
      {"sheet", [](HeldInput& t) { ui::ActionSheet::make("Title", {}, "Cancel", std::nullopt)->showInView(*t.window); },
       [](HeldInput&) { ASSERT_TRUE(ui::ActionSheet::frontmost()->tapButton("Cancel")); }},
  };
  for (const auto& holder : holders) {
    for (const auto& input : inputs) {
      SCOPED_TRACE(std::string(holder.name) + ": " + input.name);
      // Each pair gets a fresh scene so counters, text and drawer state from the previous pair do
      // not carry over; gtest still runs TearDown once after the loop.
      TearDown();
      SetUp();
      holder.show(*this);
      // While the holder is up the input must have no effect, and the field's window must report a
      // holder.
      EXPECT_FALSE(input.give(*this));
      EXPECT_TRUE(ui::inputHolder(*field));
      holder.answer(*this);
      EXPECT_FALSE(ui::inputHolder(*field));
      // Once answered, the same input on the same scene must take effect.
      EXPECT_TRUE(input.give(*this));
    }
  }
}

// The alert holds even the tap that would only close the open drawer; a sheet takes the
// touches on its own views, and only while it is up does it hold the rest.
TEST_F(HeldInput, WhatTheHolderLetsThrough) {
  // The drawer is opened first so a tap at (300, 300) would otherwise only close it.
  deck->openLeft(false);
  ui::showAlert("Title", std::nullopt, "OK");
  // The alert holds even that closing tap, and the drawer's pan cannot begin.
  EXPECT_EQ(ui::tap(*window, Point(300, 300)), TapResult::Held);
  EXPECT_FALSE(deck->panGestureRecognizer().begin(ui::Touch{Point(300, 300), nullptr}));
  ASSERT_TRUE(ui::AlertQueue::shared().tapButton("OK"));
  // With the alert answered, the same tap goes to the drawer's gesture and closes it.
  EXPECT_EQ(ui::tap(*window, Point(300, 300)), TapResult::Gesture);
  EXPECT_EQ(deck->state(), ui::DrawerState::Closed);

  auto sheet = ui::ActionSheet::make("Title", {}, "Cancel", std::nullopt);
  auto own = ui::make<ui::Button>(ui::ButtonType::Custom, Rect(20, 10, 100, 40));
  int ownTaps = 0;
  own->addTarget(ui::ControlEventTouchUpInside, [&] { ++ownTaps; });
  sheet->addSubview(own);
  sheet->showInView(*button);  // at the bottom of the view's window, the rest of it dimmed
  // inputHolder reports which sheet holds the window's input.
  EXPECT_EQ(ui::inputHolder(*window).sheet, sheet);
  EXPECT_FALSE(ui::inputHolder(*own));
  // (70, 30) in sheet coordinates is the middle of the sheet's button (20..120, 10..50), converted
  // to window coordinates; the sheet's own views are not held.
  EXPECT_EQ(ui::tap(*window, sheet->convertPointTo(Point(70, 30), nullptr)), TapResult::Control);
  EXPECT_EQ(ownTaps, 1);
  EXPECT_EQ(ui::tap(*window, Point(70, 120)), TapResult::Nothing) << "the sheet covers the button";
  // A sheet in another tree holds nothing here.
  auto elsewhere = std::make_shared<viewstest::TestWindow>();
  EXPECT_FALSE(ui::inputHolder(*elsewhere));
  sheet->removeFromSuperview();
  // Removing the sheet releases the hold, and (70, 120), the button's centre, reaches the button
  // again.
  EXPECT_FALSE(ui::inputHolder(*field));
  EXPECT_EQ(ui::tap(*window, Point(70, 120)), TapResult::Control);
  EXPECT_EQ(taps, 1);
}

}  // namespace
