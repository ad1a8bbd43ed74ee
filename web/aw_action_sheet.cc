/*
 * Builds the share sheet's icon grid and its cells. The factory gives a sheet a paged scroll view
 * sized for the expected item count, plus a page control for ten or more items. showInView then
 * calls reloadData, which asks the weakly held delegate for cells and places them nine to a page.
 * A tap on a cell goes through actionForItem to the delegate and dismisses the sheet, while
 * scrolling and the page control keep each other in step.
 */
#include "web/aw_action_sheet.h"

#include <string>

#include "core/bind.h"
#include "platform/device/device.h"

AWActionSheetCell::AWActionSheetCell() : ui::View(ui::Rect(0, 0, 70, 70)) {
  setBackgroundColor(ui::Color::clear());
  iconView_ = ui::make<ui::ImageView>(ui::Rect(10, 0, 49, 49));
  iconView_->setBackgroundColor(ui::Color::clear());
  iconView_->setClipsToBounds(true);
  addSubview(iconView_);

  titleLabel_ = ui::make<ui::Label>(ui::Rect(0, 63, 70, 13));
  titleLabel_->setBackgroundColor(ui::Color::clear());
  titleLabel_->setTextAlignment(ui::TextAlignment::Center);
  titleLabel_->setFont(ui::Font::boldSystemFont(13));
  // White titles suit the dark sheets of system 6; later systems draw light sheets.
  const double version = device::Device::systemVersionNumber();
  titleLabel_->setTextColor(version >= 6.0 && version < 7.0 ? ui::Color::white() : ui::Color::black());
  titleLabel_->setText("");
  addSubview(titleLabel_);
}

// Examples: 3 items give 1 row, 5 give 2, and 9 or 12 give 3, the most a page holds.
int AWActionSheet::rowsFor(int count) { return count < 4 ? 1 : (count < 7 ? 2 : 3); }

void AWActionSheet::setRows(int rows) {
  // The title's blank lines only reserve room for the grid above the buttons.
  setTitle(std::string(static_cast<std::size_t>(6 * rows), '\n'));
  ui::Rect frame = scrollView_->frame();
  frame.size.height = kRowHeight * rows;
  scrollView_->setFrame(frame);
}

std::shared_ptr<AWActionSheet> AWActionSheet::initwithIconSheetDelegate(std::weak_ptr<AWActionSheetDelegate> delegate,
                                                                        int itemCount) {
  auto sheet = create();
  std::weak_ptr<AWActionSheet> weak = sheet;
  const int rows = rowsFor(itemCount);
  const double gridHeight = kRowHeight * rows;

  // The sheet has only this cancel button, so it is button index 0.
  sheet->setButtons(std::string("Cancel"), std::nullopt, {});
  sheet->setStyle(ui::ActionSheetStyle::BlackTranslucent);

  sheet->scrollView_ = ui::make<ui::ScrollView>(ui::Rect(0, 10, kPageWidth, gridHeight));
  auto& grid = *sheet->scrollView_;
  grid.setPagingEnabled(true);
  grid.setBackgroundColor(ui::Color::clear());
  grid.setShowsHorizontalScrollIndicator(false);
  grid.setShowsVerticalScrollIndicator(false);
  grid.setBounces(false);
  grid.setScrollEnabled(true);
  // The sheet is the grid's scroll delegate, so scrollViewDidScroll can move the page dots.
  grid.setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(sheet));
  sheet->addSubview(sheet->scrollView_);
  sheet->setRows(rows);

  if (itemCount >= 10) {
    sheet->pageControl_ = ui::make<ui::PageControl>(ui::Rect(0, gridHeight, kPageWidth, 20));
    // The page count stays zero until reloadData learns how many items the delegate has.
    sheet->pageControl_->setNumberOfPages(0);
    sheet->pageControl_->setCurrentPage(0);
    sheet->pageControl_->addTarget(ui::ControlEventValueChanged,
                                   bindWeak(weak, [](AWActionSheet& self) { self.changePage(*self.pageControl_); }));
    sheet->addSubview(sheet->pageControl_);
  }

  // A negative count reserves nothing.
  sheet->items_.reserve(static_cast<std::size_t>(itemCount > 0 ? itemCount : 0));
  sheet->IconDelegate_ = std::move(delegate);
  return sheet;
}

void AWActionSheet::showInView(ui::View& view) {
  ui::ActionSheet::showInView(view);
  reloadData();
}

void AWActionSheet::reloadData() {
  // Clearing the old cells first keeps repeated reloads from stacking duplicates.
  for (const auto& cell : items_) cell->removeFromSuperview();
  items_.clear();

  auto delegate = IconDelegate_.lock();
  if (!delegate) return;
  const int count = delegate->numberOfItemsInActionSheet();
  // With no delegate or no items, the grid stays empty at the height the factory gave it.
  if (count < 1) return;

  const int rows = rowsFor(count);
  // Only one or two rows resize the grid; for three rows it keeps its current height.
  if (rows < 3) setRows(rows);
  // Row centres sit at odd multiples of height / (2 × rows): with 2 rows and 210 points, that is y
  // = 52.5 and 157.5.
  const double divisor = 2.0 * rows;
  const double gridWidth = scrollView_->frame().width();
  const double gridHeight = scrollView_->frame().height();

  // Rounds up to whole pages, so 10 items make 2 pages.
  const int pages = (count + 8) / 9;
  scrollView_->setContentSize(ui::Size(kPageWidth * pages, gridHeight));
  if (pageControl_) {
    pageControl_->setNumberOfPages(pages);
    pageControl_->setCurrentPage(0);
  }

  auto weak = weakSelf();
  for (int i = 0; i < count; ++i) {
    // Example: item 13 is page 1, place 4, row 1, column 1, so x = 320 + 3 × 320 / 6 = 480.
    const int page = i / 9, place = i % 9;
    const int row = place / 3, column = place % 3;
    auto cell = delegate->cellForActionAtIndex(i);
    // A null cell is skipped and leaves its grid slot empty.
    if (!cell) continue;
    cell->setCenter(
        ui::Point(page * kPageWidth + (2 * column + 1) * gridWidth / 6, (2 * row + 1) * gridHeight / divisor));
    cell->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>(bindWeak(weak, &AWActionSheet::actionForItem)));
    scrollView_->addSubview(cell);
    items_.push_back(std::move(cell));
  }
}

void AWActionSheet::actionForItem(ui::GestureRecognizer& recognizer) {
  // Keeps the sheet alive through the delegate's reaction and the dismissal.
  auto keep = self();
  const auto* cell = dynamic_cast<const AWActionSheetCell*>(recognizer.view());
  if (!cell) return;
  // The index comes from the cell, not from its place in items_, so the delegate must set it (the
  // default is -1).
  const int index = cell->index;
  if (auto delegate = IconDelegate_.lock()) delegate->DidTapOnItemAtIndex(index);
  // Dismissing with index 0 reports the Cancel button.
  if (isVisible()) dismissWithClickedButtonIndex(0, true);
}

void AWActionSheet::changePage(ui::PageControl& control) {
  scrollView_->setContentOffset(ui::Point(control.currentPage() * kPageWidth, 0), false);
}

void AWActionSheet::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (!pageControl_) return;
  // The offset is truncated, so an offset of 640 shows page 2.
  pageControl_->setCurrentPage(static_cast<int>(scrollView.contentOffset().x / kPageWidth));
}
