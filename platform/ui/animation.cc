/*
 * Runs the changes at once and posts each completion as a delayed task on the main run loop. The
 * posted task ids are kept in a process-wide set, and each completion removes its own id when it
 * fires.
 */
#include "platform/ui/animation.h"

#include <memory>
#include <set>

#include "platform/base/run_loop.h"

namespace ui {

namespace {
std::set<base::TaskId>& pending() {
  static std::set<base::TaskId> ids;
  return ids;
}
}  // namespace

void animate(double duration, AnimationChanges changes, AnimationCompletion completion) {
  animate(duration, 0.0, AnimationOptionNone, std::move(changes), std::move(completion));
}

void animate(double duration, double delay, unsigned /*options*/, AnimationChanges changes,
             AnimationCompletion completion) {
  if (changes) changes();
  double total = (duration > 0 ? duration : 0) + (delay > 0 ? delay : 0);
  // The id is shared with the task so the task can erase itself. It is filled in only after
  // posting, which works because the task never runs inside this call.
  auto id = std::make_shared<base::TaskId>(0);
  *id = base::postDelayed(total, [id, completion = std::move(completion)] {
    pending().erase(*id);
    if (completion) completion(true);
  });
  pending().insert(*id);
}

void transitionWithView(View& /*view*/, double duration, unsigned options, AnimationChanges changes,
                        AnimationCompletion completion) {
  animate(duration, 0.0, options, std::move(changes), std::move(completion));
}

int animationsInFlight() {
  // Tasks dropped by a loop reset never run: forget them here.
  auto& ids = pending();
  for (auto it = ids.begin(); it != ids.end();)
    it = base::RunLoop::main().isPending(*it) ? std::next(it) : ids.erase(it);
  return static_cast<int>(ids.size());
}

}  // namespace ui
