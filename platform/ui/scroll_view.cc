/*
 * Scrolls by moving the bounds origin; each offset change made here goes through moveTo, which
 * marks layout, calls the contentOffsetDidChange hook and tells the delegate. Programmatic moves
 * (setContentOffset, scrollRectToVisible) and simulated finger input (drag, fling) share moveTo,
 * clamp and, when paging, pageOrigin. Finger input moves in a few clamped steps, then settles
 * through decelerateTo, which wraps one more move in the decelerating callbacks.
 */
#include "platform/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/touch.h"

namespace ui {

Point ScrollView::minContentOffset() const { return Point(-contentInset_.left, -contentInset_.top); }

Point ScrollView::maxContentOffset() const {
  Point lo = minContentOffset();
  double x = contentSize_.width - bounds().width() + contentInset_.right;
  double y = contentSize_.height - bounds().height() + contentInset_.bottom;
  // When content plus insets is smaller than the bounds, the maximum falls back to the minimum, so
  // std::clamp never gets an inverted range; e.g. content height 200 in bounds 480 with no insets
  // gives -280, raised to 0.
  return Point(std::max(lo.x, x), std::max(lo.y, y));
}

Point ScrollView::clamp(Point p) const {
  Point lo = minContentOffset(), hi = maxContentOffset();
  return Point(std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y));
}

void ScrollView::moveTo(Point p) {
  // Equal offsets return early, so a clamped step that cannot move sends no didScroll.
  if (p == contentOffset()) return;
  setBoundsOrigin(p);
  setNeedsLayout();
  contentOffsetDidChange();
  if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point p, bool animated) {
  auto keep = weak_from_this().lock();
  animation_.cancelAll();
  if (!animated) {
    moveTo(p);
    return;
  }
  if (p == contentOffset()) return;
  moveTo(p);
  animation_.after(kAnimationDuration, [this] {
    if (auto d = delegate()) d->scrollViewDidEndScrollingAnimation(*this);
  });
}

void ScrollView::scrollRectToVisible(Rect r, bool animated) {
  Rect b = bounds();
  Point target = b.origin;
  if (r.maxX() > b.maxX()) target.x = r.maxX() - b.width();
  // Minimum edges are checked after maximum edges, so a rect larger than the bounds ends with its
  // top-left corner shown.
  if (r.minX() < target.x) target.x = r.minX();
  if (r.maxY() > b.maxY()) target.y = r.maxY() - b.height();
  if (r.minY() < target.y) target.y = r.minY();
  setContentOffset(clamp(target), animated);
}

bool ScrollView::drag(double dx, double dy) {
  if (!scrollEnabled_ || !isShown() || !isUserInteractionEnabled() || inputHolder(*this)) return false;
  auto keep = weak_from_this().lock();
  animation_.cancelAll();
  // Directional lock zeroes the smaller axis and a tie keeps x; e.g. (10, -4) becomes (10, 0).
  if (directionalLock_) (std::abs(dx) >= std::abs(dy) ? dy : dx) = 0;
  Point start = contentOffset();
  dragging_ = true;
  if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
  constexpr int kSteps = 4;
  for (int i = 1; i <= kSteps; ++i) {
    // The finger's travel is split into four clamped steps; e.g. dy = -100 from offset 0 moves to
    // 25, 50, 75 and 100, one didScroll each, while steps stopped by the clamp send none.
    moveTo(clamp(Point(start.x - dx * i / kSteps, start.y - dy * i / kSteps)));
  }
  dragging_ = false;
  Point settle = paging_ ? pageOrigin(contentOffset(), 0, 0, Point()) : contentOffset();
  bool decelerate = settle != contentOffset();
  if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
  if (decelerate) decelerateTo(settle);
  return true;
}

bool ScrollView::fling(double dx, double dy) {
  if (!scrollEnabled_ || !isShown() || !isUserInteractionEnabled() || inputHolder(*this)) return false;
  auto keep = weak_from_this().lock();
  animation_.cancelAll();
  if (directionalLock_) (std::abs(dx) >= std::abs(dy) ? dy : dx) = 0;
  Point start = contentOffset();
  Point startPage = pageOrigin(start, 0, 0, Point());
  dragging_ = true;
  if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
  constexpr int kSteps = 2;
  for (int i = 1; i <= kSteps; ++i) {
    moveTo(clamp(Point(start.x - dx * i / kSteps, start.y - dy * i / kSteps)));
  }
  dragging_ = false;
  Point target;
  if (paging_) {
    auto dir = [](double d) { return d < 0 ? 1 : (d > 0 ? -1 : 0); };  // finger left: next page
    target = pageOrigin(contentOffset(), dir(dx), dir(dy), startPage);
  } else {
    target = clamp(Point(contentOffset().x - dx, contentOffset().y - dy));
  }
  if (auto d = delegate()) d->scrollViewDidEndDragging(*this, true);
  decelerateTo(target);
  return true;
}

// The page to settle on: with no direction the nearest page to `p`; with a
// direction the page next to `startPage` that way. Pages are the bounds' size.
Point ScrollView::pageOrigin(Point p, int dirX, int dirY, Point startPage) const {
  Size page = bounds().size;
  auto axis = [](double pos, double len, int dir, double startPos, double lo, double hi) {
    if (len <= 0) return pos;
    // Example: page width 320 and position 500 with no direction rounds to 640; direction 1 from
    // start page 320 also gives 640, then either is clamped to the range from min(0, lo) to hi.
    double result = dir == 0 ? std::round(pos / len) * len : startPos + dir * len;
    return std::clamp(result, lo, hi);
  };
  Point lo = minContentOffset(), hi = maxContentOffset();
  // Pages are whole multiples of the page size; the last one may be cut by the content's end.
  return Point(axis(p.x, page.width, dirX, startPage.x, std::min(0.0, lo.x), hi.x),
               axis(p.y, page.height, dirY, startPage.y, std::min(0.0, lo.y), hi.y));
}

void ScrollView::decelerateTo(Point target) {
  decelerating_ = true;
  if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
  moveTo(target);
  decelerating_ = false;
  if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
}

}  // namespace ui
