/*
 * Simulates user input on a view tree: taps, pans, and finding views by the text they show. tap(),
 * tapWithin() and tapView() lay the tree out and hit-test, then all hand the hit view to
 * deliverTap(). deliverTap() checks inputHolder() and walks the hit view and its ancestors in
 * three passes: first controls and editable text views, then tap recognisers, then cell selection.
 * pan() walks the same chain looking for a pan recogniser or a scroll view. findViewsWithText()
 * walks the tree depth first, comparing displayedText() with the wanted text.
 */
#include "platform/ui/touch.h"

#include "platform/ui/action_sheet.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"
#include "platform/ui/render.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"

namespace ui {

const char* toString(TapResult r) {
  switch (r) {
    case TapResult::Nothing:
      return "nothing";
    case TapResult::Control:
      return "control";
    case TapResult::Disabled:
      return "disabled";
    case TapResult::TextInput:
      return "text input";
    case TapResult::Gesture:
      return "gesture";
    case TapResult::CellSelection:
      return "cell selection";
    case TapResult::Held:
      return "held by an alert or a sheet";
  }
  return "nothing";
}

// The visible alert holds input for any target at all. A frontmost sheet holds only targets in its
// own root tree that are not inside the sheet, so a tap on one of the sheet's buttons passes while
// one on the covered content is held.
InputHolder inputHolder(const View& target) {
  if (auto alert = AlertQueue::shared().current()) return {alert, nullptr};
  auto sheet = ActionSheet::frontmost();
  if (sheet && sheet->rootView() == target.rootView() && !target.isDescendantOfView(sheet.get()))
    return {nullptr, sheet};
  return {};
}

namespace {

// Keeps the hit view and its ancestors alive while actions run (they may change the tree).
std::vector<std::shared_ptr<View>> chainOf(const std::shared_ptr<View>& hit) {
  std::vector<std::shared_ptr<View>> chain;
  // Hit view first, then each ancestor up to the root; shared_from_this() needs every one of them
  // to be owned by a shared_ptr.
  for (View* v = hit.get(); v; v = v->superview()) chain.push_back(v->shared_from_this());
  return chain;
}

// Delivers a tap at `p` (root coordinates) whose hit view is `hit`.
TapResult deliverTap(const std::shared_ptr<View>& hit, Point p, int taps) {
  // Checked before the chain is built, so a held tap reaches no view at all.
  if (inputHolder(*hit)) return TapResult::Held;
  auto chain = chainOf(hit);
  Touch touch{p, hit.get()};

  // First pass: the nearest control ends delivery whether or not it fires, so a disabled button
  // stops the tap from reaching a recogniser on its superview. The root point is converted into
  // the control's own coordinates.
  for (auto& v : chain) {
    if (auto* control = dynamic_cast<Control*>(v.get())) {
      return control->touchUpInside(v->convertPointFrom(p, nullptr)) ? TapResult::Control : TapResult::Disabled;
    }
    // A text view that is not editable is passed over, letting the tap reach its ancestors.
    if (auto* textView = dynamic_cast<TextView*>(v.get()); textView && textView->isEditable()) {
      textView->becomeFirstResponder();
      return TapResult::TextInput;
    }
  }

  // Second pass: at most one recogniser handles the tap. One that cancels touches ends delivery;
  // one that does not is remembered, and the cell pass still runs.
  bool gestured = false;
  for (auto& v : chain) {
    // A copy, so a handler that adds or removes recognisers does not disturb this loop.
    auto recognizers = v->gestureRecognizers();
    for (auto& g : recognizers) {
      auto* tapRecognizer = dynamic_cast<TapGestureRecognizer*>(g.get());
      if (tapRecognizer && tapRecognizer->handleTap(touch, taps)) {
        if (tapRecognizer->cancelsTouchesInView()) return TapResult::Gesture;
        gestured = true;
        break;
      }
    }
    if (gestured) break;
  }

  // Third pass: only the nearest cell counts, and only when its direct superview is its table or
  // collection view; a refused selection falls through to the result below.
  for (auto& v : chain) {
    if (auto* cell = dynamic_cast<TableViewCell*>(v.get())) {
      auto* table = dynamic_cast<TableView*>(cell->superview());
      if (!table) break;
      auto ip = table->indexPathForCell(*cell);
      if (ip && table->userSelectRow(*ip)) return TapResult::CellSelection;
      break;
    }
    if (auto* cell = dynamic_cast<CollectionViewCell*>(v.get())) {
      auto* grid = dynamic_cast<CollectionView*>(cell->superview());
      if (!grid) break;
      auto ip = grid->indexPathForCell(*cell);
      if (ip && grid->userSelectItem(*ip)) return TapResult::CellSelection;
      break;
    }
  }
  // Gesture when a non-cancelling recogniser ran and no cell was selected.
  return gestured ? TapResult::Gesture : TapResult::Nothing;
}

}  // namespace

TapResult tap(View& root, Point p, int taps) {
  // Layout first so hit-testing sees current frames.
  root.layoutIfNeeded();
  auto hit = root.hitTest(root.convertPointFrom(p, nullptr));
  if (!hit) return TapResult::Nothing;
  return deliverTap(hit, p, taps);
}

// Hit-testing starts at `target`, so views outside it cannot take the tap, but delivery still
// climbs every ancestor to the root; that is why the point is converted to root coordinates.
TapResult tapWithin(View& target, Point p, int taps) {
  target.rootView()->layoutIfNeeded();
  auto hit = target.hitTest(p);
  if (!hit) return TapResult::Nothing;
  return deliverTap(hit, target.convertPointTo(p, nullptr), taps);
}

TapResult tapView(View& view) {
  View* root = view.rootView();
  Rect b = view.bounds();
  // The bounds centre in root coordinates; whatever view lies on top there is hit, which may not
  // be `view` itself.
  Point centre = view.convertPointTo(b.center(), nullptr);
  return tap(*root, centre);
}

bool pan(View& root, Point start, double dx, double dy, int steps) {
  root.layoutIfNeeded();
  auto hit = root.hitTest(root.convertPointFrom(start, nullptr));
  if (!hit) return false;
  auto chain = chainOf(hit);
  Touch touch{start, hit.get()};
  // Steps below 1 become 1. Each move carries one step's share: dx 100 over 4 steps gives four
  // moves of 25.
  if (steps < 1) steps = 1;
  // For each view, its pan recognisers are tried before the view itself as a scroll view; a
  // recogniser whose begin() refuses is skipped, and a scroll view with scrolling disabled is
  // passed over.
  for (auto& v : chain) {
    auto recognizers = v->gestureRecognizers();
    for (auto& g : recognizers) {
      auto* panRecognizer = dynamic_cast<PanGestureRecognizer*>(g.get());
      if (!panRecognizer || !panRecognizer->begin(touch)) continue;
      auto keep = g;
      for (int i = 0; i < steps; ++i) panRecognizer->move(Point(dx / steps, dy / steps));
      panRecognizer->end();
      return true;
    }
    if (auto* scroll = dynamic_cast<ScrollView*>(v.get()); scroll && scroll->isScrollEnabled()) {
      return scroll->drag(dx, dy);
    }
  }
  return false;
}

bool isVisible(const View& view) { return !visiblePart(view).isEmpty(); }

// Any other kind of view shows "".
std::string displayedText(const View& view) {
  if (auto* b = dynamic_cast<const Button*>(&view)) return b->currentTitle().value_or(std::string());
  if (auto* l = dynamic_cast<const Label*>(&view)) return l->textOrEmpty();
  if (auto* f = dynamic_cast<const TextField*>(&view)) {
    // The placeholder shows only when the text is empty; an absent placeholder gives "".
    return f->text().empty() ? f->placeholder().value_or(std::string()) : f->text();
  }
  if (auto* t = dynamic_cast<const TextView*>(&view)) return t->text();
  return {};
}

namespace {
void collect(View& v, const std::string& text, TextMatch match, bool visibleOnly,
             std::vector<std::shared_ptr<View>>& out) {
  // With visibleOnly, a view that is not shown is pruned together with its whole subtree.
  if (visibleOnly && !v.isShown()) return;
  std::string shown = displayedText(v);
  // Contains never matches a view showing nothing, and Contains with an empty `text` matches every
  // view showing something.
  bool matches = match == TextMatch::Exact ? shown == text : (!shown.empty() && shown.find(text) != std::string::npos);
  if (matches && (!visibleOnly || isVisible(v))) out.push_back(v.shared_from_this());
  // A button's title label is the button itself for finding.
  if (dynamic_cast<Button*>(&v)) return;
  // Walks a copy of the subview list, in subview order, so results come parent first, then
  // children depth first.
  for (auto& child : std::vector<std::shared_ptr<View>>(v.subviews())) collect(*child, text, match, visibleOnly, out);
}
}  // namespace

std::vector<std::shared_ptr<View>> findViewsWithText(View& root, const std::string& text, TextMatch match,
                                                     bool visibleOnly) {
  root.layoutIfNeeded();
  std::vector<std::shared_ptr<View>> out;
  collect(root, text, match, visibleOnly, out);
  return out;
}

// The first in tree order: an ancestor comes before its descendants.
std::shared_ptr<View> findViewWithText(View& root, const std::string& text, TextMatch match, bool visibleOnly) {
  auto all = findViewsWithText(root, text, match, visibleOnly);
  return all.empty() ? nullptr : all.front();
}

}  // namespace ui
