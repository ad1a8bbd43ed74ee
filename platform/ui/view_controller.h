#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace ui {

class NavigationController;
class DrawerController;
class Window;

// An item of a navigation bar: a custom view (an image view with a tap recogniser, a
// button) or a plain title with an action.
class BarButtonItem {
 public:
  static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
  static std::shared_ptr<BarButtonItem> withTitle(std::string title, std::function<void()> action);

  const std::shared_ptr<View>& customView() const { return customView_; }
  const std::string& title() const { return title_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool on) { enabled_ = on; }
  // Runs the title item's action (a tap on it); false for custom-view items, whose
  // view takes its own taps, and for disabled items.
  bool trigger();
  // What a rendering shows: the title, or the custom view's line.
  std::string describe() const;

 private:
  std::shared_ptr<View> customView_;
  std::string title_;
  std::function<void()> action_;
  bool enabled_ = true;
};

struct NavigationItem {
  std::optional<std::string> title;  // absent: the controller's title
  std::shared_ptr<View> titleView;
  std::shared_ptr<BarButtonItem> leftBarButtonItem;
  std::shared_ptr<BarButtonItem> rightBarButtonItem;
  bool hidesBackButton = false;
};

enum RectEdge : unsigned {
  RectEdgeNone = 0,
  RectEdgeTop = 1u << 0,
  RectEdgeLeft = 1u << 1,
  RectEdgeBottom = 1u << 2,
  RectEdgeRight = 1u << 3,
  RectEdgeAll = 0xF,
};

enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

// A screen: owns its root view, loaded on first use of view() (loadView, then
// viewDidLoad), and receives the appearance calls when it comes on and goes off screen.
// Controllers are shared objects: make them with std::make_shared / ui::make.
class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  ViewController() = default;
  // A controller made "from an interface file": loadView runs the builder registered
  // under `nibName` (see Nib).
  explicit ViewController(std::string nibName) : nibName_(std::move(nibName)) {}
  virtual ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // --- the view ---
  std::shared_ptr<View> view();
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(std::shared_ptr<View> v);
  // Makes the root view: a plain full-screen view, then the interface file's builder
  // when the controller has a nib name. Subclasses may make their own.
  virtual void loadView();
  virtual void viewDidLoad() {}
  const std::string& nibName() const { return nibName_; }

  // --- appearance ---
  virtual void viewWillAppear(bool animated) { (void)animated; }
  virtual void viewDidAppear(bool animated) { (void)animated; }
  virtual void viewWillDisappear(bool animated) { (void)animated; }
  virtual void viewDidDisappear(bool animated) { (void)animated; }
  virtual void didReceiveMemoryWarning() {}
  AppearanceState appearanceState() const { return appearance_; }
  bool isVisible() const { return appearance_ == AppearanceState::Appeared; }
  // Containers drive appearance with these. Repeated calls in the same direction are
  // ignored, so each screen sees will/did pairs in order. Children named by
  // appearanceChildren() follow their parent.
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();
  // The children whose appearance follows this controller's: every child by default;
  // containers name only the visible ones.
  virtual std::vector<std::shared_ptr<ViewController>> appearanceChildren() const { return children_; }

  // --- title and bar ---
  const std::string& title() const { return title_; }
  virtual void setTitle(std::string t) { title_ = std::move(t); }
  NavigationItem& navigationItem() { return navigationItem_; }
  const NavigationItem& navigationItem() const { return navigationItem_; }
  // The title a navigation bar shows: the item's title, else the controller's.
  std::string displayTitle() const { return navigationItem_.title ? *navigationItem_.title : title_; }
  unsigned edgesForExtendedLayout() const { return edges_; }
  void setEdgesForExtendedLayout(unsigned edges) { edges_ = edges; }
  bool extendedLayoutIncludesOpaqueBars() const { return includesOpaqueBars_; }
  void setExtendedLayoutIncludesOpaqueBars(bool on) { includesOpaqueBars_ = on; }
  // The length of the bars over this screen's view from its top (the top layout guide): what a
  // scroll view at the view's top insets its content by so that its first row shows below the
  // bar. 0 outside a navigation stack and where the view is laid out below the bar.
  double topLayoutGuideLength() const;

  // --- containment ---
  std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
  const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
  void addChildViewController(std::shared_ptr<ViewController> child);
  void removeFromParentViewController();
  // The nearest navigation controller / drawer among the ancestors, or null.
  std::shared_ptr<NavigationController> navigationController() const;
  std::shared_ptr<DrawerController> drawerController() const;
  // The window this controller's view is in, or null.
  Window* window() const;

  // --- modal presentation ---
  // Presents `vc` full-screen over the frontmost screen of this controller's window
  // (the top of the presented chain). The covered screen disappears, `vc` appears; the
  // completion runs when the transition ends (0.35 s on the loop when animated).
  void presentViewController(std::shared_ptr<ViewController> vc, bool animated, std::function<void()> completion = {});
  // On a presenting controller: dismisses what it presents (and everything above);
  // on a presented one: asks its presenter to dismiss it.
  void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
  std::shared_ptr<ViewController> presentedViewController() const;
  std::shared_ptr<ViewController> presentingViewController() const;
  // Drops everything presented over this controller's container at once (the window's
  // root is being replaced): the frontmost one gets its disappearance calls, nothing else.
  void abandonPresentations();

 protected:
  // Where presentation links live: the outermost container of this controller.
  ViewController* rootAncestor();
  const ViewController* rootAncestor() const;

 private:
  std::string nibName_;
  std::shared_ptr<View> view_;
  bool loading_ = false;
  std::string title_;
  NavigationItem navigationItem_;
  unsigned edges_ = RectEdgeAll;
  bool includesOpaqueBars_ = false;
  AppearanceState appearance_ = AppearanceState::Disappeared;
  bool lastAnimated_ = false;
  std::weak_ptr<ViewController> parent_;
  std::vector<std::shared_ptr<ViewController>> children_;
  std::shared_ptr<ViewController> presented_;
  std::weak_ptr<ViewController> presenting_;
};

// Seconds a push, pop, presentation or dismissal takes when animated.
inline constexpr double kTransitionDuration = 0.35;

}  // namespace ui
