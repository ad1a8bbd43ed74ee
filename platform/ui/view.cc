/*
 * Implements View: frames with autoresizing, the owning subview tree with its move notifications,
 * coordinate conversion, layout passes, hit-testing, recogniser attachment and the first
 * responder, plus one simulated keyboard for the whole process. Each tree keeps its first
 * responder as a weak pointer on its root, so a root has at most one. becomeFirstResponder() and
 * resign() show and hide the keyboard, posting will/did notifications through the default
 * NotificationCenter. A switching counter keeps the keyboard up while focus passes from one typing
 * view to another, and refreshedKeyboard() drops it silently once its owner is gone. textWidth()
 * and textHeight() give rough text sizes.
 */
#include "platform/ui/view.h"

#include <algorithm>

#include "platform/base/notification_center.h"
#include "platform/base/utf8.h"
#include "platform/ui/gesture_recognizer.h"

namespace ui {

namespace {

constexpr double kDefaultKeyboardHeight = 216;

// The keyboard's only state; `owner` is weak so the keyboard never keeps a view alive.
struct KeyboardState {
  bool visible = false;
  double height = kDefaultKeyboardHeight;
  Rect frame;
  int switching = 0;          // >0 while one responder hands over to another
  std::weak_ptr<View> owner;  // the responder the keyboard came up for
};

KeyboardState& keyboard() {
  // A function-local static, made on first use and shared by every tree.
  static KeyboardState state;
  return state;
}

KeyboardState& refreshedKeyboard() {
  auto& state = keyboard();
  // A keyboard whose responder went away with its tree (a window torn down
  // while editing) is gone too, without notifications.
  if (state.visible && state.switching == 0) {
    // Not checked during a hand-over, when the old owner has just resigned but the new one is not
    // yet set.
    auto owner = state.owner.lock();
    if (!owner || !owner->isFirstResponder()) {
      state.visible = false;
      state.frame = Rect();
      state.owner.reset();
    }
  }
  return state;
}

void postKeyboard(const char* will, const char* did, const Rect& frame) {
  // endFrame is [x, y, width, height]; both notifications carry one payload, have no sender and
  // are posted back to back.
  base::Json info = {{"endFrame", {frame.x(), frame.y(), frame.width(), frame.height()}}, {"duration", 0.25}};
  base::NotificationCenter::defaultCenter().post(will, nullptr, info);
  base::NotificationCenter::defaultCenter().post(did, nullptr, info);
}

void showKeyboard(const View& root, std::weak_ptr<View> owner) {
  auto& k = keyboard();
  k.owner = std::move(owner);
  Rect screen = root.bounds();
  // Full width at the bottom of the root's bounds: bounds of 320×568 and a height of 216 give (0,
  // 352, 320, 216). Empty bounds fall back to 320×568.
  if (screen.isEmpty()) screen = Rect(0, 0, 320, 568);
  k.frame = Rect(0, screen.height() - k.height, screen.width(), k.height);
  k.visible = true;
  postKeyboard("UIKeyboardWillShowNotification", "UIKeyboardDidShowNotification", k.frame);
}

void hideKeyboard() {
  auto& k = keyboard();
  // Copied before clearing, so the hide notifications carry the frame the keyboard had.
  Rect frame = k.frame;
  k.visible = false;
  k.frame = Rect();
  k.owner.reset();
  postKeyboard("UIKeyboardWillHideNotification", "UIKeyboardDidHideNotification", frame);
}

// Shares `delta` between the flexible parts (margin before, size, margin after) of one axis.
void resizeAxis(double& pos, double& len, bool flexBefore, bool flexSize, bool flexAfter, double delta) {
  // The delta is split evenly over the flexible parts. If the width grows by 30 with a flexible
  // left margin and width, x gains 15 and width gains 15, leaving the right margin unchanged. A
  // flexible after-margin takes its share simply by not moving anything. Only the size is kept at
  // 0 or more.
  int parts = int(flexBefore) + int(flexSize) + int(flexAfter);
  if (parts == 0 || delta == 0) return;
  double share = delta / parts;
  if (flexBefore) pos += share;
  if (flexSize) len = std::max(0.0, len + share);
}

}  // namespace

View::~View() {
  // Children can outlive this view when others own them, so their back pointers are cleared.
  for (auto& child : subviews_) child->superview_ = nullptr;
  // A recogniser kept elsewhere must not point at a view that is gone.
  for (auto& g : gestureRecognizers_) g->setView(nullptr);
}

// --- geometry ---

void View::setFrame(Rect frame) {
  Size old = frame_.size;
  frame_ = frame;
  // Only a size change autoresizes children and asks for layout; a pure move does neither.
  if (old != frame.size) {
    if (autoresizesSubviews_) resizeSubviews(old);
    setNeedsLayout();
  }
}

void View::resizeSubviews(Size oldSize) {
  double dw = frame_.width() - oldSize.width, dh = frame_.height() - oldSize.height;
  // A snapshot of the list, since a child's setFrame() is virtual and runs its own autoresizing
  // below it.
  for (auto& child : std::vector<std::shared_ptr<View>>(subviews_)) {
    unsigned m = child->autoresizingMask_;
    if (m == AutoresizingNone) continue;
    Rect f = child->frame_;
    resizeAxis(f.origin.x, f.size.width, m & AutoresizingFlexibleLeftMargin, m & AutoresizingFlexibleWidth,
               m & AutoresizingFlexibleRightMargin, dw);
    resizeAxis(f.origin.y, f.size.height, m & AutoresizingFlexibleTopMargin, m & AutoresizingFlexibleHeight,
               m & AutoresizingFlexibleBottomMargin, dh);
    child->setFrame(f);
  }
}

void View::setBounds(Rect bounds) {
  // The origin is stored before setFrame(), and the frame is rebuilt around the old centre: centre
  // (50, 50) with a bounds size of 40×20 gives frame (30, 40, 40, 20).
  boundsOrigin_ = bounds.origin;
  Point c = center();
  setFrame(Rect(c.x - bounds.width() / 2, c.y - bounds.height() / 2, bounds.width(), bounds.height()));
}

// Moves the origin only: the size is unchanged, so no autoresizing or layout is asked for.
void View::setCenter(Point c) { frame_.origin = Point(c.x - frame_.width() / 2, c.y - frame_.height() / 2); }

// --- hierarchy ---

void View::notifyWindowChange(View& v, View* oldWindow, View* newWindow, bool after) {
  (void)oldWindow;
  // Parent before children, over a copy of the subviews in case a hook changes the tree.
  if (after) {
    v.didMoveToWindow();
  } else {
    v.willMoveToWindow(newWindow);
  }
  for (auto& child : std::vector<std::shared_ptr<View>>(v.subviews_))
    notifyWindowChange(*child, oldWindow, newWindow, after);
}

void View::detachFromSuperview() {
  // Unlinks without any notification, leaving callers to send them; the old superview is marked
  // for layout.
  if (!superview_) return;
  auto& siblings = superview_->subviews_;
  // Looked for from the end: views taken away last added first leave at no cost.
  auto it = std::find_if(siblings.rbegin(), siblings.rend(), [&](const auto& s) { return s.get() == this; });
  superview_->setNeedsLayout();
  superview_ = nullptr;
  // std::next(it).base() is the forward iterator for the element `it` points at.
  if (it != siblings.rend()) siblings.erase(std::next(it).base());  // may drop the last owner: callers hold one
}

void View::attach(std::shared_ptr<View> view, std::size_t index) {
  // Rejects null, this view and any of its ancestors, any of which would make the tree a cycle.
  if (!view || view.get() == this || isDescendantOfView(view.get())) return;  // no cycles
  if (view->superview_ == this) {
    // Re-ordering only.
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    std::size_t at = std::size_t(it - subviews_.begin());
    subviews_.erase(it);
    // Erasing first shifts later slots down: moving A in [A, B, C] to index 3 gives at 0 and index
    // 2, then [B, C, A]. No move notifications are sent for a reorder.
    if (index > at) --index;
    subviews_.insert(subviews_.begin() + std::ptrdiff_t(std::min(index, subviews_.size())), view);
    setNeedsLayout();
    return;
  }
  // Windows are read before anything moves; the window hooks fire only when the two differ.
  View* oldWindow = view->window();
  View* newWindow = window();
  if (view->superview_) {
    // Leaving another tree: its first responder there (if inside) resigns.
    if (auto fr = view->currentFirstResponder(); fr && fr->isDescendantOfView(view.get()) && oldWindow != newWindow) {
      fr->resign(true);
    }
  }
  // The order is willMoveToSuperview, willMoveToWindow down the subtree, unlinking from the old
  // superview, inserting, didMoveToSuperview, then didMoveToWindow down the subtree.
  view->willMoveToSuperview(this);
  if (oldWindow != newWindow) notifyWindowChange(*view, oldWindow, newWindow, false);
  // This may drop the old superview's reference; the `view` parameter still owns the view.
  view->detachFromSuperview();
  subviews_.insert(subviews_.begin() + std::ptrdiff_t(std::min(index, subviews_.size())), view);
  view->superview_ = this;
  setNeedsLayout();
  view->didMoveToSuperview();
  if (oldWindow != newWindow) notifyWindowChange(*view, oldWindow, newWindow, true);
}

void View::addSubview(std::shared_ptr<View> view) { attach(std::move(view), subviews_.size()); }

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) { attach(std::move(view), index); }

void View::insertSubviewBelow(std::shared_ptr<View> view, const View& sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& s) { return s.get() == &sibling; });
  // An unknown sibling gives the end index, so the view is added on top.
  attach(std::move(view), std::size_t(it - subviews_.begin()));
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View& sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& s) { return s.get() == &sibling; });
  // Just above the sibling, or on top when the sibling is not a subview.
  std::size_t at = it == subviews_.end() ? subviews_.size() : std::size_t(it - subviews_.begin()) + 1;
  attach(std::move(view), at);
}

void View::removeFromSuperview() {
  if (!superview_) return;
  auto keep = weak_from_this().lock();  // stay alive through the notifications
  // Any first responder inside resigns, forced, before the hooks run.
  if (auto fr = currentFirstResponder(); fr && fr->isDescendantOfView(this)) fr->resign(true);
  View* oldWindow = window();
  willMoveToSuperview(nullptr);
  // Window hooks are skipped when the view is in no window or is a window itself, since a window
  // stays its own window.
  if (oldWindow && !isWindow()) notifyWindowChange(*this, oldWindow, nullptr, false);
  detachFromSuperview();
  didMoveToSuperview();
  if (oldWindow && !isWindow()) notifyWindowChange(*this, oldWindow, nullptr, true);
}

void View::bringSubviewToFront(const View& view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& s) { return s.get() == &view; });
  // A view that is not a subview is ignored. Unlike attach(), reordering here does not ask for
  // layout.
  if (it == subviews_.end()) return;
  auto v = *it;
  subviews_.erase(it);
  subviews_.push_back(std::move(v));
}

void View::sendSubviewToBack(const View& view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& s) { return s.get() == &view; });
  if (it == subviews_.end()) return;
  auto v = *it;
  subviews_.erase(it);
  subviews_.insert(subviews_.begin(), std::move(v));
}

bool View::isDescendantOfView(const View* other) const {
  for (const View* v = this; v; v = v->superview_) {
    if (v == other) return true;
  }
  return false;
}

View* View::rootView() {
  View* v = this;
  while (v->superview_) v = v->superview_;
  return v;
}

const View* View::rootView() const {
  const View* v = this;
  while (v->superview_) v = v->superview_;
  return v;
}

View* View::window() const {
  for (const View* v = this; v; v = v->superview_) {
    // The const_cast lets a const view hand out its window for changes.
    if (v->isWindow()) return const_cast<View*>(v);
  }
  return nullptr;
}

std::shared_ptr<View> View::viewWithTag(int tag) {
  // Pre-order search. Tags default to 0, so viewWithTag(0) finds this view unless it was tagged.
  if (tag_ == tag) return shared_from_this();
  for (auto& child : subviews_) {
    if (auto found = child->viewWithTag(tag)) return found;
  }
  return nullptr;
}

std::shared_ptr<View> View::viewWithName(const std::string& name) {
  if (name_ == name) return shared_from_this();
  for (auto& child : subviews_) {
    if (auto found = child->viewWithName(name)) return found;
  }
  return nullptr;
}

namespace {
// Where (0, 0) of `v`'s bounds lies in its root's coordinates.
Point originInRoot(const View* v) {
  // Sums frame origin minus bounds origin over each view below the root; the root itself and null
  // add nothing. A child at (10, 20) in a scroll view at (0, 0) scrolled to (0, 100) inside a
  // window lies at (10, -80).
  Point p;
  for (; v && v->superview(); v = v->superview()) {
    p.x += v->frame().x() - v->bounds().x();
    p.y += v->frame().y() - v->bounds().y();
  }
  return p;
}
}  // namespace

Point View::convertPointTo(Point p, const View* other) const {
  // Both origins are in root coordinates, so their difference maps one space onto the other;
  // transforms are ignored and rects keep their size.
  Point a = originInRoot(this), b = originInRoot(other);
  return Point(p.x + a.x - b.x, p.y + a.y - b.y);
}

Point View::convertPointFrom(Point p, const View* other) const {
  Point a = originInRoot(other), b = originInRoot(this);
  return Point(p.x + a.x - b.x, p.y + a.y - b.y);
}

Rect View::convertRectTo(Rect r, const View* other) const { return Rect(convertPointTo(r.origin, other), r.size); }

Rect View::convertRectFrom(Rect r, const View* other) const { return Rect(convertPointFrom(r.origin, other), r.size); }

// --- layout ---

void View::layoutIfNeeded() {
  // The flag is cleared before layoutSubviews(), so a view that marks itself again waits for the
  // next pass. Children are laid out after their parent has placed them, over a snapshot of the
  // list.
  if (needsLayout_) {
    needsLayout_ = false;
    layoutSubviews();
  }
  for (auto& child : std::vector<std::shared_ptr<View>>(subviews_)) child->layoutIfNeeded();
}

Size View::sizeThatFits(Size limit) const {
  (void)limit;
  return frame_.size;
}

void View::sizeToFit() { setFrame(Rect(frame_.origin, sizeThatFits(frame_.size))); }

// --- touch ---

bool View::pointInside(Point p) const { return bounds().contains(p); }

std::shared_ptr<View> View::hitTest(Point p) {
  // A hidden, transparent or non-interactive view hides its whole subtree, and a child lying
  // outside this view's bounds can never be hit.
  if (!isShown() || !userInteractionEnabled_ || !pointInside(p)) return nullptr;
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    const auto& child = *it;
    // Into the child's bounds space: p minus the child's frame origin plus its bounds origin.
    Point q(p.x - child->frame_.x() + child->boundsOrigin_.x, p.y - child->frame_.y() + child->boundsOrigin_.y);
    if (auto hit = child->hitTest(q)) return hit;
  }
  return shared_from_this();
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> g) {
  if (!g) return;
  // A recogniser first moves here from any other view; adding one twice leaves the list as it was.
  if (View* old = g->view(); old && old != this) old->removeGestureRecognizer(*g);
  if (std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), g) != gestureRecognizers_.end()) return;
  g->setView(this);
  gestureRecognizers_.push_back(std::move(g));
}

void View::removeGestureRecognizer(const GestureRecognizer& g) {
  auto it = std::find_if(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                         [&](const auto& x) { return x.get() == &g; });
  if (it == gestureRecognizers_.end()) return;
  (*it)->setView(nullptr);
  gestureRecognizers_.erase(it);
}

// --- first responder ---

std::shared_ptr<View> View::currentFirstResponder() const { return rootView()->firstResponder_.lock(); }

bool View::isFirstResponder() const { return currentFirstResponder().get() == this; }

bool View::becomeFirstResponder() {
  if (!canBecomeFirstResponder()) return false;
  // Drops a keyboard whose owner vanished, so the `visible` checks below are current.
  refreshedKeyboard();
  View* root = rootView();
  auto current = root->firstResponder_.lock();
  if (current.get() == this) return true;
  if (current) {
    // The counter keeps resign() from hiding the keyboard during the hand-over. If the current
    // responder refuses to resign, this view does not take over.
    ++keyboard().switching;
    bool resigned = current->resign(false);
    --keyboard().switching;
    if (!resigned) return false;
  }
  root->firstResponder_ = weak_from_this();
  didBecomeFirstResponder();
  // A typing view with the keyboard up just becomes its owner, without notifications; a typing
  // view with no keyboard shows it; any other view hides it.
  if (usesKeyboard() && keyboard().visible) {
    keyboard().owner = weak_from_this();  // the keyboard stays up for the new field
  } else if (usesKeyboard()) {
    showKeyboard(*root, weak_from_this());
  } else if (keyboard().visible) {
    hideKeyboard();
  }
  return true;
}

bool View::resignFirstResponder() { return resign(false); }

bool View::resign(bool forced) {
  if (!isFirstResponder()) return true;
  // A forced resign still asks the hook but ignores a refusal.
  if (!shouldResignFirstResponder(forced) && !forced) return false;
  // Cleared before didResignFirstResponder(), so the hook already sees isFirstResponder() as
  // false.
  rootView()->firstResponder_.reset();
  didResignFirstResponder();
  if (keyboard().visible && keyboard().switching == 0) hideKeyboard();
  return true;
}

bool View::endEditing(bool force) {
  auto fr = currentFirstResponder();
  // True when no first responder lies in this subtree.
  if (!fr || !fr->isDescendantOfView(this)) return true;
  return fr->resign(force);
}

void endEditing(View& root) { root.endEditing(true); }

// --- keyboard ---

void setKeyboardHeight(double height) { keyboard().height = height; }
double keyboardHeight() { return keyboard().height; }
// Both queries go through refreshedKeyboard(), so a vanished owner reads as hidden.
bool isKeyboardVisible() { return refreshedKeyboard().visible; }
Rect keyboardFrame() { return refreshedKeyboard().frame; }
// Replacing the whole state also restores the 216-point height and clears the hand-over counter.
void resetKeyboard() { keyboard() = KeyboardState{}; }

// --- text measuring ---

double textWidth(const std::string& text, const Font& font) {
  // The widest line wins: "ab\nc" at size 10 measures 12 and 6, giving 12.
  double width = 0, widest = 0;
  for (std::size_t i = 0; i < text.size();) {
    const base::Utf8Char ch = base::decodeUtf8(text, i);
    i += ch.length;
    const char32_t c = ch.codePoint;
    if (c == '\n') {
      widest = std::max(widest, width);
      width = 0;
    } else {
      // An ASCII character is narrow; any other, a broken piece's U+FFFD too, is wide.
      width += c < 0x80 ? font.size * 0.6 : font.size;
    }
  }
  return std::max(widest, width);
}

// Negative line counts are treated as 0.
double textHeight(int lines, const Font& font) { return std::max(0, lines) * font.lineHeight(); }

}  // namespace ui
