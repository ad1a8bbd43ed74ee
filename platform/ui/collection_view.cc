/*
 * Lays out a flow collection view and keeps its on-screen cells in step with the scroll position.
 * computeGeometry asks the data source and delegate for counts, sizes and insets, packs the items
 * into lines and stores every item frame along with each line's extent. tile asks itemsIn for the
 * index paths that meet the bounds and hands them to the CellRecycler. Loading is lazy: a new data
 * source or delegate clears loaded_, and layout and the accessors reload through ensureLoaded.
 * Selection is a set of index paths, applied to cells as they are placed.
 */
#include "platform/ui/collection_view.h"

#include <algorithm>

#include "platform/base/log.h"

namespace ui {

// --- CollectionViewCell ---

CollectionViewCell::CollectionViewCell(Rect frame) : View(frame), contentView_(std::make_shared<View>()) {
  addSubview(contentView_);
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> v) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(v);
  // Index 0 puts the background view behind the content view.
  if (backgroundView_) insertSubview(backgroundView_, 0);
  setNeedsLayout();
}

void CollectionViewCell::layoutSubviews() {
  contentView_->setFrame(bounds());
  if (backgroundView_) backgroundView_->setFrame(bounds());
}

std::string CollectionViewCell::renderLine() const {
  // Only a cell the recycler has tied to an index path renders a line; pooled cells render
  // nothing.
  return indexPath_ ? "[item " + indexPath_->toString() + "]" : std::string();
}

// --- CollectionView ---

namespace {

void unmarkItem(CollectionViewCell& cell) { cell.setSelected(false); }

}  // namespace

CollectionView::CollectionView(Rect frame, CollectionViewFlowLayout layout)
    : ScrollView(frame), layout_(layout), cells_(unmarkItem) {}

void CollectionView::setCollectionViewLayout(CollectionViewFlowLayout layout) {
  layout_ = layout;
  // Before the first load, the new layout is simply used by the coming reload.
  if (loaded_) {
    computeGeometry();
    tile();
  }
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> d) {
  dataSource_ = std::move(d);
  // Marks the data stale; the next layout pass or accessor reloads everything.
  loaded_ = false;
  setNeedsLayout();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> d) {
  ScrollView::setDelegate(d);
  delegate_ = std::move(d);
  loaded_ = false;
  setNeedsLayout();
}

void CollectionView::registerClass(const std::string& identifier, CellFactory factory) {
  factories_[identifier] = std::move(factory);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(
    const std::string& identifier, const IndexPath& ip) {
  (void)ip;
  // A pooled cell is reused first. Otherwise the registered factory builds one and stamps it with
  // the identifier, so it can enter the pool when it leaves the screen. An unknown identifier is
  // logged and gives null.
  if (auto cell = cells_.take(identifier)) return cell;
  auto f = factories_.find(identifier);
  if (f == factories_.end() || !f->second) {
    base::log("CollectionView: no cell class registered for \"" + identifier + "\"");
    return nullptr;
  }
  auto cell = f->second();
  if (cell) cell->reuseIdentifier_ = identifier;
  return cell;
}

void CollectionView::reloadData() {
  // The strong reference keeps the view alive through the data-source callbacks, even if one of
  // them drops every other reference.
  auto keep = weak_from_this().lock();
  cells_.giveBackAll();
  selected_.clear();
  loaded_ = true;
  computeGeometry();
  tile();
}

void CollectionView::ensureLoaded() {
  if (!loaded_) reloadData();
}

void CollectionView::setFrame(Rect frame) {
  // Only a size change recomputes the geometry; a move keeps the frames as they are.
  bool resized = frame.size != this->frame().size;
  ScrollView::setFrame(frame);
  if (resized && loaded_) {
    computeGeometry();
    tile();
  }
}

void CollectionView::computeGeometry() {
  frames_.clear();
  lines_.clear();
  linesInOrder_ = true;
  auto ds = dataSource();
  auto dg = delegate();
  bool vertical = layout_.scrollDirection == ScrollDirection::Vertical;
  // Work in (along-the-line, across-lines) coordinates, then map back.
  auto mk = [&](double along, double across, Size s) {
    return vertical ? Rect(along, across, s.width, s.height) : Rect(across, along, s.width, s.height);
  };
  // The line length is the bounds width for vertical scrolling and the height for horizontal
  // scrolling; room is that length less the section's start and end insets.
  double lineLength = vertical ? bounds().width() : bounds().height();
  double across = 0;
  int sections = ds ? std::max(0, ds->numberOfSectionsInCollectionView(*this)) : 0;
  for (int s = 0; s < sections; ++s) {
    EdgeInsets in = layout_.sectionInset;
    if (dg) {
      if (auto custom = dg->insetForSectionAtIndex(*this, s)) in = *custom;
    }
    double startIn = vertical ? in.left : in.top, endIn = vertical ? in.right : in.bottom;
    double beforeIn = vertical ? in.top : in.left, afterIn = vertical ? in.bottom : in.right;
    double room = lineLength - startIn - endIn;
    int count = std::max(0, ds->numberOfItemsInSection(*this, s));
    std::vector<Size> sizes;
    for (int i = 0; i < count; ++i) {
      std::optional<Size> sz = dg ? dg->sizeForItemAtIndexPath(*this, IndexPath(s, i)) : std::nullopt;
      sizes.push_back(sz.value_or(layout_.itemSize));
    }
    std::vector<Rect> frames(static_cast<std::size_t>(count));
    across += beforeIn;
    double lastGap = layout_.minimumInteritemSpacing;
    std::size_t i = 0;
    bool firstLine = true;
    while (i < sizes.size()) {
      if (!firstLine) across += layout_.minimumLineSpacing;
      firstLine = false;
      // Fill one line.
      std::size_t begin = i;
      double used = 0, thickness = 0;
      // Items join a line while they fit. The first item always goes in, even if it is longer than
      // room, so no line is empty. Example: room 330, items 100 long, spacing 10: needs of 100,
      // 210 and 320 fit; 430 breaks, so the line holds three.
      while (i < sizes.size()) {
        double len = vertical ? sizes[i].width : sizes[i].height;
        double need = used + (i > begin ? layout_.minimumInteritemSpacing : 0) + len;
        if (i > begin && need > room) break;
        used = need;
        thickness = std::max(thickness, vertical ? sizes[i].height : sizes[i].width);
        ++i;
      }
      std::size_t n = i - begin;
      // The spacing is taken back out, leaving the items' own total length: 300 in the example.
      double itemsLen = used - double(n - 1) * layout_.minimumInteritemSpacing;
      double gap = layout_.minimumInteritemSpacing;
      if (n > 1 && i < sizes.size()) {
        // A full line spreads its spare room evenly: (330 − 300) / 2 gives a gap of 15, so the
        // items start at start, start + 115 and start + 230.
        gap = (room - itemsLen) / double(n - 1);  // a full line spreads its spare room
        lastGap = gap;
      } else if (n > 1) {
        // This gap is never below the minimum spacing, because the items fitted with that spacing.
        // A section of one line therefore keeps the minimum.
        gap = std::min(lastGap, (room - itemsLen) / double(n - 1));  // the last line keeps the grid
      }
      // The line's extent also takes in the frames themselves, so that no rounding puts an item outside it.
      Line line{s, begin, i, across, across + thickness};
      double along = startIn;
      for (std::size_t k = begin; k < i; ++k) {
        double len = vertical ? sizes[k].width : sizes[k].height;
        double thick = vertical ? sizes[k].height : sizes[k].width;
        const Rect& f = frames[k] = mk(along, across + (thickness - thick) / 2, sizes[k]);
        along += len + gap;
        if (f.isEmpty()) continue;
        line.start = std::min(line.start, vertical ? f.minY() : f.minX());
        line.finish = std::max(line.finish, vertical ? f.maxY() : f.maxX());
      }
      // The lines count as ordered only while each starts at or after the previous one's finish;
      // otherwise itemsIn scans every frame.
      if (!lines_.empty() && line.start < lines_.back().finish) linesInOrder_ = false;
      lines_.push_back(line);
      across += thickness;
    }
    across += afterIn;
    frames_.push_back(std::move(frames));
  }
  setContentSize(vertical ? Size(bounds().width(), across) : Size(across, bounds().height()));
}

void CollectionView::tile() {
  // tiling_ stops a nested tile from running inside this one. Before loading there are no frames
  // to place.
  if (tiling_ || !loaded_) return;
  tiling_ = true;
  auto keep = weak_from_this().lock();
  auto ds = dataSource();
  cells_.tile(
      *this, itemsIn(bounds()),
      [&](const IndexPath& ip) -> std::shared_ptr<CollectionViewCell> {
        if (!ds) return nullptr;
        auto cell = cells_.orEmpty(ds->cellForItemAtIndexPath(*this, ip), "CollectionView: no cell for item", ip);
        // The path comes from itemsIn, so it indexes frames_ within range.
        cell->setFrame(frames_[std::size_t(ip.section)][std::size_t(ip.row)]);
        cell->setSelected(selected_.count(ip) > 0);
        return cell;
      },
      [](CollectionViewCell&, const IndexPath&) {});
  tiling_ = false;
}

std::vector<IndexPath> CollectionView::itemsIn(const Rect& r) const {
  std::vector<IndexPath> items;
  if (!linesInOrder_) {
    for (int s = 0; s < int(frames_.size()); ++s)
      for (int i = 0; i < int(frames_[std::size_t(s)].size()); ++i)
        if (frames_[std::size_t(s)][std::size_t(i)].intersects(r)) items.emplace_back(s, i);
    return items;
  }
  // Every item lies within its line, and the lines follow each other: the lines before the
  // rectangle end at or before its near edge, the lines after start at or past its far edge.
  const bool vertical = layout_.scrollDirection == ScrollDirection::Vertical;
  const double nearEdge = vertical ? r.minY() : r.minX(), farEdge = vertical ? r.maxY() : r.maxX();
  auto line =
      std::partition_point(lines_.begin(), lines_.end(), [nearEdge](const Line& l) { return l.finish <= nearEdge; });
  for (; line != lines_.end() && line->start < farEdge; ++line) {
    const auto& frames = frames_[std::size_t(line->section)];
    for (std::size_t i = line->begin; i < line->end; ++i)
      if (frames[i].intersects(r)) items.emplace_back(line->section, int(i));
  }
  return items;
}

void CollectionView::layoutSubviews() {
  ensureLoaded();
  tile();
}

void CollectionView::contentOffsetDidChange() { tile(); }

int CollectionView::numberOfSections() {
  ensureLoaded();
  return int(frames_.size());
}

int CollectionView::numberOfItemsInSection(int section) {
  ensureLoaded();
  // An out-of-range section gives 0 items, which also makes frameForItemAtIndexPath and selection
  // reject the path.
  if (section < 0 || section >= int(frames_.size())) return 0;
  return int(frames_[std::size_t(section)].size());
}

Rect CollectionView::frameForItemAtIndexPath(const IndexPath& ip) {
  if (ip.row < 0 || ip.row >= numberOfItemsInSection(ip.section)) return Rect();
  return frames_[std::size_t(ip.section)][std::size_t(ip.row)];
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& ip) {
  ensureLoaded();
  return cells_.cellAt(ip);
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
  ensureLoaded();
  return cells_.cells();
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
  ensureLoaded();
  return cells_.indexPaths();
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) {
  return cells_.indexPathOf(cell);
}

void CollectionView::selectItemAtIndexPath(const IndexPath& ip, bool animated) {
  (void)animated;
  if (ip.row < 0 || ip.row >= numberOfItemsInSection(ip.section)) return;
  // The loop walks a copy, because deselecting erases from selected_. At most one item stays
  // selected, and no delegate is told.
  for (const auto& old : std::set<IndexPath>(selected_)) deselectItemAtIndexPath(old, false);
  selected_.insert(ip);
  if (auto c = cellForItemAtIndexPath(ip)) c->setSelected(true);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& ip, bool animated) {
  (void)animated;
  // A path that was not selected needs nothing done.
  if (!selected_.erase(ip)) return;
  if (auto c = cellForItemAtIndexPath(ip)) c->setSelected(false);
}

bool CollectionView::userSelectItem(const IndexPath& ip) {
  // Disabled selection or an out-of-range path refuses without asking the delegate.
  if (!allowsSelection_ || ip.row < 0 || ip.row >= numberOfItemsInSection(ip.section)) return false;
  auto keep = weak_from_this().lock();
  auto dg = delegate();
  if (dg && !dg->shouldSelectItemAtIndexPath(*this, ip)) return false;
  for (const auto& old : std::set<IndexPath>(selected_)) {
    // The tapped path is skipped here, so the delegate gets no deselect call for it, even though
    // selectItemAtIndexPath clears and re-adds it.
    if (old == ip) continue;
    deselectItemAtIndexPath(old, false);
    if (dg) dg->didDeselectItemAtIndexPath(*this, old);
  }
  selectItemAtIndexPath(ip, false);
  if (dg) dg->didSelectItemAtIndexPath(*this, ip);
  return true;
}

}  // namespace ui
