/*
 * Steps the page on a tap and renders the current page as text.
 */
#include "platform/ui/page_control.h"

namespace ui {

bool PageControl::touchUpInside(Point p) {
  if (!isEnabled() || pages_ <= 0) return false;
  auto keep = weak_from_this().lock();
  // setCurrentPage clamps the step: a left tap on page 0 stays at 0 but still sends both actions.
  setCurrentPage(p.x < bounds().midX() ? current_ - 1 : current_ + 1);
  sendActions(ControlEventValueChanged);
  sendActions(ControlEventTouchUpInside);
  return true;
}

std::string PageControl::renderLine() const {
  if (pages_ <= 0 || (pages_ == 1 && hidesForSinglePage_)) return {};
  return "[page " + std::to_string(current_ + 1) + "/" + std::to_string(pages_) + "]";
}

}  // namespace ui
