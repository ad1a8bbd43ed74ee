#pragma once

#include <functional>

namespace ui {

// Options of an animation; only their presence is recorded (the headless layer draws
// no frames). Combine with |.
enum AnimationOptions : unsigned {
  AnimationOptionNone = 0,
  AnimationOptionCurveEaseInOut = 0,
  AnimationOptionCurveEaseIn = 1u << 0,
  AnimationOptionCurveEaseOut = 1u << 1,
  AnimationOptionCurveLinear = 1u << 2,
  AnimationOptionAllowUserInteraction = 1u << 3,
  AnimationOptionBeginFromCurrentState = 1u << 4,
  AnimationOptionTransitionCrossDissolve = 1u << 5,
  AnimationOptionTransitionFlipFromLeft = 1u << 6,
};

using AnimationChanges = std::function<void()>;
using AnimationCompletion = std::function<void(bool finished)>;

// Runs `changes` at once (the model values take their final values immediately) and
// the completion `delay + duration` seconds later on the main run loop with
// finished = true. The completion never runs inside this call, even for a zero
// duration. Completions hold what they capture until they run: capture weakly what
// may go away.
void animate(double duration, AnimationChanges changes, AnimationCompletion completion = {});
void animate(double duration, double delay, unsigned options, AnimationChanges changes,
             AnimationCompletion completion = {});

// A transition of one view's content (cross-dissolve and the like): the same timing.
class View;
void transitionWithView(View& view, double duration, unsigned options, AnimationChanges changes,
                        AnimationCompletion completion = {});

// Animations started and not yet completed (tests).
int animationsInFlight();

}  // namespace ui
