#include "account/user_log_in_view_ctrl.h"

#include "core/bind.h"
#include "core/request.h"
#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/device/device.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/nib_registry.h"

namespace {

constexpr const char* kEndpoint = "login.action";
constexpr const char* kTimeOutText = "网络超时,登录失败";

// Interface file layout: two fields under each other, the login button below them.
constexpr double kMargin = 20;
constexpr double kRowHeight = 40;
constexpr double kAccountY = 30;
constexpr double kPasswordY = 85;
constexpr double kButtonY = 150;

// The login screen's success picture is named without the extension.
HudStyle loginHudStyle() {
  HudStyle style;
  style.successImage = "37x-Checkmark";
  return style;
}

std::shared_ptr<ui::TextField> makeField(double y, double width, const std::string& placeholder) {
  auto field = ui::make<ui::TextField>(ui::Rect(kMargin, y, width, kRowHeight));
  field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
  field->setPlaceholder(placeholder);
  field->setFont(ui::Font::systemFont(16));
  return field;
}

}  // namespace

std::shared_ptr<UserLogInViewCtrl> UserLogInViewCtrl::make(std::string nibName) { return create(std::move(nibName)); }

UserLogInViewCtrl::UserLogInViewCtrl(PassKey, std::string nibName)
    : ui::ViewController(std::move(nibName)),
      HudCarrier([this] { return view(); }, loginHudStyle()),
      requestLogTimes_(
          "LOGIN_URL - Error: %@", [this] { loadData(); }, [this] { timedOut(); }, RetriedRequest::Retry::HoldsScreen) {
  registerNib();
  setTitle("登录");
}

void UserLogInViewCtrl::registerNib() {
  if (!ui::Nib::exists(kNibName)) ui::Nib::registerBuilder(kNibName, &UserLogInViewCtrl::buildNib);
}

void UserLogInViewCtrl::buildNib(ui::ViewController& controller) {
  auto* self = dynamic_cast<UserLogInViewCtrl*>(&controller);
  if (!self) return;  // the file belongs to this screen only
  auto root = self->view();
  root->setBackgroundColor(ui::Color::white());
  const double width = root->bounds().width() - 2 * kMargin;
  std::weak_ptr<UserLogInViewCtrl> weak = self->self();
  std::weak_ptr<ui::TextFieldDelegate> delegate = weak;

  self->userAccount_ = makeField(kAccountY, width, "请输入账号");
  self->userAccount_->setName("userAccount");
  self->userAccount_->setReturnKeyType(ui::ReturnKeyType::Next);
  self->userAccount_->setDelegate(delegate);
  root->addSubview(self->userAccount_);

  self->userPassword_ = makeField(kPasswordY, width, "请输入密码");
  self->userPassword_->setName("userPassword");
  self->userPassword_->setSecureTextEntry(true);
  self->userPassword_->setReturnKeyType(ui::ReturnKeyType::Done);
  self->userPassword_->setDelegate(delegate);
  root->addSubview(self->userPassword_);

  self->logInButton_ = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(kMargin, kButtonY, width, kRowHeight));
  self->logInButton_->setName("logIn");
  self->logInButton_->setBackgroundColor(ui::Color::rgb255(6, 75, 77, 1));
  self->logInButton_->setTitle("登录");
  self->logInButton_->setTitleColor(ui::Color::white());
  self->logInButton_->addTarget(ui::ControlEventTouchUpInside, bindWeak(weak, &UserLogInViewCtrl::logIn));
  root->addSubview(self->logInButton_);
}

void UserLogInViewCtrl::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // Only 7.0 itself lays the screen out under the bars; keep the fields clear of them there.
  if (device::Device::systemVersionNumber() == 7.0) setEdgesForExtendedLayout(ui::RectEdgeNone);

  auto close = ui::make<ui::ImageView>(ui::Rect(0, 0, 30, 30));
  close->setImage(ui::Image::named("Nav_Close"));
  close->setName("Nav_Close");
  close->setUserInteractionEnabled(true);
  close->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
      bindWeak(self(), [](UserLogInViewCtrl& screen, ui::GestureRecognizer&) { screen.dissmissSelf(); })));
  navigationItem().leftBarButtonItem = ui::BarButtonItem::withCustomView(close);
}

void UserLogInViewCtrl::dissmissSelf() { dismissViewControllerAnimated(true); }

void UserLogInViewCtrl::textFieldDidBeginEditing(ui::TextField& field) { activityTextField_ = sharedFrom(field); }

bool UserLogInViewCtrl::textFieldShouldReturn(ui::TextField& field) {
  if (&field == userAccount_.get()) {
    if (userPassword_) userPassword_->becomeFirstResponder();
  } else if (userPassword_) {
    userPassword_->resignFirstResponder();
  }
  return true;
}

void UserLogInViewCtrl::logIn() {
  showHudWithText(std::nullopt);
  loadData();
}

void UserLogInViewCtrl::loadData() {
  if (activityTextField_) activityTextField_->resignFirstResponder();

  const std::string account = userAccount_ ? userAccount_->text() : std::string();
  const std::string password = userPassword_ ? userPassword_->text() : std::string();
  if (account.empty() || password.empty()) {
    ui::showAlert("不能提交", account.empty() ? "账号不能为空" : "密码不能为空", "确定");
    hideHud();
    return;
  }

  // The password goes out as typed (the service's protocol wants it so); it is never logged.
  const net::Fields fields = ServiceRequest::form({"deviceId", {"account", account}, {"password", password}, "tstamp"},
                                                  {"deviceId", "account", "password", "tstamp"});
  // The handlers hold the screen until they have run, also when it was closed meanwhile.
  requestLogTimes_.post(kEndpoint, fields, bindStrong(self(), &UserLogInViewCtrl::loginAnswered), self());
}

void UserLogInViewCtrl::loginAnswered(const base::Json& answer) {
  base::logf(" LOGIN_URL - JSON: %@", base::describe(answer));
  if (!answer.is_object()) {
    // Not a login answer at all: handled as a failed transfer, never as a login.
    requestLogTimes_.failed("the answer is not a JSON object");
    return;
  }

  // The payout accounts are kept whatever else the answer says; a value the preferences refuse
  // (logged there) leaves the stored one.
  for (const auto& [key, storedAs] : {std::pair{"alipay", "alipayAccount"}, std::pair{"qq", "qqAccount"}}) {
    const base::Json* value = base::findValue(answer, key);
    if (!base::isEmptyValue(value)) Tool::SaveAccount(value, storedAs);
  }

  if (ServiceRequest::hasErrMsg(answer)) {
    const std::string message = ServiceRequest::errMsg(answer);
    base::logf("LOGIN_URL - Error: %@", message);
    requestLogTimes_.succeeded();
    ui::showAlert("不能登录", message, "确定");
    hideHudAfter(kRefusedHideDelay);
    return;
  }

  // An absent or null "id" removes the stored identifier. One the preferences refuse (logged
  // there) is not stored and the stored identifier stays; the login itself has succeeded, so it
  // goes on.
  requestLogTimes_.succeeded();
  Tool::SaveUID(base::findValue(answer, "id"));
  Tool::appDlg()->launchEnd();
  hideHud();
}

void UserLogInViewCtrl::timedOut() {
  showErrorHUDWithText(kTimeOutText);
  hideHudAfter(kTimeOutHideDelay);
}
