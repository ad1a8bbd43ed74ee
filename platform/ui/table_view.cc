/*
 * Implements a table cell holding a content view, labels, an image and optional background,
 * selected-background and accessory views, and a table that turns data-source counts and delegate
 * heights into per-section row positions. computeGeometry lays out headers, rows and footers as a
 * running y and sets the content size; tile then asks cells_ for the cells of the rows meeting the
 * bounds. Setters that change geometry either clear loaded_ or recompute at once, and the query
 * methods call ensureLoaded first so the first query runs reloadData.
 */
#include "platform/ui/table_view.h"

#include <algorithm>
#include <limits>


namespace ui {

// --- TableViewCell ---

TableViewCell::TableViewCell(TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : View(Rect(0, 0, 320, TableView::kDefaultRowHeight)),
      style_(style),
      reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(std::make_shared<View>(Rect(0, 0, 320, TableView::kDefaultRowHeight))),
      textLabel_(std::make_shared<Label>()),
      detailTextLabel_(std::make_shared<Label>()),
      imageView_(std::make_shared<ImageView>()) {
  setBackgroundColor(Color::white());
  textLabel_->setFont(Font::boldSystemFont(style == TableViewCellStyle::Subtitle ? 18 : 17));
  detailTextLabel_->setFont(Font(style == TableViewCellStyle::Subtitle ? 14 : 17));
  if (style == TableViewCellStyle::Value1) {
    detailTextLabel_->setTextAlignment(TextAlignment::Right);
    detailTextLabel_->setTextColor(Color::gray());
  }
  addSubview(contentView_);
  contentView_->addSubview(imageView_);
  contentView_->addSubview(textLabel_);
  // Default style never adds the detail label, and renderLine ignores its text for Default as
  // well.
  if (style != TableViewCellStyle::Default) contentView_->addSubview(detailTextLabel_);
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> v) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(v);
  // Index 0 puts the background under the content view and every other subview.
  if (backgroundView_) insertSubview(backgroundView_, 0);
  setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> v) {
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(v);
  // Reapplying the current state inserts or removes the new view as needed.
  setSelected(selected_);
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> v) {
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(v);
  if (accessoryView_) addSubview(accessoryView_);
  setNeedsLayout();
}

void TableViewCell::setSelected(bool selected, bool animated) {
  (void)animated;
  selected_ = selected;
  // The selected background shows under the content while selected or highlighted.
  bool show = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
  if (selectedBackgroundView_) {
    // Inserted below the content view only when not already a child, so repeated calls do not add
    // it twice.
    if (show && selectedBackgroundView_->superview() != this) {
      insertSubviewBelow(selectedBackgroundView_, *contentView_);
    } else if (!show) {
      selectedBackgroundView_->removeFromSuperview();
    }
  }
  textLabel_->setHighlighted(show);
  detailTextLabel_->setHighlighted(show);
  imageView_->setHighlighted(show);
  setNeedsLayout();
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
  highlighted_ = highlighted;
  // Routes through setSelected with the selection unchanged, so the labels and background follow
  // the new highlight.
  setSelected(selected_, animated);
}

void TableViewCell::layoutSubviews() {
  Rect b = bounds();
  bool accessory = accessoryView_ || accessoryType_ != TableViewCellAccessoryType::None;
  // A custom accessory takes its width plus a 15-point margin and a standard accessory type
  // reserves 33; e.g. a 320-wide cell with a 40-wide accessory view gets a 265-wide content view.
  double accessoryWidth = accessory ? (accessoryView_ ? accessoryView_->frame().width() + 15 : 33) : 0;
  contentView_->setFrame(Rect(0, 0, std::max(0.0, b.width() - accessoryWidth), b.height()));
  if (accessoryView_) {
    Rect f = accessoryView_->frame();
    accessoryView_->setFrame(Rect(b.width() - f.width() - 15, (b.height() - f.height()) / 2, f.width(), f.height()));
  }
  if (backgroundView_) backgroundView_->setFrame(b);
  if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);

  Rect c = contentView_->bounds();
  double x = 15;
  if (const auto& img = imageView_->image(); img && !img->empty()) {
    // An image with zero size is laid out as a square 10 points shorter than the content height,
    // e.g. 34 by 34 in a 44-high cell.
    Size s = img->size() == Size() ? Size(c.height() - 10, c.height() - 10) : img->size();
    imageView_->setFrame(Rect(15, (c.height() - s.height) / 2, s.width, s.height));
    x = imageView_->frame().maxX() + 15;
  } else {
    imageView_->setFrame(Rect());
  }
  // Text gets what remains after the leading inset and a 15-point right margin, never less than
  // zero.
  double w = std::max(0.0, c.width() - x - 15);
  double lh = textLabel_->font().lineHeight(), dh = detailTextLabel_->font().lineHeight();
  switch (style_) {
    case TableViewCellStyle::Default:
      textLabel_->setFrame(Rect(x, (c.height() - lh) / 2, w, lh));
      break;
    case TableViewCellStyle::Subtitle: {
      // Title and subtitle are centred together as one block.
      double top = (c.height() - lh - dh) / 2;
      textLabel_->setFrame(Rect(x, top, w, lh));
      detailTextLabel_->setFrame(Rect(x, top + lh, w, dh));
      break;
    }
    case TableViewCellStyle::Value1:
    case TableViewCellStyle::Value2:
      textLabel_->setFrame(Rect(x, (c.height() - lh) / 2, w / 2, lh));
      detailTextLabel_->setFrame(Rect(x + w / 2, (c.height() - dh) / 2, w / 2, dh));
      break;
  }
}

std::string TableViewCell::renderLine() const {
  std::string line = indexPath_ ? "[row " + indexPath_->toString() + "]" : "[cell]";
  std::string title = textLabel_->textOrEmpty();
  std::string detail = style_ == TableViewCellStyle::Default ? std::string() : detailTextLabel_->textOrEmpty();
  // A title or detail only shows when its label is shown; the cell checks this itself because
  // rendersSubview keeps both labels out of the renderer's walk.
  if (!title.empty() && textLabel_->isShown()) line += " " + title;
  if (!detail.empty() && detailTextLabel_->isShown()) line += " | " + detail;
  if (selected_) line += " (selected)";
  return line;
}

bool TableViewCell::rendersSubview(const View& child) const {
  // Excluding the labels keeps their text from appearing both in the row line and as lines of
  // their own.
  return &child != textLabel_.get() && &child != detailTextLabel_.get();
}

// --- TableView ---

namespace {

void unmarkRow(TableViewCell& cell) {
  cell.setSelected(false);
  cell.setHighlighted(false);
}

}  // namespace

TableView::TableView(Rect frame, TableViewStyle style) : ScrollView(frame), style_(style), cells_(unmarkRow) {
  if (style == TableViewStyle::Grouped) {
    sectionHeaderHeight_ = 10;
    sectionFooterHeight_ = 10;
  }
}

TableView::~TableView() = default;

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> d) {
  dataSource_ = std::move(d);
  loaded_ = false;
  setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> d) {
  // The delegate is also registered as the scroll delegate, so it hears scroll callbacks too;
  // clearing loaded_ makes the next layout reload, since heights and header views come from it.
  ScrollView::setDelegate(d);
  delegate_ = std::move(d);
  loaded_ = false;
  setNeedsLayout();
}

void TableView::setRowHeight(double h) {
  rowHeight_ = h;
  loaded_ = false;
  setNeedsLayout();
}

void TableView::setBackgroundView(std::shared_ptr<View> v) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(v);
  if (backgroundView_) {
    backgroundView_->setFrame(bounds());
    insertSubview(backgroundView_, 0);
  }
}

void TableView::setTableHeaderView(std::shared_ptr<View> v) {
  if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
  tableHeaderView_ = std::move(v);
  if (tableHeaderView_) addSubview(tableHeaderView_);
  // Only recomputes when already loaded; otherwise the first ensureLoaded does it.
  if (loaded_) {
    computeGeometry();
    tile();
  }
}

void TableView::setTableFooterView(std::shared_ptr<View> v) {
  if (tableFooterView_) tableFooterView_->removeFromSuperview();
  tableFooterView_ = std::move(v);
  if (tableFooterView_) addSubview(tableFooterView_);
  if (loaded_) {
    computeGeometry();
    tile();
  }
}

void TableView::setFrame(Rect frame) {
  // Only a change of size triggers recomputation, since header and row widths follow the bounds
  // width.
  bool resized = frame.size != this->frame().size;
  ScrollView::setFrame(frame);
  if (resized && loaded_) {
    computeGeometry();
    tile();
  }
}

void TableView::reloadData() {
  auto keep = weak_from_this().lock();
  // The selection is dropped before the rebuild, since its index path may no longer exist.
  cells_.giveBackAll();
  selected_.reset();
  loaded_ = true;
  computeGeometry();
  tile();
}

void TableView::ensureLoaded() {
  if (!loaded_) reloadData();
}

double TableView::headerHeight(int section, const std::shared_ptr<View>& view, bool hasTitle) {
  (void)section;
  double h = sectionHeaderHeight_;
  // The default height grows to fit a header view and to at least 22 with a title; e.g. default
  // 10, a 30-high view and a title give 30.
  if (view) h = std::max(h, view->frame().height());
  if (hasTitle) h = std::max(h, 22.0);
  return h;
}

void TableView::computeGeometry() {
  auto ds = dataSource();
  auto dg = delegate();
  // Old header and footer views are detached first because the delegate is asked again for every
  // section.
  for (auto& [s, v] : headerViews_) v->removeFromSuperview();
  for (auto& [s, v] : footerViews_) v->removeFromSuperview();
  headerViews_.clear();
  footerViews_.clear();
  sections_.clear();
  rowsInOrder_ = true;
  // Starts at the lowest double, so the first row can never count as out of order.
  double rowsEnd = std::numeric_limits<double>::lowest();
  double width = bounds().width();
  double y = 0;
  if (tableHeaderView_) {
    Rect f = tableHeaderView_->frame();
    tableHeaderView_->setFrame(Rect(0, 0, width, f.height()));
    y = f.height();
  }
  // A negative section count counts as zero; without a data source there are no sections.
  int count = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
  for (int s = 0; s < count; ++s) {
    Section sec;
    sec.top = y;
    auto headerView = dg ? dg->viewForHeaderInSection(*this, s) : nullptr;
    bool hasTitle = ds->titleForHeaderInSection(*this, s).has_value();
    // A negative delegate height means the default; header heights then come from headerHeight.
    double hh = dg ? dg->heightForHeaderInSection(*this, s) : -1;
    sec.header = hh >= 0 ? hh : headerHeight(s, headerView, hasTitle);
    if (headerView) {
      headerView->setFrame(Rect(0, y, width, sec.header));
      headerViews_[s] = headerView;
      addSubview(headerView);
    }
    y += sec.header;
    int rows = std::max(0, ds->numberOfRowsInSection(*this, s));
    for (int r = 0; r < rows; ++r) {
      double h = dg ? dg->heightForRowAtIndexPath(*this, IndexPath(s, r)) : -1;
      // A row falls back to rowHeight_ when there is no delegate or it gives a negative height.
      if (h < 0) h = rowHeight_;
      // Turns false once a row has a negative height or starts above the end of the previous row;
      // rowsIn then scans every row instead of searching.
      if (h < 0 || y < rowsEnd) rowsInOrder_ = false;
      rowsEnd = y + h;
      sec.rowTops.push_back(y);
      sec.rowHeights.push_back(h);
      y += h;
    }
    auto footerView = dg ? dg->viewForFooterInSection(*this, s) : nullptr;
    double fh = dg ? dg->heightForFooterInSection(*this, s) : -1;
    // The default footer height is sectionFooterHeight_ or the footer view's height, whichever is
    // larger.
    sec.footer = fh >= 0 ? fh : std::max(sectionFooterHeight_, footerView ? footerView->frame().height() : 0.0);
    if (footerView) {
      footerView->setFrame(Rect(0, y, width, sec.footer));
      footerViews_[s] = footerView;
      addSubview(footerView);
    }
    y += sec.footer;
    // The end of the last row in this or any earlier section; while rows are in order it never
    // decreases from one section to the next, which rowsIn's partition_point relies on.
    sec.rowsEnd = rowsEnd;
    sections_.push_back(std::move(sec));
  }
  if (tableFooterView_) {
    Rect f = tableFooterView_->frame();
    tableFooterView_->setFrame(Rect(0, y, width, f.height()));
    y += f.height();
  }
  setContentSize(Size(width, y));
}

void TableView::tile() {
  // tiling_ blocks re-entry: a willDisplayCell callback or a frame change can reach tile again
  // through layout or contentOffsetDidChange.
  if (tiling_ || !loaded_) return;
  tiling_ = true;
  auto keep = weak_from_this().lock();
  Rect visibleRect = bounds();
  auto ds = dataSource();
  cells_.tile(
      *this, rowsIn(visibleRect),
      [&](const IndexPath& ip) -> std::shared_ptr<TableViewCell> {
        if (!ds) return nullptr;
        auto cell = cells_.orEmpty(ds->cellForRowAtIndexPath(*this, ip), "TableView: no cell for row", ip);
        const auto& sec = sections_[std::size_t(ip.section)];
        cell->setFrame(
            Rect(0, sec.rowTops[std::size_t(ip.row)], visibleRect.width(), sec.rowHeights[std::size_t(ip.row)]));
        cell->setSelected(selected_ == ip);
        return cell;
      },
      [&](TableViewCell& cell, const IndexPath& ip) {
        if (auto dg = delegate()) dg->willDisplayCell(*this, cell, ip);
      });
  if (backgroundView_) {
    backgroundView_->setFrame(visibleRect);
    // The background follows the visible rect and goes back to index 0 after any new cells are
    // added.
    sendSubviewToBack(*backgroundView_);
  }
  tiling_ = false;
}

std::vector<IndexPath> TableView::rowsIn(const Rect& r) const {
  std::vector<IndexPath> rows;
  auto meets = [&](const Section& sec, std::size_t row) {
    return Rect(0, sec.rowTops[row], r.width(), sec.rowHeights[row]).intersects(r);
  };
  if (!rowsInOrder_) {
    for (int s = 0; s < int(sections_.size()); ++s) {
      const auto& sec = sections_[std::size_t(s)];
      for (std::size_t row = 0; row < sec.rowTops.size(); ++row)
        if (meets(sec, row)) rows.emplace_back(s, int(row));
    }
    return rows;
  }
  // Rows in order: those above the rectangle end at or above its top, those below start at
  // or below its bottom, so two binary searches find the few rows in between.
  const double top = r.minY(), bottom = r.maxY();
  auto firstSection = std::partition_point(sections_.begin(), sections_.end(),
                                           [top](const Section& sec) { return sec.rowsEnd <= top; });
  for (auto it = firstSection; it != sections_.end(); ++it) {
    const auto& sec = *it;
    if (sec.rowTops.empty()) continue;
    if (sec.rowTops.front() >= bottom) break;
    const int s = int(it - sections_.begin());
    // The first row that ends below the top.
    std::size_t row = 0, end = sec.rowTops.size();
    while (row < end) {
      const std::size_t mid = row + (end - row) / 2;
      // Example: rows at 0, 44 and 88, each 44 high, with top 50: row 0 ends at 44 and is skipped,
      // row 1 ends at 88 and is the first found.
      if (sec.rowTops[mid] + sec.rowHeights[mid] <= top)
        row = mid + 1;
      else
        end = mid;
    }
    for (; row < sec.rowTops.size() && sec.rowTops[row] < bottom; ++row)
      if (meets(sec, row)) rows.emplace_back(s, int(row));
  }
  return rows;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  return cells_.take(identifier);
}

void TableView::layoutSubviews() {
  ensureLoaded();
  tile();
}

void TableView::contentOffsetDidChange() { tile(); }

int TableView::numberOfSections() {
  ensureLoaded();
  return int(sections_.size());
}

int TableView::numberOfRowsInSection(int section) {
  ensureLoaded();
  if (section < 0 || section >= int(sections_.size())) return 0;
  return int(sections_[std::size_t(section)].rowTops.size());
}

bool TableView::validIndexPath(const IndexPath& ip) const {
  return ip.section >= 0 && ip.section < int(sections_.size()) && ip.row >= 0 &&
         ip.row < int(sections_[std::size_t(ip.section)].rowTops.size());
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& ip) {
  ensureLoaded();
  // An invalid path gives an empty rect, which scrollToRowAtIndexPath treats as nothing to do.
  if (!validIndexPath(ip)) return Rect();
  const auto& sec = sections_[std::size_t(ip.section)];
  return Rect(0, sec.rowTops[std::size_t(ip.row)], bounds().width(), sec.rowHeights[std::size_t(ip.row)]);
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& ip) {
  ensureLoaded();
  return cells_.cellAt(ip);
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
  ensureLoaded();
  return cells_.cells();
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
  ensureLoaded();
  return cells_.indexPaths();
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) { return cells_.indexPathOf(cell); }

void TableView::selectRowAtIndexPath(const IndexPath& ip, bool animated, TableViewScrollPosition position) {
  ensureLoaded();
  if (!validIndexPath(ip)) return;
  // The old row's cell, if tiled, is unmarked before the new path is stored; a row without a cell
  // takes its state from selected_ when tile makes its cell.
  if (selected_ && *selected_ != ip) {
    if (auto old = cellForRowAtIndexPath(*selected_)) old->setSelected(false, animated);
  }
  selected_ = ip;
  if (auto cell = cellForRowAtIndexPath(ip)) cell->setSelected(true, animated);
  if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(ip, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& ip, bool animated) {
  if (selected_ != ip) return;
  selected_.reset();
  if (auto cell = cellForRowAtIndexPath(ip)) cell->setSelected(false, animated);
}

void TableView::scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition position, bool animated) {
  Rect r = rectForRowAtIndexPath(ip);
  if (r.isEmpty()) return;
  double y = contentOffset().y;
  double h = bounds().height();
  switch (position) {
    case TableViewScrollPosition::Top:
      y = r.minY();
      break;
    case TableViewScrollPosition::Middle:
      // Example: a row from 88 to 132 in a 480-high table gives 110 - 240 = -130, which the clamp
      // below raises to the minimum offset.
      y = r.midY() - h / 2;
      break;
    case TableViewScrollPosition::Bottom:
      y = r.maxY() - h;
      break;
    case TableViewScrollPosition::None:
      // Moves only as far as needed; for a row taller than the bounds the bottom check runs last
      // and wins.
      if (r.minY() < y) y = r.minY();
      if (r.maxY() > y + h) y = r.maxY() - h;
      break;
  }
  y = std::clamp(y, minContentOffset().y, maxContentOffset().y);
  setContentOffset(Point(contentOffset().x, y), animated);
}

bool TableView::userSelectRow(const IndexPath& ip) {
  ensureLoaded();
  // User selection respects allowsSelection_; programmatic selectRowAtIndexPath does not.
  if (!allowsSelection_ || !validIndexPath(ip)) return false;
  auto keep = weak_from_this().lock();
  auto dg = delegate();
  if (selected_ && *selected_ != ip) {
    IndexPath old = *selected_;
    // The old row is deselected and reported before the new one is selected, so the delegate hears
    // didDeselect before didSelect.
    deselectRowAtIndexPath(old, false);
    if (dg) dg->didDeselectRowAtIndexPath(*this, old);
  }
  selectRowAtIndexPath(ip, false);
  // didSelect is sent even when the row was already selected.
  if (dg) dg->didSelectRowAtIndexPath(*this, ip);
  return true;
}

}  // namespace ui
