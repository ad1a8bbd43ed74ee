/*
 * Answers, for tests, what a finger could do with a view on the screen. It compares the visible
 * part from ui::visiblePart with the view's frame in window coordinates, hit-tests the centre of
 * that visible part, and pans a scroll view with ui::pan until showsWholeHeight holds.
 */
#include "tests/support/screen_checks.h"

#include "platform/ui/render.h"
#include "platform/ui/touch.h"

namespace testsupport {

ui::Rect inWindow(const ui::View& v) { return v.convertRectTo(v.bounds(), nullptr); }

std::string describe(ui::Rect r) {
  return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ", " + std::to_string(r.width()) + " x " +
         std::to_string(r.height()) + ")";
}

bool takesTouches(const ui::View& view) {
  for (const ui::View* v = &view; v; v = v->superview())
    if (!v->isUserInteractionEnabled()) return false;
  return true;
}

bool showsWholeHeight(const ui::View& view) {
  const ui::Rect frame = inWindow(view), shown = ui::visiblePart(view);
  // Only the top and bottom edges are compared, so a view cut off at its sides still counts as
  // shown whole.
  return shown.minY() == frame.minY() && shown.maxY() == frame.maxY();
}

bool takesATap(ui::Window& window, const ui::View& target) {
  const ui::Rect shown = ui::visiblePart(target);
  if (shown.isEmpty()) return false;
  const auto hit = window.hitTest(window.convertPointFrom(shown.center(), nullptr));
  if (!hit) return false;
  if (hit.get() == &target || hit->isDescendantOfView(&target)) return true;
  // A hit that is neither the target nor inside it passes only when it holds the target and some
  // view between them refuses touches. The touch then falls through to the holder, which means
  // nothing is laid over the target.
  if (!target.isDescendantOfView(hit.get())) return false;
  for (const ui::View* v = &target; v != hit.get(); v = v->superview())
    if (!v->isUserInteractionEnabled()) return true;
  return false;
}

bool scrollUntilShownWhole(ui::Window& window, ui::ScrollView& scroll, const ui::View& target) {
  const ui::Rect shown = ui::visiblePart(scroll);
  if (shown.isEmpty()) return false;
  // A pan down by the whole content height plus one screenful brings the content back to its top,
  // whatever offset it started at.
  ui::pan(window, shown.center(), 0, scroll.contentSize().height + shown.height());
  while (!showsWholeHeight(target)) {
    const double before = scroll.contentOffset().y;
    // Stops with false when a pan fails or leaves the offset where it was, so content that can
    // scroll no further cannot loop forever.
    if (!ui::pan(window, shown.center(), 0, -shown.height() / 4) || scroll.contentOffset().y == before) return false;
  }
  return true;
}

}  // namespace testsupport
