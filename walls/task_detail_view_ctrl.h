#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/factory_made.h"
#include "core/hud_helpers.h"
#include "core/image_load.h"
#include "core/list_model.h"
#include "platform/base/json.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/sdk/offer_wall.h"
#include "platform/sdk/offer_walls.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view_controller.h"

// The offer-wall task screen and the one place that drives the sixteen ad networks' clients.
// Making it sets every network up with the issued identifiers and the user tag; the task list
// makes one on every tap, before it looks at the task:
//
//   auto detail = TaskDetailViewCtrl::initWithNibName();   // all set-ups run here
//   if (OfferWallTable::opensTaskDetail(idNum)) {           // the wall tasks and 10 (walls/offer_wall_table.h)
//     detail->setListModel(task);                           // title + detail view
//     nav->pushViewController(detail, true);
//   }
//   lastDetail_ = detail;                                   // keep the newest, drop the previous
//
// The button "应用列表" opens the wall of the network the task's idNum names. A wall's close
// writes the network's code into Tool::appDlg()->currentWallBack (the task list reloads when
// shown again) and sets canRequestOpenApp (the home screen fetches the new balances).
class TaskDetailViewCtrl : public ui::ViewController, public HudCarrier, public FactoryMade<TaskDetailViewCtrl> {
 public:
  // Makes the screen fully set up (view loaded, every network's creation and view-load set-up
  // done). Both arguments are ignored (the task list passes none).
  static std::shared_ptr<TaskDetailViewCtrl> initWithNibName(std::optional<std::string> nibName = std::nullopt,
                                                             std::optional<std::string> bundle = std::nullopt);
  explicit TaskDetailViewCtrl(PassKey);
  ~TaskDetailViewCtrl() override;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void didReceiveMemoryWarning() override;

  // ---- the task and the detail view ----
  const std::shared_ptr<ListModel>& listModel() const { return listModel_; }
  // Null is ignored; otherwise keeps the task, takes its title and builds the detail view.
  void setListModel(std::shared_ptr<ListModel> model);
  void initSubViews();
  std::shared_ptr<ui::ImageView> icon;
  std::shared_ptr<ui::Label> bigTitle, subTitle;
  std::shared_ptr<ui::TextView> textInfo;
  std::shared_ptr<ui::Button> baseBut;
  // The screen's progress HUD, or null.
  const std::shared_ptr<ui::ProgressHUD>& HUD() { return hudHelpers().HUD(); }

  // ---- actions ----
  // "应用列表": shows the HUD and opens the wall of the task's network (no network: the HUD stays).
  void showList(ui::View* sender);
  // The back button: pops the screen, animated.
  void backToView(ui::View* sender);
  // The screen's user-defaults pair for the "date" of the daily image-cache purge.
  static void saveTime(const base::Value& value, const std::string& key);
  static base::Value getTimeforKey(const std::string& key);

  // "uid_<stored user id>_<stored IP as a number>", built afresh from what is stored now.
  static std::string userTag();

  // ---- wall openings (called from showList) ----
  void startRequestTouched();                       // Adwo
  void showDmOw();                                  // Domob: manager (first time), enable question
  void showDMOfferWall();                           // Domob: the enable answer was yes
  void showEscoreOw();                              // Yijifen
  void showGmOw();                                  // GuoMob
  void showLiMeiOfferWall();                        // Limei
  void showMobiOw();                                // MobiSage
  void showYouMoOfferWall();                        // YouMi, rewarded
  void showYouMiRecWall();                          // YouMi recommendation wall (nothing calls it)
  void showZhimeng();                               // ZhiMeng
  void showJpOw();                                  // Jupeng
  void showAdv();                                   // CoolAd
  void getSummaryMessageTouched(ui::View* sender);  // Adwo summary (nothing calls it)
  // A Limei score answer: alert "力美积分查询" (nothing calls it).
  void limeiScoreAnswer(int score, const std::string& message);

  // Adwo's error texts by its last error code; codes outside 0..24 are not looked up.
  static const std::array<const char*, 25>& AdwoErrorTexts();
  static std::string adwoErrorText(int code);

  // ---- the MobiSage callbacks, told apart by sender ----
  void mobiSageLoadStarted(const sdk::OfferWall* sender);
  void mobiSageLoadFinished(const sdk::OfferWall* sender);
  void mobiSageLoadFailed(const sdk::OfferWall* sender, const std::string& error);
  void mobiSageClosed(const sdk::OfferWall* sender);

  // ---- wall objects the screen owns (null until made) ----
  const std::shared_ptr<sdk::DomobManager>& domobManager() const { return domob_; }
  const std::shared_ptr<sdk::GuoMobWall>& guoMobWall() const { return guoMob_; }
  const std::shared_ptr<sdk::LimeiWall>& limeiWall() const { return limei_; }
  // The Limei wall as it stands on screen, and its backing view (systems before 7.0 only).
  const std::shared_ptr<ui::View>& limeiView() const { return limeiView_; }
  const std::shared_ptr<ui::View>& limeiBackingView() const { return limeiBacking_; }
  const std::shared_ptr<sdk::MobiSageWall>& mobiSageWall() const { return mobiSage_; }
  const std::shared_ptr<sdk::MobiSagePoster>& mobiSagePoster() const { return mobiPoster_; }
  const std::shared_ptr<sdk::MopanWall>& mopanWall() const { return mopan_; }
  const std::shared_ptr<sdk::QumiWall>& qumiWall() const { return qumi_; }
  std::shared_ptr<sdk::CoolAdWall> coolAdWall;

 private:
  void creationSetUps();
  void purgeImageCacheDaily();
  void loadIcon();
  // hide, currentWallBack = code, canRequestOpenApp = YES
  void closeWall(std::int32_t code);
  // A wall's callback that closes the wall with `code` / hides the HUD (nothing once the screen
  // has gone).
  sdk::OfferWall::Callback closesWall(std::int32_t code);
  sdk::OfferWall::Callback hidesHud();
  // An error HUD with the text, hidden 2.0 s later.
  void showErrorBriefly(const std::string& text);

  // view-load set-ups
  void setUpAdwo();
  void setUpDianRu();
  void setUpYijifen();
  void setUpGuoMob();
  void setUpMiidi();
  void setUpMobiSage();
  void setUpMopan();
  void setUpQumiWall();
  void setUpJupeng();
  void setUpCoolAd();
  void setUpLimei();
  // The Limei wall's view onto the screen's window (its ad is there).
  void showLimeiView();
  // creation set-ups
  void setUpDianJoy();
  void observeQumi();
  void setUpWaps();
  void setUpYouMi();
  void setUpZhiMeng();
  void observe(const std::string& name, void (TaskDetailViewCtrl::*handler)(const base::Notification&));

  // notification handlers
  void dianJoyConnectSuccess(const base::Notification& note);
  void dianJoyConnectFailed(const base::Notification& note);
  void dianJoyWallOpened(const base::Notification& note);
  void dianJoyWallWillClose(const base::Notification& note);
  void qumiConnectSuccess(const base::Notification& note);
  void qumiConnectFailed(const base::Notification& note);
  void wapsConnectSuccess(const base::Notification& note);
  void wapsConnectFailed(const base::Notification& note);
  void wapsOfferClosed(const base::Notification& note);
  void youMiPoints(const base::Notification& note);
  void zhiMengWallClosed(const base::Notification& note);

  // Adwo event handlers
  void adwoLogin();
  void adwoDismissed();
  void adwoPointsConsumed();
  void adwoPointsRefreshed();
  void adwoSummaryReady();

  std::shared_ptr<ListModel> listModel_;
  ImageLoad iconLoad_;
  std::shared_ptr<sdk::DomobManager> domob_;
  std::shared_ptr<sdk::GuoMobWall> guoMob_;
  std::shared_ptr<sdk::LimeiWall> limei_;
  std::shared_ptr<ui::View> limeiView_, limeiBacking_;
  std::shared_ptr<sdk::MobiSageWall> mobiSage_;
  std::shared_ptr<sdk::MobiSagePoster> mobiPoster_;
  std::shared_ptr<sdk::MopanWall> mopan_;
  std::shared_ptr<sdk::QumiWall> qumi_;
};
