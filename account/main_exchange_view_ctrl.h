#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/factory_made.h"
#include "core/hud_helpers.h"
#include "platform/base/json.h"
#include "platform/base/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view_controller.h"

// The points exchange and gifting screen ("兑换与赠送"): points (拓币) become QQ coins (page 1),
// an Alipay transfer (page 2) or a gift to another user (page 3). Titles, explanations and
// minimums come from the server's text dictionary "<documents>/Text.strings"; balances and
// payout accounts from the stored preferences. A submit checks the form, puts up a progress
// HUD and asks for confirmation; "确定" sends "exchange.action" or "donation.action".
//
// The home screen's second row makes it from its interface file and pushes it:
//   nav->pushViewController(MainExchangeViewCtrl::initWithNibName(MainExchangeViewCtrl::kNibName), true);
class MainExchangeViewCtrl : public ui::ViewController,
                             public ui::TextFieldDelegate,
                             public ui::ScrollViewDelegate,
                             public ui::AlertViewDelegate,
                             public HudCarrier,
                             public FactoryMade<MainExchangeViewCtrl> {
 public:
  static constexpr const char* kNibName = "MainExchangeViewCtrl";
  // Points per Q coin or yuan, and per gift unit (万).
  static constexpr std::int32_t kPointsPerCoin = 100000;
  static constexpr std::int32_t kPointsPerGiftUnit = 10000;
  static constexpr double kSuccessHudDelay = 2.0;

  // Made from the interface file; observes the keyboard from now on. The view loads when the
  // screen is first shown.
  static std::shared_ptr<MainExchangeViewCtrl> initWithNibName(std::string nibName = kNibName);
  MainExchangeViewCtrl(PassKey, std::string nibName);  // use initWithNibName()
  ~MainExchangeViewCtrl() override;
  // Registers the interface file "MainExchangeViewCtrl" (done by the constructor; idempotent).
  static void registerNib();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // The back button: pops the screen, animated.
  void backToView(ui::View* sender);

  // Fills.
  void getAllDetail();           // titles, explanations and minimums from Text.strings
  void getExchangeAndAccount();  // the appearance refresh of the chosen page
  void getWantToExchange();      // balance "exchange", suggestion exchange / 100000
  void getWantToPresent();       // balance "donation", suggestion donation / 10000

  // Kind choice (1 QQ coins, 2 Alipay, 3 gift).
  void selectType1();
  void selectType2();
  void selectType3();
  void turnLeft(ui::View* sender);   // QQ -> gift -> Alipay -> QQ
  void turnRight(ui::View* sender);  // QQ -> Alipay -> gift -> QQ

  // Submit: checks the form, then the progress HUD and the confirmation.
  void commit(ui::View* sender);
  // The confirmation's answer: "确定" (1) sends the page's request, "取消" takes the HUD down.
  void clickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
  // The screen's own open-app report, sent after a successful gift to refresh the balances.
  void RequestFirstUID();

  // The two page buttons: the exchange records and "兑换必看".
  void exchList(ui::View* sender);
  void mustKnow(ui::View* sender);

  // Keyboard and fields.
  void KeyboardAddObserver();
  void keyboardAppear(const base::Notification& note);
  void keyboardDisAppear(const base::Notification& note);
  void textFieldDidBeginEditing(ui::TextField& f) override;
  bool textFieldShouldReturn(ui::TextField& f) override;
  void scorlToBottom();

  // The HUD helpers (the whole set) and this screen's own success HUD ("申请兑换成功").
  void showSuccessHUD();
  const std::shared_ptr<ui::ProgressHUD>& HUD() { return hudHelpers().HUD(); }

  // Outlets (made by the interface file).
  std::shared_ptr<ui::ScrollView> mainScrollView;
  std::shared_ptr<ui::ImageView> qqImage;
  std::shared_ptr<ui::Label> qLab;
  std::shared_ptr<ui::ImageView> alipayImage;
  std::shared_ptr<ui::Label> aliLab;
  std::shared_ptr<ui::ImageView> presentImage;
  std::shared_ptr<ui::Label> preLab;
  std::shared_ptr<ui::ImageView> selectView;
  std::shared_ptr<ui::Label> canExchLab;
  std::shared_ptr<ui::Label> bTitle;
  std::shared_ptr<ui::TextView> detailText;
  std::shared_ptr<ui::ImageView> image1;
  std::shared_ptr<ui::TextField> wantTo;
  std::shared_ptr<ui::ImageView> image2;
  std::shared_ptr<ui::TextField> distination;
  std::shared_ptr<ui::ImageView> image3;
  std::shared_ptr<ui::TextField> password;
  std::shared_ptr<ui::Label> tipLab1;
  std::shared_ptr<ui::Label> tipLab2;
  std::shared_ptr<ui::Label> tipLab3;
  std::shared_ptr<ui::Button> commitBut;

  // State, for tests and the driver.
  std::int32_t typy() const { return typy_; }
  std::int32_t qqAtLease() const { return qqAtLease_; }
  std::int32_t alAtLease() const { return alAtLease_; }
  std::int32_t prAtLease() const { return prAtLease_; }
  double keyBoardHeight() const { return keyBoardHeight_; }
  ui::Rect frameRect() const { return frameRect_; }

  // The platform's 32-bit integer reading of a text (C rule, saturating).
  static std::int32_t intValue(const std::string& text);

 private:
  void selectType(std::int32_t kind);
  // One step along the ring of kinds (+1 right, -1 left); nothing before a kind is chosen.
  void turn(std::int32_t step);
  void showConfirmation(const std::string& title, const std::string& firstLine, const std::string& lastLine);
  void sendExchange();
  void sendDonation();
  void handleExchangeAnswer(const base::Json& answer);
  void handleDonationAnswer(const base::Json& answer);
  void handleOpenAppAnswer(const base::Json& answer);
  void handleTransferFailure(const std::string& error);
  // The common start of the exchange and gift answers: logs the answer, and handles one that is
  // not a dictionary (as a failed transfer) or carries an "errMsg" (alert "错误"). True when the
  // answer was handled so.
  bool handledRefusal(const base::Json& answer);
  void scrollToField(double margin);
  void showAlertOk(const std::string& title, const std::string& message);

  std::int32_t typy_ = 0;
  std::int32_t qqAtLease_ = 0, alAtLease_ = 0, prAtLease_ = 0;
  std::optional<std::string> qqbTitle_, albTitle_, prbTitle_;
  std::optional<std::string> qqDetail_, aliDetail_, preDetail_;
  std::weak_ptr<ui::TextField> activityTextField_;
  double keyBoardHeight_ = 0;
  ui::Rect frameRect_;
  bool movedForTallScreen_ = false;
};
