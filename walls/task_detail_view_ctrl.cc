/*
 * Drives the task detail screen: it shows one task's icon, titles, description and a button, and a
 * tap on the button opens the offer wall that OfferWallTable assigns to the task's identifier.
 * Network set-up happens in two waves: viewDidLoad configures the wall objects, and
 * creationSetUps, run right after the view loads in initWithNibName, starts sessions and adds
 * notification observers. Wall events come back through callbacks bound weakly to the screen or
 * through default-centre observers. Many of those events end in closeWall, which drops the
 * progress HUD and writes a per-network code and the open-app flag into the shared app delegate.
 * setListModel has to be called to fill the view, and showList reads the model it stores.
 */
#include "walls/task_detail_view_ctrl.h"

#include <ctime>

#include "core/bind.h"
#include "core/daily_image_purge.h"
#include "core/task_icon.h"
#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/base/notification_center.h"
#include "platform/base/settings.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_items.h"
#include "platform/ui/image_cache.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "walls/offer_wall_table.h"

namespace {

// Seconds that an error HUD stays up before showErrorBriefly hides it.
constexpr double kErrorHudSeconds = 2.0;
// Shared by the subtitle text and the list button; the 0–255 channel values are scaled to the 0–1
// range.
const ui::Color kTealish(6.0 / 255, 75.0 / 255, 77.0 / 255);

// Reads a setting with "" as the fallback, so a missing key reaches the SDK as an empty string.
std::string setting(const char* key) { return base::Settings::get(key, ""); }

// Reads an SDK callback argument as yes or no: a boolean as it is, a number as nonzero. Anything
// else, null or a string included, counts as false. Example: 0 gives false and 3 gives true.
bool truthy(const base::Json& args) {
  if (args.is_boolean()) return args.get<bool>();
  if (args.is_number()) return base::integerValue(args) != 0;
  return false;
}

}  // namespace

// ---------------------------------------------------------------- creation

std::shared_ptr<TaskDetailViewCtrl> TaskDetailViewCtrl::initWithNibName(std::optional<std::string> nibName,
                                                                        std::optional<std::string> bundle) {
  (void)nibName;
  (void)bundle;
  // Both arguments are ignored. The screen comes only from create().
  auto screen = create();
  screen->view();  // loads the view: viewDidLoad and the view-load set-ups run now
  screen->view()->setBackgroundColor(ui::Color::white());
  // Runs after the view has loaded, so the view-load set-ups always precede these. The background
  // colour is set between the two waves.
  screen->creationSetUps();
  return screen;
}

// The HUD base gets a callable that yields view(), not the view itself, because the view is loaded
// only after construction.
TaskDetailViewCtrl::TaskDetailViewCtrl(PassKey) : HudCarrier([this] { return view(); }) {}

TaskDetailViewCtrl::~TaskDetailViewCtrl() {
  // Removes every observer that observe() added, since each was registered with this as the key.
  base::NotificationCenter::defaultCenter().removeObserver(this);
  auto& adwo = sdk::Adwo::shared();
  // These are the same five events, keyed by this, that setUpAdwo registers.
  for (auto event : {sdk::Adwo::Login, sdk::Adwo::Dismissed, sdk::Adwo::PointsConsumed, sdk::Adwo::PointsRefreshed,
                     sdk::Adwo::SummaryReady}) {
    adwo.unregisterEvent(event, this);  // registrations of newer screens stay
  }
}

// Builds the tag sent to every network as "uid_", the user id, "_", and then the IP turned into an
// integer by Tool. It is rebuilt from Tool on each call.
std::string TaskDetailViewCtrl::userTag() {
  return "uid_" + Tool::GetUID() + "_" + std::to_string(Tool::GetLongValueByIPString(Tool::GetIP()));
}

void TaskDetailViewCtrl::viewDidLoad() {
  ViewController::viewDidLoad();
  // The custom back button pops the screen. It is bound weakly, so the button does not keep the
  // screen alive.
  navigationItem().leftBarButtonItem = ui::BarButtonItem::withCustomView(
      ui::imageBarButton("navback", ui::Size(30, 30), bindWeak(weakSelf(), &TaskDetailViewCtrl::backToView)));

  (void)userTag();  // each set-up below reads the tag as stored now
  // These run in this order on each view load, and each reads its settings and userTag at that
  // moment.
  setUpAdwo();
  setUpDianRu();
  setUpYijifen();
  setUpGuoMob();
  setUpMiidi();
  setUpMobiSage();
  setUpMopan();
  setUpQumiWall();
  setUpJupeng();
  setUpCoolAd();
  setUpLimei();
}

// Called once from initWithNibName. The observers added here are the ones the destructor removes
// with removeObserver(this).
void TaskDetailViewCtrl::creationSetUps() {
  setUpDianJoy();
  observeQumi();
  setUpWaps();
  setUpYouMi();
  setUpZhiMeng();
}

void TaskDetailViewCtrl::viewDidAppear(bool animated) { ViewController::viewDidAppear(animated); }

void TaskDetailViewCtrl::didReceiveMemoryWarning() { ViewController::didReceiveMemoryWarning(); }

void TaskDetailViewCtrl::observe(const std::string& name,
                                 void (TaskDetailViewCtrl::*handler)(const base::Notification&)) {
  // The handler is bound weakly, so a notification that arrives after the screen has gone reaches
  // no handler.
  base::NotificationCenter::defaultCenter().addObserver(this, name, bindWeak(weakSelf(), handler));
}

sdk::OfferWall::Callback TaskDetailViewCtrl::closesWall(std::int32_t code) {
  // The argument is ignored. Example: closesWall(9) as GuoMob's back callback hides the HUD,
  // stores 9 in currentWallBack and allows open-app again.
  return bindWeak(weakSelf(), [code](TaskDetailViewCtrl& self, const base::Json&) { self.closeWall(code); });
}

sdk::OfferWall::Callback TaskDetailViewCtrl::hidesHud() {
  // Only hides the HUD. Unlike closesWall, it stores no code.
  return bindWeak(weakSelf(), [](TaskDetailViewCtrl& self, const base::Json&) { self.hideHud(); });
}

void TaskDetailViewCtrl::showErrorBriefly(const std::string& text) {
  // Shows the error HUD now and schedules its hiding after kErrorHudSeconds, which is 2 seconds.
  showErrorHUDWithText(text);
  hideHudAfter(kErrorHudSeconds);
}

// ---------------------------------------------------------------- view-load set-ups

void TaskDetailViewCtrl::setUpAdwo() {
  auto weak = weakSelf();
  auto& adwo = sdk::Adwo::shared();
  // The five registrations are keyed by this, which lets the destructor remove exactly these.
  adwo.registerEvent(sdk::Adwo::Login, this, bindWeak(weak, &TaskDetailViewCtrl::adwoLogin));
  adwo.registerEvent(sdk::Adwo::Dismissed, this, bindWeak(weak, &TaskDetailViewCtrl::adwoDismissed));
  adwo.registerEvent(sdk::Adwo::PointsConsumed, this, bindWeak(weak, &TaskDetailViewCtrl::adwoPointsConsumed));
  adwo.registerEvent(sdk::Adwo::PointsRefreshed, this, bindWeak(weak, &TaskDetailViewCtrl::adwoPointsRefreshed));
  adwo.registerEvent(sdk::Adwo::SummaryReady, this, bindWeak(weak, &TaskDetailViewCtrl::adwoSummaryReady));
}

void TaskDetailViewCtrl::setUpDianRu() {
  auto weak = weakSelf();
  auto& dianRu = sdk::DianRu::shared();
  // The SDK pulls the app key and user id through these answers when it needs them. They capture
  // nothing, so they keep working after the screen has gone.
  dianRu.setAnswer(sdk::DianRu::kAskAppKey, [] { return base::Json(setting("dianruAppKey")); });
  dianRu.setAnswer(sdk::DianRu::kAskUserId, [] { return base::Json(userTag()); });
  // The callbacks do nothing once the screen has gone.
  dianRu.setCallback(sdk::DianRu::kDidClose, bindWeak(weak, [](TaskDetailViewCtrl&, const base::Json&) {
                       // The remaining balance comes back through the kPointsAnswer callback
                       // below.
                       sdk::DianRu::shared().requestRemainingPoints();
                       // The progress HUD stays up here; the back button still leaves the screen.
                       Tool::appDlg()->currentWallBack = 5;
                       Tool::appDlg()->canRequestOpenApp = true;
                     }));
  dianRu.setCallback(sdk::DianRu::kSpendResult, bindWeak(weak, [](TaskDetailViewCtrl&, const base::Json& args) {
                       // A truthy result means the spend worked, and the balance is then requested
                       // again.
                       if (truthy(args)) {
                         sdk::DianRu::shared().requestRemainingPoints();
                         ui::showAlert("点入消费积分提示", "消费积分成功", "确定");
                       } else {
                         ui::showAlert("点入消费积分提示", "消费积分失败", "确定");
                       }
                     }));
  dianRu.setCallback(sdk::DianRu::kPointsAnswer, bindWeak(weak, [](TaskDetailViewCtrl&, const base::Json& args) {
                       const std::int64_t points = base::integerValue(args);
                       // Only -1 counts as failure. Any other value, other negatives included, is
                       // just logged.
                       if (points == -1) {
                         ui::showAlert("点入获取积分提示", "获取积分失败", "确定");
                       } else {
                         base::logf("点入积分获取: %@", std::to_string(points));
                       }
                     }));
}

void TaskDetailViewCtrl::setUpYijifen() {
  auto& yijifen = sdk::Yijifen::shared();
  // Three settings, a fixed client string and the user tag are passed, and start data is requested
  // at once.
  yijifen.setUserSettings(setting("yijifenAppId"), setting("yijifenDeveloperId"), setting("yijifenAppKey"), "IOS2.0",
                          userTag());
  yijifen.requestStartData();
}

void TaskDetailViewCtrl::setUpGuoMob() {
  auto weak = weakSelf();
  // A new wall object is made on each view load and replaces any earlier one.
  guoMob_ = std::make_shared<sdk::GuoMobWall>(setting("guomobAppKey"));
  guoMob_->setCallback(sdk::GuoMobWall::kLoadResult,
                       bindWeak(weak, [](TaskDetailViewCtrl& self, const base::Json& args) {
                         // A false load result and the separate failure callback both show the
                         // error for 2 seconds. Only a true result hides the HUD plainly.
                         if (truthy(args)) {
                           self.hideHud();
                         } else {
                           self.showErrorBriefly("加载积分墙失败");
                         }
                       }));
  guoMob_->setCallback(sdk::GuoMobWall::kLoadFailed, bindWeak(weak, [](TaskDetailViewCtrl& self, const base::Json&) {
                         self.showErrorBriefly("加载积分墙失败");
                       }));
  // Backing out of this wall stores 9; a tap on a download only hides the HUD.
  guoMob_->setCallback(sdk::GuoMobWall::kBack, closesWall(9));
  guoMob_->setCallback(sdk::GuoMobWall::kDownloadTapped, hidesHud());
  // Points refresh every 30 seconds.
  guoMob_->setPointsRefreshInterval(30.0);
  guoMob_->setStatusBarHidden(false);
  guoMob_->setOtherId(userTag());
}

void TaskDetailViewCtrl::setUpMiidi() {
  auto& miidi = sdk::Miidi::shared();
  miidi.setUp(setting("miidiAppId"), setting("miidiSecret"));
  miidi.setUserId(userTag());
}

void TaskDetailViewCtrl::setUpMobiSage() {
  // An existing wall is kept, so a later view load does not replace it as GuoMob and Mopan do.
  if (mobiSage_) return;
  mobiSage_ = std::make_shared<sdk::MobiSageWall>(setting("mobisagePublisherId"), userTag());
}

void TaskDetailViewCtrl::setUpMopan() {
  auto weak = weakSelf();
  mopan_ = std::make_shared<sdk::MopanWall>(setting("mopanAppId"), setting("mopanSecret"));
  mopan_->setCallback(sdk::MopanWall::kLoadStarted, [](const base::Json&) {});
  // Closing stores 14, and a failed show hides the HUD so it does not stay up.
  mopan_->setCallback(sdk::MopanWall::kClosed, closesWall(14));
  mopan_->setCallback(sdk::MopanWall::kShowFailed, hidesHud());
  // Gets the weak screen pointer, so the wall does not keep the screen alive.
  mopan_->setPresenter(weak);
  mopan_->setCustomUserId(userTag());
}

void TaskDetailViewCtrl::setUpQumiWall() {
  auto weak = weakSelf();
  qumi_ = std::make_shared<sdk::QumiWall>(userTag());
  // Dismissal stores 8, and a failed load hides the HUD.
  qumi_->setCallback(sdk::QumiWall::kDismissed, closesWall(8));
  qumi_->setCallback(sdk::QumiWall::kLoadFailed, hidesHud());
  // Every points event gets a handler that does nothing.
  for (const auto& event : sdk::QumiWall::pointsEvents()) qumi_->setCallback(event, [](const base::Json&) {});
  qumi_->setPresenter(weak);
  qumi_->setStatusBarHiddenWhileShowing(true);
}

void TaskDetailViewCtrl::setUpJupeng() {
  auto& jupeng = sdk::Jupeng::shared();
  jupeng.launchConfig(setting("jupengAppId"), setting("jupengSecret"));
  jupeng.setServerUserId(userTag());
}

void TaskDetailViewCtrl::setUpCoolAd() {
  coolAdWall = std::make_shared<sdk::CoolAdWall>(setting("coolAdAppId"), setting("coolAdSecret"));
  // Both modes are answered false each time the SDK asks.
  coolAdWall->setAnswer(sdk::CoolAdWall::kAskLogMode, [] { return base::Json(false); });
  coolAdWall->setAnswer(sdk::CoolAdWall::kAskTestMode, [] { return base::Json(false); });
  // Dismissal stores 16 through closeWall.
  coolAdWall->setCallback(sdk::CoolAdWall::kDismissed, closesWall(16));
  // These four events get handlers that do nothing.
  for (const char* event : {sdk::CoolAdWall::kScoreAnswer, sdk::CoolAdWall::kSpendSuccess,
                            sdk::CoolAdWall::kSpendFailed, sdk::CoolAdWall::kLotteryAnswer}) {
    coolAdWall->setCallback(event, [](const base::Json&) {});
  }
  coolAdWall->setCallback(
      sdk::CoolAdWall::kLotteryCheckFailed, bindWeak(weakSelf(), [](TaskDetailViewCtrl&, const base::Json& args) {
        // Logs the "domain" entry when the argument is an object that holds one, and an empty line
        // otherwise.
        const std::string domain = args.is_object() && args.contains("domain") ? base::textValue(args["domain"]) : "";
        base::logf("%@", domain);
      }));
  coolAdWall->setWallColor(0);
  coolAdWall->setDeveloperUserId(userTag());
}

void TaskDetailViewCtrl::setUpLimei() {
  auto weak = weakSelf();
  // The account name sent with the request is the user tag. The other arguments go straight to the
  // wall.
  limei_ = std::make_shared<sdk::LimeiWall>(setting("limeiAdUnitId"), 3, weak,
                                            base::Json{{sdk::LimeiWall::kAccountNameKey, userTag()}});
  // Locks the weak pointer on each call, so it yields null once the screen has gone.
  limei_->setPresenterSource([weak]() -> std::shared_ptr<void> { return weak.lock(); });
  // Arrival of an ad is what puts the wall view on screen, through showLimeiView.
  limei_->setCallback(sdk::LimeiWall::kAdReceived,
                      bindWeak(weak, [](TaskDetailViewCtrl& self, const base::Json&) { self.showLimeiView(); }));
  limei_->setCallback(sdk::LimeiWall::kPresentingScreen,
                      bindWeak(weak, [](TaskDetailViewCtrl& self, const base::Json&) {
                        base::log("Limei wall: presenting screen");
                        // The backing view exists only on systems before 7.0, so these checks skip
                        // it on later ones.
                        if (self.limeiBacking_) self.limeiBacking_->setHidden(false);
                      }));
  limei_->setCallback(sdk::LimeiWall::kLeavingApplication,
                      bindWeak(weak, [](TaskDetailViewCtrl& self, const base::Json&) {
                        base::log("Limei wall: leaving application");
                        self.hideHud();
                        if (self.limeiBacking_) self.limeiBacking_->setHidden(true);
                      }));
  limei_->setCallback(sdk::LimeiWall::kDismissed, bindWeak(weak, [](TaskDetailViewCtrl& self, const base::Json&) {
                        base::log("Limei wall: dismissed");
                        self.hideHud();
                        if (self.limeiBacking_) self.limeiBacking_->setHidden(true);
                        // The dismissal path hides the HUD, hides the backing, removes the view
                        // and then stores 11.
                        if (self.limeiView_) self.limeiView_->removeFromSuperview();  // the wall takes its view away
                        self.closeWall(11);
                      }));
}

void TaskDetailViewCtrl::showLimeiView() {
  // The wall view goes onto the screen's window once its ad is there.
  std::shared_ptr<ui::View> window;
  // Prefers the screen's own window, and falls back to the application's key window when the
  // screen is not in one.
  if (auto* w = this->window()) window = w->shared_from_this();
  if (!window) window = ui::Application::shared().keyWindow();
  // The wall view is made once, full-screen, and reused for later ads.
  if (!limeiView_) {
    limeiView_ = ui::make<ui::View>(ui::Screen::bounds());
    limeiView_->setName("LimeiWall");
  }
  // From 7.0 the wall view goes straight onto the window. Earlier systems wrap it in a white
  // backing view that starts 20 points down and keeps the full screen height.
  if (device::Device::systemVersionNumber() >= 7.0) {
    if (window) window->addSubview(limeiView_);
  } else {
    if (!limeiBacking_) {
      const ui::Rect screen = ui::Screen::bounds();
      limeiBacking_ = ui::make<ui::View>(ui::Rect(0, 20, screen.width(), screen.height()));
    }
    limeiBacking_->setBackgroundColor(ui::Color::white());
    limeiBacking_->addSubview(limeiView_);
    if (window) window->addSubview(limeiBacking_);
  }
  if (!window) base::log("Limei: no window to show the wall in");
  // Stored when the wall shows. Dismissal stores 11 again through closeWall, which also hides the
  // HUD.
  Tool::appDlg()->currentWallBack = 11;
}

// ---------------------------------------------------------------- creation set-ups

void TaskDetailViewCtrl::setUpDianJoy() {
  // Observers are added before startSession, so a connect notification posted during it is already
  // observed.
  observe(sdk::DianJoy::kConnectSuccess, &TaskDetailViewCtrl::dianJoyConnectSuccess);
  observe(sdk::DianJoy::kConnectFailed, &TaskDetailViewCtrl::dianJoyConnectFailed);
  observe(sdk::DianJoy::kWallOpened, &TaskDetailViewCtrl::dianJoyWallOpened);
  observe(sdk::DianJoy::kWallWillClose, &TaskDetailViewCtrl::dianJoyWallWillClose);
  auto& dianJoy = sdk::DianJoy::shared();
  dianJoy.setCallback(sdk::DianJoy::kPointsAnswer,
                      bindWeak(weakSelf(), [](TaskDetailViewCtrl&, const base::Json& args) {
                        base::logf("DianJoy points: %@", base::describe(args));
                      }));
  dianJoy.startSession(setting("dianjoyAppId"), userTag());
}

void TaskDetailViewCtrl::observeQumi() {
  // Only the notifications are set here. The wall object itself is built in setUpQumiWall at view
  // load.
  observe(sdk::Qumi::kConnectSuccess, &TaskDetailViewCtrl::qumiConnectSuccess);
  observe(sdk::Qumi::kConnectFailed, &TaskDetailViewCtrl::qumiConnectFailed);
}

void TaskDetailViewCtrl::setUpWaps() {
  auto& waps = sdk::Waps::shared();
  // Unlike DianJoy, the observers here are added after connect and the points request.
  waps.connect(setting("wapsAppId"), "appstore", userTag());
  waps.requestPoints();  // nothing observes the answer
  observe(sdk::Waps::kConnectSuccess, &TaskDetailViewCtrl::wapsConnectSuccess);
  observe(sdk::Waps::kConnectFailed, &TaskDetailViewCtrl::wapsConnectFailed);
  observe(sdk::Waps::kOfferClosed, &TaskDetailViewCtrl::wapsOfferClosed);
}

void TaskDetailViewCtrl::setUpYouMi() {
  auto& youMi = sdk::YouMi::shared();
  // The user id and options are set before launch. The points manager and the wall are enabled
  // after it.
  youMi.setUserId(userTag());
  youMi.setLocationEnabled(true);
  youMi.setInAppStoreEnabled(false);
  youMi.launch(setting("youmiAppId"), setting("youmiSecret"));
  youMi.enablePointsManager();
  youMi.enableWall();
  observe(sdk::YouMi::kPointsNotification, &TaskDetailViewCtrl::youMiPoints);
}

void TaskDetailViewCtrl::setUpZhiMeng() {
  // Closing arrives only as this notification, handled by zhiMengWallClosed.
  observe(sdk::ZhiMeng::kWallClosed, &TaskDetailViewCtrl::zhiMengWallClosed);
  sdk::ZhiMeng::shared().connect(setting("zhimengAppId"), userTag());
}

// ---------------------------------------------------------------- the detail view

void TaskDetailViewCtrl::setListModel(std::shared_ptr<ListModel> model) {
  // A null model changes nothing and keeps any earlier model and views.
  if (!model) return;
  listModel_ = std::move(model);
  // The title comes from the model before the views are built from it.
  setTitle(listModel_->titleText());
  initSubViews();
}

void TaskDetailViewCtrl::initSubViews() {
  auto root = view();
  // A second task replaces the views of the first instead of stacking over them.
  for (auto* old : {static_cast<ui::View*>(icon.get()), static_cast<ui::View*>(bigTitle.get()),
                    static_cast<ui::View*>(subTitle.get()), static_cast<ui::View*>(textInfo.get()),
                    static_cast<ui::View*>(baseBut.get())}) {
    if (old) old->removeFromSuperview();
  }
  // Each view is placed from the frame of the one before it. Example: the icon at 20,15 size 55
  // ends at 75,70, so the big title starts at 85,23 and the subtitle at 85,46. The text view
  // starts at 10,80 and ends at y 265, and the button sits at y 285.
  const double W = ui::Screen::bounds().width();

  icon = ui::make<ui::ImageView>(ui::Rect(20, 15, 55, 55));
  icon->setBackgroundColor(ui::Color::clear());
  root->addSubview(icon);
  // The daily cache purge runs before the icon load, so a purge does not follow a fresh load.
  purgeImageCacheDaily();
  loadIcon();

  const ui::Rect i = icon->frame();
  bigTitle = ui::make<ui::Label>(ui::Rect(i.maxX() + 10, i.minY() + 8, 200, 20));
  bigTitle->setBackgroundColor(ui::Color::clear());
  bigTitle->setTextAlignment(ui::TextAlignment::Left);
  bigTitle->setFont(ui::Font::systemFont(16));
  bigTitle->setTextColor(ui::Color::black());
  bigTitle->setText("安装应用赚拓币");
  root->addSubview(bigTitle);

  const ui::Rect b = bigTitle->frame();
  subTitle = ui::make<ui::Label>(ui::Rect(b.minX(), b.maxY() + 3, b.width(), b.height()));
  subTitle->setBackgroundColor(ui::Color::clear());
  subTitle->setTextAlignment(ui::TextAlignment::Left);
  subTitle->setFont(ui::Font::systemFont(13));
  subTitle->setTextColor(kTealish);
  subTitle->setText("奖励拓币:见应用列表");
  root->addSubview(subTitle);

  textInfo = ui::make<ui::TextView>(ui::Rect(i.minX() - 10, i.maxY() + 10, W - 20, 185));
  textInfo->setBackgroundColor(ui::Color::clear());
  textInfo->setTextColor(ui::Color::lightGray());
  textInfo->setFont(ui::Font::systemFont(14));
  textInfo->setTextAlignment(ui::TextAlignment::Left);  // justified text has no form here
  textInfo->setEditable(false);
  // Reads an empty Value when no model is set.
  textInfo->setText(base::textValue(listModel_ ? listModel_->payCon : base::Value()));
  root->addSubview(textInfo);

  // A 196-point button centred under the text view. On a 320-point-wide screen its x is 160 - 98 =
  // 62.
  baseBut = std::make_shared<ui::Button>(ui::ButtonType::Custom,
                                         ui::Rect(W / 2 - 98, textInfo->frame().maxY() + 20, 196, 25));
  baseBut->setBackgroundColor(kTealish);
  baseBut->setTitle("应用列表");
  baseBut->addTarget(ui::ControlEventTouchUpInside,
                     bindWeak(weakSelf(), [raw = baseBut.get()](TaskDetailViewCtrl& self) { self.showList(raw); }));
  root->addSubview(baseBut);
}

void TaskDetailViewCtrl::saveTime(const base::Value& value, const std::string& key) {
  // These three forward to DailyImagePurge, and the screen keeps no state of its own for them.
  DailyImagePurge::saveTime(value, key);
}

base::Value TaskDetailViewCtrl::getTimeforKey(const std::string& key) { return DailyImagePurge::getTimeforKey(key); }

void TaskDetailViewCtrl::purgeImageCacheDaily() { DailyImagePurge::purgeImageCacheDaily(); }

void TaskDetailViewCtrl::loadIcon() {
  const std::string url = base::textValue(listModel_ ? listModel_->icoImg : base::Value());
  // Starts the load with the weak screen pointer, and the completion gets the screen as self. The
  // trailing bool is ignored.
  loadTaskIcon(url, iconLoad_.start(weakSelf(), [](TaskDetailViewCtrl& self, std::optional<ui::Image> image, bool) {
    // A failed load leaves the icon empty.
    if (self.icon && image) self.icon->setImage(std::move(image));
  }));
}

// ---------------------------------------------------------------- actions

void TaskDetailViewCtrl::backToView(ui::View* sender) {
  (void)sender;
  // Does nothing when the screen is not inside a navigation controller.
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void TaskDetailViewCtrl::showList(ui::View* sender) {
  (void)sender;
  // The HUD goes up before the lookup, so each opening path has to take it down itself.
  showHudWithText(std::nullopt);
  // Without a model the identifier is 0, which is not in the table, so nothing opens.
  const std::int64_t idNum = listModel_ ? listModel_->idNumValue() : 0;
  std::weak_ptr<void> self = weakSelf();
  const std::optional<OfferWallNetwork> network = OfferWallTable::networkFor(idNum);
  if (!network) return;  // no network (idNum 10): the HUD stays until the user goes back
  switch (*network) {
    case OfferWallNetwork::Adwo:
      startRequestTouched();
      break;
    case OfferWallNetwork::DianJoy:
      sdk::DianJoy::shared().showWall(self);
      break;
    case OfferWallNetwork::DianRu:
      sdk::DianRu::shared().showWall(self);
      break;
    case OfferWallNetwork::Domob:
      showDmOw();
      break;
    case OfferWallNetwork::Yijifen:
      showEscoreOw();
      break;
    case OfferWallNetwork::GuoMob:
      showGmOw();
      break;
    case OfferWallNetwork::Limei:
      showLiMeiOfferWall();
      break;
    // These callbacks are set again on each tap, just before show. The offers response hides the
    // HUD, and closing stores 3.
    case OfferWallNetwork::Miidi: {
      auto& miidi = sdk::Miidi::shared();
      miidi.setCallback(sdk::Miidi::kClosed, closesWall(3));
      miidi.setCallback(sdk::Miidi::kOffersResponse, hidesHud());
      miidi.setCallback(sdk::Miidi::kOffersShown, [](const base::Json&) {});
      miidi.setCallback(sdk::Miidi::kPointsResponse, [](const base::Json&) {});
      miidi.show(self);
      break;
    }
    case OfferWallNetwork::MobiSage:
      showMobiOw();
      break;
    case OfferWallNetwork::Mopan:
      // With no wall object nothing opens, and the HUD stays up.
      if (mopan_) mopan_->showAppOffers();
      break;
    case OfferWallNetwork::Qumi:
      if (qumi_) qumi_->present();
      break;
    case OfferWallNetwork::Waps:
      sdk::Waps::shared().showOffers(self);
      break;
    case OfferWallNetwork::YouMi:
      showYouMoOfferWall();
      break;
    case OfferWallNetwork::ZhiMeng:
      showZhimeng();
      break;
    case OfferWallNetwork::CoolAd:
      showAdv();
      break;
    case OfferWallNetwork::Jupeng:
      showJpOw();
      break;
  }
}

void TaskDetailViewCtrl::closeWall(std::int32_t code) {
  // The common end of most walls, with a code for each network: 1, 2, 3, 4, 6, 7, 8, 9, 10, 11,
  // 12, 14 and 16 come through here. Codes 5, 13 and 15 are written directly elsewhere.
  hideHud();
  Tool::appDlg()->currentWallBack = code;
  Tool::appDlg()->canRequestOpenApp = true;
}

// ---------------------------------------------------------------- openings

void TaskDetailViewCtrl::startRequestTouched() {
  const std::string tag = userTag();
  auto& adwo = sdk::Adwo::shared();
  // The user tag is the only keyword. presentWall's result picks the log line, and the error text
  // comes from lastError.
  adwo.setKeywords({tag});
  if (adwo.presentWall(setting("adwoPublisherId"), weakSelf())) {
    base::log("Initialization successfully!");
  } else {
    base::logf("Initialization error, because %@", adwoErrorText(adwo.lastError()));
  }
}

void TaskDetailViewCtrl::getSummaryMessageTouched(ui::View* sender) {
  (void)sender;
  // The answer comes back as the SummaryReady event, handled by adwoSummaryReady.
  sdk::Adwo::shared().requestSummaryMessage();
}

void TaskDetailViewCtrl::showDmOw() {
  // The manager is made on the first tap and then kept. The callbacks below are set again on each
  // tap.
  if (!domob_) domob_ = std::make_shared<sdk::DomobManager>(setting("domobPublisherId"), userTag());
  domob_->setInAppStoreSheetEnabled(false);
  auto weak = weakSelf();
  domob_->setCallback(sdk::DomobManager::kEnableAnswer,
                      bindWeak(weak, [](TaskDetailViewCtrl& self, const base::Json& args) {
                        if (truthy(args)) {
                          self.showDMOfferWall();
                        } else {
                          self.showErrorBriefly("积分墙无法使用");
                        }
                      }));
  domob_->setCallback(sdk::DomobManager::kLoadStarted, bindWeak(weak, [](TaskDetailViewCtrl& self, const base::Json&) {
                        self.showHudWithText(std::nullopt);
                      }));
  domob_->setCallback(sdk::DomobManager::kLoadFinished, hidesHud());
  domob_->setCallback(sdk::DomobManager::kLoadFailed, bindWeak(weak, [](TaskDetailViewCtrl& self, const base::Json&) {
                        self.showErrorBriefly("加载失败");
                      }));
  domob_->setCallback(sdk::DomobManager::kWillPresent, [](const base::Json&) {});
  domob_->setCallback(sdk::DomobManager::kClosed, closesWall(2));
  // Asks whether the wall is enabled. Only a truthy kEnableAnswer presents it, through
  // showDMOfferWall; otherwise an error shows for 2 seconds.
  domob_->checkOfferWallEnabled();
}

void TaskDetailViewCtrl::showDMOfferWall() {
  if (domob_) domob_->presentOfferWall(weakSelf(), 1);
}

void TaskDetailViewCtrl::showEscoreOw() {
  // A new wall is made on each tap. If it cannot show, the method returns before any callback is
  // set.
  auto wall = std::make_shared<sdk::YijifenScoreWall>();
  if (!wall->canShow()) return;  // the HUD stays
  wall->setCallback(sdk::YijifenScoreWall::kOpened, hidesHud());
  wall->setCallback(sdk::YijifenScoreWall::kClosed, closesWall(12));
  wall->presentFrom(weakSelf(), true);
}

void TaskDetailViewCtrl::showGmOw() {
  // With no wall object nothing opens, and the HUD stays up.
  if (!guoMob_) return;
  guoMob_->requestWall(true, false);
  guoMob_->presentFrom(weakSelf(), true);
}

void TaskDetailViewCtrl::showLiMeiOfferWall() {
  // Only requests an ad. The wall appears when kAdReceived calls showLimeiView.
  if (limei_) limei_->requestAd();
}

void TaskDetailViewCtrl::showMobiOw() {
  if (!mobiSage_) return;
  auto weak = weakSelf();
  // When the online switch "ow_v1" is on, the wall is presented from the screen. Otherwise a
  // poster is made with 55 on models whose name starts with "iPad" and 50 elsewhere.
  if (mobiSage_->onlineSwitch("ow_v1", true)) {
    mobiSage_->presentFrom(weak);
  } else {
    const bool pad = device::Device::facts().model.rfind("iPad", 0) == 0;
    mobiPoster_ = std::make_shared<sdk::MobiSagePoster>(pad ? 55 : 50);
    mobiPoster_->setPresenterSource([weak]() -> std::shared_ptr<void> { return weak.lock(); });
  }
  // present is called in both branches.
  mobiSage_->present();
  // The wall's address is captured so that each handler can check the event came from the wall
  // held now.
  const sdk::OfferWall* sender = mobiSage_.get();
  mobiSage_->setCallback(
      sdk::MobiSageWall::kLoadStarted,
      bindWeak(weak, [sender](TaskDetailViewCtrl& self, const base::Json&) { self.mobiSageLoadStarted(sender); }));
  mobiSage_->setCallback(
      sdk::MobiSageWall::kLoadFinished,
      bindWeak(weak, [sender](TaskDetailViewCtrl& self, const base::Json&) { self.mobiSageLoadFinished(sender); }));
  mobiSage_->setCallback(sdk::MobiSageWall::kLoadFailed,
                         bindWeak(weak, [sender](TaskDetailViewCtrl& self, const base::Json& args) {
                           self.mobiSageLoadFailed(sender, base::textValue(args));
                         }));
  mobiSage_->setCallback(
      sdk::MobiSageWall::kClosed,
      bindWeak(weak, [sender](TaskDetailViewCtrl& self, const base::Json&) { self.mobiSageClosed(sender); }));
}

void TaskDetailViewCtrl::mobiSageLoadStarted(const sdk::OfferWall* sender) {
  // Logs only for the current wall; nothing else happens here.
  if (sender == mobiSage_.get()) base::log("MobiSage wall: load started");
}

void TaskDetailViewCtrl::mobiSageLoadFinished(const sdk::OfferWall* sender) {
  // The HUD is hidden for any sender, but only the current wall is logged.
  hideHud();
  if (sender == mobiSage_.get()) base::log("MobiSage wall: load finished");
}

void TaskDetailViewCtrl::mobiSageLoadFailed(const sdk::OfferWall* sender, const std::string& error) {
  hideHud();
  if (sender == mobiSage_.get()) base::logf("MobiSage wall: load failed %@", error);
}

void TaskDetailViewCtrl::mobiSageClosed(const sdk::OfferWall* sender) {
  // The HUD is hidden for any sender, but only the current wall logs and stores 10.
  hideHud();
  if (sender != mobiSage_.get()) return;
  base::log("MobiSage wall: closed");
  closeWall(10);
}

void TaskDetailViewCtrl::showYouMoOfferWall() {
  sdk::YouMi::shared().showOffers(
      true, [] { base::log("有米积分墙已显示"); },
      [screen = self()] {  // keeps the screen until the wall has gone
        base::log("有米积分墙已退出");
        // Stores 4 after the wall has exited.
        screen->closeWall(4);
      });
}

void TaskDetailViewCtrl::showYouMiRecWall() {
  // Like the offer wall, but its exit only hides the HUD and stores no code.
  sdk::YouMi::shared().showRecommendWall([] { base::log("有米推荐墙已显示"); },
                                         [screen = self()] {
                                           base::log("有米推荐墙已退出");
                                           screen->hideHud();
                                         });
}

// Makes a new wall on each tap. Its closing is reported by notification to zhiMengWallClosed.
void TaskDetailViewCtrl::showZhimeng() { sdk::ZhiMengWall::make()->showWall(weakSelf(), true); }

void TaskDetailViewCtrl::showJpOw() {
  sdk::Jupeng::shared().showOffers(
      weakSelf(), [] {}, [] { Tool::appDlg()->currentWallBack = 15; });
  // The HUD is hidden and open-app allowed right after the show request, not when the wall closes.
  hideHud();
  Tool::appDlg()->canRequestOpenApp = true;
}

void TaskDetailViewCtrl::showAdv() {
  const std::int64_t status = listModel_ ? listModel_->statusValue() : 0;
  // Status 2 stops the opening with an alert. A missing model reads as status 0 and goes on.
  if (status == 2) {
    ui::showAlert("目前该渠道暂时被限制进入", "请尽快更换现IP地址\n刷新主界面后再次尝试进入", "确定");
    return;  // the HUD stays
  }
  // Stored before the wall shows. Dismissal stores 16 again through closeWall.
  Tool::appDlg()->currentWallBack = 16;
  if (coolAdWall) coolAdWall->showWall(weakSelf());
}

void TaskDetailViewCtrl::limeiScoreAnswer(int score, const std::string& message) {
  // A non-empty message is shown as it is. Otherwise the score follows a fixed prefix; for
  // example, score 120 shows the prefix and then 120.
  ui::showAlert("力美积分查询", message.empty() ? "当前积分为:" + std::to_string(score) : message, "YES");
}

// ---------------------------------------------------------------- Adwo

const std::array<const char*, 25>& TaskDetailViewCtrl::AdwoErrorTexts() {
  // Indexed by Adwo error code, with 0 meaning success. The 25 entries cover codes 0 to 24.
  static const std::array<const char*, 25> texts = {"successful",
                                                    "offer wall is disabled",
                                                    "login connection failed",
                                                    "offer wall has not been loginned",
                                                    "offer wall is not initialized",
                                                    "offer wall has been loginned",
                                                    "unknown error",
                                                    "invalid event flag",
                                                    "app list request failed",
                                                    "app list response failed",
                                                    "app list parameter malformatted",
                                                    "app list is being requested",
                                                    "offer wall is not ready for show",
                                                    "keywords malformatted",
                                                    "current device has not enough space to save resource",
                                                    "resource malformatted",
                                                    "resource load failed",
                                                    "you are have already loginned",
                                                    "exceed max show count",
                                                    "exceed max login count",
                                                    "you have not enough points",
                                                    "points consumption is not available",
                                                    "point is negative number",
                                                    "receive point is error",
                                                    "network request error"};
  return texts;
}

std::string TaskDetailViewCtrl::adwoErrorText(int code) {
  // Codes outside 0 to 24 get a generic text. Example: 30 gives "error code 30", and -1 gives
  // "error code -1".
  if (code < 0 || code >= static_cast<int>(AdwoErrorTexts().size())) return "error code " + std::to_string(code);
  return AdwoErrorTexts()[static_cast<std::size_t>(code)];
}

void TaskDetailViewCtrl::adwoLogin() {
  // The event carries no result, so success is read from lastError, where 0 means success.
  const int error = sdk::Adwo::shared().lastError();
  if (error == 0) {
    base::log("Login successfully!");
  } else {
    base::logf("Login failed, because %@", adwoErrorText(error));
  }
}

void TaskDetailViewCtrl::adwoDismissed() {
  base::log("I know, the wall is dismissed!");
  // Stores 1 and hides the HUD that the tap put up.
  closeWall(1);
}

void TaskDetailViewCtrl::adwoPointsConsumed() {
  auto& adwo = sdk::Adwo::shared();
  // A nonzero lastError is logged with the same login-failure text as the other handlers, and the
  // points are not read.
  if (adwo.lastError() != 0) {
    base::logf("Login failed, because %@", adwoErrorText(adwo.lastError()));
    return;
  }
  (void)adwo.currentPoints();  // read and dropped: the balances come from the service
}

void TaskDetailViewCtrl::adwoPointsRefreshed() {
  auto& adwo = sdk::Adwo::shared();
  if (adwo.lastError() != 0) {
    base::logf("Login failed, because %@", adwoErrorText(adwo.lastError()));
    return;
  }
  // Reached only when lastError is 0.
  base::log("adwoOWRefreshPoint successfully!");
  (void)adwo.currentPoints();
}

void TaskDetailViewCtrl::adwoSummaryReady() {
  auto& adwo = sdk::Adwo::shared();
  // A nonzero lastError is logged and the summary is not read.
  if (adwo.lastError() != 0) {
    base::logf("Login failed, because %@", adwoErrorText(adwo.lastError()));
    return;
  }
  (void)adwo.summaryText();
}

// ---------------------------------------------------------------- notifications

void TaskDetailViewCtrl::dianJoyConnectSuccess(const base::Notification&) {
  base::log("connection success");
  // Hides the HUD whatever put it up, a wall tap included.
  hideHud();
}

void TaskDetailViewCtrl::dianJoyConnectFailed(const base::Notification&) {
  base::log("connection failed");
  showErrorHUDWithText("链接失败");  // stays until a later hide
}

// The wall being open is what takes the tap's HUD down.
void TaskDetailViewCtrl::dianJoyWallOpened(const base::Notification&) { hideHud(); }

// Runs on the will-close notification, before the wall has gone, and stores 7.
void TaskDetailViewCtrl::dianJoyWallWillClose(const base::Notification&) { closeWall(7); }

void TaskDetailViewCtrl::qumiConnectSuccess(const base::Notification&) { base::log("趣米初始化连接成功"); }

void TaskDetailViewCtrl::qumiConnectFailed(const base::Notification& note) {
  // The reason is looked up in userInfo under the notification's own name. When it is absent,
  // "(null)" is logged.
  std::string reason = "(null)";
  if (note.userInfo.is_object() && note.userInfo.contains(note.name))
    reason = base::textValue(note.userInfo[note.name]);
  base::logf("趣米初始化连接失败的信息：%@", reason);
  // A failed connection takes down any HUD that is showing.
  hideHud();
}

void TaskDetailViewCtrl::wapsConnectSuccess(const base::Notification&) {
  // Logs the online setting "url" once the connection is made.
  base::logf("在线参数 url=%@", sdk::Waps::shared().onlineConfig("url"));
}

void TaskDetailViewCtrl::wapsConnectFailed(const base::Notification&) { base::log("连接失败"); }

void TaskDetailViewCtrl::wapsOfferClosed(const base::Notification&) {
  base::log("Offer已关闭");
  // Stores 6 and allows open-app again.
  closeWall(6);
}

void TaskDetailViewCtrl::youMiPoints(const base::Notification& note) {
  const base::Json& info = note.userInfo;
  // Null is logged as "(null)"; anything else is logged in full.
  if (info.is_null()) {
    base::log(" 有米积分信息：(null)");
  } else {
    base::logf(" 有米积分信息：%@", base::describe(info));
  }
  // Only an object is read further. A missing field prints "(null)" through text.
  if (!info.is_object()) return;
  auto text = [](const base::Json& object, const char* key) {
    return object.is_object() && object.contains(key) ? base::textValue(object[key]) : std::string("(null)");
  };
  base::logf("有米Now积分：%@", text(info, sdk::YouMi::kFreshPoints));
  auto list = info.find(sdk::YouMi::kPointList);
  // A missing or non-array point list ends here. Otherwise each entry's amount, user and product
  // are logged.
  if (list == info.end() || !list->is_array()) return;
  for (const auto& entry : *list) {
    base::logf("有米积分数：%@", text(entry, sdk::YouMi::kAmount));
    base::logf("有米userID：%@", text(entry, sdk::YouMi::kUser));
    base::logf("有米产品名字：%@", text(entry, sdk::YouMi::kProduct));
  }
}

void TaskDetailViewCtrl::zhiMengWallClosed(const base::Notification&) {
  base::log("积分墙关闭");
  // Hides the HUD and stores 13 without going through closeWall.
  hideHud();
  Tool::appDlg()->currentWallBack = 13;  // canRequestOpenApp stays as it was
}
