/*
 * Implements the drawer deck, whose view holds a left box, a right box and a centre box; the state
 * alone sets the centre box's frame, which menu box shows, and whether the tap-to-close cover sits
 * on the centre. Opening, closing and the pan all go through transition, which tells the delegate,
 * brackets the menu's appearance calls, sets and applies the state, then sends the "did" calls at
 * once or after kAnimationDuration. A generation counter lets only the latest transition send its
 * "did" calls.
 */
#include "platform/ui/drawer_controller.h"

#include "platform/base/run_loop.h"
#include "platform/ui/window.h"

namespace ui {

DrawerController::DrawerController() {
  // Acts only once the pan has ended and panAnywhere is set; the sign of the total horizontal
  // travel picks the action, and zero travel does nothing.
  pan_ = std::make_shared<PanGestureRecognizer>([this](GestureRecognizer& g) {
    auto& pan = static_cast<PanGestureRecognizer&>(g);
    if (pan.state() != GestureState::Ended || !panAnywhere) return;
    double dx = pan.translationInView().x;
    // Rightward travel closes an open right menu or opens the left one from closed, and does
    // nothing while the left one is open; leftward travel mirrors this.
    if (dx > 0) {
      if (state_ == DrawerState::RightOpen)
        close(true);
      else if (state_ == DrawerState::Closed)
        openLeft(true);
    } else if (dx < 0) {
      if (state_ == DrawerState::LeftOpen)
        close(true);
      else if (state_ == DrawerState::Closed)
        openRight(true);
    }
  });
}

// The recogniser may outlive this controller on a view someone else still holds; its action
// points at this controller, so it goes with it.
DrawerController::~DrawerController() { pan_->removeAllTargets(); }

void DrawerController::setControllers(std::shared_ptr<ViewController> center, std::shared_ptr<ViewController> left,
                                      std::shared_ptr<ViewController> right) {
  left_ = std::move(left);
  right_ = std::move(right);
  if (left_) addChildViewController(left_);
  if (right_) addChildViewController(right_);
  setCenterViewController(std::move(center));
}

namespace {
// The centre's box: while a menu is open it is listed after the menu in a rendering, so the
// menu reads as one block and the centre's visible strip follows it.
class CenterBox final : public View {
 public:
  using View::View;
  bool rendersOnTop() const override { return frame().x() != 0; }
};
}  // namespace

void DrawerController::loadView() {
  Rect b = Screen::bounds();
  auto v = std::make_shared<View>(b);
  setView(v);
  leftBox_ = std::make_shared<View>(b);
  rightBox_ = std::make_shared<View>(b);
  centerBox_ = std::make_shared<CenterBox>(b);
  closer_ = std::make_shared<View>(b);
  closer_->setName("drawer closer");
  // Held weakly, so the recogniser on closer_, which this controller owns, does not keep the
  // controller alive.
  std::weak_ptr<ViewController> weak = weak_from_this();
  closer_->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
    if (auto self = std::static_pointer_cast<DrawerController>(weak.lock())) self->close(true);
  }));
  v->addSubview(leftBox_);
  v->addSubview(rightBox_);
  v->addSubview(centerBox_);
  centerBox_->addGestureRecognizer(pan_);
  for (auto& [side, box] : {std::pair{left_, leftBox_}, std::pair{right_, rightBox_}})
    if (side) box->addSubview(side->view());
  if (center_) centerBox_->addSubview(center_->view());
  applyState();
}

std::vector<std::shared_ptr<ViewController>> DrawerController::appearanceChildren() const {
  std::vector<std::shared_ptr<ViewController>> c;
  if (center_) c.push_back(center_);
  if (state_ == DrawerState::LeftOpen && left_) c.push_back(left_);
  if (state_ == DrawerState::RightOpen && right_) c.push_back(right_);
  return c;
}

Rect DrawerController::centerFrame() const {
  // view() is non-const because it may load the view; before loading, the screen's bounds are used
  // instead.
  Rect b = isViewLoaded() ? const_cast<DrawerController*>(this)->view()->bounds() : Screen::bounds();
  b.origin = Point(0, 0);
  // With a width of 375, opening the left menu shifts the centre by 375 - 140 = 235, leaving 140
  // points visible; opening the right menu shifts it by -(375 - 180) = -195, leaving 180 visible.
  if (state_ == DrawerState::LeftOpen) return b.offsetBy(b.width() - leftLedge, 0);
  if (state_ == DrawerState::RightOpen) return b.offsetBy(-(b.width() - rightLedge), 0);
  return b;
}

void DrawerController::applyState() {
  // The boxes do not exist until loadView, which calls this once they do.
  if (!isViewLoaded()) return;
  centerBox_->setFrame(centerFrame());
  leftBox_->setHidden(state_ != DrawerState::LeftOpen);
  rightBox_->setHidden(state_ != DrawerState::RightOpen);
  if (state_ == DrawerState::Closed) {
    closer_->removeFromSuperview();
  } else {
    closer_->setFrame(centerBox_->bounds());
    centerBox_->addSubview(closer_);  // on top of the centre: it takes the centre's touches
  }
}

bool DrawerController::onScreen() const {
  return appearanceState() == AppearanceState::Appeared || appearanceState() == AppearanceState::Appearing;
}

void DrawerController::notify(void (DrawerDelegate::*call)(DrawerController&, DrawerSide, bool), DrawerSide side,
                              bool animated) {
  // The delegate is told first. When delegateReachesChildren is set, the centre, left and right
  // children are told next, in that order; the cast skips null children and those not implementing
  // DrawerDelegate.
  if (auto d = delegate()) (d.get()->*call)(*this, side, animated);
  if (!delegateReachesChildren) return;
  for (auto& c : {center_, left_, right_})
    if (auto* d = dynamic_cast<DrawerDelegate*>(c.get())) (d->*call)(*this, side, animated);
}

bool DrawerController::open(DrawerSide side, bool animated, std::function<void()> completion) {
  auto menu = sideController(side);
  DrawerState target = side == DrawerSide::Left ? DrawerState::LeftOpen : DrawerState::RightOpen;
  if (!menu || state_ == target) return false;
  // Switching sides closes the other menu first, without animation, so its close calls all run
  // before this opening begins.
  if (state_ != DrawerState::Closed) close(false);
  view();
  transition(side, target, animated, std::move(completion));
  return true;
}

void DrawerController::transition(DrawerSide side, DrawerState target, bool animated,
                                  std::function<void()> completion) {
  const bool opening = target != DrawerState::Closed;
  auto menu = sideController(side);
  auto self = std::static_pointer_cast<DrawerController>(shared_from_this());
  notify(opening ? &DrawerDelegate::drawerWillOpen : &DrawerDelegate::drawerWillClose, side, animated);
  // The menu's appearance calls are bracketed only while the deck itself is appearing or has
  // appeared.
  bool visible = onScreen() && menu;
  if (visible) menu->beginAppearanceTransition(opening, animated);
  state_ = target;
  applyState();
  // Each transition bumps the counter. If a later one starts before this one's delayed finish
  // runs, this one still ends the menu's appearance and runs its completion but sends no "did"
  // call.
  unsigned gen = ++generation_;
  auto finish = [self, menu, side, opening, animated, visible, gen, completion = std::move(completion)] {
    if (visible) menu->endAppearanceTransition();
    if (gen == self->generation_)
      self->notify(opening ? &DrawerDelegate::drawerDidOpen : &DrawerDelegate::drawerDidClose, side, animated);
    if (completion) completion();
  };
  // The state and the frames change at once; only the finishing calls wait for the animation.
  if (animated)
    base::postDelayed(kAnimationDuration, finish);
  else
    finish();
}

bool DrawerController::openLeft(bool animated, std::function<void()> completion) {
  return open(DrawerSide::Left, animated, std::move(completion));
}

bool DrawerController::openRight(bool animated, std::function<void()> completion) {
  return open(DrawerSide::Right, animated, std::move(completion));
}

bool DrawerController::close(bool animated, std::function<void()> completion) {
  if (state_ == DrawerState::Closed) return false;
  DrawerSide side = state_ == DrawerState::LeftOpen ? DrawerSide::Left : DrawerSide::Right;
  transition(side, DrawerState::Closed, animated, std::move(completion));
  return true;
}

bool DrawerController::toggleLeft(bool animated) {
  return state_ == DrawerState::LeftOpen ? close(animated) : openLeft(animated);
}

bool DrawerController::toggleRight(bool animated) {
  return state_ == DrawerState::RightOpen ? close(animated) : openRight(animated);
}

void DrawerController::setCenterViewController(std::shared_ptr<ViewController> vc) {
  if (vc == center_) return;
  if (vc && vc->parentViewController()) vc->removeFromParentViewController();
  auto old = center_;
  bool visible = onScreen();
  if (old) {
    if (visible) old->beginAppearanceTransition(false, false);
    // The old view is removed only while it still sits in the centre box.
    if (old->isViewLoaded() && isViewLoaded() && old->view()->superview() == centerBox_.get())
      old->view()->removeFromSuperview();
    old->removeFromParentViewController();
  }
  center_ = std::move(vc);
  if (center_) {
    addChildViewController(center_);
    if (isViewLoaded()) {
      auto v = center_->view();
      v->setFrame(centerBox_->bounds());
      // Index 0 keeps the new centre under closer_ whenever a drawer is open.
      centerBox_->insertSubview(v, 0);
    }
    if (visible) center_->beginAppearanceTransition(true, false);
  }
  // Both begin calls come before either end call, so the old centre's disappearance and the new
  // one's appearance complete together.
  if (old && visible) old->endAppearanceTransition();
  if (center_ && visible) center_->endAppearanceTransition();
}

}  // namespace ui
