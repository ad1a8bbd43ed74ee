/*
 * Keeps a stack of screens under a navigation bar and shows the top one's view and items. Push,
 * pop and setViewControllers change stack_ and the child list at once, then call transition.
 * Transition refreshes the bar from the new top's navigation item, puts its view just below the
 * bar and, while on screen, sends the appearance calls. Its finishing half runs at once or after
 * kTransitionDuration. The bar reports look changes through lookChanged_ so the controller can
 * place its top screen again.
 */
#include "platform/ui/navigation_controller.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/base/run_loop.h"
#include "platform/device/device.h"
#include "platform/ui/application.h"
#include "platform/ui/touch.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

// The bar sits under a 20-point status bar, so content below an opaque bar starts at y 64.
constexpr double kBarHeight = 44;
constexpr double kStatusBarHeight = 20;

// A bar item made of a title: a small view that runs the item's action when tapped.
class BarItemView : public View {
 public:
  explicit BarItemView(std::shared_ptr<BarButtonItem> item) : item_(std::move(item)) {
    std::weak_ptr<BarButtonItem> weak = item_;
    addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
      if (auto i = weak.lock()) i->trigger();
    }));
  }
  std::string renderLine() const override { return "[bar button] " + item_->title(); }

 private:
  std::shared_ptr<BarButtonItem> item_;
};

// Null for no item, the item's custom view when it has one, else a new title view; a title 40
// points wide in the 17-point font gives a 50 by 30 frame.
std::shared_ptr<View> viewForItem(const std::shared_ptr<BarButtonItem>& item) {
  if (!item) return nullptr;
  if (item->customView()) return item->customView();
  auto v = std::make_shared<BarItemView>(item);
  v->setFrame(Rect(0, 0, textWidth(item->title(), Font(17)) + 10, 30));
  return v;
}

}  // namespace

// ---------------- NavigationBar ----------------

NavigationBar::NavigationBar() : View(Rect(0, kStatusBarHeight, Screen::bounds().width(), kBarHeight)) {}

void NavigationBar::show(const std::string& title, std::shared_ptr<View> titleView, std::shared_ptr<BarButtonItem> left,
                         std::shared_ptr<BarButtonItem> right, bool back) {
  // Only views still inside this bar are detached, so a custom view moved elsewhere since stays
  // where it is.
  for (auto* v : {&leftView_, &rightView_, &titleView_})
    if (*v && (*v)->superview() == this) (*v)->removeFromSuperview();
  title_ = title;
  titleView_ = std::move(titleView);
  left_ = std::move(left);
  right_ = std::move(right);
  back_ = back;
  leftView_ = viewForItem(left_);
  rightView_ = viewForItem(right_);
  for (auto* v : {&leftView_, &titleView_, &rightView_})
    if (*v) addSubview(*v);
  setNeedsLayout();
}

// Centres each view vertically and puts the left one 8 points from the left edge, the right one 8
// from the right edge and the title view in the middle; in a 320-wide bar a 50-wide right view
// goes at x 262.
void NavigationBar::layoutSubviews() {
  double w = frame().width(), h = frame().height();
  auto place = [&](const std::shared_ptr<View>& v, double x) {
    if (!v) return;
    Rect f = v->frame();
    v->setFrame(Rect(x, (h - f.height()) / 2, f.width(), f.height()));
  };
  place(leftView_, 8);
  if (rightView_) place(rightView_, w - 8 - rightView_->frame().width());
  if (titleView_) place(titleView_, (w - titleView_->frame().width()) / 2);
}

void NavigationBar::setBackgroundImageName(std::string name) {
  backgroundImageName_ = std::move(name);
  // The controller sets lookChanged_ in loadView to place its top screen again, since translucency
  // decides where its content frame begins.
  if (lookChanged_) lookChanged_();
}

bool NavigationBar::isTranslucent() const {
  // An explicit setting wins; otherwise the bar is translucent without a background picture, or
  // with one on systems before 7.1.
  if (translucent_) return *translucent_;
  return backgroundImageName_.empty() || device::Device::systemVersionNumber() < 7.1;
}

void NavigationBar::setTranslucent(bool translucent) {
  translucent_ = translucent;
  if (lookChanged_) lookChanged_();
}

bool NavigationBar::tapItem(const std::shared_ptr<BarButtonItem>& item) {
  // False for no item, a disabled one, or while inputHolder reports the input held. A title item
  // answers its trigger's result, and a custom view must be shown and the tap must reach
  // something.
  if (!item || !item->isEnabled() || inputHolder(*this)) return false;
  if (!item->customView()) return item->trigger();
  auto v = item->customView();
  if (!v->isShown()) return false;
  // A finger on the middle of the custom view: a button there takes it as a touch-up-inside,
  // an image view with a tap recogniser as that tap.
  const TapResult r = tapWithin(*v, v->bounds().center());
  return r != TapResult::Nothing && r != TapResult::Disabled;
}

bool NavigationBar::tapLeftItem() { return tapItem(left_); }
bool NavigationBar::tapRightItem() { return tapItem(right_); }

std::string NavigationBar::renderLine() const {
  // The back item shows as "< title", other items through describe(), and a missing side as "-". A
  // title view's rendering replaces the title unless it renders empty.
  auto side = [](const std::shared_ptr<BarButtonItem>& item, bool back) -> std::string {
    if (!item) return "-";
    return back ? "< " + item->title() : item->describe();
  };
  std::string title = title_;
  if (titleView_) {
    std::string line = titleView_->renderLine();
    title = line.empty() ? title_ : line;
  }
  return "[nav] " + side(left_, back_) + " | " + title + " | " + side(right_, false);
}

bool NavigationBar::rendersSubview(const View& child) const {
  return &child != leftView_.get() && &child != rightView_.get() && &child != titleView_.get();
}

// ---------------- NavigationController ----------------

NavigationController::NavigationController() : bar_(std::make_shared<NavigationBar>()) {
  // Acts only when the pan ends. A rightward translation over a third of the view's width (the
  // screen's before the view loads) pops, animated, if more than the root is stacked; on a
  // 320-wide view 107 points pops, 100 does not.
  popGesture_ = std::make_shared<PanGestureRecognizer>([this](GestureRecognizer& g) {
    auto& pan = static_cast<PanGestureRecognizer&>(g);
    if (pan.state() != GestureState::Ended) return;
    double width = isViewLoaded() ? view()->frame().width() : Screen::bounds().width();
    if (pan.translationInView().x > width / 3 && stack_.size() > 1) popViewControllerAnimated(true);
  });
}

// The recogniser may outlive this controller on a view someone else still holds; its action
// points at this controller, so it goes with it.
NavigationController::~NavigationController() { popGesture_->removeAllTargets(); }

void NavigationController::initWithRootViewController(std::shared_ptr<ViewController> root) {
  if (!root) return;
  setViewControllers({std::move(root)}, false);
}

void NavigationController::loadView() {
  auto v = std::make_shared<View>(Screen::bounds());
  setView(v);
  bar_->setFrame(Rect(0, kStatusBarHeight, v->frame().width(), kBarHeight));
  // The bar, owned by this controller, holds it only weakly.
  std::weak_ptr<ViewController> weakSelf = weak_from_this();
  bar_->lookChanged_ = [weakSelf] {
    if (auto self = std::static_pointer_cast<NavigationController>(weakSelf.lock())) self->layOutTopScreen();
  };
  v->addSubview(bar_);
  v->addGestureRecognizer(popGesture_);
  if (auto top = topViewController()) {
    auto tv = top->view();
    tv->setFrame(contentFrameFor(*top));
    // Index 0 puts the top screen's view beneath the bar added just before.
    v->insertSubview(tv, 0);
  }
  updateNavigationBar();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::appearanceChildren() const {
  if (auto top = topViewController()) return {top};
  return {};
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  auto top = topViewController();
  if (!top) return nullptr;
  auto p = top->presentedViewController();
  return p ? p : top;
}

NavigationBar& NavigationController::navigationBar() { return *bar_; }

bool NavigationController::isNavigationBarHidden() const { return bar_->isHidden(); }

void NavigationController::setNavigationBarHidden(bool hidden, bool /*animated*/) {
  bar_->setHidden(hidden);
  layOutTopScreen();
}

void NavigationController::layOutTopScreen() {
  // Does nothing until both this view and the top screen's view are loaded.
  if (auto top = topViewController(); top && top->isViewLoaded() && isViewLoaded()) top->view()->setFrame(contentFrameFor(*top));
}

Rect NavigationController::contentFrameFor(const ViewController& vc) {
  Rect b = isViewLoaded() ? view()->bounds() : Screen::bounds();
  b.origin = Point(0, 0);
  if (bar_->isHidden()) return b;
  const bool extendsUnderBar = device::Device::systemVersionNumber() >= 7.0 &&
                               (vc.edgesForExtendedLayout() & RectEdgeTop) &&
                               (bar_->isTranslucent() || vc.extendedLayoutIncludesOpaqueBars());
  if (extendsUnderBar) return b;
  // Below the bar, content starts at 64: a 480-tall view gives a frame at y 64, 416 tall.
  double top = kStatusBarHeight + kBarHeight;
  return Rect(0, top, b.width(), b.height() - top);
}

double NavigationController::topBarsLength(const ViewController& vc) {
  if (bar_->isHidden()) return 0;
  // Content starting at y 0 (under the bar) gives 64; content starting at 64 gives 0.
  return std::max(0.0, kStatusBarHeight + kBarHeight - contentFrameFor(vc).y());
}

void NavigationController::updateNavigationBar() {
  auto top = topViewController();
  if (!top) {
    bar_->show("", nullptr, nullptr, nullptr, false);
    return;
  }
  auto& item = top->navigationItem();
  auto left = item.leftBarButtonItem;
  bool back = false;
  // A back item is made only when the top screen has no left item, isn't the root and doesn't hide
  // it. It takes the title of the screen below, or "Back" when that is empty, and pops animated.
  if (!left && stack_.size() > 1 && !item.hidesBackButton) {
    std::string prev = stack_[stack_.size() - 2]->displayTitle();
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    left = BarButtonItem::withTitle(prev.empty() ? "Back" : prev, [weakSelf] {
      if (auto self = std::static_pointer_cast<NavigationController>(weakSelf.lock()))
        self->popViewControllerAnimated(true);
    });
    back = true;
  }
  bar_->show(top->displayTitle(), item.titleView, left, item.rightBarButtonItem, back);
}

bool NavigationController::onScreen() const {
  return appearanceState() == AppearanceState::Appeared || appearanceState() == AppearanceState::Appearing;
}

void NavigationController::transition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to,
                                      std::vector<std::shared_ptr<ViewController>> removed, bool animated) {
  // The strong self keeps the controller alive until a delayed finish runs.
  auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
  // The screen's view first: the bar is built from what its viewDidLoad put into its item.
  std::shared_ptr<View> tv = isViewLoaded() && to ? to->view() : nullptr;
  if (auto d = delegate(); d && to) d->willShowViewController(*this, *to, animated);
  updateNavigationBar();
  bool visible = onScreen();
  if (tv) {
    tv->setFrame(contentFrameFor(*to));
    auto& subs = view()->subviews();
    auto barIt = std::find(subs.begin(), subs.end(), std::static_pointer_cast<View>(bar_));
    // Inserting at the bar's index lands the view just below the bar: [old view, bar] becomes [old
    // view, new view, bar].
    view()->insertSubview(tv, static_cast<std::size_t>(barIt - subs.begin()));
  }
  bool changed = from != to;
  // A transition to the same screen sends no appearance calls and removes no view.
  if (visible && changed) {
    if (from) from->beginAppearanceTransition(false, animated);
    if (to) to->beginAppearanceTransition(true, animated);
  }
  // Counted down in finish, so isTransitioning stays true while an animated transition waits.
  ++transitions_;
  auto finish = [self, from, to, removed, animated, visible, changed] {
    --self->transitions_;
    // The old top's view goes only if the old top isn't the top again by the time this runs and
    // its view still sits in this view, so pushing the same screen straight back keeps its view.
    if (changed && from && from->isViewLoaded() && from != self->topViewController() &&
        from->view()->superview() == self->view().get())
      from->view()->removeFromSuperview();
    if (visible && changed) {
      if (from) from->endAppearanceTransition();
      if (to) to->endAppearanceTransition();
    }
    if (auto d = self->delegate(); d && to) d->didShowViewController(*self, *to, animated);
  };
  if (animated)
    base::postDelayed(kTransitionDuration, finish);
  else
    finish();
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated) {
  std::vector<std::shared_ptr<ViewController>> clean;
  for (auto& v : vcs) {
    // Null entries, this controller and duplicates are dropped silently; a screen whose parent is
    // another container is dropped with a log line.
    if (!v || v.get() == this || std::find(clean.begin(), clean.end(), v) != clean.end()) continue;
    auto parent = v->parentViewController();
    if (parent && parent.get() != this) {
      base::log("A screen held by another container cannot join a navigation stack");
      continue;
    }
    clean.push_back(v);
  }
  auto from = topViewController();
  std::vector<std::shared_ptr<ViewController>> removed;
  // Screens absent from the new stack leave the child list first; addChildViewController is then
  // called for every screen kept or new.
  for (auto& old : stack_)
    if (std::find(clean.begin(), clean.end(), old) == clean.end()) removed.push_back(old);
  for (auto& r : removed) r->removeFromParentViewController();
  stack_ = std::move(clean);
  for (auto& v : stack_) addChildViewController(v);
  transition(from, topViewController(), std::move(removed), animated);
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> vc, bool animated) {
  // Refuses null, this controller, a screen already stacked or one with any parent, and logs it.
  if (!vc || vc.get() == this || std::find(stack_.begin(), stack_.end(), vc) != stack_.end() ||
      vc->parentViewController()) {
    base::log("Cannot push a screen that is already in a container");
    return;
  }
  auto from = topViewController();
  stack_.push_back(vc);
  addChildViewController(vc);
  transition(from, vc, {}, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
  // Pops only the top by popping to the screen under it.
  if (stack_.size() < 2) return nullptr;
  auto popped = popToViewController(stack_[stack_.size() - 2], animated);
  return popped.empty() ? nullptr : popped.front();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
  if (stack_.empty()) return {};
  return popToViewController(stack_.front(), animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& vc, bool animated) {
  auto it = std::find(stack_.begin(), stack_.end(), vc);
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  auto from = topViewController();
  // The popped screens leave the stack and child list before the transition: popping to A on [A,
  // B, C] answers [B, C] and transitions from C to A.
  std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
  stack_.erase(it + 1, stack_.end());
  for (auto& p : popped) p->removeFromParentViewController();
  transition(from, vc, popped, animated);
  return popped;
}

}  // namespace ui
