#pragma once

#include <memory>
#include <optional>

#include "core/factory_made.h"
#include "platform/ui/geometry.h"
#include "platform/ui/navigation_controller.h"

// The look every navigation bar of the application takes unless its own controller sets one:
// the title colour and shadow BaseNavCtrl installs on system 7 and later, and the background
// picture of every bar.
struct NavigationBarAppearance {
  std::optional<ui::Color> titleColor;
  std::optional<ui::Color> titleShadowColor;
  ui::Size titleShadowOffset;
  std::string backgroundImageName = "navBg64";

  static NavigationBarAppearance& shared();
  static void reset();  // tests
};

// The navigation controller of the deck's centre stack, of the stacks the menus open and of
// the login screen: a plain navigation stack with the client's bar look, its own delegate.
class BaseNavCtrl : public ui::NavigationController,
                    public ui::NavigationControllerDelegate,
                    public FactoryMade<BaseNavCtrl> {
 public:
  explicit BaseNavCtrl(PassKey) {}
  // Made with `root` as its first screen.
  static std::shared_ptr<BaseNavCtrl> make(std::shared_ptr<ui::ViewController> root) {
    auto nav = create();
    nav->initWithRootViewController(std::move(root));
    return nav;
  }

  void viewDidLoad() override;
};
