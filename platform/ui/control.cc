/*
 * Computes the control's state bits, keeps its list of (events, action) pairs and dispatches
 * actions; touchUpInside feeds sendActions, which runs the matching actions over a copy of that
 * list.
 */
#include "platform/ui/control.h"

namespace ui {

unsigned Control::state() const {
  unsigned s = ControlStateNormal;
  if (highlighted_) s |= ControlStateHighlighted;
  if (!enabled_) s |= ControlStateDisabled;
  if (selected_) s |= ControlStateSelected;
  return s;
}

void Control::addTarget(unsigned events, Action action) {
  // An empty action or a zero event mask is dropped, so hasTargets never matches it.
  if (action && events) targets_.emplace_back(events, std::move(action));
}

bool Control::hasTargets(unsigned events) const {
  for (const auto& t : targets_) {
    if (t.first & events) return true;
  }
  return false;
}

void Control::sendActions(unsigned events) {
  auto keep = weak_from_this().lock();  // an action may remove the control
  auto targets = targets_;              // or change the targets
  for (const auto& t : targets) {
    if (t.first & events) t.second();
  }
}

bool Control::touchUpInside(Point p) {
  (void)p;
  if (!enabled_) return false;
  // An action added for both bits runs twice on one tap, once per call.
  sendActions(ControlEventTouchDown);
  sendActions(ControlEventTouchUpInside);
  return true;
}

}  // namespace ui
