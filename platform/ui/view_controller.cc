/*
 * Implements bar items and the screen controller. A controller makes its root view lazily on the
 * first call to view(). Parents hold children strongly and children hold their parent weakly.
 * Appearance moves through will/did pairs that cascade to appearanceChildren(). Presentation links
 * live only on the outermost ancestor: presented_ is strong and presenting_ is weak, forming a
 * chain that present adds to at its top and that dismiss or abandon cut above a host. Each
 * transition calls begin on both sides first and end later, on the loop after kTransitionDuration
 * when animated.
 */
#include "platform/ui/view_controller.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/base/run_loop.h"
#include "platform/ui/drawer_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/nib_registry.h"
#include "platform/ui/window.h"

namespace ui {

// ---------------- BarButtonItem ----------------

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
  auto item = std::make_shared<BarButtonItem>();
  item->customView_ = std::move(view);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, std::function<void()> action) {
  auto item = std::make_shared<BarButtonItem>();
  item->title_ = std::move(title);
  item->action_ = std::move(action);
  return item;
}

bool BarButtonItem::trigger() {
  // A title item without an action returns false as well, and so does any item with a custom view,
  // whether or not it is enabled.
  if (customView_ || !enabled_ || !action_) return false;
  auto action = action_;  // the action may replace this item
  action();
  return true;
}

std::string BarButtonItem::describe() const {
  if (!customView_) return title_;
  std::string line = customView_->renderLine();
  // An empty rendering of the custom view falls back to a placeholder, so the bar entry never
  // shows as blank.
  return line.empty() ? std::string("[view]") : line;
}

// ---------------- ViewController ----------------

ViewController::~ViewController() = default;

std::shared_ptr<View> ViewController::view() {
  // loading_ guards against re-entry: a loadView that calls view() gets the current view_, which
  // may still be null, instead of recursing.
  if (!view_ && !loading_) {
    loading_ = true;
    loadView();
    // An overriding loadView that sets no view still ends with a full-screen one, so view() never
    // returns null after loading.
    if (!view_) setView(std::make_shared<View>(Screen::bounds()));
    loading_ = false;
    // viewDidLoad runs after loading_ is cleared, so calls to view() inside it return the loaded
    // view and do not load again.
    viewDidLoad();
  }
  return view_;
}

void ViewController::setView(std::shared_ptr<View> v) {
  // The outgoing view's back link is cleared so it no longer names this controller; the new view
  // gets a weak link.
  if (view_) view_->setViewController({});
  view_ = std::move(v);
  if (view_) view_->setViewController(weak_from_this());
}

void ViewController::loadView() {
  setView(std::make_shared<View>(Screen::bounds()));
  if (!nibName_.empty() && !Nib::load(nibName_, *this))
    base::logf("No interface file named %@; the screen loads without it", nibName_);
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  if (appearing) {
    // A second begin in the same direction does nothing: no extra viewWillAppear is sent and
    // children are not visited again.
    if (appearance_ == AppearanceState::Appearing || appearance_ == AppearanceState::Appeared) return;
    view();  // a screen about to appear has its view
    appearance_ = AppearanceState::Appearing;
    lastAnimated_ = animated;
    viewWillAppear(animated);
  } else {
    if (appearance_ == AppearanceState::Disappearing || appearance_ == AppearanceState::Disappeared) return;
    appearance_ = AppearanceState::Disappearing;
    lastAnimated_ = animated;
    viewWillDisappear(animated);
  }
  // Children begin after this controller's own will-callback, with the same direction and
  // animation flag.
  for (auto& c : appearanceChildren())
    if (c) c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
  // Keeps this controller alive while its did-callback and the cascade run.
  auto self = shared_from_this();
  if (appearance_ == AppearanceState::Appearing) {
    appearance_ = AppearanceState::Appeared;
    viewDidAppear(lastAnimated_);
  } else if (appearance_ == AppearanceState::Disappearing) {
    appearance_ = AppearanceState::Disappeared;
    viewDidDisappear(lastAnimated_);
  } else {
    // With no transition under way (Appeared or Disappeared), end is a no-op and children are not
    // touched.
    return;
  }
  for (auto& c : appearanceChildren())
    if (c) c->endAppearanceTransition();
}

void ViewController::addChildViewController(std::shared_ptr<ViewController> child) {
  if (!child || child.get() == this) return;
  // Adding a child that is already under this controller is a no-op; a child under another parent
  // is detached from it first.
  if (auto old = child->parent_.lock()) {
    if (old.get() == this) return;
    child->removeFromParentViewController();
  }
  child->parent_ = weak_from_this();
  children_.push_back(std::move(child));
}

void ViewController::removeFromParentViewController() {
  auto parent = parent_.lock();
  parent_.reset();
  if (!parent) return;
  auto& c = parent->children_;
  // Entries are compared by raw pointer, so every entry naming this controller is removed; this
  // may drop the parent's strong hold on it.
  c.erase(std::remove_if(c.begin(), c.end(), [&](const auto& p) { return p.get() == this; }), c.end());
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
  for (auto p = parent_.lock(); p; p = p->parent_.lock())
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
  return nullptr;
}

double ViewController::topLayoutGuideLength() const {
  auto nav = navigationController();
  return nav ? nav->topBarsLength(*this) : 0;
}

std::shared_ptr<DrawerController> ViewController::drawerController() const {
  for (auto p = parent_.lock(); p; p = p->parent_.lock())
    if (auto deck = std::dynamic_pointer_cast<DrawerController>(p)) return deck;
  return nullptr;
}

Window* ViewController::window() const {
  if (!view_) return nullptr;
  return dynamic_cast<Window*>(view_->window());
}

ViewController* ViewController::rootAncestor() {
  ViewController* v = this;
  for (auto p = v->parent_.lock(); p; p = p->parent_.lock()) v = p.get();
  return v;
}

const ViewController* ViewController::rootAncestor() const { return const_cast<ViewController*>(this)->rootAncestor(); }

// Links are read from the outermost container, so a child inside a presenting stack reports the
// same presented screen as the stack.
std::shared_ptr<ViewController> ViewController::presentedViewController() const { return rootAncestor()->presented_; }

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
  return rootAncestor()->presenting_.lock();
}

void ViewController::presentViewController(std::shared_ptr<ViewController> vc, bool animated,
                                           std::function<void()> completion) {
  if (!vc) return;
  ViewController* hostRaw = rootAncestor();
  while (hostRaw->presented_) hostRaw = hostRaw->presented_.get();
  auto host = hostRaw->shared_from_this();
  // A screen that is the host, is already presented, or has a parent is rejected, so it never sits
  // in two places at once.
  if (vc.get() == host.get() || vc->presenting_.lock() || vc->parentViewController()) {
    base::log("A screen that is already shown cannot be presented again");
    return;
  }
  Window* win = host->window();
  if (!win) {
    base::log("Cannot present a screen from one that is not in a window");
    return;
  }
  host->presented_ = vc;
  vc->presenting_ = host;
  auto v = vc->view();
  v->setFrame(win->bounds());
  win->addSubview(v);
  // vc begins appearing before the host begins disappearing, and finish ends them in the same
  // order.
  vc->beginAppearanceTransition(true, animated);
  host->beginAppearanceTransition(false, animated);
  // Strong captures keep both controllers alive until a delayed finish runs.
  auto finish = [vc, host, completion = std::move(completion)] {
    vc->endAppearanceTransition();
    host->endAppearanceTransition();
    if (completion) completion();
  };
  if (animated)
    base::postDelayed(kTransitionDuration, finish);
  else
    finish();
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
  ViewController* r = rootAncestor();
  // If the root presents something, the root is the host; otherwise its presenter is, so
  // dismissing from a presented screen removes that screen and everything above it.
  std::shared_ptr<ViewController> host = r->presented_ ? r->shared_from_this() : r->presenting_.lock();
  if (!host || !host->presented_) return;
  // Everything presented above the host goes; the frontmost one is the one seen leaving.
  std::vector<std::shared_ptr<ViewController>> chain;
  for (auto p = host->presented_; p; p = p->presented_) chain.push_back(p);
  host->presented_.reset();
  for (auto& c : chain) {
    c->presenting_.reset();
    c->presented_.reset();
  }
  // The last entry in the chain is the frontmost screen; only it and the host get appearance
  // calls.
  auto visible = chain.back();
  visible->beginAppearanceTransition(false, animated);
  host->beginAppearanceTransition(true, animated);
  auto finish = [chain, visible, host, completion = std::move(completion)] {
    for (auto& c : chain)
      if (c->isViewLoaded()) c->view()->removeFromSuperview();
    visible->endAppearanceTransition();
    host->endAppearanceTransition();
    if (completion) completion();
  };
  if (animated)
    base::postDelayed(kTransitionDuration, finish);
  else
    finish();
}

void ViewController::abandonPresentations() {
  ViewController* r = rootAncestor();
  std::vector<std::shared_ptr<ViewController>> chain;
  for (auto p = r->presented_; p; p = p->presented_) chain.push_back(p);
  r->presented_.reset();
  // With nothing presented, no appearance calls are sent.
  if (chain.empty()) return;
  auto visible = chain.back();
  // This is non-animated and the root gets no appearance call, since the caller is taking the root
  // away too.
  visible->beginAppearanceTransition(false, false);
  for (auto& c : chain) {
    c->presenting_.reset();
    c->presented_.reset();
    if (c->isViewLoaded()) c->view()->removeFromSuperview();
  }
  visible->endAppearanceTransition();
}

}  // namespace ui
