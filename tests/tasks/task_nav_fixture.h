#pragma once

#include <memory>

#include "app/base_nav_ctrl.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "tests/core/service_screen_fixture.h"

namespace tasktest {

// ServiceScreenTest plus a window whose root is the client's navigation controller (its bar
// look, an opaque bar on the default system) over a plain root screen; the screen under test
// is pushed onto it, the way the home screen pushes it.
class TaskNavTest : public coretest::ServiceScreenTest {
 protected:
  void SetUp() override {
    ServiceScreenTest::SetUp();
    window_ = ui::Window::make();
    home_ = std::make_shared<ui::ViewController>();
    nav_ = BaseNavCtrl::make(home_);
    window_->setRootViewController(nav_);
    window_->makeKeyAndVisible();
    loop().runUntilIdle();
  }
  void TearDown() override {
    nav_.reset();
    home_.reset();
    ServiceScreenTest::TearDown();
  }

  std::shared_ptr<ui::ViewController> home_;
  std::shared_ptr<ui::NavigationController> nav_;
};

}  // namespace tasktest
