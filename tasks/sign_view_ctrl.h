#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/factory_made.h"
#include "core/hud_helpers.h"
#include "core/list_model.h"
#include "core/retry_counter.h"
#include "platform/base/json.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view_controller.h"

// The daily sign-in screen: one button reports a sign-in to "membersign.action"; an answer
// without error asks the home screen to refresh the balances, and after any answer the screen
// returns to the root screen. No task route opens it.
class SignViewCtrl : public ui::ViewController, public HudCarrier, public FactoryMade<SignViewCtrl> {
 public:
  // Seconds after an answer until the HUD goes and until the pop to the root.
  static constexpr double kAnswerHideDelay = 1.5;
  static constexpr double kPopDelay = 2.0;
  static constexpr double kTimeOutHideDelay = 2.3;

  // Makes the screen: title "签到", white view (loaded; the back button is installed). Both
  // arguments are ignored.
  static std::shared_ptr<SignViewCtrl> initWithNibName(std::optional<std::string> nibName = std::nullopt,
                                                       std::optional<std::string> bundle = std::nullopt);
  explicit SignViewCtrl(PassKey);

  void viewDidLoad() override;

  const std::shared_ptr<ListModel>& listModel() const { return listModel_; }
  // With a record: stores it and builds the page; in every case then switches the navigation
  // controller's swipe-back gesture off (when there is one).
  void setListModel(std::shared_ptr<ListModel> model);
  void initSubViews();

  // The button: spinner HUD without text, then signAction.
  void sign();
  // Sends "membersign.action"; also what a failed transfer retries.
  void signAction();
  // YES unless the navigation stack holds exactly one screen (nothing calls it).
  bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer);
  void backToView();

  const std::shared_ptr<ui::ImageView>& icon() const { return icon_; }
  const std::shared_ptr<ui::Label>& bigTitle() const { return bigTitle_; }
  const std::shared_ptr<ui::Label>& subTitle() const { return subTitle_; }
  const std::shared_ptr<ui::TextView>& textInfo() const { return textInfo_; }
  const std::shared_ptr<ui::Label>& tipsTitle() const { return tipsTitle_; }
  const std::shared_ptr<ui::Button>& baseBut() const { return baseBut_; }
  const std::shared_ptr<ui::Label>& butTitle() const { return butTitle_; }
  int requestSignTimes() const { return requestSignTimes_.count(); }
  const std::shared_ptr<ui::ProgressHUD>& HUD() { return hudHelpers().HUD(); }

 private:
  void signAnswered(const base::Json& answer);

  std::shared_ptr<ListModel> listModel_;
  std::shared_ptr<ui::ImageView> icon_;
  std::shared_ptr<ui::Label> bigTitle_, subTitle_, tipsTitle_, butTitle_;
  std::shared_ptr<ui::TextView> textInfo_;
  std::shared_ptr<ui::Button> baseBut_;
  // The sign-in under the retry rule.
  RetriedRequest requestSignTimes_;
};
