/*
 * Tests AWActionSheet, an action sheet that lays out cells from a delegate in a paged grid of
 * three columns and up to three rows on each 320-point page. The Items delegate hands out numbered
 * cells and records taps. The fixture's show() builds a sheet from Items, links the sheet back
 * into Items so each tap can record whether the sheet was still up, and shows it in a key window.
 * The tests cover grid geometry by item count, reloading, the order of tap and dismissal, a
 * delegate that has gone away, page-control syncing and the cell's own layout.
 */
#include "web/aw_action_sheet.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/device/device.h"
#include "platform/ui/touch.h"
#include "platform/ui/window.h"
#include "tests/support/test_env.h"

namespace {

// Only initwithIconSheetDelegate() makes a sheet (with its grid).
static_assert(!std::is_default_constructible_v<AWActionSheet>);

// Hands out `count` numbered cells and records the taps, with whether the sheet was still up.
class Items : public AWActionSheetDelegate {
 public:
  // count is read on every numberOfItemsInActionSheet() call, so changing it before reloadData()
  // changes the grid, as ReloadReplacesTheCells does.
  explicit Items(int count) : count(count) {}
  int numberOfItemsInActionSheet() override { return count; }
  std::shared_ptr<AWActionSheetCell> cellForActionAtIndex(int index) override {
    auto cell = ui::make<AWActionSheetCell>();
    cell->index = index;
    // The title item<index> gives each cell a distinct label that tests and the rendered screen
    // can find.
    cell->titleLabel()->setText("item" + std::to_string(index));
    return cell;
  }
  void DidTapOnItemAtIndex(int index) override {
    taps.push_back(index);
    // The visibility is taken at call time, so the test can check the sheet was still up when the
    // delegate heard the tap; it is false when no sheet is linked.
    sheetVisibleAtTap.push_back(sheet && sheet->isVisible());
  }

  int count;
  // Set by the fixture's show() so DidTapOnItemAtIndex can ask the sheet whether it is visible.
  std::shared_ptr<AWActionSheet> sheet;
  std::vector<int> taps;
  std::vector<bool> sheetVisibleAtTap;
};

class AWActionSheetTest : public testsupport::ManualClockTest {
 protected:
  void SetUp() override {
    ManualClockTest::SetUp();
    // Each test gets a fresh key window for show() to present sheets in.
    window_ = ui::Window::make();
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    window_.reset();
    ManualClockTest::TearDown();
  }

  std::shared_ptr<AWActionSheet> show(const std::shared_ptr<Items>& items) {
    // The delegate's current count is passed along, so a sheet built here agrees with items->count
    // when it is made.
    auto sheet = AWActionSheet::initwithIconSheetDelegate(items, items->count);
    // Linked before showInView so that even the first tap can report visibility.
    items->sheet = sheet;
    sheet->showInView(*window_);
    return sheet;
  }

  std::shared_ptr<ui::Window> window_;
};

// Rows, grid height, pages, page control and where each cell's centre lands, by item count.
TEST_F(AWActionSheetTest, GridFollowsTheItemCount) {
  struct Case {
    int count, rows, pages;
    bool pageControl;
    std::vector<ui::Point> firstCentres;  // items 0.. (as many as listed)
  } cases[] = {
      {1, 1, 1, false, {{320.0 / 6, 52.5}}},
      {3, 1, 1, false, {{320.0 / 6, 52.5}, {160, 52.5}, {5 * 320.0 / 6, 52.5}}},
      {4, 2, 1, false, {{320.0 / 6, 52.5}, {160, 52.5}, {5 * 320.0 / 6, 52.5}, {320.0 / 6, 157.5}}},
      {6, 2, 1, false, {{320.0 / 6, 52.5}, {160, 52.5}, {5 * 320.0 / 6, 52.5}, {320.0 / 6, 157.5}}},
      {7, 3, 1, false, {{320.0 / 6, 52.5}, {160, 52.5}, {5 * 320.0 / 6, 52.5}, {320.0 / 6, 157.5}}},
      {9, 3, 1, false, {{320.0 / 6, 52.5}, {160, 52.5}, {5 * 320.0 / 6, 52.5}, {320.0 / 6, 157.5}}},
      {10, 3, 2, true, {}},
      {19, 3, 3, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    auto items = std::make_shared<Items>(c.count);
    auto sheet = show(items);
    // Each row is 105 points tall, so three rows give 315. Rows stop at three because nine cells
    // fill a page: 10 items still give 3 rows, spread over 2 pages.
    const double gridHeight = 105.0 * c.rows;
    // The title carries six newlines per row: one row gives 6 and three rows give 18.
    EXPECT_EQ(sheet->title(), std::string(static_cast<std::size_t>(6 * c.rows), '\n'));
    EXPECT_EQ(sheet->buttonTitles(), std::vector<std::string>{"Cancel"});
    EXPECT_EQ(sheet->style(), ui::ActionSheetStyle::BlackTranslucent);
    // The action sheet's own delegate stays empty; the icon delegate is held apart from it.
    EXPECT_FALSE(sheet->delegate());
    // The grid starts 10 points down and spans the full 320-point width.
    EXPECT_EQ(sheet->scrollView()->frame(), ui::Rect(0, 10, 320, gridHeight));
    EXPECT_TRUE(sheet->scrollView()->isPagingEnabled());
    EXPECT_FALSE(sheet->scrollView()->bounces());
    // The content is one page wide per nine items: 19 items give 3 pages, so 960 points.
    EXPECT_EQ(sheet->scrollView()->contentSize(), ui::Size(320.0 * c.pages, gridHeight));
    // A page control exists only when there is more than one page.
    ASSERT_EQ(sheet->pageControl() != nullptr, c.pageControl);
    if (c.pageControl) {
      // It sits right under the grid, at y 315 for three rows.
      EXPECT_EQ(sheet->pageControl()->frame().y(), gridHeight);
      EXPECT_EQ(sheet->pageControl()->frame().height(), 20);
      EXPECT_EQ(sheet->pageControl()->numberOfPages(), c.pages);
      EXPECT_EQ(sheet->pageControl()->currentPage(), 0);
    }
    ASSERT_EQ(sheet->items().size(), static_cast<std::size_t>(c.count));
    // Columns are centred at 320/6, 160 and 5·320/6; rows at 52.5 plus 105 per row.
    for (std::size_t i = 0; i < c.firstCentres.size(); ++i)
      EXPECT_EQ(sheet->items()[i]->center(), c.firstCentres[i]) << i;
    // The tenth item opens page two, row 0, column 0; the last one sits at its place on its page.
    if (c.count >= 10) {
      EXPECT_EQ(sheet->items()[9]->center(), ui::Point(320 + 320.0 / 6, 52.5));
    }
    // place is the slot within the item's page. For 7 items: last 6, place 6, row 2, column 0, so
    // x = 320/6 and y = 5·315/6 = 262.5. For 19 items: last 18, page 2, place 0, so x = 640 +
    // 320/6 and y = 52.5.
    const int last = c.count - 1, place = last % 9;
    EXPECT_EQ(sheet->items().back()->center(), ui::Point(320.0 * (last / 9) + (2 * (place % 3) + 1) * 320.0 / 6,
                                                         (2 * (place / 3) + 1) * gridHeight / (2 * c.rows)));
    // Cells go straight into the scroll view, not into the sheet itself.
    for (const auto& cell : sheet->items()) EXPECT_EQ(cell->superview(), sheet->scrollView().get());
    // Dismissed before the next case shows another sheet.
    sheet->tapButton("Cancel");
  }
}

TEST_F(AWActionSheetTest, ReloadReplacesTheCells) {
  auto items = std::make_shared<Items>(5);
  auto sheet = show(items);
  // A copy of the old cell pointers, kept to check that they are detached after the reload.
  const auto first = sheet->items();
  items->count = 2;
  // Reload asks the delegate again and replaces every cell: going from 5 to 2 leaves two subviews
  // and none of the five old cells attached.
  sheet->reloadData();
  ASSERT_EQ(sheet->items().size(), 2u);
  EXPECT_EQ(sheet->scrollView()->subviews().size(), 2u);
  for (const auto& old : first) EXPECT_FALSE(old->superview());
  // Fewer items shrink the grid to one row.
  EXPECT_EQ(sheet->scrollView()->frame().height(), 105);
  EXPECT_EQ(sheet->title(), std::string(6, '\n'));
  items->count = 0;
  // Zero items leave the grid empty rather than failing.
  sheet->reloadData();
  EXPECT_TRUE(sheet->items().empty());
  EXPECT_TRUE(sheet->scrollView()->subviews().empty());
}

// A tap reaches the delegate while the sheet is still up; the sheet goes right after.
TEST_F(AWActionSheetTest, TapTellsTheDelegateThenDismisses) {
  auto items = std::make_shared<Items>(4);
  auto sheet = show(items);
  // While shown, the sheet is the frontmost one.
  EXPECT_EQ(ui::ActionSheet::frontmost(), sheet);
  // Gesture means a recogniser on the cell took the tap, not a control.
  ASSERT_EQ(ui::tapView(*sheet->items()[3]), ui::TapResult::Gesture);
  EXPECT_EQ(items->taps, std::vector<int>{3});
  EXPECT_EQ(items->sheetVisibleAtTap, std::vector<bool>{true});
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_FALSE(sheet->superview());
  // Once dismissed, the sheet has left its superview and no sheet is frontmost.
  EXPECT_FALSE(ui::ActionSheet::frontmost());

  // "Cancel" only dismisses.
  auto again = show(items);
  ASSERT_TRUE(again->tapButton("Cancel"));
  // Still one tap: Cancel never reaches the delegate.
  EXPECT_EQ(items->taps.size(), 1u);
  EXPECT_FALSE(again->isVisible());
}

// The delegate is not owned: once it is gone a tap only dismisses the sheet.
TEST_F(AWActionSheetTest, GoneDelegateIsNotCalled) {
  auto items = std::make_shared<Items>(3);
  auto sheet = show(items);
  // The sheet holds the delegate only weakly, so dropping the last owner expires it.
  std::weak_ptr<Items> watch = items;
  auto cell = sheet->items()[0];
  items->sheet.reset();
  items.reset();
  EXPECT_TRUE(watch.expired());
  // The tap is still handled and dismisses the sheet, with no delegate left to call.
  EXPECT_EQ(ui::tapView(*cell), ui::TapResult::Gesture);
  EXPECT_FALSE(sheet->isVisible());
  // Reloading with no delegate gives an empty grid.
  sheet->reloadData();
  EXPECT_TRUE(sheet->items().empty());
}

// The page control follows the grid by whole pages; moving the control moves the grid.
TEST_F(AWActionSheetTest, PagingFollowsWholePages) {
  auto items = std::make_shared<Items>(10);
  auto sheet = show(items);
  auto& grid = *sheet->scrollView();
  auto& dots = *sheet->pageControl();
  // The page is the offset divided by 320, rounded down: 319 is still page 0 and 320 is page 1.
  for (const auto& [offset, page] : std::vector<std::pair<double, int>>{{160, 0}, {319, 0}, {320, 1}, {0, 0}}) {
    grid.setContentOffset(ui::Point(offset, 0));
    EXPECT_EQ(dots.currentPage(), page) << offset;
  }
  // Dragged halfway the grid settles on a page, and the control with it.
  EXPECT_TRUE(grid.drag(-200, 0));
  // A 200-point drag passes half a page (160), so paging settles at 320 once the clock runs the
  // scroll animation.
  loop().fastForwardBy(1.0);
  EXPECT_EQ(grid.contentOffset().x, 320);
  EXPECT_EQ(dots.currentPage(), 1);

  dots.setCurrentPage(0);
  // The value-changed action scrolls the grid to page × 320.
  dots.sendActions(ui::ControlEventValueChanged);
  EXPECT_EQ(grid.contentOffset(), ui::Point(0, 0));
  dots.setCurrentPage(1);
  dots.sendActions(ui::ControlEventValueChanged);
  EXPECT_EQ(grid.contentOffset(), ui::Point(320, 0));
  // Cell 9, the first on page two, can be tapped after paging back and reports index 9.
  ASSERT_EQ(ui::tapView(*sheet->items()[9]), ui::TapResult::Gesture);
  EXPECT_EQ(items->taps, std::vector<int>{9});
}

TEST_F(AWActionSheetTest, CellLook) {
  struct Case {
    const char* version;
    ui::Color text;
  } cases[] = {{"5.1", ui::Color::black()}, {"6.1", ui::Color::white()}, {"7.0", ui::Color::black()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    // The title colour depends on the system version: black for 5.1 and 7.0, white for 6.1.
    device::Device::facts().systemVersion = c.version;
    AWActionSheetCell cell;
    // A cell built directly, not by a sheet, already has this fixed 70×70 layout.
    EXPECT_EQ(cell.frame(), ui::Rect(0, 0, 70, 70));
    EXPECT_EQ(cell.backgroundColor(), ui::Color::clear());
    EXPECT_EQ(cell.iconView()->frame(), ui::Rect(10, 0, 49, 49));
    EXPECT_TRUE(cell.iconView()->clipsToBounds());
    EXPECT_EQ(cell.titleLabel()->frame(), ui::Rect(0, 63, 70, 13));
    EXPECT_EQ(cell.titleLabel()->font(), ui::Font::boldSystemFont(13));
    EXPECT_EQ(cell.titleLabel()->textAlignment(), ui::TextAlignment::Center);
    EXPECT_EQ(cell.titleLabel()->textColor(), c.text);
    EXPECT_EQ(cell.titleLabel()->text(), "");
  }
}

}  // namespace
