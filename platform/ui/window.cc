/*
 * Keeps the process-wide screen size and each window's root controller. A root receives appearance
 * calls only while the window is visible, so a root set before makeKeyAndVisible gets them when
 * the window first shows.
 */
#include "platform/ui/window.h"

#include "platform/ui/application.h"
#include "platform/ui/view_controller.h"

namespace ui {

// ---------------- Window / Screen ----------------

namespace {
Size& screenSize() {
  static Size s(320, 568);
  return s;
}
}  // namespace

Rect Screen::bounds() { return Rect(Point(0, 0), screenSize()); }
void Screen::setSize(Size size) { screenSize() = size; }
void Screen::reset() { screenSize() = Size(320, 568); }

void Window::setRootViewController(std::shared_ptr<ViewController> vc) {
  if (vc == root_) return;
  auto old = root_;
  if (old) {
    // Anything presented over the old root leaves with it, at once.
    old->abandonPresentations();
    old->beginAppearanceTransition(false, false);
    if (old->isViewLoaded()) old->view()->removeFromSuperview();
    old->endAppearanceTransition();
  }
  root_ = std::move(vc);
  if (!root_) return;
  auto v = root_->view();
  v->setFrame(bounds());
  // Index 0 keeps the root view below any presented views already in the window.
  insertSubview(v, 0);
  if (visible_) {
    root_->beginAppearanceTransition(true, false);
    root_->endAppearanceTransition();
  }
}

void Window::makeKeyAndVisible() {
  Application::shared().setKeyWindow(std::static_pointer_cast<Window>(shared_from_this()));
  setHidden(false);
  if (visible_) return;
  visible_ = true;
  if (root_) {
    root_->beginAppearanceTransition(true, false);
    root_->endAppearanceTransition();
  }
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

std::shared_ptr<ViewController> Window::topViewController() const {
  auto top = root_;
  while (top && top->presentedViewController()) top = top->presentedViewController();
  return top;
}

}  // namespace ui
