/*
 * Drives a paged scroll view through flings, drags and animated offset changes, and checks both
 * where it stops and the exact order of delegate callbacks. The fixture builds a five-page
 * carousel and attaches a Recorder as delegate, so each test compares the recorded log with an
 * expected sequence. Animated changes finish only when the fixture's manual clock loop is
 * fast-forwarded, which lets the tests pin the moment an animation reports its end. The last test
 * uses a bare scroll view inside a test window to check that a drag is clamped to the content plus
 * its insets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/scroll_view.h"
#include "platform/ui/touch.h"
#include "tests/platform/ui/views_test_util.h"
#include "tests/support/test_env.h"

namespace {

using ui::Point;
using ui::Rect;

// Logs each delegate callback as text, with the horizontal offset cut to an int, so a whole
// callback sequence can be compared in one expectation.
struct Recorder : ui::ScrollViewDelegate {
  std::vector<std::string> log;
  void scrollViewDidScroll(ui::ScrollView& s) override {
    log.push_back("scroll " + std::to_string(int(s.contentOffset().x)));
  }
  void scrollViewWillBeginDragging(ui::ScrollView&) override { log.push_back("begin"); }
  void scrollViewDidEndDragging(ui::ScrollView&, bool decelerate) override {
    log.push_back(decelerate ? "end dragging, decelerate" : "end dragging");
  }
  void scrollViewDidEndDecelerating(ui::ScrollView& s) override {
    log.push_back("end decelerating " + std::to_string(int(s.contentOffset().x)));
  }
  void scrollViewDidEndScrollingAnimation(ui::ScrollView& s) override {
    log.push_back("end animation " + std::to_string(int(s.contentOffset().x)));
  }
  // Checks for an empty log before calling back(), so tests may ask for the last entry before
  // anything was logged.
  std::string last() const { return log.empty() ? "" : log.back(); }
};

// A five-page carousel, 320 points a page, starting on page 1.
class Carousel : public testsupport::ManualClockTest {
 protected:
  // The content size is set before the offset so that 320 lies inside the content. The delegate is
  // attached last, so the initial offset change is not recorded.
  void SetUp() override {
    ManualClockTest::SetUp();
    scroll = ui::make<ui::ScrollView>(Rect(0, 0, 320, 150));
    scroll->setContentSize(ui::Size(5 * 320, 150));
    scroll->setPagingEnabled(true);
    scroll->setContentOffset(Point(320, 0));
    rec = std::make_shared<Recorder>();
    scroll->setDelegate(rec);
  }
  std::shared_ptr<ui::ScrollView> scroll;
  std::shared_ptr<Recorder> rec;
};

TEST_F(Carousel, FlingEndsOnTheNextPageInItsDirection) {
  struct Case {
    double startX, dx, endX;
  };
  const std::vector<Case> cases = {
      {320, -100, 640},    // finger left: next page
      {320, 100, 0},       // finger right: previous page
      {1280, -300, 1280},  // no page after the last
      {0, 50, 0},          // none before the first
      {640, -5, 960},      // even a short flick turns one page
  };
  // Each case resets the offset and clears the log, so the case's own callbacks start with
  // "begin".
  for (const auto& c : cases) {
    scroll->setContentOffset(Point(c.startX, 0));
    rec->log.clear();
    EXPECT_TRUE(scroll->fling(c.dx, 0));
    EXPECT_EQ(rec->log.front(), "begin");
    EXPECT_EQ(rec->last(), "end decelerating " + std::to_string(int(c.endX))) << c.startX << " by " << c.dx;
    EXPECT_EQ(scroll->contentOffset().x, c.endX);
    EXPECT_FALSE(scroll->isDragging() || scroll->isDecelerating());
  }
}

TEST_F(Carousel, SlowDragSettlesOnTheNearestPage) {
  // A finger moving left by 100 moves the offset right, in four logged steps of 25. At 420 the
  // view is 100 past page 1 and 220 short of page 2, so it settles back to 320.
  scroll->drag(-100, 0);  // 320 -> 420, nearer to page 1
  EXPECT_EQ(rec->log, (std::vector<std::string>{"begin", "scroll 345", "scroll 370", "scroll 395", "scroll 420",
                                                "end dragging, decelerate", "scroll 320", "end decelerating 320"}));
  rec->log.clear();
  // 520 is 200 past 320 and 120 short of 640, so the nearer page is 640.
  scroll->drag(-200, 0);  // 320 -> 520, nearer to page 2
  EXPECT_EQ(rec->last(), "end decelerating 640");
  // With scrolling disabled the drag is refused and returns false, and the offset stays where the
  // last drag left it.
  scroll->setScrollEnabled(false);
  EXPECT_FALSE(scroll->drag(-200, 0));
  EXPECT_EQ(scroll->contentOffset().x, 640);
}

TEST_F(Carousel, AnimatedOffsetEndsAfterPointThreeSecondsOfLoopTime) {
  scroll->setContentOffset(Point(960, 0), true);
  EXPECT_EQ(scroll->contentOffset().x, 960);
  EXPECT_EQ(rec->log, std::vector<std::string>{"scroll 960"});
  // The offset jumps at once and one scroll is logged. At 0.29 s the end is not yet reported; by
  // 0.31 s it is.
  loop().fastForwardBy(0.29);
  EXPECT_EQ(rec->log.size(), 1u);
  loop().fastForwardBy(0.02);
  EXPECT_EQ(rec->last(), "end animation 960");
  // A new animation replaces one under way: only the last one reports its end.
  scroll->setContentOffset(Point(0, 0), true);
  loop().fastForwardBy(0.1);
  // Starting this animation 0.1 s into the one towards 0 replaces it, so no end is ever logged for
  // offset 0.
  scroll->setContentOffset(Point(320, 0), true);
  loop().fastForwardBy(1);
  EXPECT_EQ(rec->log, (std::vector<std::string>{"scroll 960", "end animation 960", "scroll 0", "scroll 320",
                                                "end animation 320"}));
  // Destroying the view cancels its pending end.
  scroll->setContentOffset(Point(640, 0), true);
  // The animation towards 640 has already logged its scroll. After the pointer is dropped,
  // fast-forwarding must not log an end.
  scroll.reset();
  loop().fastForwardBy(1);
  EXPECT_EQ(rec->last(), "scroll 640");
}

TEST(ViewsScroll, PlainDragStaysWithinTheContentAndInsets) {
  auto window = std::make_shared<viewstest::TestWindow>();
  auto scroll = ui::make<ui::ScrollView>(Rect(0, 64, 320, 400));
  scroll->setContentSize(ui::Size(320, 1000));
  scroll->setContentInset(ui::EdgeInsets(0, 0, 216, 0));
  window->addSubview(scroll);
  // Panning up by 2000 stops at the content height minus the bounds height plus the bottom inset:
  // 1000 - 400 + 216 = 816.
  EXPECT_TRUE(ui::pan(*window, Point(100, 300), 0, -2000));
  EXPECT_EQ(scroll->contentOffset(), Point(0, 1000 - 400 + 216));
  // Dragging down by 5000 stops at the top edge, 0, since there is no top inset.
  scroll->drag(0, 5000);
  EXPECT_EQ(scroll->contentOffset(), Point(0, 0));
}

}  // namespace
