#pragma once

#include <memory>

#include "platform/base/run_loop.h"
#include "platform/ui/view.h"

namespace ui {

class ScrollView;

// Every method is optional.
class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView& s) { (void)s; }
  virtual void scrollViewWillBeginDragging(ScrollView& s) { (void)s; }
  virtual void scrollViewDidEndDragging(ScrollView& s, bool decelerate) { (void)s, (void)decelerate; }
  virtual void scrollViewWillBeginDecelerating(ScrollView& s) { (void)s; }
  virtual void scrollViewDidEndDecelerating(ScrollView& s) { (void)s; }
  virtual void scrollViewDidEndScrollingAnimation(ScrollView& s) { (void)s; }
};

// A view whose content (its subviews) is larger than itself and moves under
// it. The content offset is the bounds origin: a subview at content position
// (x, y) shows at (x, y) - contentOffset. Clips to its bounds.
class ScrollView : public View {
 public:
  static constexpr double kAnimationDuration = 0.3;

  ScrollView() { setClipsToBounds(true); }
  explicit ScrollView(Rect frame) : View(frame) { setClipsToBounds(true); }

  Size contentSize() const { return contentSize_; }
  void setContentSize(Size s) {
    contentSize_ = s;
    setNeedsLayout();
  }
  Point contentOffset() const { return bounds().origin; }
  // Moves the content. Animated: the offset is set at once (one didScroll) and
  // scrollViewDidEndScrollingAnimation follows after 0.3 s of loop time; a
  // move to the current offset does nothing.
  void setContentOffset(Point p, bool animated = false);
  const EdgeInsets& contentInset() const { return contentInset_; }
  void setContentInset(EdgeInsets e) { contentInset_ = e; }
  const EdgeInsets& scrollIndicatorInsets() const { return indicatorInsets_; }
  void setScrollIndicatorInsets(EdgeInsets e) { indicatorInsets_ = e; }
  bool isPagingEnabled() const { return paging_; }
  void setPagingEnabled(bool on) { paging_ = on; }
  bool showsHorizontalScrollIndicator() const { return showsH_; }
  void setShowsHorizontalScrollIndicator(bool on) { showsH_ = on; }
  bool showsVerticalScrollIndicator() const { return showsV_; }
  void setShowsVerticalScrollIndicator(bool on) { showsV_ = on; }
  bool bounces() const { return bounces_; }
  void setBounces(bool on) { bounces_ = on; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool on) { scrollEnabled_ = on; }
  bool isDirectionalLockEnabled() const { return directionalLock_; }
  void setDirectionalLockEnabled(bool on) { directionalLock_ = on; }
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool on) { scrollsToTop_ = on; }
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }
  // Scrolls as little as needed to show `r` (content coordinates).
  void scrollRectToVisible(Rect r, bool animated);

  std::shared_ptr<ScrollViewDelegate> delegate() const { return scrollDelegate_.lock(); }
  void setDelegate(std::weak_ptr<ScrollViewDelegate> d) { scrollDelegate_ = std::move(d); }

  // The offsets the user can reach: from -inset to content size - bounds + inset.
  Point minContentOffset() const;
  Point maxContentOffset() const;

  // --- the user's finger (tests and the driver) ---
  // The finger moves by (dx, dy) (the content follows it, so the offset changes
  // by -dx, -dy, kept within reach) and lifts: willBeginDragging, didScroll per
  // step, didEndDragging. When paging, the content then settles on the nearest
  // page (didEndDragging(true), didScroll, didEndDecelerating).
  // False (nothing happens) when scrolling is off or an alert or a sheet holds the input.
  bool drag(double dx, double dy);
  // A quick flick of (dx, dy): as drag, then the content keeps moving. When
  // paging it ends on the next page in the flick's direction (one page at
  // most); otherwise it glides as far again. Ends with didEndDecelerating.
  bool fling(double dx, double dy);

 protected:
  // Called after every change of the offset (before didScroll).
  virtual void contentOffsetDidChange() {}

 private:
  void moveTo(Point p);  // sets the offset, didScroll
  Point clamp(Point p) const;
  Point pageOrigin(Point p, int dirX, int dirY, Point startPage) const;
  void decelerateTo(Point target);

  Size contentSize_;
  EdgeInsets contentInset_, indicatorInsets_;
  bool paging_ = false, showsH_ = true, showsV_ = true, bounces_ = true, scrollEnabled_ = true;
  bool directionalLock_ = false, scrollsToTop_ = true;
  bool dragging_ = false, decelerating_ = false;
  std::weak_ptr<ScrollViewDelegate> scrollDelegate_;
  base::DelayedCalls animation_;
};

}  // namespace ui
