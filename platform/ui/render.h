#pragma once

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
// a navigation bar (uncoveredPart) are left out. Lays the tree out first.
std::vector<std::string> renderLines(const View& root);
// What the navigation bars drawn over `view` leave of `visible`, a part of it in window
// coordinates. A bar hides the window's top down to its own lower edge (the status bar's
// band with it) across its width, from the views beneath it: those before it in drawing
// order that do not hold it. A view partly under a bar keeps the largest strip of it outside
// the bar (the rows of a table scrolled under the bar keep what shows below it); a view
// wholly under one keeps nothing.
Rect uncoveredPart(const View& view, Rect visible);
// The part of `view` a person can see, in window coordinates: empty when it or a view above
// it is not shown; else its frame cut by the window, by every clipping view above it and by
// the navigation bars over it (uncoveredPart).
Rect visiblePart(const View& view);
// The same lines joined, each ending with "\n".
std::string renderView(const View& root);

}  // namespace ui
