/*
 * The mobile-binding screen: a phone input, a code input with a countdown label beside it, and a
 * commit button, driving two requests. A tap on the label checks the number, sends
 * "bindmobile.action" once and starts a one-second repeating timer counting second_ down from 60;
 * while second_ is above zero, further taps are ignored. During the countdown a delayed empty task
 * holding the screen keeps it alive, and the last tick cancels it. The commit button checks number
 * and code, sends "mobilecheck.action" and hands the answer to the shared confirmation handler
 * with this screen as alert delegate, whose "确定" pops the screen.
 */
#include "tasks/verifi_code_view_ctrl.h"

#include <utility>

#include "core/bind.h"
#include "core/request.h"
#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/device/device.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/navigation_controller.h"
#include "tasks/task_screen_frame.h"

namespace {

constexpr const char* kCodeEndpoint = "bindmobile.action";
constexpr const char* kCheckEndpoint = "mobilecheck.action";

}  // namespace

std::shared_ptr<VerifiCodeViewCtrl> VerifiCodeViewCtrl::initWithNibName(std::optional<std::string> nibName,
                                                                        std::optional<std::string> bundle) {
  (void)nibName;
  (void)bundle;
  // Reading view() here loads the view, so viewDidLoad builds the page before the title is set and
  // the screen is returned.
  auto screen = create();
  screen->view()->setBackgroundColor(ui::Color::white());
  screen->setTitle("手机验证码");
  return screen;
}

VerifiCodeViewCtrl::VerifiCodeViewCtrl(PassKey) {}

void VerifiCodeViewCtrl::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // Only 7.0 itself lays the screen out under the (translucent) bar; the page starts at the
  // view's top, so keep the view below the bar there, as the login screen does.
  if (device::Device::systemVersionNumber() == 7.0) setEdgesForExtendedLayout(ui::RectEdgeNone);
  initSubViews();
  // Bound weakly: once the screen is gone the tap does nothing, and the recognizer does not keep
  // the screen.
  auto tap = std::make_shared<ui::TapGestureRecognizer>(
      bindWeak(self(), [](VerifiCodeViewCtrl& screen, ui::GestureRecognizer&) { screen.hideKeyboard(); }));
  view()->addGestureRecognizer(tap);
}

void VerifiCodeViewCtrl::setListModel(std::shared_ptr<ListModel> model) {
  // A null argument keeps the record stored before.
  if (model) listModel_ = std::move(model);
}

void VerifiCodeViewCtrl::initSubViews() {
  auto root = view();
  // One delegate for both fields, held weakly so the fields do not keep the screen alive.
  std::weak_ptr<ui::TextFieldDelegate> delegate = self();

  TaskScreenFrame::installBackButton(*this, bindWeak(self(), &VerifiCodeViewCtrl::backToView));

  auto phone = TaskScreenFrame::addInput(*root, "phoneTextField", ui::Point(20, 20), "输入手机号", delegate);
  phoneText_ = phone.field;
  phoneText_->setName("phoneText");
  phoneText_->setKeyboardType(ui::KeyboardType::NumberPad);
  phoneText_->setReturnKeyType(ui::ReturnKeyType::Next);

  // Placed 20 below the phone field: that field ends at y 48, so this input starts at y 68 and its
  // 130-wide field spans x 65 to 195.
  auto code = TaskScreenFrame::addInput(*root, "invited", ui::Point(20, phoneText_->frame().maxY() + 20), "输入验证码",
                                        delegate, TaskScreenFrame::kInputWidth - 150);
  inviteCode2Text_ = code.field;
  inviteCode2Text_->setName("inviteCode2Text");
  inviteCode2Text_->setKeyboardType(ui::KeyboardType::Default);
  inviteCode2Text_->setReturnKeyType(ui::ReturnKeyType::Done);

  // The label starts 20 right of the code field (x 215) at the input's top and is 85 wide, ending
  // at x 300.
  timeLab_ = ui::make<ui::Label>(ui::Rect(inviteCode2Text_->frame().maxX() + 20, code.image->frame().minY(), 85, 30));
  timeLab_->setBackgroundColor(ui::Color::darkGray());
  timeLab_->setTextColor(ui::Color::white());
  timeLab_->setTextAlignment(ui::TextAlignment::Center);
  timeLab_->setFont(ui::Font::systemFont(13));
  timeLab_->setText("点击刷新获取");
  timeLab_->setName("timeLab");
  // Enabled so the label's tap recognizer receives taps.
  timeLab_->setUserInteractionEnabled(true);
  timeLab_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
      bindWeak(self(), [](VerifiCodeViewCtrl& screen, ui::GestureRecognizer&) { screen.getInviteCode(); })));
  root->addSubview(timeLab_);

  commit_ = TaskScreenFrame::addCommitButton(*root, code, bindWeak(self(), &VerifiCodeViewCtrl::commit));
}

bool VerifiCodeViewCtrl::checkPhoneTextField() {
  // A missing field reads as an empty number and is refused below.
  const std::string number = phoneText_ ? phoneText_->text() : std::string();
  if (number.empty()) {
    TaskScreenFrame::alert("请输入手机号吗", std::string());
    return false;
  }
  if (!Tool::checkIsNum(number)) {
    TaskScreenFrame::alert("请填写正确手机号");
    return false;
  }
  // The last check, when it refuses, shows its own alert.
  return Tool::isValidateMobileNum(number);  // shows its own alert when it refuses
}

void VerifiCodeViewCtrl::getInviteCode() {
  // Taps during a running countdown are ignored, so at most one code request goes out per
  // countdown.
  if (second_ > 0) return;
  if (!checkPhoneTextField()) return;
  base::log("getInviteCode  2 ");
  getCodeData();

  // The countdown starts with the request, whatever its answer.
  second_ = kCountdownSeconds;
  timeLab_->setText(base::format("%ds", {std::to_string(second_)}));
  // Bound weakly, so the timer alone does not keep the screen; the hold below does.
  timer_.start(1.0, true, bindWeak(self(), &VerifiCodeViewCtrl::secondsChange));
  // The running countdown keeps the screen alive, also after the user has left it.
  auto& loop = base::RunLoop::main();
  // An earlier hold is cancelled so only one is pending.
  loop.cancel(keepAlive_);
  // The ticks take second_ from 60 to 0 in 60 s and the 61st tick, at 61 s, resets the label, so a
  // 62 s hold outlasts the last tick.
  keepAlive_ = loop.postDelayed(kCountdownSeconds + 2.0, [screen = self()] {});
}

void VerifiCodeViewCtrl::secondsChange() {
  // Each tick above zero counts down; the first tick that finds 0 resets the label and stops the
  // timer.
  if (second_ >= 1) {
    --second_;
    timeLab_->setText(base::format("%ds", {std::to_string(second_)}));
    return;
  }
  timeLab_->setText("点击获取");
  timer_.invalidate();
  base::RunLoop::main().cancel(keepAlive_);  // the caller holds the screen while this runs
  // Cleared so later code does not cancel a task that has already ended.
  keepAlive_ = 0;
}

void VerifiCodeViewCtrl::getCodeData() {
  const std::string mobile = phoneText_ ? phoneText_->text() : std::string();
  // The typed number goes in as "mobile"; it is not checked again here, since getInviteCode checks
  // it before calling.
  const net::Fields fields = ServiceRequest::form({"uid", "deviceId", "platType", "tstamp", {"mobile", mobile}},
                                                  {"uid", "deviceId", "platType", "mobile", "tstamp"});
  // A failed transfer is ignored: no message, no retry, no log.
  TaskScreenFrame::sendOnce(kCodeEndpoint, fields, self(), bindStrong(self(), &VerifiCodeViewCtrl::codeAnswered));
}

void VerifiCodeViewCtrl::codeAnswered(const base::Json& answer) {
  // Only an error message shows; a success shows nothing and the countdown goes on.
  base::logf(" bindmobile - JSON: %@", base::describe(answer));
  base::logf("success %@", base::describe(base::findValue(answer, "success")));
  base::logf(" bindmobile  errMsg : %@", base::describe(base::findValue(answer, "errMsg")));
  if (ServiceRequest::hasErrMsg(answer)) TaskScreenFrame::alert(ServiceRequest::errMsg(answer));
}

void VerifiCodeViewCtrl::commit() {
  base::log("commit");
  if (!checkPhoneTextField()) return;
  // The code is only checked for being empty; its form is left to the service.
  const std::string code = inviteCode2Text_ ? inviteCode2Text_->text() : std::string();
  if (code.empty()) {
    TaskScreenFrame::alert("请输验证码");
    return;
  }
  const net::Fields fields =
      ServiceRequest::form({"uid", "deviceId", "platType", "tstamp", {"mobile", phoneText_->text()}, {"code", code}},
                           {"uid", "deviceId", "platType", "mobile", "code", "tstamp"});
  // A failed transfer is ignored: no message, no retry, no log.
  TaskScreenFrame::sendOnce(kCheckEndpoint, fields, self(), bindStrong(self(), &VerifiCodeViewCtrl::checkAnswered));
}

void VerifiCodeViewCtrl::checkAnswered(const base::Json& answer) {
  // This screen is the alert's delegate, so its "确定" reaches clickedButtonAtIndex.
  TaskScreenFrame::confirmationAnswered(answer, " mobilecheck - JSON: %@", self());
}

void VerifiCodeViewCtrl::clickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
  (void)alert;
  // The error alerts have no delegate, so only the success alert's button comes here.
  if (buttonIndex == 0) backToView();
}

void VerifiCodeViewCtrl::hideKeyboard() {
  // Nothing is remembered until a field has begun editing.
  if (activityTextField_) activityTextField_->resignFirstResponder();
}

void VerifiCodeViewCtrl::backToView() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void VerifiCodeViewCtrl::textFieldDidBeginEditing(ui::TextField& field) { activityTextField_ = sharedFrom(field); }

bool VerifiCodeViewCtrl::textFieldShouldReturn(ui::TextField& field) {
  // Return on the phone field leaves the keyboard up; only the code field gives it up.
  if (&field == inviteCode2Text_.get()) field.resignFirstResponder();
  return true;
}
