/*
 * Tests the view layer the quiz screens are built on: window moves over a subtree, when layout
 * runs and how autoresizing follows a parent's frame, lookup by tag or name, coordinate
 * conversion, label measuring and button states. Probe views append one line per hook call to a
 * shared log, so each test compares the exact order of calls with an expected list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "tests/platform/ui/views_test_util.h"

namespace {

using ui::Point;
using ui::Rect;

// Records the calls a controller relies on.
class Probe : public ui::View {
 public:
  explicit Probe(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  // Receives the window being moved to, or null on the way out, so the log line is chosen before
  // the move happens.
  void willMoveToWindow(View* w) override { log_->push_back(name_ + (w ? " will enter" : " will leave")); }
  // Reads window() after the move, so it reports where the view ended up.
  void didMoveToWindow() override { log_->push_back(name_ + (window() ? " entered" : " left")); }
  void layoutSubviews() override { log_->push_back(name_ + " layout"); }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

TEST(ViewsHierarchy, WindowMovesReachTheWholeSubtreeParentsFirst) {
  std::vector<std::string> log;
  auto window = std::make_shared<viewstest::TestWindow>();
  auto parent = std::make_shared<Probe>(&log, "parent");
  auto child = std::make_shared<Probe>(&log, "child");
  parent->addSubview(child);
  EXPECT_TRUE(log.empty()) << "no window involved";
  window->addSubview(parent);
  // Every will-call reaches the whole subtree, parent first, before any did-call is sent.
  EXPECT_EQ(log,
            (std::vector<std::string>{"parent will enter", "child will enter", "parent entered", "child entered"}));
  EXPECT_EQ(child->window(), window.get());
  log.clear();
  // Re-ordering inside the same window sends nothing.
  window->addSubview(ui::make<ui::View>());
  // The parent moves to the end of the subview list but stays in the same window, so no window
  // hooks run.
  window->bringSubviewToFront(*parent);
  EXPECT_EQ(window->subviews().back(), parent);
  EXPECT_TRUE(log.empty());
  parent->removeFromSuperview();
  EXPECT_EQ(log, (std::vector<std::string>{"parent will leave", "child will leave", "parent left", "child left"}));
  EXPECT_EQ(parent->superview(), nullptr);
  // No cycles: a view cannot go under its own descendant.
  child->addSubview(parent);
  EXPECT_EQ(parent->superview(), nullptr);
}

TEST(ViewsHierarchy, LayoutRunsOnlyWhereNeededAndAutoresizingFollowsTheParent) {
  std::vector<std::string> log;
  auto parent = std::make_shared<Probe>(&log, "parent");
  parent->setFrame(Rect(0, 0, 320, 480));
  auto child = std::make_shared<Probe>(&log, "child");
  child->setFrame(Rect(10, 400, 300, 80));
  child->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
  parent->addSubview(child);
  parent->layoutIfNeeded();
  EXPECT_EQ(log, (std::vector<std::string>{"parent layout", "child layout"}));
  log.clear();
  // Nothing changed since the last pass, so no layoutSubviews runs.
  parent->layoutIfNeeded();
  EXPECT_TRUE(log.empty());
  // Autoresizing applies inside setFrame, while layout waits for layoutIfNeeded. The parent grows
  // by 40 wide and 88 tall, so the flexible width gives 300 + 40 = 340. The flexible top margin
  // moves y from 400 to 488, and the height of 80 is kept.
  parent->setFrame(Rect(0, 0, 360, 568));
  EXPECT_EQ(child->frame(), Rect(10, 488, 340, 80));
  parent->layoutIfNeeded();
  EXPECT_EQ(log, (std::vector<std::string>{"parent layout", "child layout"}));
}

TEST(ViewsHierarchy, TagsNamesAndConversions) {
  auto window = std::make_shared<viewstest::TestWindow>();
  auto a = ui::make<ui::View>(Rect(10, 20, 100, 100));
  auto b = ui::make<ui::View>(Rect(5, 5, 50, 50));
  b->setTag(200);
  b->setName("banner");
  a->addSubview(b);
  window->addSubview(a);
  EXPECT_EQ(window->viewWithTag(200), b);
  EXPECT_EQ(window->viewWithName("banner"), b);
  EXPECT_EQ(window->viewWithTag(7), nullptr);
  // b sits at (5, 5) in a, which sits at (10, 20) in the window, so (1, 1) becomes (1 + 5 + 10, 1
  // + 5 + 20); a null target means window coordinates.
  EXPECT_EQ(b->convertPointTo(Point(1, 1), nullptr), Point(16, 26));
  EXPECT_EQ(window->convertPointTo(Point(16, 26), b.get()), Point(1, 1));
  EXPECT_EQ(a->convertRectFrom(Rect(0, 0, 5, 5), b.get()), Rect(5, 5, 5, 5));
}

TEST(ViewsHierarchy, SizeToFitMeasuresText) {
  struct Case {
    std::string text;
    int lines;
    double limit;
    ui::Size size;
  };
  // With font size 10, an ASCII character is 6 wide and a CJK one 10, and each line is 12 high. A
  // line count of 0 allows any number of lines. A limit of 30 wraps ten ASCII characters (60) into
  // two lines of five.
  const std::vector<Case> cases = {
      {"abc", 1, 0, {3 * 6.0, 12}},     // ASCII: 0.6 of the size (10)
      {"拓币", 1, 0, {20, 12}},         // CJK: the full size
      {"ab\ncdef", 0, 0, {24, 24}},     // two lines
      {"abcdefghij", 0, 30, {30, 24}},  // wraps to the width
      {"abcdefghij", 1, 30, {60, 12}},  // one line measures it all
  };
  for (const auto& c : cases) {
    auto l = ui::make<ui::Label>(Rect(0, 0, c.limit, 0));
    l->setFont(ui::Font(10));
    l->setNumberOfLines(c.lines);
    l->setText(c.text);
    l->sizeToFit();
    EXPECT_EQ(l->frame().size, c.size) << c.text;
  }
  // Image::named gives the same image with or without the .png extension and the @2x suffix.
  EXPECT_EQ(ui::Image::named("x.png"), ui::Image::named("x"));
  EXPECT_EQ(ui::Image::named("x@2x.png"), ui::Image::named("x"));
  // Components are divided by 255, so blue is 51 / 255 = 0.2.
  EXPECT_EQ(ui::Color::rgb255(255, 0, 51).blue, 0.2);
}

TEST(ViewsControls, ButtonStatesAndTargets) {
  auto button = ui::make<ui::Button>();
  button->setTitle("normal");
  button->setTitle("chosen", ui::ControlStateSelected);
  int taps = 0;
  button->addTarget(ui::ControlEventTouchUpInside, [&] { ++taps; });
  EXPECT_EQ(button->currentTitle(), "normal");
  button->setSelected(true);
  EXPECT_EQ(button->currentTitle(), "chosen");
  EXPECT_EQ(button->titleLabel()->text(), "chosen");
  button->setEnabled(false);
  EXPECT_EQ(button->currentTitle(), "normal") << "disabled without its own title falls back to normal";
  // Two events in one call still run the single touch-up target once, and the disabled state does
  // not stop sendActions.
  button->sendActions(ui::ControlEventTouchUpInside | ui::ControlEventValueChanged);
  EXPECT_EQ(taps, 1);
  button->removeAllTargets();
  button->sendActions(ui::ControlEventTouchUpInside);
  EXPECT_EQ(taps, 1);
}

}  // namespace
