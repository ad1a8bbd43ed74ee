#pragma once

#include <string>

#include "platform/ui/geometry.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

// What a person can do with a view on the screen, checked as the terminal driver would do it:
// whether it shows whole, and whether a finger at the middle of what shows of it reaches it with
// nothing laid over it.
namespace testsupport {

// The view's frame in window coordinates.
ui::Rect inWindow(const ui::View& v);

// "(x, y, width x height)", for failure messages.
std::string describe(ui::Rect r);

// Whether touches can reach the view at all: it and every view above it take them.
bool takesTouches(const ui::View& view);

// Whether the view shows from its top to its bottom: nothing of its height lies under the bars,
// below the screen or outside a clipping view (a scroll view) that holds it.
bool showsWholeHeight(const ui::View& view);

// Whether a finger at the middle of what shows of `target` reaches it: the window's hit test
// lands on it or inside it; for a view that takes no touches of its own (a label, a picture),
// on the view that holds it, so that nothing lies over it there.
bool takesATap(ui::Window& window, const ui::View& target);

// Scrolls `scroll` as a finger would, dragging it from the middle of what shows of it: back to
// its top, then up a quarter of its height at a time until `target` shows its whole height or
// the content goes no further. True when the target shows whole.
bool scrollUntilShownWhole(ui::Window& window, ui::ScrollView& scroll, const ui::View& target);

}  // namespace testsupport
