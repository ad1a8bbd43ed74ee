#pragma once

#include <functional>
#include <memory>

#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/view_controller.h"

namespace ui {

class DrawerController;

enum class DrawerSide { Left, Right };
enum class DrawerState { Closed, LeftOpen, RightOpen };

// Told when a drawer opens or closes. With delegateReachesChildren on, the child
// screens (centre and menus) that implement this interface are told too.
class DrawerDelegate {
 public:
  virtual ~DrawerDelegate() = default;
  virtual void drawerWillOpen(DrawerController& d, DrawerSide side, bool animated) {
    (void)d, (void)side, (void)animated;
  }
  virtual void drawerDidOpen(DrawerController& d, DrawerSide side, bool animated) {
    (void)d, (void)side, (void)animated;
  }
  virtual void drawerWillClose(DrawerController& d, DrawerSide side, bool animated) {
    (void)d, (void)side, (void)animated;
  }
  virtual void drawerDidClose(DrawerController& d, DrawerSide side, bool animated) {
    (void)d, (void)side, (void)animated;
  }
};

// The side-drawer deck: a centre screen over a left and a right menu. Opening a
// drawer slides the centre aside so that a ledge of it stays visible (leftLedge with
// the left menu open, rightLedge with the right one); while a drawer is open the
// centre takes no touches and a tap on it closes the drawer.
//
// Appearance: the menu gets viewWillAppear/viewDidAppear when its drawer opens and
// viewWillDisappear/viewDidDisappear when it closes. The centre stays "appeared"
// throughout, because its ledge stays on screen. Replacing the centre sends the old
// one its disappearance calls and the new one its appearance calls, at once.
class DrawerController : public ViewController {
 public:
  static constexpr double kAnimationDuration = 0.25;

  template <class T = DrawerController>
  static std::shared_ptr<T> make(std::shared_ptr<ViewController> center, std::shared_ptr<ViewController> left,
                                 std::shared_ptr<ViewController> right) {
    auto d = std::make_shared<T>();
    d->setControllers(std::move(center), std::move(left), std::move(right));
    return d;
  }
  DrawerController();
  ~DrawerController() override;
  void setControllers(std::shared_ptr<ViewController> center, std::shared_ptr<ViewController> left,
                      std::shared_ptr<ViewController> right);

  std::shared_ptr<ViewController> centerController() const { return center_; }
  std::shared_ptr<ViewController> leftController() const { return left_; }
  std::shared_ptr<ViewController> rightController() const { return right_; }
  void setCenterViewController(std::shared_ptr<ViewController> vc);

  DrawerState state() const { return state_; }
  bool isOpen() const { return state_ != DrawerState::Closed; }
  // Each answers whether it started (false when that menu is absent or already so).
  bool openLeft(bool animated = true, std::function<void()> completion = {});
  bool openRight(bool animated = true, std::function<void()> completion = {});
  bool close(bool animated = true, std::function<void()> completion = {});
  bool toggleLeft(bool animated = true);
  bool toggleRight(bool animated = true);

  // Set-up.
  double leftLedge = 140;
  double rightLedge = 180;
  bool panAnywhere = true;               // a pan anywhere on the centre opens/closes
  bool elastic = true;                   // panning may overshoot (no effect headless)
  bool delegateReachesChildren = false;  // delegate calls also go to child screens
  bool navigationControllerIntegrated = false;
  std::shared_ptr<DrawerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<DrawerDelegate> d) { delegate_ = std::move(d); }

  // The pan on the centre (drive it with begin/move/end).
  PanGestureRecognizer& panGestureRecognizer() { return *pan_; }
  // The centre's frame for the current state (in the deck's view).
  Rect centerFrame() const;

  void loadView() override;
  std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

 private:
  bool open(DrawerSide side, bool animated, std::function<void()> completion);
  // Moves to `target` (a side open, or closed) with the delegate calls and the menu's
  // appearance calls; the "did" calls come after the animation.
  void transition(DrawerSide side, DrawerState target, bool animated, std::function<void()> completion);
  void notify(void (DrawerDelegate::*call)(DrawerController&, DrawerSide, bool), DrawerSide side, bool animated);
  void applyState();
  bool onScreen() const;
  std::shared_ptr<ViewController> sideController(DrawerSide s) const { return s == DrawerSide::Left ? left_ : right_; }

  std::shared_ptr<ViewController> center_, left_, right_;
  std::shared_ptr<View> centerBox_, leftBox_, rightBox_, closer_;
  std::shared_ptr<PanGestureRecognizer> pan_;
  std::weak_ptr<DrawerDelegate> delegate_;
  DrawerState state_ = DrawerState::Closed;
  unsigned generation_ = 0;
};

}  // namespace ui
