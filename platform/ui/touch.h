#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace ui {

class ActionSheet;
class AlertView;

// An alert or a sheet on screen holds the input until it is answered: the application's
// visible alert takes every touch, key and gesture; the frontmost sheet takes all of them but
// those aimed at its own views (its buttons, its icon grid). Taps, pans, gesture recognisers,
// scrolling, typing and bar items all ask before they deliver.
struct InputHolder {
  std::shared_ptr<AlertView> alert;
  std::shared_ptr<ActionSheet> sheet;
  explicit operator bool() const { return alert || sheet; }
};
// What holds the input aimed at `target` (a view, or a window for input aimed at no one view
// of it); empty when `target` may take it.
InputHolder inputHolder(const View& target);

// What a tap did.
enum class TapResult {
  Nothing,        // nothing there, or nothing that reacts
  Control,        // a control's touch-up-inside (a button, a page control, a text field focused)
  Disabled,       // a disabled control swallowed it
  TextInput,      // a text view took the input focus
  Gesture,        // a tap gesture recogniser ran
  CellSelection,  // a table row or collection item was selected
  Held,           // an alert or a sheet holds the input: nothing was delivered
};
const char* toString(TapResult r);

// A tap at `p` (root coordinates) on the tree under `root` (usually the
// window). Lays the tree out, hit-tests, then delivers to the first of: the
// nearest control on the hit view or above it; else the nearest tap gesture
// recogniser that accepts the touch (one that does not cancel touches lets
// the tap go on to a cell); else the table or collection cell's selection.
// Nothing is delivered (Held) while an alert or a sheet holds the hit view's input.
TapResult tap(View& root, Point p, int taps = 1);
// A tap on the centre of `view` (as the user would: whatever is on top there gets it).
TapResult tapView(View& view);
// A tap at `p` (in `target`'s own coordinates) that only `target` and its subviews can be
// hit by, delivered as tap() delivers it (the controls, recognisers and cells from the hit
// view up through `target`'s ancestors). For a view the caller aims at on purpose, such as
// a navigation-bar item's custom view.
TapResult tapWithin(View& target, Point p, int taps = 1);

// A finger pan from `start` (root coordinates) by (dx, dy) in `steps` moves:
// the nearest pan recogniser that accepts it gets began/changed/ended; else the
// nearest scroll view is dragged. False when neither is there, or an alert or a sheet
// holds the input.
bool pan(View& root, Point start, double dx, double dy, int steps = 4);

// Whether the view is on screen: it and its ancestors are shown, and some of
// it lies inside the root's bounds and every clipping ancestor and outside the
// navigation bars drawn over it (ui::visiblePart).
bool isVisible(const View& view);

// The text a view shows ("" for none): a label's text, a button's current
// title, a text field's text (or placeholder when empty), a text view's text.
std::string displayedText(const View& view);

enum class TextMatch { Exact, Contains };
// Views under `root` (itself included) showing `text`, in tree order; only
// visible ones unless `visibleOnly` is false.
std::vector<std::shared_ptr<View>> findViewsWithText(View& root, const std::string& text,
                                                     TextMatch match = TextMatch::Exact, bool visibleOnly = true);
// The first of them, or null.
std::shared_ptr<View> findViewWithText(View& root, const std::string& text, TextMatch match = TextMatch::Exact,
                                       bool visibleOnly = true);

}  // namespace ui
