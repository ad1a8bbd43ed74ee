/*
 * Shared keyboard helpers for the forms. observe registers both callbacks on the default
 * notification center under one owner. heightOf reads a height that insetForKeyboard turns into
 * bottom padding. scrollIntoView uses containsRect so that it only moves a field that is not fully
 * visible.
 */
#include "account/form_keyboard.h"

#include <utility>

#include "platform/base/json.h"

namespace formkeyboard {

void observe(const void* owner, std::function<void(const base::Notification&)> shown,
             std::function<void(const base::Notification&)> willHide) {
  auto& center = base::NotificationCenter::defaultCenter();
  center.addObserver(owner, "UIKeyboardDidShowNotification", std::move(shown));
  center.addObserver(owner, "UIKeyboardWillHideNotification", std::move(willHide));
}

double heightOf(const base::Notification& note) {
  const base::Value frame = base::valueAt(note.userInfo, "endFrame");
  // Only a four-element array whose fourth element is a number counts: [0, 264, 320, 216] gives
  // 216, and anything else gives 0.
  if (frame && frame->is_array() && frame->size() == 4 && (*frame)[3].is_number()) return (*frame)[3].get<double>();
  return 0;
}

void insetForKeyboard(ui::ScrollView& scroll, double height) {
  scroll.setContentInset(ui::EdgeInsets(0, 0, height, 0));
  scroll.setScrollIndicatorInsets(ui::EdgeInsets(0, 0, height, 0));
}

bool containsRect(const ui::Rect& outer, const ui::Rect& inner) {
  return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
         inner.maxY() <= outer.maxY();
}

void scrollIntoView(ui::ScrollView& scroll, const ui::Rect& visible, const ui::Rect& field, double margin) {
  if (containsRect(visible, field)) return;
  // The offset puts the field's bottom margin points above the visible rect's bottom: y 285,
  // height 30, visible height 200 and margin 10 give offset 125.
  scroll.setContentOffset(ui::Point(0, field.y() + field.height() - visible.height() + margin), true);
}

void moveDown(const std::shared_ptr<ui::View>& v, double dy) {
  if (v) v->setFrame(v->frame().offsetBy(0, dy));
}

}  // namespace formkeyboard
