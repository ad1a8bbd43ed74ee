#pragma once

#include <functional>
#include <memory>

#include "platform/base/notification_center.h"
#include "platform/ui/geometry.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

// What the account forms (exchange, feedback) share about the keyboard: they watch it come
// and go, make room under their scroll view for it, and scroll the field being typed in above
// it; on a 568-point screen they move their rows down, the last button furthest.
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

// A form's last button (the exchange's submit, the feedback's send), which moves `tallScreenDrop`
// points down on a 568-point screen. What the form puts under it (the page buttons, the service
// lines) starts a little below where the button ends there, on every screen: nothing lies under
// the moved button on a tall screen, and the form scrolls to it on a short one.
struct LastButton {
  static constexpr double kGapBelow = 6;
  double tallScreenDrop;

  // On a 568-point screen: moves the button (when there is one) down.
  void moveForTallScreen(const std::shared_ptr<ui::View>& button) const { moveDown(button, tallScreenDrop); }
  // The top of what lies under the button, from where the interface file placed it.
  double topBelow(const ui::View& button) const { return button.frame().maxY() + tallScreenDrop + kGapBelow; }
};

}  // namespace formkeyboard
