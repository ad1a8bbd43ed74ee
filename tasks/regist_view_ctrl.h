#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/factory_made.h"
#include "core/hud_helpers.h"
#include "core/list_model.h"
#include "core/retry_counter.h"
#include "platform/base/json.h"
#include "platform/base/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view_controller.h"

// The register-an-account task screen (task identifiers 2 and 3): account name and password go
// with the stored user identifier to "register.action"; a registered account is stored under
// "account", the home screen is asked to refresh the balances and the screen returns to the root.
class RegistViewCtrl : public ui::ViewController,
                       public ui::TextFieldDelegate,
                       public HudCarrier,
                       public FactoryMade<RegistViewCtrl> {
 public:
  // Seconds after an answer until the HUD goes, and until the pop after a registered account.
  static constexpr double kAnswerHideDelay = 3.0;
  static constexpr double kPopDelay = 2.0;
  static constexpr double kTimeOutHideDelay = 2.0;

  // Makes the screen: keyboard observers, title "注册", white view (loaded; the back button is
  // installed). Both arguments are ignored (the task list passes none).
  static std::shared_ptr<RegistViewCtrl> initWithNibName(std::optional<std::string> nibName = std::nullopt,
                                                         std::optional<std::string> bundle = std::nullopt);
  explicit RegistViewCtrl(PassKey);
  ~RegistViewCtrl() override;

  void viewDidLoad() override;

  const std::shared_ptr<ListModel>& listModel() const { return listModel_; }
  // With a record: stores it and builds the page. Null is ignored.
  void setListModel(std::shared_ptr<ListModel> model);
  void initSubViews();

  // "注册": spinner HUD "正在提交注册", then userRegister.
  void registerAction();
  // The checks and the request; also what a failed transfer retries.
  void userRegister();
  void backToView();

  // Keyboard handling.
  void KeyboardAddObserver();
  void keyboardAppear(const base::Notification& note);
  void keyboardDisAppear(const base::Notification& note);
  void baseScrollToVisible();

  // Text field delegate.
  void textFieldDidBeginEditing(ui::TextField& field) override;
  bool textFieldShouldReturn(ui::TextField& field) override;

  // The page (null before setListModel).
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<ui::ImageView>& icon() const { return icon_; }
  const std::shared_ptr<ui::Label>& bigTitle() const { return bigTitle_; }
  const std::shared_ptr<ui::Label>& subTitle() const { return subTitle_; }
  const std::shared_ptr<ui::TextView>& textInfo() const { return textInfo_; }
  const std::shared_ptr<ui::TextField>& nameText() const { return nameText_; }
  const std::shared_ptr<ui::TextField>& passText() const { return passText_; }
  const std::shared_ptr<ui::TextField>& twicePassText() const { return twicePassText_; }
  const std::shared_ptr<ui::Button>& registerBut() const { return registerBut_; }
  const std::shared_ptr<ui::TextField>& activityTextField() const { return activityTextField_; }
  // The part of the screen the keyboard leaves visible (zero before the first keyboard).
  const ui::Rect& frameRect() const { return frameRect_; }
  int requestRegisterTimes() const { return requestRegisterTimes_.count(); }
  const std::shared_ptr<ui::ProgressHUD>& HUD() { return hudHelpers().HUD(); }

 private:
  void registerAnswered(const base::Json& answer);
  void scrollToActiveField(double margin);

  std::shared_ptr<ListModel> listModel_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::ImageView> icon_;
  std::shared_ptr<ui::Label> bigTitle_, subTitle_;
  std::shared_ptr<ui::TextView> textInfo_;
  std::shared_ptr<ui::TextField> nameText_, passText_, twicePassText_;
  std::shared_ptr<ui::Button> registerBut_;
  std::shared_ptr<ui::TextField> activityTextField_;
  ui::Rect frameRect_;
  // The registration under the retry rule.
  RetriedRequest requestRegisterTimes_;
};
