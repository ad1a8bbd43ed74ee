#pragma once

#include <functional>
#include <memory>

#include "platform/base/notification_center.h"
#include "platform/ui/geometry.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

// What the account forms (exchange, feedback) share about the keyboard: they watch it come
// and go, make room under their scroll view for it, and scroll the field being typed in above
// it; on a 568-point screen they move their rows down.
namespace formkeyboard {

// Calls `shown` on every "UIKeyboardDidShowNotification" and `willHide` on every
// "UIKeyboardWillHideNotification", for `owner` (its removeObserver drops both).
void observe(const void* owner, std::function<void(const base::Notification&)> shown,
             std::function<void(const base::Notification&)> willHide);

// The keyboard's height from its notification's end frame [x, y, width, height]; 0 when the
// notification carries none.
double heightOf(const base::Notification& note);

// Room for the keyboard under the scroll view's content and indicators (0: none).
void insetForKeyboard(ui::ScrollView& scroll, double height);

// Whether `outer` wholly contains `inner` (edges included).
bool containsRect(const ui::Rect& outer, const ui::Rect& inner);

// Scrolls so that `field` ends `margin` above the bottom of `visible`, unless it lies wholly
// inside it already.
void scrollIntoView(ui::ScrollView& scroll, const ui::Rect& visible, const ui::Rect& field, double margin = 0);

// Moves a view (when there is one) `dy` points down.
void moveDown(const std::shared_ptr<ui::View>& v, double dy);

}  // namespace formkeyboard
