#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/geometry.h"

namespace ui {

class ViewController;
class GestureRecognizer;

// Makes a view (or any other shared object of this layer).
template <class T, class... Args>
std::shared_ptr<T> make(Args&&... args) {
  return std::make_shared<T>(std::forward<Args>(args)...);
}

// How a view follows its superview's size changes (bits, combinable with |).
enum AutoresizingMask : unsigned {
  AutoresizingNone = 0,
  AutoresizingFlexibleLeftMargin = 1 << 0,
  AutoresizingFlexibleWidth = 1 << 1,
  AutoresizingFlexibleRightMargin = 1 << 2,
  AutoresizingFlexibleTopMargin = 1 << 3,
  AutoresizingFlexibleHeight = 1 << 4,
  AutoresizingFlexibleBottomMargin = 1 << 5,
};

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center, Top, Bottom, Left, Right };

// A rectangle on screen with subviews. Views are shared objects (make them with
// ui::make<T>()); a superview owns its subviews and a subview points back to
// its superview without owning it.
//
// Coordinates: frame is in the superview's coordinates; bounds is the view's
// own coordinate space, whose origin is the scroll position (a scroll view's
// content offset), so a subview at frame.origin appears at
// frame.origin - bounds.origin inside its superview.
class View : public std::enable_shared_from_this<View> {
 public:
  View() = default;
  explicit View(Rect frame) : frame_(frame) {}
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // --- geometry ---
  Rect frame() const { return frame_; }
  virtual void setFrame(Rect frame);
  Rect bounds() const { return Rect(boundsOrigin_, frame_.size); }
  // Sets the bounds origin and the size (the frame keeps its centre).
  void setBounds(Rect bounds);
  Point center() const { return frame_.center(); }
  void setCenter(Point c);
  Transform transform() const { return transform_; }
  void setTransform(Transform t) { transform_ = t; }
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }

  // --- appearance ---
  // Absent means no background (clear).
  const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<Color> c) { backgroundColor_ = c; }
  double alpha() const { return alpha_; }
  void setAlpha(double a) { alpha_ = a < 0 ? 0 : (a > 1 ? 1 : a); }
  bool isHidden() const { return hidden_; }
  void setHidden(bool h) { hidden_ = h; }
  int tag() const { return tag_; }
  void setTag(int t) { tag_ = t; }
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool on) { userInteractionEnabled_ = on; }
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double r) { cornerRadius_ = r; }
  bool clipsToBounds() const { return clipsToBounds_; }
  void setClipsToBounds(bool on) { clipsToBounds_ = on; }
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double w) { borderWidth_ = w; }
  const std::optional<Color>& borderColor() const { return borderColor_; }
  void setBorderColor(std::optional<Color> c) { borderColor_ = c; }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode m) { contentMode_ = m; }
  // A name for tests and the driver to find the view by (like an accessibility label).
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  // Visible on its own: not hidden and alpha >= 0.01 (ancestors not considered).
  bool isShown() const { return !hidden_ && alpha_ >= 0.01 && transform_.sx != 0 && transform_.sy != 0; }

  // --- hierarchy ---
  // In drawing order: the last one is on top.
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  // Adds on top; a view that is elsewhere leaves its old superview first.
  void addSubview(std::shared_ptr<View> view);
  // Inserts at `index` in subviews() (clamped to the end).
  void insertSubview(std::shared_ptr<View> view, std::size_t index);
  void insertSubviewBelow(std::shared_ptr<View> view, const View& sibling);
  void insertSubviewAbove(std::shared_ptr<View> view, const View& sibling);
  void removeFromSuperview();
  void bringSubviewToFront(const View& view);
  void sendSubviewToBack(const View& view);
  // The superview, or null. Not owning: valid while the superview lives.
  View* superview() const { return superview_; }
  // True for `other` itself and every view below it.
  bool isDescendantOfView(const View* other) const;
  // The topmost ancestor (this view when it has no superview).
  View* rootView();
  const View* rootView() const;

  virtual bool isWindow() const { return false; }
  // The window this view is in (the nearest ancestor, or itself, that is a
  // window), or null.
  View* window() const;

  // This view or the first descendant (depth first, in subview order) with the tag.
  std::shared_ptr<View> viewWithTag(int tag);
  // This view or the first descendant with the name.
  std::shared_ptr<View> viewWithName(const std::string& name);

  // Point/rect conversion. `other` null means the root's (window) coordinates.
  // Both views must be in one tree.
  Point convertPointTo(Point p, const View* other) const;
  Point convertPointFrom(Point p, const View* other) const;
  Rect convertRectTo(Rect r, const View* other) const;
  Rect convertRectFrom(Rect r, const View* other) const;

  // --- layout ---
  void setNeedsLayout() { needsLayout_ = true; }
  bool needsLayout() const { return needsLayout_; }
  // Runs layoutSubviews() here if needed, then in every subview, recursively.
  void layoutIfNeeded();
  // Subclasses place their subviews here. The base does nothing.
  virtual void layoutSubviews() {}
  // The size that fits the content; the base answers the current size.
  virtual Size sizeThatFits(Size limit) const;
  // Resizes the frame (keeping its origin) to sizeThatFits(current size).
  virtual void sizeToFit();

  // --- controller hooks ---
  // The controller whose root view this is, or null.
  std::shared_ptr<ViewController> viewController() const { return viewController_.lock(); }
  void setViewController(std::weak_ptr<ViewController> vc) { viewController_ = std::move(vc); }
  // Called on the moved view only, before and after it changes superview (null: leaving).
  virtual void willMoveToSuperview(View* newSuperview) { (void)newSuperview; }
  virtual void didMoveToSuperview() {}
  // Called on the moved view and every view below it when the window changes
  // (entering, leaving, or moving between windows), parents before children.
  virtual void willMoveToWindow(View* newWindow) { (void)newWindow; }
  virtual void didMoveToWindow() {}

  // --- touch ---
  // `p` in this view's bounds coordinates. True when p is inside the bounds.
  virtual bool pointInside(Point p) const;
  // The deepest visible, interaction-enabled view containing `p` (this view's
  // bounds coordinates): subviews first, the last added first; null when none.
  virtual std::shared_ptr<View> hitTest(Point p);
  void addGestureRecognizer(std::shared_ptr<GestureRecognizer> g);
  void removeGestureRecognizer(const GestureRecognizer& g);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestureRecognizers_; }

  // --- first responder (one per window, or per root when not in a window) ---
  virtual bool canBecomeFirstResponder() const { return false; }
  // True when the view is now first responder. The current one is asked to resign first.
  virtual bool becomeFirstResponder();
  // True when the view is no longer first responder.
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  // The first responder in this view's window (or root tree), or null.
  std::shared_ptr<View> currentFirstResponder() const;
  // Makes the first responder in this view's subtree resign; answers whether one did
  // (or none was there). `force` resigns even when its delegate would refuse.
  bool endEditing(bool force);
  // Whether the view takes typing (text fields and text views): the keyboard shows for it.
  virtual bool usesKeyboard() const { return false; }

  // --- rendering (see render.h) ---
  // This view's own line in a rendering ("[label] text"), empty when it shows nothing.
  virtual std::string renderLine() const { return {}; }
  // Whether `child`, a view anywhere below this one, is rendered on its own line
  // (a table cell draws its labels' texts in its own line).
  virtual bool rendersSubview(const View& child) const {
    (void)child;
    return true;
  }
  // Overlays (a progress HUD, a sheet) are listed after the content they cover,
  // whatever their position on screen.
  virtual bool rendersOnTop() const { return false; }

 protected:
  // Subclasses that track the scroll position move the bounds origin.
  void setBoundsOrigin(Point p) { boundsOrigin_ = p; }
  // Hooks for first-responder subclasses; `forced` is true when endEditing forced it.
  virtual bool shouldResignFirstResponder(bool forced) {
    (void)forced;
    return true;
  }
  virtual void didBecomeFirstResponder() {}
  virtual void didResignFirstResponder() {}

 private:
  void detachFromSuperview();
  void attach(std::shared_ptr<View> view, std::size_t index);
  void resizeSubviews(Size oldSize);
  bool resign(bool forced);
  static void notifyWindowChange(View& v, View* oldWindow, View* newWindow, bool after);

  Rect frame_;
  Point boundsOrigin_;
  Transform transform_;
  unsigned autoresizingMask_ = AutoresizingNone;
  bool autoresizesSubviews_ = true;
  std::optional<Color> backgroundColor_;
  double alpha_ = 1;
  bool hidden_ = false;
  int tag_ = 0;
  bool userInteractionEnabled_ = true;
  double cornerRadius_ = 0;
  bool clipsToBounds_ = false;
  double borderWidth_ = 0;
  std::optional<Color> borderColor_;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  std::string name_;
  bool needsLayout_ = true;

  View* superview_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
  std::weak_ptr<ViewController> viewController_;
  std::weak_ptr<View> firstResponder_;  // kept on the root of a tree (the window)
};

// Makes the first responder in `root`'s tree resign (forced), hiding the keyboard.
void endEditing(View& root);

// The on-screen keyboard: shown when a view that takes typing becomes first
// responder, hidden when the last one resigns. It is 216 points high by default
// and sits at the bottom of the responder's window.
void setKeyboardHeight(double height);
double keyboardHeight();
bool isKeyboardVisible();
// The keyboard's frame in window coordinates (zero when hidden).
Rect keyboardFrame();
// Tests: hide the keyboard without notifications, restore the default height.
void resetKeyboard();

// Measuring text: one line's width in a font (an ASCII character is 0.6 of the
// font size wide, any other character the full size) and the height of `lines` lines.
double textWidth(const std::string& text, const Font& font);
double textHeight(int lines, const Font& font);

}  // namespace ui
