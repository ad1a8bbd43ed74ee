#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"

namespace ui {

class NavigationController;

// The bar at the top of a navigation stack: shows the top screen's title (or title
// view) and its bar items, or a back item on a pushed screen without a left item.
class NavigationBar : public View {
 public:
  NavigationBar();
  // Look of the bar.
  std::optional<Color> tintColor, barTintColor, titleColor, titleShadowColor;
  std::optional<Font> titleFont;
  Size titleShadowOffset;

  // The background picture (a normalised image name, empty for none) and whether the bar is
  // translucent. A bar is translucent unless told otherwise, except that from system 7.1 on a
  // bar with a background picture is opaque (the pictures are opaque). A screen's view is laid
  // out under a translucent bar, below an opaque one (NavigationController::contentFrameFor).
  const std::string& backgroundImageName() const { return backgroundImageName_; }
  void setBackgroundImageName(std::string name);
  bool isTranslucent() const;
  void setTranslucent(bool translucent);

  // What the bar shows now (for renderings and tests).
  std::string titleText() const { return title_; }
  std::shared_ptr<BarButtonItem> leftItem() const { return left_; }
  std::shared_ptr<BarButtonItem> rightItem() const { return right_; }
  std::shared_ptr<View> titleView() const { return titleView_; }
  bool showsBackItem() const { return back_; }
  // The views the bar shows its left and right items in (null for none): the custom view, or
  // the bar's own view of a title item (the back item's too).
  std::shared_ptr<View> leftItemView() const { return leftView_; }
  std::shared_ptr<View> rightItemView() const { return rightView_; }
  // Taps the left / right item: a title item's action, or a tap in the middle of the
  // custom view (delivered like a finger's). False when there is nothing to tap, or an
  // alert or a sheet holds the input.
  bool tapLeftItem();
  bool tapRightItem();

  std::string renderLine() const override;
  bool rendersSubview(const View& child) const override;
  void layoutSubviews() override;

 private:
  friend class NavigationController;
  void show(const std::string& title, std::shared_ptr<View> titleView, std::shared_ptr<BarButtonItem> left,
            std::shared_ptr<BarButtonItem> right, bool back);
  bool tapItem(const std::shared_ptr<BarButtonItem>& item);
  std::string title_;
  std::shared_ptr<View> titleView_;
  std::shared_ptr<BarButtonItem> left_, right_;
  std::shared_ptr<View> leftView_, rightView_;
  bool back_ = false;
  std::string backgroundImageName_;
  std::optional<bool> translucent_;  // absent: by the background picture and the system
  std::function<void()> lookChanged_;  // the controller lays its screen out again
};

class NavigationControllerDelegate {
 public:
  virtual ~NavigationControllerDelegate() = default;
  virtual void willShowViewController(NavigationController& nav, ViewController& vc, bool animated) {
    (void)nav, (void)vc, (void)animated;
  }
  virtual void didShowViewController(NavigationController& nav, ViewController& vc, bool animated) {
    (void)nav, (void)vc, (void)animated;
  }
};

// A stack of screens under a navigation bar. Pushes and pops send the appearance
// calls (when the stack is on screen) and take kTransitionDuration on the loop clock
// when animated; the stack itself changes at once.
class NavigationController : public ViewController {
 public:
  NavigationController();
  ~NavigationController() override;
  // Makes a navigation controller (of type T) with `root` as its first screen.
  template <class T = NavigationController>
  static std::shared_ptr<T> make(std::shared_ptr<ViewController> root) {
    auto nav = std::make_shared<T>();
    nav->initWithRootViewController(std::move(root));
    return nav;
  }
  virtual void initWithRootViewController(std::shared_ptr<ViewController> root);

  void loadView() override;
  std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  std::shared_ptr<ViewController> topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
  // The top screen, or what it presents.
  std::shared_ptr<ViewController> visibleViewController() const;
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated);
  void pushViewController(std::shared_ptr<ViewController> vc, bool animated);
  // Answers the popped screen; null (nothing done) when only the root is left.
  std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
  std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
  std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>& vc,
                                                                   bool animated);
  bool isTransitioning() const { return transitions_ > 0; }

  NavigationBar& navigationBar();
  bool isNavigationBarHidden() const;
  void setNavigationBarHidden(bool hidden, bool animated = false);

  std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<NavigationControllerDelegate> d) { delegate_ = std::move(d); }

  // The swipe-back pan on the stack's view. Without a delegate it begins only when
  // the stack holds more than one screen; a delegate's gestureRecognizerShouldBegin
  // decides otherwise. A swipe that ends more than a third across pops (animated).
  PanGestureRecognizer& interactivePopGestureRecognizer() { return *popGesture_; }

  // Where a screen's view goes. Before system 7 always below the bar; from 7 on, under the bar
  // when the screen extends its layout under the top bar and the bar is translucent (or the
  // screen extends under opaque bars too), else below it. Under a hidden bar, the whole view.
  Rect contentFrameFor(const ViewController& vc);
  // The length of the bars over the screen's view from its top (its top layout guide): the
  // status and navigation bars' 64 points when the view runs under a bar on screen, else 0.
  double topBarsLength(const ViewController& vc);
  // Re-reads the top screen's navigation item into the bar (after a title change).
  void updateNavigationBar();

 private:
  void transition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to,
                  std::vector<std::shared_ptr<ViewController>> removed, bool animated);
  bool onScreen() const;
  // Puts the top screen's view where contentFrameFor says (after a change of the bar).
  void layOutTopScreen();
  std::vector<std::shared_ptr<ViewController>> stack_;
  std::shared_ptr<NavigationBar> bar_;
  std::shared_ptr<PanGestureRecognizer> popGesture_;
  std::weak_ptr<NavigationControllerDelegate> delegate_;
  int transitions_ = 0;
};

}  // namespace ui
