/*
 * Checks that table and collection views make cells only for rows or items that meet their bounds,
 * reuse cells through identifier pools, and place rows and items where their heights, headers,
 * insets and spacing require. Data sources record every cell request, every cell created and every
 * height query. Tests then scroll, select, reload and tap, and compare the recorded calls and the
 * cells' frames against counts worked out by hand or by brute force over all rows.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/collection_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/touch.h"
#include "tests/platform/ui/views_test_util.h"
#include "tests/support/test_env.h"

namespace {

using ui::IndexPath;
using ui::Point;
using ui::Rect;

// 100 rows of 50 points in a 200-point-high table; counts cells made and asked for.
class TableFixture : public testsupport::ManualClockTest, public ui::TableViewDataSource, public ui::TableViewDelegate {
 protected:
  // The fixture is both data source and delegate. self is a shared_ptr with a no-op deleter, so
  // the table can hold it while gtest still owns and deletes the fixture.
  void SetUp() override {
    ManualClockTest::SetUp();
    self = std::shared_ptr<TableFixture>(this, [](TableFixture*) {});
    table = ui::make<ui::TableView>(Rect(0, 0, 320, 200));
    table->setRowHeight(50);
    table->setDataSource(self);
    table->setDelegate(self);
  }
  // rows is read on every call, so a test changes it and then calls reloadData for the table to
  // see the new count.
  int numberOfRowsInSection(ui::TableView&, int) override { return rows; }
  // asked records every row requested. made records only cells that the pool could not supply, so
  // its size shows how many cells were ever created.
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const IndexPath& ip) override {
    asked.push_back(ip.row);
    auto cell = t.dequeueReusableCellWithIdentifier("cell");
    if (!cell) {
      cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, "cell");
      made.insert(cell.get());
    }
    cell->textLabel()->setText("title " + std::to_string(ip.row));
    cell->detailTextLabel()->setText("detail");
    return cell;
  }
  void willDisplayCell(ui::TableView&, ui::TableViewCell&, const IndexPath& ip) override {
    displayed.push_back(ip.row);
  }

  std::vector<int> visibleRows() {
    std::vector<int> out;
    for (auto& ip : table->indexPathsForVisibleRows()) out.push_back(ip.row);
    return out;
  }

  std::shared_ptr<TableFixture> self;
  std::shared_ptr<ui::TableView> table;
  int rows = 100;
  std::vector<int> asked, displayed;
  std::set<ui::TableViewCell*> made;
};

// A 200-high table with 50-point rows shows rows 0 to 3 after layout. The content is 100 × 50 =
// 5000 high.
TEST_F(TableFixture, CellsOnlyForVisibleRowsAndReusedAfterScrolling) {
  table->layoutIfNeeded();
  EXPECT_EQ(visibleRows(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(displayed, asked);
  EXPECT_EQ(table->contentSize(), ui::Size(320, 5000));
  // Row 4 spans 200 to 250, so it only touches the bounds' bottom edge and gets no cell.
  EXPECT_FALSE(table->cellForRowAtIndexPath(IndexPath(0, 4))) << "row 4 starts right at the bottom edge";

  // A scroll by 25 shows a part of row 4 as well.
  table->setContentOffset(Point(0, 25));
  // Bounds now span 25 to 225, which overlaps row 4 (200 to 250).
  EXPECT_EQ(visibleRows(), (std::vector<int>{0, 1, 2, 3, 4}));
  // Far down: the old cells come back from the pool; no new cell is made.
  std::size_t madeBefore = made.size();
  asked.clear();
  // Offset 2000 ÷ 50 puts rows 40 to 43 in view. The four cells that leave return to the pool and
  // serve them, so made does not grow.
  table->setContentOffset(Point(0, 2000));
  EXPECT_EQ(visibleRows(), (std::vector<int>{40, 41, 42, 43}));
  EXPECT_EQ(asked, (std::vector<int>{40, 41, 42, 43}));
  EXPECT_EQ(made.size(), madeBefore);
  auto cell = table->cellForRowAtIndexPath(IndexPath(0, 41));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->textLabel()->text(), "title 41");
  // Frames are in content coordinates: row 41 starts at 41 × 50 = 2050.
  EXPECT_EQ(cell->frame(), Rect(0, 2050, 320, 50));
  // Only the cells in view remain subviews of the table.
  EXPECT_EQ(table->subviews().size(), 4u) << "cells that left are off the table";
}

TEST_F(TableFixture, ReloadAndSelection) {
  table->selectRowAtIndexPath(IndexPath(0, 2), false);
  EXPECT_TRUE(table->cellForRowAtIndexPath(IndexPath(0, 2))->isSelected());
  // A selected row keeps its selection when it scrolls away and back.
  table->setContentOffset(Point(0, 1000));
  table->setContentOffset(Point(0, 0));
  EXPECT_TRUE(table->cellForRowAtIndexPath(IndexPath(0, 2))->isSelected());
  EXPECT_FALSE(table->cellForRowAtIndexPath(IndexPath(0, 1))->isSelected()) << "a reused cell is not selected";
  // An animated deselect clears the selected row at once.
  table->deselectRowAtIndexPath(IndexPath(0, 2), true);
  EXPECT_FALSE(table->indexPathForSelectedRow());

  // Reloading with fewer rows drops the selection, even though row 1 still exists.
  rows = 2;
  table->selectRowAtIndexPath(IndexPath(0, 1), false);
  table->reloadData();
  EXPECT_EQ(visibleRows(), (std::vector<int>{0, 1}));
  EXPECT_FALSE(table->indexPathForSelectedRow());
  EXPECT_FALSE(table->userSelectRow(IndexPath(0, 5))) << "no such row";
  // With no rows a reload leaves no visible cells.
  rows = 0;
  table->reloadData();
  EXPECT_TRUE(table->visibleCells().empty());
}

// A grouped table with two sections and one-point header views. Section 1's negative row height
// falls back to the default 44.
TEST(ViewsTable, HeaderViewsAndVariableHeightsPlaceRows) {
  struct Source : ui::TableViewDataSource, ui::TableViewDelegate {
    int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
    int numberOfRowsInSection(ui::TableView&, int s) override { return s == 0 ? 1 : 2; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const IndexPath&) override {
      return nullptr;  // a faulty source: the table shows an empty row instead of failing
    }
    double heightForRowAtIndexPath(ui::TableView&, const IndexPath& ip) override { return ip.section == 0 ? 65 : -1; }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int) override {
      return ui::make<ui::View>(Rect(0, 0, 320, 1));
    }
  };
  auto source = std::make_shared<Source>();
  auto table = ui::make<ui::TableView>(Rect(0, 0, 320, 500), ui::TableViewStyle::Grouped);
  table->setTableHeaderView(ui::make<ui::View>(Rect(0, 0, 320, 1)));
  table->setDataSource(source);
  table->setDelegate(source);
  // Header 1, section 0: header 10 (grouped minimum), row 65, footer 10; section 1: header 10, rows 44.
  EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath(0, 0)), Rect(0, 11, 320, 65));
  // Table header 1, section 0 header 10, row 65, footer 10, section 1 header 10, and row (1,0) 44
  // give y 11 + 65 + 10 + 10 + 44 = 140 for row (1,1).
  EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath(1, 1)), Rect(0, 11 + 65 + 10 + 10 + 44, 320, 44));
  // All three rows fit in 500 points, and each gets a cell even though the source returns none.
  EXPECT_EQ(table->visibleCells().size(), 3u);
}

// The visible rows are found without walking the whole table; they must be exactly the rows
// whose rectangles meet the bounds, for any mix of heights, empty sections and offsets,
// and each reload asks each row's height once, whatever the scrolling.
TEST(ViewsTable, VisibleRowsAreTheRowsMeetingTheBoundsAtEveryOffset) {
  // heightCalls counts height queries, so the test can check that scrolling asks for no heights
  // after a reload.
  struct Source : ui::TableViewDataSource, ui::TableViewDelegate {
    std::vector<std::vector<double>> heights;  // per section; below zero: the table's row height
    int heightCalls = 0;
    int numberOfSectionsInTableView(ui::TableView&) override { return int(heights.size()); }
    int numberOfRowsInSection(ui::TableView&, int s) override { return int(heights[std::size_t(s)].size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const IndexPath&) override {
      auto cell = t.dequeueReusableCellWithIdentifier("c");
      return cell ? cell : std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "c");
    }
    double heightForRowAtIndexPath(ui::TableView&, const IndexPath& ip) override {
      ++heightCalls;
      return heights[std::size_t(ip.section)][std::size_t(ip.row)];
    }
    // Odd sections get a 22-point header and even ones none, so empty sections still take up room
    // when odd.
    double heightForHeaderInSection(ui::TableView&, int s) override { return s % 2 ? 22 : 0; }
  };
  struct Case {
    const char* name;
    double rowHeight;
    std::vector<std::vector<double>> heights;
  } cases[] = {
      {"fixed height, one section", 44, {std::vector<double>(500, -1)}},
      {"variable heights, zero-height rows, empty sections",
       44,
       {{}, {65, 0, 0, 30.5, 120}, {}, {-1, 10, 0}, std::vector<double>(300, 17.25), {}}},
      {"rows that overlap (negative table row height)", -20, {{30, -1, 50, -1, 40}, {-1, 60}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto source = std::make_shared<Source>();
    source->heights = c.heights;
    auto table = ui::make<ui::TableView>(Rect(0, 0, 320, 400));
    table->setRowHeight(c.rowHeight);
    // The 15-point table header moves every row down.
    table->setTableHeaderView(ui::make<ui::View>(Rect(0, 0, 320, 15)));
    table->setDataSource(source);
    table->setDelegate(source);
    // The first reload only fixes the content height used to bound the offsets tried below.
    table->reloadData();
    const double contentHeight = table->contentSize().height;
    // Two rounds: the second reloads with changed rows to check that the visible-row lookup
    // follows the new layout.
    for (int reload = 0; reload < 2; ++reload) {
      source->heightCalls = 0;
      table->reloadData();
      int rows = 0;
      for (const auto& sec : source->heights) rows += int(sec.size());
      // Offsets run from 130 above the content to 130 past its end in 7.75-point steps, so they
      // fall on row edges, inside rows and beyond the content.
      for (double y = -130; y < contentHeight + 130; y += 7.75) {
        // Rows are 320 wide at x 0. At x 320 the bounds span 320 to 640, and at -320 they span
        // -320 to 0, so neither meets any row and no row may be visible.
        for (double x : {0.0, 319.0, 320.0, -320.0}) {
          table->setContentOffset(Point(x, y));
          std::vector<IndexPath> expected;
          // Expected rows come from testing every row's rectangle against the bounds.
          for (int s = 0; s < table->numberOfSections(); ++s)
            for (int r = 0; r < table->numberOfRowsInSection(s); ++r)
              if (table->rectForRowAtIndexPath(IndexPath(s, r)).intersects(table->bounds()))
                expected.emplace_back(s, r);
          ASSERT_EQ(table->indexPathsForVisibleRows(), expected) << "offset " << x << "," << y;
          for (const auto& ip : expected) {
            auto cell = table->cellForRowAtIndexPath(ip);
            ASSERT_TRUE(cell);
            // Each visible row must have a cell placed exactly on its row rectangle.
            EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(ip));
          }
        }
      }
      // All the offsets above must not add height queries beyond one per row for the reload.
      EXPECT_EQ(source->heightCalls, rows) << "one height per row and reload";
      // The second round: a table with other rows.
      for (auto& sec : source->heights)
        if (!sec.empty()) sec.pop_back();
      source->heights.push_back({90, 90});
    }
  }
}

// Cells that leave the screen go back to the pool cleared of what their row showed, and come
// out again ready for reuse; a cell without a reuse identifier is let go.
TEST(ViewsTable, CellsThatLeaveComeBackClearedAndReadyForReuse) {
  // Counts prepareForReuse calls so the test can see when a cell went through the pool.
  struct Row : ui::TableViewCell {
    using TableViewCell::TableViewCell;
    void prepareForReuse() override { ++prepared; }
    int prepared = 0;
  };
  struct Source : ui::TableViewDataSource {
    int numberOfRowsInSection(ui::TableView&, int) override { return 100; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const IndexPath& ip) override {
      // Odd rows get new cells without an identifier, which the table does not pool.
      if (ip.row % 2) return std::make_shared<Row>();  // odd rows: cells without an identifier
      auto cell = t.dequeueReusableCellWithIdentifier("even");
      if (!cell) {
        cell = std::make_shared<Row>(ui::TableViewCellStyle::Default, "even");
        ++made;
      }
      return cell;
    }
    int made = 0;
  };
  auto source = std::make_shared<Source>();
  // With the default 44-point rows, rows 0 to 4 meet the 200-point bounds (row 4 spans 176 to
  // 220). The even rows 0, 2 and 4 make three cells.
  auto table = ui::make<ui::TableView>(Rect(0, 0, 320, 200));  // rows 0 to 4 in view
  table->setDataSource(source);
  // Row 0 is selected and its cell highlighted, so the test can check that both states are cleared
  // on reuse.
  table->selectRowAtIndexPath(IndexPath(0, 0), false);
  auto first = std::dynamic_pointer_cast<Row>(table->cellForRowAtIndexPath(IndexPath(0, 0)));
  ASSERT_TRUE(first);
  first->setHighlighted(true);
  // Only a weak pointer is kept, to see whether the table releases the odd row's cell.
  std::weak_ptr<ui::TableViewCell> odd = table->cellForRowAtIndexPath(IndexPath(0, 1));

  // Offset 2200 ÷ 44 shows rows 50 to 54. Their even rows 50, 52 and 54 reuse the three pooled
  // cells, so made stays 3.
  table->setContentOffset(Point(0, 50 * 44));  // rows 50 to 54
  EXPECT_EQ(source->made, 3);
  // The odd cell had no identifier, so it was released instead of pooled.
  EXPECT_TRUE(odd.expired());
  EXPECT_EQ(first->superview(), table.get());
  EXPECT_EQ(first->prepared, 1);
  EXPECT_FALSE(first->isSelected());
  EXPECT_FALSE(first->isHighlighted());
  // The reused cell now shows an even row in the new range.
  EXPECT_EQ(table->indexPathForCell(*first)->row % 2, 0);
}

TEST(ViewsCollection, CellsThatLeaveComeBackClearedAndReadyForReuse) {
  struct Item : ui::CollectionViewCell {
    void prepareForReuse() override {
      ++prepared;
      selectedInPool = isSelected();
    }
    int prepared = 0;
    bool selectedInPool = true;
  };
  struct Source : ui::CollectionViewDataSource {
    int numberOfItemsInSection(ui::CollectionView&, int) override { return 100; }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& c,
                                                                   const IndexPath& ip) override {
      return c.dequeueReusableCellWithReuseIdentifier("item", ip);
    }
  };
  auto source = std::make_shared<Source>();
  // Cells come only from the registered factory, so made counts every cell the grid creates.
  auto grid = ui::make<ui::CollectionView>(Rect(0, 0, 320, 200));  // lines of five 50-point items, four in view
  int made = 0;
  grid->registerClass("item", [&made] {
    ++made;
    return std::make_shared<Item>();
  });
  grid->setDataSource(source);
  grid->selectItemAtIndexPath(IndexPath(0, 0), false);
  auto first = std::dynamic_pointer_cast<Item>(grid->cellForItemAtIndexPath(IndexPath(0, 0)));
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isSelected());

  // The 20 cells that leave return to the pool and cover the 20 items now in view, so no new cell
  // is made.
  grid->setContentOffset(Point(0, 600));  // lines 10 to 13
  EXPECT_EQ(made, 20);
  EXPECT_EQ(first->superview(), grid.get());
  EXPECT_EQ(first->prepared, 1);
  // prepareForReuse runs after the selection is cleared, since it saw the cell unselected.
  EXPECT_FALSE(first->selectedInPool);
  EXPECT_FALSE(first->isSelected());
  EXPECT_GE(grid->indexPathForCell(*first)->item(), 50);
}

TEST(ViewsCollection, FlowLayoutGridVisibleItemsAndSelection) {
  struct Source : ui::CollectionViewDataSource, ui::CollectionViewDelegate {
    int numberOfItemsInSection(ui::CollectionView&, int) override { return 10; }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& c,
                                                                   const IndexPath& ip) override {
      ++asked;
      return c.dequeueReusableCellWithReuseIdentifier("cell", ip);
    }
    // Every item is 96 by 190, with 5-point left, right and bottom section insets.
    std::optional<ui::Size> sizeForItemAtIndexPath(ui::CollectionView&, const IndexPath&) override {
      return ui::Size(96, 190);
    }
    std::optional<ui::EdgeInsets> insetForSectionAtIndex(ui::CollectionView&, int) override {
      return ui::EdgeInsets(0, 5, 5, 5);
    }
    void didSelectItemAtIndexPath(ui::CollectionView&, const IndexPath& ip) override { selected.push_back(ip.item()); }
    int asked = 0;
    std::vector<int> selected;
  };
  auto source = std::make_shared<Source>();
  auto window = std::make_shared<viewstest::TestWindow>();
  auto grid = ui::make<ui::CollectionView>(Rect(0, 0, 320, 504));
  grid->registerClass<ui::CollectionViewCell>("cell");
  grid->setDataSource(source);
  grid->setDelegate(source);
  window->addSubview(grid);
  // Three items a line, the spare room spread between them: x 5, 112, 219.
  EXPECT_EQ(grid->frameForItemAtIndexPath(IndexPath(0, 1)), Rect(112, 0, 96, 190));
  EXPECT_EQ(grid->frameForItemAtIndexPath(IndexPath(0, 9)), Rect(5, 600, 96, 190));
  // Four lines end at 600 + 190, plus the 5-point bottom inset, giving 795.
  EXPECT_EQ(grid->contentSize(), ui::Size(320, 795));
  // Lines at y 0, 200, 400 are visible (504 high): nine items.
  EXPECT_EQ(grid->visibleCells().size(), 9u);
  EXPECT_EQ(source->asked, 9);
  EXPECT_EQ(ui::tap(*window, Point(120, 210)), ui::TapResult::CellSelection);
  EXPECT_EQ(source->selected, std::vector<int>{4});
  // An unregistered identifier yields no cell instead of failing.
  EXPECT_FALSE(grid->dequeueReusableCellWithReuseIdentifier("unknown", IndexPath()));
}

// The same for a grid, scrolling either way, with items of varied sizes in every line.
TEST(ViewsCollection, VisibleItemsAreTheItemsMeetingTheBoundsAtEveryOffset) {
  struct Source : ui::CollectionViewDataSource, ui::CollectionViewDelegate {
    int numberOfSectionsInCollectionView(ui::CollectionView&) override { return 3; }
    // The middle section is empty. Item sizes vary with the index, so every line mixes widths and
    // heights.
    int numberOfItemsInSection(ui::CollectionView&, int s) override { return s == 1 ? 0 : 40 + s; }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& c,
                                                                   const IndexPath& ip) override {
      return c.dequeueReusableCellWithReuseIdentifier("cell", ip);
    }
    std::optional<ui::Size> sizeForItemAtIndexPath(ui::CollectionView&, const IndexPath& ip) override {
      return ui::Size(40 + (ip.item() * 37) % 90, 30 + (ip.item() * 53) % 70);
    }
  };
  for (auto direction : {ui::ScrollDirection::Vertical, ui::ScrollDirection::Horizontal}) {
    // A negative line spacing makes lines overlap, so a line further along can start before the
    // one before it ends.
    for (double lineSpacing : {10.0, -25.0}) {  // lines that overlap must work too
      SCOPED_TRACE(std::to_string(int(direction)) + " spacing " + std::to_string(lineSpacing));
      ui::CollectionViewFlowLayout layout;
      layout.scrollDirection = direction;
      layout.minimumLineSpacing = lineSpacing;
      layout.sectionInset = ui::EdgeInsets(7, 5, 7, 5);
      auto source = std::make_shared<Source>();
      auto grid = ui::make<ui::CollectionView>(Rect(0, 0, 320, 480), layout);
      grid->registerClass<ui::CollectionViewCell>("cell");
      grid->setDataSource(source);
      grid->setDelegate(source);
      grid->reloadData();
      const ui::Size content = grid->contentSize();
      const bool vertical = direction == ui::ScrollDirection::Vertical;
      const double length = vertical ? content.height : content.width;
      // Offsets move along the scroll axis only, from 100 before the content to 100 past its end
      // in 9.5-point steps. Each is compared with a brute-force test of every item's frame.
      for (double along = -100; along < length + 100; along += 9.5) {
        grid->setContentOffset(vertical ? Point(0, along) : Point(along, 0));
        std::vector<IndexPath> expected;
        for (int s = 0; s < grid->numberOfSections(); ++s)
          for (int i = 0; i < grid->numberOfItemsInSection(s); ++i)
            if (grid->frameForItemAtIndexPath(IndexPath(s, i)).intersects(grid->bounds())) expected.emplace_back(s, i);
        ASSERT_EQ(grid->indexPathsForVisibleItems(), expected) << "offset " << along;
      }
    }
  }
}

}  // namespace
