#pragma once

#include <memory>
#include <string>

#include "core/factory_made.h"
#include "core/hud_helpers.h"
#include "core/retry_counter.h"
#include "platform/base/json.h"
#include "platform/ui/button.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view_controller.h"

// The login screen of a returning user, made from the interface file "UserLogInViewCtrl" and
// presented by the first-launch screen inside a BaseNavCtrl. It sends account and password to
// "login.action", stores the payout accounts and the user identifier of the answer and ends
// the first-launch screens through the application delegate's launchEnd.
class UserLogInViewCtrl : public ui::ViewController,
                          public ui::TextFieldDelegate,
                          public HudCarrier,
                          public FactoryMade<UserLogInViewCtrl> {
 public:
  static constexpr const char* kNibName = "UserLogInViewCtrl";
  // Seconds the HUD stays after the server refused the login, and after the seventh failure.
  static constexpr double kRefusedHideDelay = 1.5;
  static constexpr double kTimeOutHideDelay = 2.3;

  static std::shared_ptr<UserLogInViewCtrl> make(std::string nibName = kNibName);
  UserLogInViewCtrl(PassKey, std::string nibName);
  // Registers the interface file "UserLogInViewCtrl" (done by the constructor; idempotent):
  // the account and password fields (the screen is their delegate) and the login button.
  static void registerNib();

  // On system 7.0.x the view stays clear of the bars; the bar's left item "Nav_Close" closes.
  void viewDidLoad() override;
  // Closes the login screen, back to the first-launch screen.
  void dissmissSelf();

  // Text field delegate: remembers the field being edited; Return moves from the account
  // field to the password field, and in any other field ends the password's editing.
  void textFieldDidBeginEditing(ui::TextField& field) override;
  bool textFieldShouldReturn(ui::TextField& field) override;

  // The login button: spinner HUD without text, then loadData.
  void logIn();
  // The login request (also what a failed transfer retries): validates, signs and sends.
  void loadData();

  // Outlets of the interface file.
  const std::shared_ptr<ui::TextField>& userAccount() const { return userAccount_; }
  const std::shared_ptr<ui::TextField>& userPassword() const { return userPassword_; }
  const std::shared_ptr<ui::Button>& logInButton() const { return logInButton_; }
  // The field being edited last, or null.
  const std::shared_ptr<ui::TextField>& activityTextField() const { return activityTextField_; }
  // Failure count of the login request (0 when the screen is made and after every answer).
  int requestLogTimes() const { return requestLogTimes_.count(); }

 private:
  static void buildNib(ui::ViewController& controller);
  void loginAnswered(const base::Json& answer);
  void timedOut();

  std::shared_ptr<ui::TextField> activityTextField_;
  RetriedRequest requestLogTimes_;
  std::shared_ptr<ui::TextField> userAccount_;
  std::shared_ptr<ui::TextField> userPassword_;
  std::shared_ptr<ui::Button> logInButton_;
};
