#pragma once

#include <string>

#include "platform/ui/control.h"

namespace ui {

// A row of dots, one per page. A tap left of the middle moves one page back,
// right of it one page on, then the value-changed and touch-up-inside actions run.
class PageControl : public Control {
 public:
  using Control::Control;

  int numberOfPages() const { return pages_; }
  void setNumberOfPages(int n) {
    pages_ = n < 0 ? 0 : n;
    setCurrentPage(current_);
  }
  int currentPage() const { return current_; }
  // Kept within 0 .. numberOfPages - 1.
  void setCurrentPage(int p) { current_ = pages_ <= 0 ? 0 : (p < 0 ? 0 : (p >= pages_ ? pages_ - 1 : p)); }
  bool hidesForSinglePage() const { return hidesForSinglePage_; }
  void setHidesForSinglePage(bool on) { hidesForSinglePage_ = on; }
  const Color& pageIndicatorTintColor() const { return dotColor_; }
  void setPageIndicatorTintColor(Color c) { dotColor_ = c; }
  const Color& currentPageIndicatorTintColor() const { return currentDotColor_; }
  void setCurrentPageIndicatorTintColor(Color c) { currentDotColor_ = c; }

  bool touchUpInside(Point p) override;
  Size sizeThatFits(Size limit) const override {
    (void)limit;
    return Size(pages_ * 16.0, 36);
  }
  // "[page 2/3]" (pages counted from 1); nothing with no page, or one page when hidden for it.
  std::string renderLine() const override;

 private:
  int pages_ = 0, current_ = 0;
  bool hidesForSinglePage_ = false;
  Color dotColor_ = Color::white(1, 0.2), currentDotColor_ = Color::white();
};

}  // namespace ui
