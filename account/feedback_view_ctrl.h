#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/factory_made.h"
#include "platform/base/json.h"
#include "platform/base/notification_center.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view_controller.h"

// The feedback form: a feedback type, up to 200 characters of text, at least one way to be
// reached (e-mail, QQ or mobile number), sent with "feedback.action". It also shows the
// feedback hotline and the official QQ group from the server's text dictionary
// ("<documents>/Text.strings") and can dial the hotline.
//
// The right menu makes it from its interface file and puts it into the deck's centre:
//   auto feedback = FeedbackViewCtrl::init();   // interface file "FeedbackViewCtrl"
//   drawer->setCenterViewController(BaseNavCtrl::make(feedback));
class FeedbackViewCtrl : public ui::ViewController,
                         public ui::TextFieldDelegate,
                         public ui::TextViewDelegate,
                         public ui::ActionSheetDelegate,
                         public FactoryMade<FeedbackViewCtrl> {
 public:
  static constexpr const char* kNibName = "FeedbackViewCtrl";
  static constexpr int kMaxContentLength = 200;  // UTF-16 code units

  // Makes the screen from its interface file; it observes the keyboard from now on.
  static std::shared_ptr<FeedbackViewCtrl> init(std::string nibName = kNibName);
  FeedbackViewCtrl(PassKey, std::string nibName);  // use init()
  ~FeedbackViewCtrl() override;
  // Registers the interface file "FeedbackViewCtrl" (done by the constructor; idempotent).
  static void registerNib();

  void viewDidLoad() override;

  // Actions, wired by the interface file: send, choose the type, dial the hotline.
  void sendQuestion(ui::View* sender);
  void changeType(ui::View* sender);
  void myPhoneCall();
  void openLeftView();
  void openRightView();

  // The type choice's answer.
  void clickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;

  // Keyboard handling.
  void KeyboardAddObserver();
  void keyboardAppear(const base::Notification& note);
  void keyboardDisAppear(const base::Notification& note);
  void scrollToBottom();

  // Text delegates.
  void textFieldDidBeginEditing(ui::TextField& f) override;
  bool textFieldShouldReturn(ui::TextField& f) override;
  bool shouldChangeTextInRange(ui::TextView& t, ui::TextRange range, const std::string& text) override;

  // Outlets (made by the interface file).
  std::shared_ptr<ui::ScrollView> scrollView;
  std::shared_ptr<ui::TextView> questionText;
  std::shared_ptr<ui::Label> tipLab;
  std::shared_ptr<ui::ImageView> mailImage;
  std::shared_ptr<ui::TextField> mailText;
  std::shared_ptr<ui::ImageView> qqImage;
  std::shared_ptr<ui::TextField> qqText;
  std::shared_ptr<ui::ImageView> phoneImage;
  std::shared_ptr<ui::TextField> phoneText;
  std::shared_ptr<ui::ImageView> nameImage;
  std::shared_ptr<ui::TextField> nameText;
  std::shared_ptr<ui::Button> changeTypeButton;  // the outlet `changeType`
  std::shared_ptr<ui::Button> sendBut;
  std::shared_ptr<ui::Label> qqGroupLab;
  std::shared_ptr<ui::Label> phoneLab;

  // State, for tests and the driver.
  const std::string& typeTitle() const { return typeTitle_; }
  const std::optional<std::string>& hotline() const { return hotline_; }
  int textFieldFlag() const { return textFieldFlag_; }
  ui::Rect visibleRect() const { return visibleRect_; }

  // Whether a hotline number may go into a "tel:" address: digits, with "-" between
  // groups and an optional leading "+", nothing else (no other scheme, path or query can
  // ride along).
  static bool isDialableNumber(const std::string& number);

 private:
  void readTextDictionary();
  void onFeedbackAnswer(const base::Json& answer);

  std::string typeTitle_ = "兑换类型";
  std::optional<std::string> hotline_;
  std::weak_ptr<ui::TextField> activeField_;
  int textFieldFlag_ = 0;
  double keyboardHeight_ = 0;
  ui::Rect visibleRect_;
};
