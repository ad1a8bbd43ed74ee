#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/ui/view.h"

namespace ui {

// Control events (bits, combinable with |).
enum ControlEvent : unsigned {
  ControlEventTouchDown = 1 << 0,
  ControlEventTouchUpInside = 1 << 6,
  ControlEventValueChanged = 1 << 12,
  ControlEventEditingDidBegin = 1 << 16,
  ControlEventEditingChanged = 1 << 17,
  ControlEventEditingDidEnd = 1 << 18,
  ControlEventEditingDidEndOnExit = 1 << 19,
  ControlEventAllEvents = 0xFFFFFFFFu,
};

// Control states (bits); Normal is none of them.
enum ControlState : unsigned {
  ControlStateNormal = 0,
  ControlStateHighlighted = 1 << 0,
  ControlStateDisabled = 1 << 1,
  ControlStateSelected = 1 << 2,
};

// A view that sends actions on events. The target-action pair is one callable
// that the owner binds (usually a lambda holding a weak reference to itself).
class Control : public View {
 public:
  using Action = std::function<void()>;
  using View::View;

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool on) {
    enabled_ = on;
    stateDidChange();
  }
  bool isSelected() const { return selected_; }
  void setSelected(bool on) {
    selected_ = on;
    stateDidChange();
  }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool on) {
    highlighted_ = on;
    stateDidChange();
  }
  unsigned state() const;

  // Runs `action` on every event in `events`, after the actions added earlier.
  void addTarget(unsigned events, Action action);
  void removeAllTargets() { targets_.clear(); }
  bool hasTargets(unsigned events) const;
  // Runs every action registered for any of `events`, in the order they were added.
  void sendActions(unsigned events);

  // A finger lifted inside the control at `p` (its bounds coordinates): the
  // default sends the touch-up-inside actions. Answers false when the control
  // did nothing (disabled).
  virtual bool touchUpInside(Point p);

 protected:
  // Called after enabled/selected/highlighted change.
  virtual void stateDidChange() {}

 private:
  bool enabled_ = true, selected_ = false, highlighted_ = false;
  std::vector<std::pair<unsigned, Action>> targets_;
};

}  // namespace ui
