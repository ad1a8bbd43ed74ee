/*
 * Recognisers decide through accepts whether to take a touch: it checks that the recogniser is
 * enabled and attached, that no input holder has its view, and that the delegate agrees, and it
 * records the touch's window location. setState stores the new state and runs a copy of the
 * actions for Began, Changed, Ended and Cancelled. A tap goes straight to Ended. A pan goes to
 * Began, then to Changed on each move, then to Ended or Cancelled. Both return to Possible
 * afterwards, so the next gesture can start.
 */
#include "platform/ui/gesture_recognizer.h"

#include "platform/ui/touch.h"
#include "platform/ui/view.h"

namespace ui {

Point GestureRecognizer::locationInView(const View* v) const {
  // A null view means window coordinates, which is how location_ is stored.
  if (!v) return location_;
  return v->convertPointFrom(location_, nullptr);
}

bool GestureRecognizer::accepts(const Touch& touch) {
  if (!enabled_ || !view_ || inputHolder(*view_)) return false;
  // When a shared_ptr owns the recogniser, this keeps it alive while the delegate callbacks run;
  // otherwise keep is null.
  auto keep = weak_from_this().lock();
  if (auto d = delegate()) {
    if (!d->shouldReceiveTouch(*this, touch)) return false;
    // The location is stored before gestureRecognizerShouldBegin so that the delegate can read
    // locationInView there.
    location_ = touch.locationInWindow;
    if (!d->gestureRecognizerShouldBegin(*this)) return false;
  }
  location_ = touch.locationInWindow;
  return true;
}

void GestureRecognizer::setState(GestureState s) {
  state_ = s;
  if (s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended ||
      s == GestureState::Cancelled) {
    auto keep = weak_from_this().lock();  // an action may detach the recogniser
    // The loop runs over a copy, so an action that adds or removes targets does not invalidate it.
    auto actions = actions_;
    for (auto& a : actions) a(*this);
  }
}

bool TapGestureRecognizer::handleTap(const Touch& touch, int taps) {
  if (taps != tapsRequired_ || !accepts(touch)) return false;
  setState(GestureState::Ended);  // a tap is recognised at once
  // Returning to Possible lets the next tap be recognised; the actions do not run for Possible.
  setState(GestureState::Possible);
  return true;
}

bool PanGestureRecognizer::begin(const Touch& touch) {
  if (!accepts(touch)) return false;
  translation_ = Point();
  velocity_ = Point();
  setState(GestureState::Began);
  return true;
}

void PanGestureRecognizer::move(Point delta, double seconds) {
  // Moves outside an active pan are ignored.
  if (state() != GestureState::Began && state() != GestureState::Changed) return;
  translation_ = Point(translation_.x + delta.x, translation_.y + delta.y);
  location_ = Point(location_.x + delta.x, location_.y + delta.y);
  // A zero or negative interval keeps the previous velocity. For example, a delta of (8, 0) over
  // 0.016 s gives (500, 0) points per second.
  if (seconds > 0) velocity_ = Point(delta.x / seconds, delta.y / seconds);
  setState(GestureState::Changed);
}

void PanGestureRecognizer::end() {
  if (state() != GestureState::Began && state() != GestureState::Changed) return;
  setState(GestureState::Ended);
  setState(GestureState::Possible);
}

void PanGestureRecognizer::cancel() {
  if (state() != GestureState::Began && state() != GestureState::Changed) return;
  setState(GestureState::Cancelled);
  setState(GestureState::Possible);
}

}  // namespace ui
