#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/factory_made.h"
#include "core/list_model.h"
#include "platform/base/json.h"
#include "platform/base/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view_controller.h"

// The bind-a-mobile-number task screen (task identifier 161): a tap on the countdown label asks
// "bindmobile.action" to send a code to the typed number and starts a 60-second countdown; "确认"
// sends number and code to "mobilecheck.action". A confirmed code makes the task list reload.
class VerifiCodeViewCtrl : public ui::ViewController,
                           public ui::TextFieldDelegate,
                           public ui::AlertViewDelegate,
                           public FactoryMade<VerifiCodeViewCtrl> {
 public:
  static constexpr int kCountdownSeconds = 60;

  // Makes the screen: white view (loaded: the page is built, a tap anywhere closes the keyboard;
  // on system 7.0 the view stays below the bar), title "手机验证码". Both arguments are ignored
  // (the task list passes none).
  static std::shared_ptr<VerifiCodeViewCtrl> initWithNibName(std::optional<std::string> nibName = std::nullopt,
                                                             std::optional<std::string> bundle = std::nullopt);
  explicit VerifiCodeViewCtrl(PassKey);

  void viewDidLoad() override;

  const std::shared_ptr<ListModel>& listModel() const { return listModel_; }
  // Stores the record (kept, not shown). Null is ignored.
  void setListModel(std::shared_ptr<ListModel> model);
  void initSubViews();

  // The mobile-number checks, each refusal with its alert.
  bool checkPhoneTextField();
  // Tap on the countdown label: asks for a code and starts the countdown (nothing while it runs).
  void getInviteCode();
  // Sends "bindmobile.action".
  void getCodeData();
  // One countdown tick.
  void secondsChange();
  // "确认": checks and sends "mobilecheck.action".
  void commit();
  void hideKeyboard();
  void backToView();

  void textFieldDidBeginEditing(ui::TextField& field) override;
  bool textFieldShouldReturn(ui::TextField& field) override;
  // The success alert's "确定" (index 0) pops the screen.
  void clickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

  const std::shared_ptr<ui::TextField>& phoneText() const { return phoneText_; }
  const std::shared_ptr<ui::TextField>& inviteCode2Text() const { return inviteCode2Text_; }
  const std::shared_ptr<ui::Label>& timeLab() const { return timeLab_; }
  const std::shared_ptr<ui::Button>& commitButton() const { return commit_; }
  const std::shared_ptr<ui::TextField>& activityTextField() const { return activityTextField_; }
  std::int32_t second() const { return second_; }
  const base::Timer& timer() const { return timer_; }

 private:
  void codeAnswered(const base::Json& answer);
  void checkAnswered(const base::Json& answer);

  std::shared_ptr<ListModel> listModel_;
  std::shared_ptr<ui::TextField> phoneText_, inviteCode2Text_;
  std::shared_ptr<ui::Label> timeLab_;
  std::shared_ptr<ui::Button> commit_;
  std::int32_t second_ = 0;
  base::Timer timer_;
  base::TaskId keepAlive_ = 0;  // holds the screen while its countdown runs
  std::shared_ptr<ui::TextField> activityTextField_;
};
