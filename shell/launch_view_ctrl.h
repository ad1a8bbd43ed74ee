#pragma once

#include <memory>

#include "core/factory_made.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view_controller.h"

// Told when the user leaves the first-launch screen (start button or a successful login).
class LaunchEndDelegate {
 public:
  virtual ~LaunchEndDelegate() = default;
  virtual void launchEnd() = 0;
};

// The first-launch screen: a full-screen picture with two buttons, "<<开始拓瑞" (start at
// once as a new user) and "老用户登录>>" (log in as a returning user). Made without an
// interface file; the window's root until the deck replaces it.
class LaunchViewCtrl : public ui::ViewController, public FactoryMade<LaunchViewCtrl> {
 public:
  static std::shared_ptr<LaunchViewCtrl> make();
  explicit LaunchViewCtrl(PassKey) {}

  void viewDidLoad() override;
  void initSubViews();
  // The start button: leaves the screen through launchEnd.
  void autoLogin();
  // Sends launchEnd to the delegate, when there is one.
  void launchEnd();
  // The returning-user button: presents the login screen in a new BaseNavCtrl.
  void oldUserLogIn();

  const std::shared_ptr<ui::ImageView>& bgImage() const { return bgImage_; }
  const std::shared_ptr<ui::Button>& autoLoginButton() const { return autoLogin_; }
  const std::shared_ptr<ui::Button>& oldUserLognButton() const { return oldUserLogn_; }

  std::weak_ptr<LaunchEndDelegate> delegate;  // not owned; the application's delegate sets itself

 private:
  std::shared_ptr<ui::ImageView> bgImage_;
  std::shared_ptr<ui::Button> autoLogin_;
  std::shared_ptr<ui::Button> oldUserLogn_;
};
