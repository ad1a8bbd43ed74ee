#pragma once

#include <memory>

#include "platform/ui/geometry.h"
#include "platform/ui/view.h"

namespace ui {

class ViewController;

// The main screen's size in points. 320 x 568 unless the application sets it from
// the device's facts at launch (or a test sets another).
class Screen {
 public:
  static Rect bounds();
  static void setSize(Size size);
  static void reset();  // back to 320 x 568
};

// The window: the root of the view tree on screen. It shows its root view
// controller's view full-screen, controllers presented modally above it, and any
// views added to it later (HUDs, popups) on top of those.
class Window : public View {
 public:
  Window() : View(Screen::bounds()) {}
  explicit Window(Rect frame) : View(frame) {}
  static std::shared_ptr<Window> make() { return std::make_shared<Window>(); }

  bool isWindow() const override { return true; }

  std::shared_ptr<ViewController> rootViewController() const { return root_; }
  // Replaces the root: the old root (and anything presented over it) leaves with its
  // disappearance calls, the new root's view is added full-screen and, when the window
  // is visible, gets its appearance calls.
  void setRootViewController(std::shared_ptr<ViewController> vc);
  // Makes this the key window and shows it; the root gets its appearance calls the
  // first time.
  void makeKeyAndVisible();
  bool isVisible() const { return visible_; }
  bool isKeyWindow() const;

  // The controller whose view is frontmost: the top of the presented chain over the root.
  std::shared_ptr<ViewController> topViewController() const;

 private:
  std::shared_ptr<ViewController> root_;
  bool visible_ = false;
};

}  // namespace ui
