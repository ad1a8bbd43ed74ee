#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace ui {

// The visible views under `root` (itself included) that show something, one
// line each, top to bottom (by position in the root, then left to right, then
// tree order): "[label] text", "[button] title", "[image name]", "[field] text",
// "[row s.r] title | detail", "[page 2/3]", "[spinner]" and so on (each view's
// renderLine). Hidden views, views with alpha below 0.01, views clipped away
// by an ancestor, views outside the root's bounds and views wholly hidden under
// a navigation bar or an opaque view (uncoveredPart) are left out. Lays the tree out first.
std::vector<std::string> renderLines(const View& root);
// What the views drawn over `view` leave of `visible`, a part of it in window coordinates.
// Two kinds of view hide what lies beneath them, from the views before them in drawing order
// that do not hold them: a navigation bar hides the window's top down to its own lower edge
// (the status bar's band with it) across its width; an opaque view (an opaque background
// colour, drawn with its ancestors at full alpha) hides its own rectangle. A view partly under
// them keeps the largest strip of it outside each (the rows of a table scrolled under the bar
// keep what shows below it); a view wholly under them keeps nothing.
Rect uncoveredPart(const View& view, Rect visible);
// The part of `view` a person can see, in window coordinates: empty when it or a view above
// it is not shown; else its frame cut by the window, by every clipping view above it and by
// the bars and opaque views over it (uncoveredPart).
Rect visiblePart(const View& view);
// The bar or opaque view that hides the last of `view` when the views over it hide it wholly
// (visiblePart is empty while the window and the clipping views leave some of it); null
// otherwise.
std::shared_ptr<View> coveringView(const View& view);
// The same lines joined, each ending with "\n".
std::string renderView(const View& root);

}  // namespace ui
