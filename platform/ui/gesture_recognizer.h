#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/geometry.h"

namespace ui {

class View;
class GestureRecognizer;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

// One finger touching the screen: where (window coordinates) and the view it hit.
struct Touch {
  Point locationInWindow;
  View* view = nullptr;
};

class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  // Asked before a recogniser starts; false keeps it from acting on this touch.
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer& g) {
    (void)g;
    return true;
  }
  virtual bool shouldReceiveTouch(GestureRecognizer& g, const Touch& touch) {
    (void)g;
    (void)touch;
    return true;
  }
};

// A recogniser attached to a view (View::addGestureRecognizer). Its action is
// a callable bound by the owner; it runs with the recogniser at every state
// change that the phone reports (a tap: once, at recognition; a pan: began,
// changed..., ended).
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  using Action = std::function<void(GestureRecognizer&)>;
  GestureRecognizer() = default;
  explicit GestureRecognizer(Action action) { addTarget(std::move(action)); }
  virtual ~GestureRecognizer() = default;
  GestureRecognizer(const GestureRecognizer&) = delete;
  GestureRecognizer& operator=(const GestureRecognizer&) = delete;

  void addTarget(Action action) {
    if (action) actions_.push_back(std::move(action));
  }
  void removeAllTargets() { actions_.clear(); }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool on) { enabled_ = on; }
  // When true (the default) a recognised tap is not passed on to the views below (no cell selection).
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool on) { cancelsTouchesInView_ = on; }
  std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<GestureRecognizerDelegate> d) { delegate_ = std::move(d); }
  GestureState state() const { return state_; }
  // The view it is attached to, or null. Set by View::addGestureRecognizer.
  View* view() const { return view_; }
  void setView(View* v) { view_ = v; }
  // Where the (last) touch is, in `v`'s coordinates (null: window coordinates).
  Point locationInView(const View* v) const;

  // Whether the recogniser takes this touch: enabled, attached, its view's input not held by
  // an alert or a sheet (ui::inputHolder), and its delegate agrees.
  bool accepts(const Touch& touch);

 protected:
  void setState(GestureState s);  // runs the actions for Began/Changed/Ended
  Point location_;                // window coordinates

 private:
  std::vector<Action> actions_;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  std::weak_ptr<GestureRecognizerDelegate> delegate_;
  GestureState state_ = GestureState::Possible;
  View* view_ = nullptr;
};

class TapGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  int numberOfTapsRequired() const { return tapsRequired_; }
  void setNumberOfTapsRequired(int n) { tapsRequired_ = n; }
  // A tap (or `taps` quick taps) at the touch: recognises and runs the actions
  // when the count matches and the recogniser accepts the touch. Answers whether it did.
  bool handleTap(const Touch& touch, int taps = 1);

 private:
  int tapsRequired_ = 1;
};

class PanGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  // Distance moved since the pan began (or since setTranslation), in the attached view's coordinates.
  Point translationInView(const View* v = nullptr) const {
    (void)v;
    return translation_;
  }
  void setTranslation(Point t, const View* v = nullptr) {
    (void)v;
    translation_ = t;
  }
  // Points per second of the last move.
  Point velocityInView(const View* v = nullptr) const {
    (void)v;
    return velocity_;
  }

  // Driving a pan (ui::pan uses these): began at `touch`, moves by deltas, ends.
  // begin answers false (and nothing runs) when the recogniser does not accept it.
  bool begin(const Touch& touch);
  void move(Point delta, double seconds = 0.016);
  void end();
  void cancel();

 private:
  Point translation_, velocity_;
};

}  // namespace ui
