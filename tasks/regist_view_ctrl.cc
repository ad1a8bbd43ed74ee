/*
 * Builds and runs the account-registration task screen. Creating the screen registers the keyboard
 * observers. setListModel builds the page, a non-scrolling scroll view holding a header, three
 * text fields and a button. The button shows a HUD and calls userRegister, which checks the fields
 * and posts the form through requestRegisterTimes_. On a failed transfer that request calls
 * userRegister again, and when it gives up it shows a timeout HUD. The keyboard observers keep
 * frameRect_, the part of the screen left visible, up to date and scroll the edited field into it.
 */
#include "tasks/regist_view_ctrl.h"

#include <utility>

#include "core/bind.h"
#include "core/request.h"
#include "core/tool.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/strings_file.h"
#include "platform/device/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "tasks/task_screen_frame.h"

namespace {

constexpr const char* kEndpoint = "register.action";
constexpr const char* kFailedTitle = "注册失败";
constexpr const char* kAccountLengthText = "请填写正确长度的账号";
constexpr const char* kPasswordLengthText = "请填写正确长度的密码";

// Limits in UTF-16 code units: the account on submit and on Return, the password.
constexpr std::size_t kAccountMin = 6, kAccountMax = 30, kAccountReturnMax = 15;
constexpr std::size_t kPasswordMin = 6, kPasswordMax = 20;

// Bars above the visible part of the screen: navigation bar and status bar.
constexpr double kNavBarHeight = 44;
constexpr double kStatusBarHeight = 20;

// Counts UTF-16 units, not bytes: a six-character Chinese account is 18 bytes in UTF-8 but 6
// units, so it meets the minimum of 6.
bool lengthWithin(const std::string& text, std::size_t min, std::size_t max) {
  const std::size_t length = ui::utf16Length(text);
  return length >= min && length <= max;
}

// The keyboard's height from its notification's end frame; 0 when it carries none.
double keyboardHeightOf(const base::Notification& note) {
  const base::Value frame = base::valueAt(note.userInfo, "endFrame");
  // The end frame must be an array of at least four entries with a number at index 3. For example,
  // [0, 352, 320, 216] gives 216, and anything else gives 0.
  if (!frame || !frame->is_array() || frame->size() < 4 || !(*frame)[3].is_number()) return 0;
  return (*frame)[3].get<double>();
}

// "UID" of the bundle's UserProperty.strings read as an integer (0 when there is none).
std::int64_t bundleUid() {
  auto path = base::Files::pathForResource("UserProperty", "strings");
  if (!path) return 0;
  auto table = base::readStringsFile(*path);
  if (!table) return 0;
  auto it = table->find("UID");
  return it == table->end() ? 0 : base::readInteger(it->second);
}

}  // namespace

std::shared_ptr<RegistViewCtrl> RegistViewCtrl::initWithNibName(std::optional<std::string> nibName,
                                                                std::optional<std::string> bundle) {
  (void)nibName;
  (void)bundle;
  auto screen = create();
  // The observers exist before any page is built, so the keyboard handlers check scrollView_
  // before using it.
  screen->KeyboardAddObserver();
  screen->view()->setBackgroundColor(ui::Color::white());
  return screen;
}

// The HUD is drawn on this screen's view. The retry action is userRegister itself, and the last
// lambda runs once the request gives up.
RegistViewCtrl::RegistViewCtrl(PassKey)
    : HudCarrier([this] { return view(); }),
      requestRegisterTimes_(
          "REGISTER_URL - Error: %@", [this] { userRegister(); },
          [this] {
            showErrorHUDWithText("网络超时,注册失败");
            // The timeout HUD stays for kTimeOutHideDelay seconds, and the screen is held until it
            // goes.
            TaskScreenFrame::hideHudHolding(*this, self(), kTimeOutHideDelay);
          },
          RetriedRequest::Retry::HoldsScreen) {
  setTitle("注册");
}

// The observers were registered with this raw pointer, so they must be removed before the object
// goes away.
RegistViewCtrl::~RegistViewCtrl() { base::NotificationCenter::defaultCenter().removeObserver(this); }

void RegistViewCtrl::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  TaskScreenFrame::installBackButton(*this, bindWeak(self(), &RegistViewCtrl::backToView));
}

void RegistViewCtrl::setListModel(std::shared_ptr<ListModel> model) {
  if (!model) return;
  listModel_ = std::move(model);
  // Every non-null model rebuilds the whole page.
  initSubViews();
}

void RegistViewCtrl::initSubViews() {
  // Removing the old scroll view keeps repeated rebuilds from stacking pages on top of each other.
  if (scrollView_) scrollView_->removeFromSuperview();
  const ui::Rect screen = ui::Screen::bounds();
  std::weak_ptr<ui::TextFieldDelegate> delegate = self();

  scrollView_ = ui::make<ui::ScrollView>(ui::Rect(0, 0, screen.width(), screen.height()));
  scrollView_->setContentSize(screen.size);
  scrollView_->setBackgroundColor(ui::Color::clear());
  scrollView_->setScrollEnabled(false);  // only the keyboard handling moves it
  scrollView_->setName("scrollView");
  view()->addSubview(scrollView_);

  // The reward amount in the header comes from the record's priceOutSum.
  const std::string reward = base::format("注册奖励%d拓币", {std::to_string(listModel_->priceOutSum())});
  auto header = TaskScreenFrame::addHeader(*scrollView_, "regist", 15, "沐岚账号注册", reward, 13, 200,
                                           base::textValue(listModel_->payCon));
  icon_ = header.icon;
  bigTitle_ = header.bigTitle;
  subTitle_ = header.subTitle;
  textInfo_ = header.textInfo;

  // The fields form a column at the icon's x position, each one 10 points below the image of the
  // one above.
  const ui::Point nameAt(icon_->frame().minX(), textInfo_->frame().maxY() + 10);
  auto name = TaskScreenFrame::addInput(*scrollView_, "userTextField", nameAt, "用户名需6－30个字符内", delegate);
  nameText_ = name.field;
  nameText_->setName("nameText");
  nameText_->setReturnKeyType(ui::ReturnKeyType::Next);

  const ui::Point passAt(name.image->frame().minX(), name.image->frame().maxY() + 10);
  auto pass = TaskScreenFrame::addInput(*scrollView_, "pasTextField", passAt, "密码需6-20个字符内", delegate);
  passText_ = pass.field;
  passText_->setName("passText");
  passText_->setSecureTextEntry(true);
  passText_->setReturnKeyType(ui::ReturnKeyType::Done);

  const ui::Point twiceAt(pass.image->frame().minX(), pass.image->frame().maxY() + 10);
  // The confirmation field uses the same "pasTextField" image as the password field.
  auto twice = TaskScreenFrame::addInput(*scrollView_, "pasTextField", twiceAt, "请再次输入密码", delegate);
  twicePassText_ = twice.field;
  twicePassText_->setName("twicePassText");
  twicePassText_->setSecureTextEntry(true);
  twicePassText_->setReturnKeyType(ui::ReturnKeyType::Next);

  // Centred with a small shift: on a 320-point-wide screen, 160 - 98 + 6.8 gives an x of 68.8 for
  // the 196-point button.
  const ui::Rect butFrame(screen.width() * 0.5 - 98 + 6.8, twicePassText_->frame().maxY() + 20, 196,
                          TaskScreenFrame::kButtonHeight);
  registerBut_ = TaskScreenFrame::makeActionButton(butFrame, "注册", bindWeak(self(), &RegistViewCtrl::registerAction));
  registerBut_->setName("registerBut");
  scrollView_->addSubview(registerBut_);

  // The bundle's UID is only written to the log here.
  base::logf("uid %d", std::to_string(bundleUid()));
}

void RegistViewCtrl::registerAction() {
  // The HUD is shown first, and each early return in userRegister hides it again.
  showHudWithText("正在提交注册");
  userRegister();
}

void RegistViewCtrl::userRegister() {
  const std::string uid = Tool::GetUID();
  // Without a stored uid the request is dropped silently, with no alert.
  if (base::isEmptyValue(base::Json(uid))) {
    hideHud();
    return;
  }
  const std::string account = nameText_ ? nameText_->text() : std::string();
  const std::string password = passText_ ? passText_->text() : std::string();
  const std::string again = twicePassText_ ? twicePassText_->text() : std::string();

  const char* refusal = nullptr;
  // The checks run in order and the first failure wins: an account "abc" with passwords that do
  // not match gets the account-length alert.
  if (!lengthWithin(account, kAccountMin, kAccountMax)) {
    refusal = kAccountLengthText;
  } else if (account.find(' ') != std::string::npos) {
    refusal = "账号不允许有空字符";
  } else if (password != again) {
    refusal = "两次密码不一致";
  } else if (!lengthWithin(password, kPasswordMin, kPasswordMax)) {
    refusal = kPasswordLengthText;
  }
  if (refusal) {
    TaskScreenFrame::alert(kFailedTitle, std::string(refusal));
    hideHud();
    return;
  }

  // The password goes out as the protocol wants it; it is never logged. The handlers, and a retry
  // they leave pending, hold the screen until they have run.
  requestRegisterTimes_.post(
      kEndpoint,
      ServiceRequest::form({"uid", "deviceId", {"account", account}, {"password", password}, {"member", ""}, "tstamp"},
                           {"uid", "deviceId", "account", "password", "tstamp"}),
      bindStrong(self(), &RegistViewCtrl::registerAnswered),
      self());
}

void RegistViewCtrl::registerAnswered(const base::Json& answer) {
  base::logf(" REGISTER_URL - JSON: %@", base::describe(answer));
  // A non-object answer goes through the failure path, which may retry userRegister.
  if (!answer.is_object()) {
    // Not a registration answer at all: handled as a failed transfer.
    requestRegisterTimes_.failed("the answer is not a JSON object");
    return;
  }
  // Any object answer ends the retries, even one that carries errMsg, so a refusal from the server
  // is not retried.
  requestRegisterTimes_.succeeded();

  if (ServiceRequest::hasErrMsg(answer)) {
    const std::string message = ServiceRequest::errMsg(answer);
    base::logf("REGISTER_URL - Error: %@", message);
    TaskScreenFrame::alert("注册错误", message);
  } else {
    // The flag is set for every answer without errMsg, whether or not the account can be saved.
    Tool::appDlg()->canRequestOpenApp = true;
    const base::Json* account = base::findValue(answer, "account");
    // An account the preferences refuse (logged there: too long, or not a text or whole
    // number) counts as none, and the stored one stays.
    if (!base::isEmptyValue(account) && Tool::SaveAccount(account, "account")) {
      showSuccessHUDWithText("申请注册成功");
      // The pop comes after 2 s, while the HUD hide waits 3 s.
      TaskScreenFrame::popToRootAfter(self(), kPopDelay);
    } else {
      showErrorHUDWithText("申请注册失败", "请稍后再试");
    }
  }
  // The pending hide keeps the screen alive until it has run.
  TaskScreenFrame::hideHudHolding(*this, self(), kAnswerHideDelay);
}

void RegistViewCtrl::backToView() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void RegistViewCtrl::KeyboardAddObserver() {
  auto& center = base::NotificationCenter::defaultCenter();
  // Removing first means a second call does not register each handler twice.
  center.removeObserver(this);
  center.addObserver(this, "UIKeyboardDidShowNotification", bindWeak(self(), &RegistViewCtrl::keyboardAppear));
  center.addObserver(this, "UIKeyboardWillHideNotification", bindWeak(self(), &RegistViewCtrl::keyboardDisAppear));
}

void RegistViewCtrl::keyboardAppear(const base::Notification& note) {
  const double keyboard = keyboardHeightOf(note);
  const ui::Rect screen = ui::Screen::bounds();
  if (scrollView_) {
    // The bottom inset lets the programmatic offset move content above the keyboard.
    scrollView_->setContentInset(ui::EdgeInsets(0, 0, keyboard, 0));
    scrollView_->setScrollIndicatorInsets(ui::EdgeInsets(0, 0, keyboard, 0));
  }
  // Only system 7.0 itself lays the page out under the bars.
  const double top = device::Device::systemVersionNumber() == 7.0 ? 64 : 0;
  // Example: a 320×568 screen with a 216-point keyboard gives a height of 568 - 44 - 20 - 216 =
  // 288, with a top of 64 on 7.0 and 0 elsewhere.
  frameRect_ = ui::Rect(0, top, screen.width(), screen.height() - kNavBarHeight - kStatusBarHeight - keyboard);
  scrollToActiveField(10);
}

void RegistViewCtrl::keyboardDisAppear(const base::Notification& note) {
  (void)note;
  if (!scrollView_) return;
  scrollView_->setContentInset(ui::EdgeInsets());
  scrollView_->setScrollIndicatorInsets(ui::EdgeInsets());
}

void RegistViewCtrl::baseScrollToVisible() { scrollToActiveField(0); }

void RegistViewCtrl::scrollToActiveField(double margin) {
  // With no field being edited, a zero rectangle stands in for it.
  const ui::Rect field = activityTextField_ ? activityTextField_->frame() : ui::Rect();
  if (!scrollView_ || TaskScreenFrame::rectContainsRect(frameRect_, field)) return;
  // Lines the field's bottom up with the visible bottom plus the margin. A field at y 300 with
  // height 40, a visible height of 288 and a margin of 10 gives an offset of 62.
  scrollView_->setContentOffset(ui::Point(0, field.minY() + field.height() - frameRect_.height() + margin), true);
}

void RegistViewCtrl::textFieldDidBeginEditing(ui::TextField& field) { activityTextField_ = sharedFrom(field); }

bool RegistViewCtrl::textFieldShouldReturn(ui::TextField& field) {
  if (&field == nameText_.get()) {
    // On Return the account may be at most 15 units long, while submitting allows 30, so a 20-unit
    // account is refused here but accepted by userRegister.
    if (!lengthWithin(field.text(), kAccountMin, kAccountReturnMax)) {
      TaskScreenFrame::alert(kFailedTitle, std::string(kAccountLengthText));
      return false;
    }
    passText_->becomeFirstResponder();
    baseScrollToVisible();
    return true;
  }
  if (&field == passText_.get()) {
    if (!lengthWithin(field.text(), kPasswordMin, kPasswordMax)) {
      TaskScreenFrame::alert(kFailedTitle, std::string(kPasswordLengthText));
      return false;
    }
    twicePassText_->becomeFirstResponder();
    baseScrollToVisible();
    return true;
  }
  // Return in any other field, including the confirmation one, only closes the keyboard.
  field.resignFirstResponder();
  return true;
}
