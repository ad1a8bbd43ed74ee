/*
 * Builds, lays out and sends the feedback form. The constructor registers buildFeedbackNib under
 * the interface file name, and that builder makes and fills the public outlets. viewDidLoad then
 * adds the drawer buttons, stretches the layout on a 568-point screen and fills the hotline and QQ
 * group lines from the text dictionary. sendQuestion checks the input in a fixed order before
 * posting it. The keyboard handlers, the text delegates and scrollToBottom share activeField_,
 * textFieldFlag_ and visibleRect_ to keep the edited control above the keyboard.
 */
#include "account/feedback_view_ctrl.h"

#include <utility>

#include "account/form_keyboard.h"
#include "core/base_model.h"
#include "core/bind.h"
#include "core/request.h"
#include "core/text_dictionary.h"
#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/device/device.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_items.h"
#include "platform/ui/drawer_controller.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/nib_registry.h"
#include "platform/ui/window.h"

namespace {

// The status bar (20) and the navigation bar (44) above the form.
constexpr double kBarsHeight = 64;
// Compared for equality with the screen height, so only a screen exactly this tall gets the
// stretched layout; every other height keeps the 480-point one.
constexpr double kTallScreen = 568;
// The send button, 70 points lower on a tall screen; the service lines lie under it.
constexpr formkeyboard::LastButton kSend{70};

// Shows the "不能发送" alert with `message`.
void refuse(const std::string& message) { ui::showAlert("不能发送", message, "确定"); }

// The interface file "FeedbackViewCtrl": the form inside a scroll view, laid out for a
// 480-point screen (viewDidLoad stretches it on a 568-point one).
void buildFeedbackNib(ui::ViewController& vc) {
  // For any controller that is not a FeedbackViewCtrl the builder makes nothing.
  auto* screen = dynamic_cast<FeedbackViewCtrl*>(&vc);
  if (!screen) return;
  // A shared pointer is needed to make the screen the delegate of the text controls, while the
  // button and tap actions capture only a weak one so they do not keep the screen alive.
  auto self = sharedFrom(*screen);
  auto root = screen->view();
  const double width = ui::Screen::bounds().width();

  screen->scrollView = ui::make<ui::ScrollView>(ui::Rect(0, 0, width, ui::Screen::bounds().height() - kBarsHeight));
  screen->scrollView->setName("feedbackScroll");
  root->addSubview(screen->scrollView);
  auto add = [&](std::shared_ptr<ui::View> v) { screen->scrollView->addSubview(std::move(v)); };

  std::weak_ptr<FeedbackViewCtrl> weak = self;
  screen->changeTypeButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
  screen->changeTypeButton->setFrame(ui::Rect(10, 10, width - 20, 30));
  screen->changeTypeButton->setTitle("选择反馈类型");
  screen->changeTypeButton->setTitleColor(ui::Color::white());
  screen->changeTypeButton->setBackgroundColor(ui::Color::rgb255(6, 75, 77));
  screen->changeTypeButton->addTarget(
      ui::ControlEventTouchUpInside,
      bindWeak(weak, [raw = screen->changeTypeButton.get()](FeedbackViewCtrl& s) { s.changeType(raw); }));
  add(screen->changeTypeButton);

  screen->questionText = ui::make<ui::TextView>(ui::Rect(10, 50, width - 20, 100));
  screen->questionText->setName("questionText");
  screen->questionText->setBorderWidth(1);
  screen->questionText->setDelegate(self);
  add(screen->questionText);

  screen->tipLab = ui::make<ui::Label>(ui::Rect(10, 152, width - 20, 20));
  screen->tipLab->setText("请详细描述您的问题(200字以内)");
  screen->tipLab->setFont(ui::Font::systemFont(12));
  screen->tipLab->setTextColor(ui::Color::gray());
  add(screen->tipLab);

  struct Row {
    std::shared_ptr<ui::ImageView>& image;
    std::shared_ptr<ui::TextField>& field;
    const char* icon;
    const char* placeholder;
    ui::KeyboardType keyboard;
  };
  // References to the outlets, so assigning row.image and row.field in the loop fills the screen's
  // own members.
  Row rows[] = {{screen->mailImage, screen->mailText, "feedback_mail", "邮箱", ui::KeyboardType::EmailAddress},
                {screen->qqImage, screen->qqText, "feedback_qq", "QQ号码", ui::KeyboardType::NumberPad},
                {screen->phoneImage, screen->phoneText, "feedback_phone", "手机号码", ui::KeyboardType::PhonePad},
                {screen->nameImage, screen->nameText, "feedback_name", "姓名", ui::KeyboardType::Default}};
  // Rows start at 180 and step 35: the fields sit at 180, 215, 250 and 285, the last ending at
  // 315, 10 points above the send button at 325.
  double y = 180;
  for (auto& row : rows) {
    row.image = ui::make<ui::ImageView>(ui::Rect(10, y + 2, 25, 25));
    row.image->setImage(ui::Image::named(row.icon));
    add(row.image);
    row.field = ui::make<ui::TextField>(ui::Rect(40, y, width - 50, 30));
    row.field->setPlaceholder(std::string(row.placeholder));
    row.field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    row.field->setKeyboardType(row.keyboard);
    // Only the name field, the last row, gets Done; the others show Next, which
    // textFieldShouldReturn follows to the next field.
    row.field->setReturnKeyType(&row == &rows[3] ? ui::ReturnKeyType::Done : ui::ReturnKeyType::Next);
    row.field->setDelegate(self);
    add(row.field);
    y += 35;
  }

  screen->sendBut = ui::Button::buttonWithType(ui::ButtonType::Custom);
  screen->sendBut->setFrame(ui::Rect(10, 325, width - 20, 36));
  screen->sendBut->setTitle("发送");
  screen->sendBut->setTitleColor(ui::Color::white());
  screen->sendBut->setBackgroundColor(ui::Color::rgb255(6, 75, 77));
  screen->sendBut->addTarget(
      ui::ControlEventTouchUpInside,
      bindWeak(weak, [raw = screen->sendBut.get()](FeedbackViewCtrl& s) { s.sendQuestion(raw); }));
  add(screen->sendBut);

  // The two service lines lie below where the send button goes on a tall screen, and the form
  // scrolls to them on a short one.
  const double lines = kSend.topBelow(*screen->sendBut);
  screen->qqGroupLab = ui::make<ui::Label>(ui::Rect(10, lines, width - 20, 20));
  screen->qqGroupLab->setText("官方Q群:");
  screen->qqGroupLab->setFont(ui::Font::systemFont(13));
  add(screen->qqGroupLab);

  // Tapping the hotline line dials it.
  screen->phoneLab = ui::make<ui::Label>(ui::Rect(10, lines + 22, width - 20, 20));
  screen->phoneLab->setText("反馈热线:");
  screen->phoneLab->setFont(ui::Font::systemFont(13));
  screen->phoneLab->setUserInteractionEnabled(true);
  screen->phoneLab->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
      bindWeak(weak, [](FeedbackViewCtrl& s, ui::GestureRecognizer&) { s.myPhoneCall(); })));
  add(screen->phoneLab);
  // The content size follows the hotline line, so the form can scroll down to it when it is taller
  // than the scroll view.
  screen->scrollView->setContentSize(ui::Size(width, screen->phoneLab->frame().maxY() + 10));
}

}  // namespace

std::shared_ptr<FeedbackViewCtrl> FeedbackViewCtrl::init(std::string nibName) { return create(std::move(nibName)); }

FeedbackViewCtrl::FeedbackViewCtrl(PassKey, std::string nibName) : ui::ViewController(std::move(nibName)) {
  // Registering here, before the view loads, makes sure the builder exists when the interface file
  // is first needed.
  registerNib();
  KeyboardAddObserver();
  setTitle("问题反馈");
}

// The keyboard handlers capture this as a raw pointer, so the observer must be removed before the
// screen goes away.
FeedbackViewCtrl::~FeedbackViewCtrl() { base::NotificationCenter::defaultCenter().removeObserver(this); }

void FeedbackViewCtrl::registerNib() {
  // A builder already under that name is kept, so making many screens registers it only once.
  if (!ui::Nib::exists(kNibName)) ui::Nib::registerBuilder(kNibName, buildFeedbackNib);
}

void FeedbackViewCtrl::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  navigationItem().leftBarButtonItem = ui::BarButtonItem::withCustomView(
      ui::tappableBarImage("user", bindWeak(self(), &FeedbackViewCtrl::openLeftView)));
  navigationItem().rightBarButtonItem = ui::BarButtonItem::withCustomView(
      ui::tappableBarImage("more", bindWeak(self(), &FeedbackViewCtrl::openRightView)));
  // The content starts under the bars (its heights leave 64 points for them).
  setEdgesForExtendedLayout(ui::RectEdgeNone);
  // Resets the sent type to its default each time the view loads, until the user chooses one.
  typeTitle_ = "兑换类型";

  // On a 568-point screen the text view grows by 30 and each row below moves down further than the
  // one above: the tip goes from 152 to 187, mail to 220, QQ to 265, phone to 305 and name to 345.
  if (ui::Screen::bounds().height() == kTallScreen) {
    if (questionText) {
      ui::Rect f = questionText->frame();
      f.size.height += 30;
      questionText->setFrame(f);
    }
    formkeyboard::moveDown(tipLab, 35);
    formkeyboard::moveDown(mailImage, 40);
    formkeyboard::moveDown(mailText, 40);
    formkeyboard::moveDown(qqImage, 50);
    formkeyboard::moveDown(qqText, 50);
    formkeyboard::moveDown(phoneImage, 55);
    formkeyboard::moveDown(phoneText, 55);
    formkeyboard::moveDown(nameImage, 60);
    formkeyboard::moveDown(nameText, 60);
    kSend.moveForTallScreen(sendBut);
  }

  const double version = device::Device::systemVersionNumber();
  // Only systems from 6.0 up to but not including 7.0 give the text view a light gray background.
  if (questionText && version >= 6.0 && version < 7.0) questionText->setBackgroundColor(ui::Color::lightGray());

  readTextDictionary();
}

void FeedbackViewCtrl::readTextDictionary() {
  const auto table = textDictionary();
  if (!table) return;  // no file: the labels keep the interface file's texts
  // A key missing from the dictionary (or the whole of an unreadable one) leaves its label as it was.
  if (auto it = table->find("phoneOffi"); it != table->end()) {
    // The label shows the value after a fixed "0755-" prefix, while hotline_ keeps the value as
    // the dictionary has it; myPhoneCall checks and dials hotline_.
    if (phoneLab) phoneLab->setText(base::format("反馈热线:0755-%@", {it->second}));
    hotline_ = it->second;
  }
  // The QQ group line is set only when both the key and the label exist.
  if (auto it = table->find("qqFbGroup"); it != table->end() && qqGroupLab) {
    qqGroupLab->setText(base::format("官方Q群:%@", {it->second}));
  }
}

void FeedbackViewCtrl::changeType(ui::View* sender) {
  (void)sender;
  // self is the delegate, so the chosen button comes back through clickedButtonAtIndex, with the
  // three choices as indices 0 to 2.
  auto sheet =
      ui::ActionSheet::make("反馈类型", self(), "取消", std::nullopt, {"应用运行错误", "其他问题", "意见与建议"});
  sheet->showInView(*view());
}

void FeedbackViewCtrl::clickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) {
  (void)sheet;
  // Each choice pairs the text put on the type button with the title sent to the server; for the
  // third they differ, the button showing 改进与建议 and the request carrying 意见与建议.
  static const struct {
    const char* button;
    const char* title;
  } kChoices[] = {{"应用运行错误", "应用运行错误"}, {"其他问题", "其他问题"}, {"改进与建议", "意见与建议"}};
  if (buttonIndex < 0 || buttonIndex > 2) return;  // cancel
  if (changeTypeButton) changeTypeButton->setTitle(std::string(kChoices[buttonIndex].button));
  typeTitle_ = kChoices[buttonIndex].title;
}

void FeedbackViewCtrl::sendQuestion(ui::View* sender) {
  (void)sender;
  const std::string content = questionText ? questionText->text() : std::string();
  const std::string email = mailText ? mailText->text() : std::string();
  const std::string qq = qqText ? qqText->text() : std::string();
  const std::string mobile = phoneText ? phoneText->text() : std::string();

  // Counted in UTF-16 code units, so a character outside the basic plane, such as most emoji,
  // counts as two: 199 letters and one emoji give 201 and are refused.
  const std::size_t length = ui::utf16Length(content);
  if (length > kMaxContentLength) return refuse("详细反馈内容超过200个字符");
  if (length == 0) return refuse("详细反馈内容不能为空");
  // At least one contact is needed; the name is never required.
  if (email.empty() && qq.empty() && mobile.empty()) return refuse("邮箱、QQ或者手机号码联系方式必需填写其中一个");
  // From here on a failed check returns without an alert from this method, except for the QQ
  // number, which must be digits only.
  if (!base::isEmptyValue(base::Json(email)) && !Tool::isValidateEmail(email)) return;
  if (!base::isEmptyValue(base::Json(qq)) && !Tool::checkIsNum(qq)) return refuse("请正确填写QQ号码格式");
  if (!base::isEmptyValue(base::Json(mobile)) && !Tool::isValidateMobileNum(mobile)) return;
  // Without a stored user id nothing is sent.
  if (base::isEmptyValue(base::Json(Tool::GetUID()))) return;

  const base::Value storedAccount = Tool::GetAccountForKey("account");
  // An empty stored account is sent as an empty string.
  const std::string account = base::isEmptyValue(storedAccount) ? std::string() : base::textValue(storedAccount);
  const std::string title = typeTitle_;
  base::logf(" titile : %@", title);

  const auto fields = ServiceRequest::form({"uid",
                                            "deviceId",
                                            "platType",
                                            {"account", account},
                                            {"title", title},
                                            {"content", content},
                                            {"mobile", mobile},
                                            {"email", email},
                                            {"qq", qq},
                                            "tstamp"},
                                           {"uid", "deviceId", "title", "content", "tstamp"});
  // The handlers hold the screen until they have run, also when the user left it meanwhile.
  ServiceRequest::send("feedback.action", fields, bindStrong(self(), &FeedbackViewCtrl::onFeedbackAnswer),
                       bindStrong(self(), [](FeedbackViewCtrl&, const std::string& error) {
                         // A failed request only logs and clears canRequestOpenApp; the user sees
                         // no alert and the form keeps its text.
                         base::logf("FeedBack_URL - Error: %@", error);
                         Tool::appDlg()->canRequestOpenApp = false;
                       }));
}

void FeedbackViewCtrl::onFeedbackAnswer(const base::Json& answer) {
  base::logf(" FeedBack_URL - JSON: %@", base::describe(answer));
  // An answer carrying errMsg is ignored silently, and so is one whose message is missing or
  // empty; only a message shows the success alert, its text bounded by keptText.
  if (ServiceRequest::hasErrMsg(answer)) return;
  const base::Json* message = base::findValue(answer, "message");
  if (base::isEmptyValue(message)) return;
  ui::showAlert("接受反馈信息成功", base::keptText(message, TextBound::kDescription, "FeedBack_URL message"), "确定");
}

bool FeedbackViewCtrl::isDialableNumber(const std::string& number) {
  // Accepts 1 to 32 characters. "+" may only come first, and "-" only after some digit, never last
  // and never twice in a row; at least one digit is required. So "0755-1234" and "+86-755" pass,
  // while "-123", "12--3", "123-" and "+" fail.
  if (number.empty() || number.size() > 32) return false;
  bool digit = false;
  for (std::size_t i = 0; i < number.size(); ++i) {
    const char c = number[i];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '+' && i == 0) {
      continue;
    } else if (c == '-' && digit && i + 1 < number.size() && number[i + 1] != '-') {
      continue;
    } else {
      return false;
    }
  }
  return digit;
}

void FeedbackViewCtrl::myPhoneCall() {
  // hotline_ is set only when readTextDictionary found the phoneOffi key.
  if (!hotline_) {
    base::log("no feedback hotline: Text.strings has not been read");
    return;
  }
  // The number comes from the server's text dictionary: only a plain number may be dialled.
  if (!isDialableNumber(*hotline_)) {
    base::log("feedback hotline is not a telephone number; not dialled");
    return;
  }
  // The system offers the call to the user.
  ui::Application::shared().openURL(base::format("tel:%@", {*hotline_}));
}

void FeedbackViewCtrl::openLeftView() {
  // Without a drawer controller the tap is ignored.
  if (auto drawer = drawerController()) drawer->toggleLeft(true);
}

void FeedbackViewCtrl::openRightView() {
  if (auto drawer = drawerController()) drawer->toggleRight(true);
}

void FeedbackViewCtrl::KeyboardAddObserver() {
  // this is the observer token that the destructor removes.
  formkeyboard::observe(
      this, [this](const base::Notification& n) { keyboardAppear(n); },
      [this](const base::Notification& n) { keyboardDisAppear(n); });
}

void FeedbackViewCtrl::keyboardAppear(const base::Notification& note) {
  const double height = formkeyboard::heightOf(note);
  // The height is kept even when there is no scroll view yet.
  keyboardHeight_ = height;
  if (!scrollView) return;
  formkeyboard::insetForKeyboard(*scrollView, height);
  const ui::Rect screen = ui::Screen::bounds();
  // The visible area leaves out the navigation bar (44), the status bar (20) and the keyboard: on
  // a 568-point screen with a 216-point keyboard it is 288 high.
  visibleRect_ = ui::Rect(0, 0, screen.width(), screen.height() - 44 - 20 - height);

  std::shared_ptr<ui::View> target;
  // The active field is the target only while textFieldFlag_ is 2, which is set when a field
  // begins editing; otherwise, or when that field is gone, the text view is scrolled to.
  if (textFieldFlag_ == 2) target = activeField_.lock();
  if (!target) target = questionText;
  if (target) formkeyboard::scrollIntoView(*scrollView, visibleRect_, target->frame());
}

void FeedbackViewCtrl::keyboardDisAppear(const base::Notification& note) {
  (void)note;
  // Dropping the inset gives the scroll view its full height back.
  if (scrollView) formkeyboard::insetForKeyboard(*scrollView, 0);
}

void FeedbackViewCtrl::scrollToBottom() {
  // Scrolls the field last reported by textFieldDidBeginEditing into visibleRect_ as the last
  // keyboardAppear computed it.
  auto field = activeField_.lock();
  if (field && scrollView) formkeyboard::scrollIntoView(*scrollView, visibleRect_, field->frame());
  // Clearing the flag makes the next keyboardAppear fall back to the text view unless a field
  // begins editing again.
  textFieldFlag_ = 0;
}

void FeedbackViewCtrl::textFieldDidBeginEditing(ui::TextField& f) {
  activeField_ = sharedFrom(f);
  textFieldFlag_ = 2;
}

bool FeedbackViewCtrl::textFieldShouldReturn(ui::TextField& f) {
  std::shared_ptr<ui::TextField> next;
  // Return walks mail, QQ, phone, name; on the name field it closes the keyboard, and on any other
  // field nothing moves. Every case lets the return through.
  if (&f == mailText.get()) {
    next = qqText;
  } else if (&f == qqText.get()) {
    next = phoneText;
  } else if (&f == phoneText.get()) {
    next = nameText;
  } else if (&f == nameText.get()) {
    f.resignFirstResponder();
    return true;
  }
  if (next) {
    next->becomeFirstResponder();
    scrollToBottom();
  }
  return true;
}

bool FeedbackViewCtrl::shouldChangeTextInRange(ui::TextView& t, ui::TextRange range, const std::string& text) {
  (void)range;
  // A newline closes the keyboard but is still accepted, since every change returns true.
  if (text == "\n") t.resignFirstResponder();
  return true;
}
