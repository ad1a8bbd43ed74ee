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
// by an ancestor and views outside the root's bounds are left out. Lays the
// tree out first.
std::vector<std::string> renderLines(const View& root);
// The same lines joined, each ending with "\n".
std::string renderView(const View& root);

}  // namespace ui
