/*
 * Tests the task detail screen: the user tag it builds from the stored uid and IP, the set-up of
 * every offer-wall client at creation, the task view's layout, the once-a-day image cache clear,
 * and the opening, closing and other callbacks of each wall chosen by the task's idNum. The
 * fixture stores every network identifier in settings, puts a navigation controller in a key
 * window, and pushes screens the way the task list does. Time runs only through
 * loop().runUntilIdle() and loop().fastForwardBy(), so HUD hide delays are checked to the tenth of
 * a second. Clients returned by shared() persist across screens, so table-driven loops pop the
 * screen and call sdk::OfferWall::resetAll() between cases.
 */
#include "walls/task_detail_view_ctrl.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <type_traits>

#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/base/notification_center.h"
#include "platform/base/user_defaults.h"
#include "platform/ui/application.h"
#include "platform/ui/image_cache.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/touch.h"
#include "platform/ui/window.h"
#include "tests/core/core_fixture.h"
#include "walls/offer_wall_table.h"

namespace {

using Screen = std::shared_ptr<TaskDetailViewCtrl>;

// Each test gets a key window whose root is a navigation controller over a plain home screen, so
// pushes, pops and views attached to the window behave as in the app.
class WallsTest : public coretest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The identifiers are stored before any screen exists because the screen's creation reads
    // them; the creation test expects several of them back unchanged from the clients.
    for (const auto& [key, value] :
         std::vector<std::pair<std::string, std::string>>{{"adwoPublisherId", "5e2a9c0d7b4f1836a0c9e7d2b5f31840"},
                                                          {"dianjoyAppId", "a7c3e9f1b5d2048e6c1a3f7b9d0e2c54"},
                                                          {"dianruAppKey", "3F50C9EBB22FD49E"},
                                                          {"domobPublisherId", "56OJyM1ouMGoaSnvCK"},
                                                          {"guomobAppKey", "k3m9x2p7q1w8z4r"},
                                                          {"jupengAppId", "40217"},
                                                          {"jupengSecret", "h8m0t9b1c5e8c1u1"},
                                                          {"limeiAdUnitId", "c4e8a1f6b3d9027e5a8c1f4b7d2e9063"},
                                                          {"miidiAppId", "18352"},
                                                          {"miidiSecret", "q7b4t9m1s5i6v7l4"},
                                                          {"mobisagePublisherId", "e1b7d3f9a5c2084d6e2b8f1a7c3d9056"},
                                                          {"mopanAppId", "27604"},
                                                          {"mopanSecret", "n4y1k6q3d7j6q5z3"},
                                                          {"wapsAppId", "9f3b7d1e5a2c4068b1e9d7f3a5c20486"},
                                                          {"yijifenAppId", "10372"},
                                                          {"yijifenDeveloperId", "20815"},
                                                          {"yijifenAppKey", "EMU2O7HQ4K1VZ8XN3B6TY9RC5WJ0PDLGSF"},
                                                          {"youmiAppId", "4d9a2f7c1e8b3056"},
                                                          {"youmiSecret", "b67754a73d9f993a"},
                                                          {"zhimengAppId", "7a2e5c9f1b4d8036e2a7c5f9b1d3e840"},
                                                          {"coolAdAppId", "KAD20140318102455x7k2m9p4q8w1z6r"},
                                                          {"coolAdSecret", "s3d8f1g6h2j9k4l"}}) {
      // Each value goes under the key the screen reads it from at creation; none of the keys
      // repeats, so no value overwrites another.
      base::Settings::set(key, value);
    }
    // The window is made key and visible before any push, so a later check that a view's superview
    // is window_ can hold.
    window_ = ui::Window::make();
    home_ = std::make_shared<ui::ViewController>();
    nav_ = ui::NavigationController::make(home_);
    window_->setRootViewController(nav_);
    window_->makeKeyAndVisible();
  }
  // The screen is released first and the window last, then the loop drains whatever work those
  // releases queued before the base teardown runs.
  void TearDown() override {
    screen_.reset();
    nav_.reset();
    home_.reset();
    window_.reset();
    loop().runUntilIdle();
    CoreTest::TearDown();
  }

  // Builds the model the screen is given: the id is a string, and the title is a fixed prefix plus
  // the id, so push(10) yields the title that the detail-view test expects; payCon becomes the
  // text view's text.
  static std::shared_ptr<ListModel> task(int idNum, int status = 1) {
    return BaseModel::initWithContent<ListModel>(base::Json{{"id", std::to_string(idNum)},
                                                            {"title", "任务" + std::to_string(idNum)},
                                                            {"payCon", "安装并打开三分钟"},
                                                            {"status", status},
                                                            {"icoImg", "http://img.test/icon.png"}});
  }
  // As the task list does: a new screen, given its task and pushed.
  Screen push(int idNum, int status = 1) {
    // The factory alone makes the screen; the model is set after creation, and the push is not
    // animated so that runUntilIdle finishes the transition before any assertion.
    screen_ = TaskDetailViewCtrl::initWithNibName();
    screen_->setListModel(task(idNum, status));
    nav_->pushViewController(screen_, false);
    loop().runUntilIdle();
    // The screen is also kept in screen_, so the helpers and TearDown reach it; each push replaces
    // the previous reference without popping the earlier screen.
    return screen_;
  }
  // The button "应用列表".
  void tapList() {
    // Inside a void helper, ASSERT_EQ returns only from the helper; TapResult::Control means the
    // tap reached the button as a control. The loop is then drained so the tap's queued work runs.
    ASSERT_EQ(ui::tapView(*screen_->baseBut), ui::TapResult::Control);
    loop().runUntilIdle();
  }
  // HUD() is null until a HUD has first been made, so the null check comes before isShowing().
  bool hudUp() const { return screen_->HUD() && screen_->HUD()->isShowing(); }
  // The app delegate is shared by every screen, so currentWallBack and canRequestOpenApp survive
  // pushes and pops, and tests reset them by hand before each case.
  static std::shared_ptr<AppDelegateBase> state() { return Tool::appDlg(); }

  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<ui::ViewController> home_;
  std::shared_ptr<ui::NavigationController> nav_;
  Screen screen_;
};

// ---------------------------------------------------------------- user tag and set-ups

TEST_F(WallsTest, UserTagIsBuiltFromWhatIsStoredNow) {
  struct Case {
    std::optional<std::string> uid, ip;
    std::string tag;
  } cases[] = {{std::nullopt, std::nullopt, "uid__0"},
               {"1234", "1.2.3.4", "uid_1234_16909060"},
               {"7", "", "uid_7_0"},
               {"", "255.255.255.255", "uid__4294967295"}};
  for (const auto& c : cases) {
    // Each case starts from empty defaults, so a uid or IP saved by an earlier case cannot reach a
    // later one.
    base::UserDefaults::resetStandard();
    if (c.uid) Tool::SaveUID(base::Json(*c.uid));
    if (c.ip) Tool::SaveIP(base::Json(*c.ip));
    // userTag() is static and reads the stored values at each call; the cases change the store
    // between calls and expect each new value.
    EXPECT_EQ(TaskDetailViewCtrl::userTag(), c.tag);
  }
}

// Only the factory makes the screen, owned by a shared_ptr before its view load hands the
// networks references to it.
TEST_F(WallsTest, TheScreenIsMadeOnlyByItsFactory) {
  // The type has no default constructor, so a screen can only come from the factory, already owned
  // by a shared_ptr.
  EXPECT_FALSE(std::is_default_constructible_v<TaskDetailViewCtrl>);
  Screen screen;
  EXPECT_NO_THROW(screen = TaskDetailViewCtrl::initWithNibName());
  ASSERT_TRUE(screen);
  // The view is already loaded when the factory returns, so the network set-up done at view load
  // has run by then.
  EXPECT_TRUE(screen->isViewLoaded());
  // A wall's presenter is compared with the shared_ptr itself, which shows that the wall refers to
  // the very screen the factory returned.
  EXPECT_EQ(screen->qumiWall()->presenter(), screen);
}

TEST_F(WallsTest, FirstTapBeforeAnyAnswerHandsEveryNetworkTheZeroTag) {
  // No uid or IP has been saved yet, so every client is given the tag with an empty uid and IP 0.
  auto screen = TaskDetailViewCtrl::initWithNibName();
  const std::string tag = "uid__0";
  EXPECT_EQ(sdk::DianJoy::shared().userTag(), tag);
  EXPECT_EQ(sdk::Waps::shared().userTag(), tag);
  EXPECT_EQ(sdk::YouMi::shared().userTag(), tag);
  EXPECT_EQ(sdk::ZhiMeng::shared().userTag(), tag);
  EXPECT_EQ(sdk::Yijifen::shared().userTag(), tag);
  EXPECT_EQ(sdk::Jupeng::shared().userTag(), tag);
  EXPECT_EQ(sdk::Miidi::shared().userTag(), tag);
  // This client is asked for the user id through ask() rather than being handed a tag; the end of
  // the test shows that it asks again at each call.
  EXPECT_EQ(sdk::DianRu::shared().ask(sdk::DianRu::kAskUserId), tag);
  // These six walls are owned by the screen rather than shared; coolAdWall is a public member,
  // while the others are reached through accessors.
  for (const sdk::OfferWall* wall : std::initializer_list<const sdk::OfferWall*>{
           screen->guoMobWall().get(), screen->mobiSageWall().get(), screen->mopanWall().get(),
           screen->qumiWall().get(), screen->coolAdWall.get(), screen->limeiWall().get()}) {
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->userTag(), tag) << wall->name();
  }
  EXPECT_EQ(screen->domobManager(), nullptr);  // made at the first opening only

  // DianRu asks afresh: a tag stored later is what it gets.
  Tool::SaveUID(base::Json("1234"));
  Tool::SaveIP(base::Json("1.2.3.4"));
  EXPECT_EQ(sdk::DianRu::shared().ask(sdk::DianRu::kAskUserId), "uid_1234_16909060");
  EXPECT_EQ(sdk::Waps::shared().userTag(), tag);  // the others keep the tag of their set-up
}

TEST_F(WallsTest, CreationSetsEveryNetworkUpWithItsIdentifiersAndFixedSettings) {
  auto screen = TaskDetailViewCtrl::initWithNibName();
  EXPECT_EQ(screen->view()->backgroundColor(), ui::Color::white());
  ASSERT_TRUE(screen->navigationItem().leftBarButtonItem);

  EXPECT_EQ(sdk::DianJoy::shared().identifier("appId"), "a7c3e9f1b5d2048e6c1a3f7b9d0e2c54");
  EXPECT_EQ(sdk::DianRu::shared().ask(sdk::DianRu::kAskAppKey), "3F50C9EBB22FD49E");
  auto& waps = sdk::Waps::shared();
  EXPECT_EQ(waps.identifier("channel"), "appstore");
  // The order of the calls is checked exactly: the tag is set before the connection, and the
  // connection before the points request.
  EXPECT_EQ(waps.calls(), (std::vector<std::string>{"setUserTag", "connect", "requestPoints"}));
  auto& youMi = sdk::YouMi::shared();
  EXPECT_TRUE(youMi.locationEnabled());
  EXPECT_FALSE(youMi.inAppStoreEnabled());
  EXPECT_TRUE(youMi.isLaunched());
  // Counts of exactly one show that each set-up call is made once per creation.
  EXPECT_EQ(youMi.countOf("enablePointsManager"), 1);
  EXPECT_EQ(youMi.countOf("enableWall"), 1);
  auto& yijifen = sdk::Yijifen::shared();
  EXPECT_EQ(yijifen.identifier("channel"), "IOS2.0");
  EXPECT_EQ(yijifen.identifier("appKey"), "EMU2O7HQ4K1VZ8XN3B6TY9RC5WJ0PDLGSF");
  EXPECT_EQ(yijifen.countOf("requestStartData"), 1);
  EXPECT_EQ(sdk::Jupeng::shared().identifier("secret"), "h8m0t9b1c5e8c1u1");
  EXPECT_EQ(sdk::Miidi::shared().identifier("appId"), "18352");
  EXPECT_EQ(sdk::ZhiMeng::shared().countOf("connect"), 1);

  EXPECT_EQ(screen->guoMobWall()->pointsRefreshInterval(), 30.0);
  EXPECT_FALSE(screen->guoMobWall()->statusBarHidden());
  EXPECT_TRUE(screen->qumiWall()->statusBarHiddenWhileShowing());
  EXPECT_EQ(screen->qumiWall()->presenter(), screen);
  EXPECT_EQ(screen->mopanWall()->presenter(), screen);
  EXPECT_EQ(screen->coolAdWall->wallColor(), 0);
  EXPECT_EQ(screen->coolAdWall->ask(sdk::CoolAdWall::kAskLogMode), false);
  EXPECT_EQ(screen->coolAdWall->ask(sdk::CoolAdWall::kAskTestMode), false);
  EXPECT_EQ(screen->limeiWall()->adType(), 3);
  EXPECT_EQ(screen->limeiWall()->askPresenter(), screen);
  EXPECT_EQ(screen->limeiWall()->identifier("adUnitId"), "c4e8a1f6b3d9027e5a8c1f4b7d2e9063");

  auto& center = base::NotificationCenter::defaultCenter();
  // Every one of these notification names has exactly one observer, so the screen registers once
  // per name and adds no duplicates.
  for (const char* name : {sdk::DianJoy::kConnectSuccess, sdk::DianJoy::kConnectFailed, sdk::DianJoy::kWallOpened,
                           sdk::DianJoy::kWallWillClose, sdk::Qumi::kConnectSuccess, sdk::Qumi::kConnectFailed,
                           sdk::Waps::kConnectSuccess, sdk::Waps::kConnectFailed, sdk::Waps::kOfferClosed,
                           sdk::YouMi::kPointsNotification, sdk::ZhiMeng::kWallClosed}) {
    EXPECT_EQ(center.observerCount(name), 1u) << name;
  }
  EXPECT_EQ(sdk::Adwo::shared().registrationCount(sdk::Adwo::Dismissed), 1);

  // Releasing the last owner removes the observers and the registrations; the check uses a
  // different event from the one counted above, to show that removal is not limited to that event.
  screen.reset();  // teardown: observers and Adwo registrations go
  EXPECT_EQ(center.observerCount(sdk::Waps::kOfferClosed), 0u);
  EXPECT_EQ(sdk::Adwo::shared().registrationCount(sdk::Adwo::Login), 0);
}

// ---------------------------------------------------------------- the detail view

TEST_F(WallsTest, DetailViewShowsTheTaskAndNilLeavesTheScreenEmpty) {
  auto empty = TaskDetailViewCtrl::initWithNibName();
  // With a null model the title stays empty and no button is made, so the task views come from
  // setListModel and only when a model is given.
  empty->setListModel(nullptr);
  EXPECT_EQ(empty->title(), "");
  EXPECT_EQ(empty->baseBut, nullptr);

  push(10);
  EXPECT_EQ(screen_->title(), "任务10");
  EXPECT_EQ(screen_->icon->frame(), ui::Rect(20, 15, 55, 55));
  EXPECT_EQ(screen_->bigTitle->frame().origin, ui::Point(85, 23));
  EXPECT_EQ(screen_->subTitle->frame().origin, ui::Point(85, 46));
  EXPECT_EQ(screen_->textInfo->frame(), ui::Rect(10, 80, 300, 185));
  EXPECT_EQ(screen_->baseBut->frame(), ui::Rect(62, 285, 196, 25));
  // The two headings are fixed texts whatever the task is; only the text view shows the task's
  // payCon.
  EXPECT_EQ(screen_->bigTitle->text(), "安装应用赚拓币");
  EXPECT_EQ(screen_->subTitle->text(), "奖励拓币:见应用列表");
  EXPECT_EQ(screen_->textInfo->text(), "安装并打开三分钟");
  EXPECT_FALSE(screen_->textInfo->isEditable());

  // idNum 10 names no network: the HUD stays until the user goes back.
  tapList();
  // Even after 30 s the HUD is still up, so no timer hides it for a task without a network.
  loop().fastForwardBy(30);
  EXPECT_TRUE(hudUp());
  // The back control is a button set as the left bar item's custom view; sending touch-up-inside
  // acts as a tap, and one second of loop time lets the pop finish.
  auto back = std::dynamic_pointer_cast<ui::Button>(screen_->navigationItem().leftBarButtonItem->customView());
  ASSERT_TRUE(back);
  back->sendActions(ui::ControlEventTouchUpInside);
  loop().fastForwardBy(1);
  EXPECT_EQ(nav_->topViewController(), home_);
}

// Formats a time in seconds as a local year-month-day string, the same form the screen stores
// under "date"; the 16-byte buffer holds the 10 characters and the terminator.
std::string today(double now) {
  const auto seconds = static_cast<std::time_t>(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
  return buf;
}

// An absent, empty or "(null)" date counts as no earlier day and leaves the cache alone; only a
// stored day different from today clears it. In every case the stored date ends up as today's.
TEST_F(WallsTest, ImageCacheIsClearedOncePerDayUnderDate) {
  struct Case {
    const char* name;
    base::Value stored;
    bool cleared;
  } cases[] = {{"absent", std::nullopt, false},
               {"empty", base::Json(""), false},
               {"(null)", base::Json("(null)"), false},
               {"other day", base::Json("2001-01-01"), true},
               {"today", base::Json(today(base::now())), false}};
  for (const auto& c : cases) {
    auto& cache = ui::ImageCache::shared();
    // A file written at the cache path for a URL makes disk clearing visible as the file's
    // existence.
    const auto old = cache.pathForURL("http://img.test/old.png");
    std::filesystem::create_directories(old.parent_path());
    std::ofstream(old) << "png";
    // The date is stored before the push, because the check runs while the screen is being pushed.
    base::UserDefaults::standard().setObject("date", c.stored);
    push(15);
    EXPECT_EQ(std::filesystem::exists(old), !c.cleared) << c.name;
    EXPECT_EQ(TaskDetailViewCtrl::getTimeforKey("date"), base::Json(today(base::now()))) << c.name;
    // The cache is emptied after each case, so no case sees files left by an earlier one.
    cache.clearDisk();
  }
}

// ---------------------------------------------------------------- opening and closing each wall

struct WallCase {
  // The task id that picks which network the list button opens.
  int idNum;
  const char* network;
  std::function<bool(TaskDetailViewCtrl&)> opened;  // what the opening asked of the client
  std::function<void(TaskDetailViewCtrl&)> close;   // the client's close
  // The value that the close writes into currentWallBack; the codes run from 1 to 16, one for each
  // network.
  std::int32_t code;
  // Whether the close sets canRequestOpenApp; it is false only for idNum 46.
  bool setsCanRequest;
  // Whether the HUD is hidden after the close; it is false only for idNum 17.
  bool hidesHud;
};

std::vector<WallCase> wallCases() {
  // Makes a close that posts a notification by name, for networks whose close arrives through the
  // notification center rather than as a callback on a client.
  auto post = [](const char* name) {
    return [name](TaskDetailViewCtrl&) { base::NotificationCenter::defaultCenter().post(name); };
  };
  return {
      {15, "Adwo", [](TaskDetailViewCtrl&) { return sdk::Adwo::shared().isShowing(); },
       [](TaskDetailViewCtrl&) { sdk::Adwo::shared().post(sdk::Adwo::Dismissed); }, 1, true, true},
      {11, "Domob",
       [](TaskDetailViewCtrl& s) {
         // For idNum 11 the wall shows only after the manager's enable check answers, so this
         // predicate first fires a true answer and then checks the wall and its options.
         s.domobManager()->fire(sdk::DomobManager::kEnableAnswer, true);
         return s.domobManager()->isShowing() && s.domobManager()->wallType() == 1 &&
                !s.domobManager()->inAppStoreSheetEnabled();
       },
       [](TaskDetailViewCtrl& s) { s.domobManager()->fire(sdk::DomobManager::kClosed); }, 2, true, true},
      {18, "Miidi", [](TaskDetailViewCtrl&) { return sdk::Miidi::shared().isShowing(); },
       [](TaskDetailViewCtrl&) { sdk::Miidi::shared().fire(sdk::Miidi::kClosed); }, 3, true, true},
      {12, "YouMi", [](TaskDetailViewCtrl&) { return sdk::YouMi::shared().countOf("showOffers") == 1; },
       [](TaskDetailViewCtrl&) { sdk::YouMi::shared().fire(sdk::YouMi::kOffersDismissed); }, 4, true, true},
      {17, "DianRu", [](TaskDetailViewCtrl&) { return sdk::DianRu::shared().isShowing(); },
       [](TaskDetailViewCtrl&) { sdk::DianRu::shared().fire(sdk::DianRu::kDidClose); }, 5, true, false},
      {13, "Waps", [](TaskDetailViewCtrl&) { return sdk::Waps::shared().isShowing(); }, post(sdk::Waps::kOfferClosed),
       6, true, true},
      {32, "DianJoy", [](TaskDetailViewCtrl&) { return sdk::DianJoy::shared().isShowing(); },
       post(sdk::DianJoy::kWallWillClose), 7, true, true},
      {34, "Qumi", [](TaskDetailViewCtrl& s) { return s.qumiWall()->isShowing(); },
       [](TaskDetailViewCtrl& s) { s.qumiWall()->fire(sdk::QumiWall::kDismissed); }, 8, true, true},
      {35, "GuoMob",
       [](TaskDetailViewCtrl& s) {
         return s.guoMobWall()->isShowing() && s.guoMobWall()->rewarded() && !s.guoMobWall()->horizontal();
       },
       [](TaskDetailViewCtrl& s) { s.guoMobWall()->fire(sdk::GuoMobWall::kBack); }, 9, true, true},
      {16, "MobiSage", [](TaskDetailViewCtrl& s) { return s.mobiSageWall()->isShowing(); },
       [](TaskDetailViewCtrl& s) { s.mobiSageWall()->fire(sdk::MobiSageWall::kClosed); }, 10, true, true},
      {68, "Limei", [](TaskDetailViewCtrl& s) { return s.limeiWall()->countOf("requestAd") == 1; },
       [](TaskDetailViewCtrl& s) { s.limeiWall()->fire(sdk::LimeiWall::kDismissed); }, 11, true, true},
      {45, "Yijifen", [](TaskDetailViewCtrl&) { return sdk::Yijifen::shared().shownWall() != nullptr; },
       [](TaskDetailViewCtrl&) { sdk::Yijifen::shared().shownWall()->fire(sdk::YijifenScoreWall::kClosed); }, 12, true,
       true},
      {46, "ZhiMeng",
       [](TaskDetailViewCtrl&) {
         // shownWall() may be null, and the && stops before position() is called on it.
         return sdk::ZhiMeng::shared().shownWall() && sdk::ZhiMeng::shared().shownWall()->position();
       },
       post(sdk::ZhiMeng::kWallClosed), 13, false, true},
      {47, "Mopan", [](TaskDetailViewCtrl& s) { return s.mopanWall()->isShowing(); },
       [](TaskDetailViewCtrl& s) { s.mopanWall()->fire(sdk::MopanWall::kClosed); }, 14, true, true},
      {56, "Jupeng", [](TaskDetailViewCtrl&) { return sdk::Jupeng::shared().isShowing(); },
       [](TaskDetailViewCtrl&) { sdk::Jupeng::shared().fire(sdk::Jupeng::kDismissed); }, 15, true, true},
      {60, "CoolAd", [](TaskDetailViewCtrl& s) { return s.coolAdWall->isShowing(); },
       [](TaskDetailViewCtrl& s) { s.coolAdWall->fire(sdk::CoolAdWall::kDismissed); }, 16, true, true},
  };
}

TEST_F(WallsTest, EachNetworkOpensItsWallAndItsCloseWritesItsCode) {
  // For each case the flags are reset, the task is pushed, the button is tapped, and the client's
  // close is fired; one second of loop time is enough for the close to hide the HUD.
  for (const auto& c : wallCases()) {
    SCOPED_TRACE(c.network);
    state()->currentWallBack = 0;
    state()->canRequestOpenApp = false;
    push(c.idNum);
    tapList();
    EXPECT_TRUE(c.opened(*screen_));
    // For idNum 56 the HUD is already gone once the wall shows, so it is checked only for the
    // others.
    if (c.idNum != 56) {
      EXPECT_TRUE(hudUp());  // Jupeng hides it as soon as its wall shows
    }
    c.close(*screen_);
    loop().fastForwardBy(1);
    EXPECT_EQ(state()->currentWallBack, c.code);
    EXPECT_EQ(state()->canRequestOpenApp, c.setsCanRequest);
    EXPECT_EQ(hudUp(), !c.hidesHud);
    nav_->popViewControllerAnimated(false);
    // Shared clients keep their showing state and call counts across screens, so they are reset
    // before the next case.
    sdk::OfferWall::resetAll();
  }
}

// DianRu's close asks the wall for the points left, once, on top of what every close does.
TEST_F(WallsTest, DianRuCloseAsksForTheRemainingPoints) {
  // The remaining points are asked for only when the close arrives, never at opening: the count
  // goes from 0 to 1.
  push(17);
  tapList();
  auto& dianRu = sdk::DianRu::shared();
  ASSERT_TRUE(dianRu.isShowing());
  EXPECT_EQ(dianRu.countOf("requestRemainingPoints"), 0);
  dianRu.fire(sdk::DianRu::kDidClose);
  EXPECT_EQ(dianRu.countOf("requestRemainingPoints"), 1);
  EXPECT_EQ(state()->currentWallBack, 5);
}

TEST_F(WallsTest, TheWallTableHoldsEveryNetworkOnceAndTenWithoutOne) {
  // The expected table is every case's network plus idNum 10 with an empty name, so a missing,
  // extra or misnamed entry makes the final comparison fail.
  std::map<std::int64_t, std::string> expected = {{10, ""}};
  for (const auto& c : wallCases()) expected[c.idNum] = c.network;
  std::map<std::int64_t, std::string> table;
  for (const auto& task : OfferWallTable::tasks()) {
    // emplace reports false for an id already present, which catches an idNum listed twice.
    EXPECT_TRUE(table.emplace(task.idNum, task.name).second) << "twice: " << task.idNum;
    EXPECT_EQ(task.network.has_value(), task.idNum != 10) << task.idNum;
    // find() must return the address of this very entry, not of a copy.
    EXPECT_EQ(OfferWallTable::find(task.idNum), &task);
    EXPECT_TRUE(OfferWallTable::opensTaskDetail(task.idNum));
  }
  EXPECT_EQ(table, expected);
  // The ids include neighbours of listed ones, such as 14 between 13 and 15, 19 after 18, 33
  // between 32 and 34 and 69 after 68, so a range check in place of exact ids would fail.
  for (std::int64_t other : {0, 1, 2, 14, 19, 20, 33, 69, 160, 161}) {
    EXPECT_FALSE(OfferWallTable::opensTaskDetail(other)) << other;
    EXPECT_EQ(OfferWallTable::networkFor(other), std::nullopt) << other;
  }
}

// idNum 10 shows its task, and its button asks no network for anything: the HUD stays up until
// the user goes back.
TEST_F(WallsTest, TaskTenOpensNoWall) {
  push(10);
  // Snapshots the number of calls each client has received, covering both the shared clients and
  // the walls owned by the screen, so equal snapshots before and after the tap prove that no
  // client was called.
  auto calls = [this] {
    std::vector<std::size_t> out;
    for (const sdk::OfferWall* client : std::initializer_list<const sdk::OfferWall*>{
             &sdk::Adwo::shared(), &sdk::DianJoy::shared(), &sdk::DianRu::shared(), &sdk::Miidi::shared(),
             &sdk::Waps::shared(), &sdk::YouMi::shared(), &sdk::ZhiMeng::shared(), &sdk::Jupeng::shared(),
             &sdk::Yijifen::shared(), screen_->guoMobWall().get(), screen_->mobiSageWall().get(),
             screen_->mopanWall().get(), screen_->qumiWall().get(), screen_->coolAdWall.get(),
             screen_->limeiWall().get()}) {
      out.push_back(client->calls().size());
    }
    return out;
  };
  const auto before = calls();
  state()->currentWallBack = 0;
  tapList();
  EXPECT_EQ(calls(), before);
  EXPECT_EQ(screen_->domobManager(), nullptr);
  // A minute of loop time passes with the HUD up and no code written, so nothing is scheduled to
  // close it.
  loop().fastForwardBy(60);
  EXPECT_TRUE(hudUp());
  EXPECT_EQ(state()->currentWallBack, 0);
  EXPECT_TRUE(alertTexts().empty());
}

// ---------------------------------------------------------------- the other callbacks

// What the screen shows after a callback that is no close: the HUD up as it was, hidden, or an
// error HUD that hides after 2.0 s or stays; an alert; a log line.
enum class Hud { Up, Hidden, ErrorFor2s, ErrorStays };

struct CallbackCase {
  const char* network;
  int idNum;  // the wall opened before the callback (its HUD is up)
  const char* callback;
  std::function<void(TaskDetailViewCtrl&)> fire;
  Hud hud;
  std::string errorText;  // the error HUD's label
  std::string alert;      // "title|message|button", "" for none
  std::string log;        // a line the callback logs, "" when none is checked
};

std::vector<CallbackCase> callbackCases() {
  // Builds a callback that posts a notification with an optional userInfo, as a network does when
  // it reports through the notification center.
  auto post = [](const char* name, base::Json userInfo = nullptr) {
    return [name, userInfo](TaskDetailViewCtrl&) {
      base::NotificationCenter::defaultCenter().post(name, nullptr, userInfo);
    };
  };
  // Captures a shared client by reference, so the fired event reaches the same instance the screen
  // set up.
  auto shared = [](auto& client, const char* event, base::Json args = nullptr) {
    return [&client, event, args](TaskDetailViewCtrl&) { client.fire(event, args); };
  };
  auto own = [](auto get, const char* event, base::Json args = nullptr) {
    // get is a pointer to a member accessor; it is called on the screen passed at fire time, which
    // matters because each case pushes a new screen.
    return [get, event, args](TaskDetailViewCtrl& s) { (s.*get)()->fire(event, args); };
  };
  auto adwo = [](int error, sdk::Adwo::Event event) {
    return [error, event](TaskDetailViewCtrl&) {
      // The error is set before the post, because the handler reads it when the event arrives: 0
      // logs success, while 3, 24 and 2 each log their own reason.
      sdk::Adwo::shared().setLastError(error);
      sdk::Adwo::shared().post(event);
    };
  };
  using S = TaskDetailViewCtrl;
  return {
      {"Adwo", 15, "login", adwo(0, sdk::Adwo::Login), Hud::Up, "", "", "Login successfully!"},
      {"Adwo", 15, "login failed", adwo(3, sdk::Adwo::Login), Hud::Up, "", "",
       "Login failed, because offer wall has not been loginned"},
      {"Adwo", 15, "points refreshed", adwo(0, sdk::Adwo::PointsRefreshed), Hud::Up, "", "",
       "adwoOWRefreshPoint successfully!"},
      {"Adwo", 15, "points consumed failed", adwo(24, sdk::Adwo::PointsConsumed), Hud::Up, "", "",
       "Login failed, because network request error"},
      {"Adwo", 15, "summary failed", adwo(2, sdk::Adwo::SummaryReady), Hud::Up, "", "",
       "Login failed, because login connection failed"},
      {"DianJoy", 32, "connect success", post(sdk::DianJoy::kConnectSuccess), Hud::Hidden, "", "",
       "connection success"},
      {"DianJoy", 32, "connect failure", post(sdk::DianJoy::kConnectFailed), Hud::ErrorStays, "链接失败", "",
       "connection failed"},
      {"DianJoy", 32, "wall opened", post(sdk::DianJoy::kWallOpened), Hud::Hidden, "", "", ""},
      {"DianRu", 17, "points -1", shared(sdk::DianRu::shared(), sdk::DianRu::kPointsAnswer, -1), Hud::Up, "",
       "点入获取积分提示|获取积分失败|确定", ""},
      {"DianRu", 17, "points 42", shared(sdk::DianRu::shared(), sdk::DianRu::kPointsAnswer, 42), Hud::Up, "", "",
       "点入积分获取: 42"},
      {"DianRu", 17, "spent", shared(sdk::DianRu::shared(), sdk::DianRu::kSpendResult, true), Hud::Up, "",
       "点入消费积分提示|消费积分成功|确定", ""},
      {"DianRu", 17, "not spent", shared(sdk::DianRu::shared(), sdk::DianRu::kSpendResult, false), Hud::Up, "",
       "点入消费积分提示|消费积分失败|确定", ""},
      {"Domob", 11, "not enabled", own(&S::domobManager, sdk::DomobManager::kEnableAnswer, false), Hud::ErrorFor2s,
       "积分墙无法使用", "", ""},
      {"Domob", 11, "load started",
       [](S& s) {
         // The HUD is hidden first, so that Hud::Up afterwards shows that the load start brings it
         // back.
         s.hideHud();
         s.domobManager()->fire(sdk::DomobManager::kLoadStarted);
       },
       Hud::Up, "", "", ""},
      {"Domob", 11, "load finished", own(&S::domobManager, sdk::DomobManager::kLoadFinished), Hud::Hidden, "", "", ""},
      {"Domob", 11, "load failed", own(&S::domobManager, sdk::DomobManager::kLoadFailed), Hud::ErrorFor2s, "加载失败",
       "", ""},
      {"Domob", 11, "about to present", own(&S::domobManager, sdk::DomobManager::kWillPresent), Hud::Up, "", "", ""},
      {"Yijifen", 45, "wall opened",
       [](S&) { sdk::Yijifen::shared().shownWall()->fire(sdk::YijifenScoreWall::kOpened); }, Hud::Hidden, "", "", ""},
      {"GuoMob", 35, "loaded", own(&S::guoMobWall, sdk::GuoMobWall::kLoadResult, true), Hud::Hidden, "", "", ""},
      {"GuoMob", 35, "load result NO", own(&S::guoMobWall, sdk::GuoMobWall::kLoadResult, false), Hud::ErrorFor2s,
       "加载积分墙失败", "", ""},
      {"GuoMob", 35, "load failure", own(&S::guoMobWall, sdk::GuoMobWall::kLoadFailed), Hud::ErrorFor2s,
       "加载积分墙失败", "", ""},
      {"GuoMob", 35, "download tapped", own(&S::guoMobWall, sdk::GuoMobWall::kDownloadTapped), Hud::Hidden, "", "", ""},
      {"Limei", 68, "presenting screen", own(&S::limeiWall, sdk::LimeiWall::kPresentingScreen), Hud::Up, "", "", ""},
      {"Limei", 68, "leaving application", own(&S::limeiWall, sdk::LimeiWall::kLeavingApplication), Hud::Hidden, "", "",
       ""},
      {"Miidi", 18, "one-argument callback", shared(sdk::Miidi::shared(), sdk::Miidi::kOffersResponse, "x"),
       Hud::Hidden, "", "", ""},
      {"Miidi", 18, "offers shown", shared(sdk::Miidi::shared(), sdk::Miidi::kOffersShown), Hud::Up, "", "", ""},
      {"Miidi", 18, "points response", shared(sdk::Miidi::shared(), sdk::Miidi::kPointsResponse), Hud::Up, "", "", ""},
      {"MobiSage", 16, "load started", own(&S::mobiSageWall, sdk::MobiSageWall::kLoadStarted), Hud::Up, "", "", ""},
      {"MobiSage", 16, "load finished", own(&S::mobiSageWall, sdk::MobiSageWall::kLoadFinished), Hud::Hidden, "", "",
       ""},
      {"MobiSage", 16, "load failed", own(&S::mobiSageWall, sdk::MobiSageWall::kLoadFailed, "no fill"), Hud::Hidden, "",
       "", "no fill"},
      {"Mopan", 47, "load started", own(&S::mopanWall, sdk::MopanWall::kLoadStarted), Hud::Up, "", "", ""},
      {"Mopan", 47, "showing failed", own(&S::mopanWall, sdk::MopanWall::kShowFailed), Hud::Hidden, "", "", ""},
      {"Qumi", 34, "connect success", post(sdk::Qumi::kConnectSuccess), Hud::Up, "", "", "趣米初始化连接成功"},
      {"Qumi", 34, "connect failure", post(sdk::Qumi::kConnectFailed, {{sdk::Qumi::kConnectFailed, "timeout"}}),
       Hud::Hidden, "", "", "趣米初始化连接失败的信息：timeout"},
      {"Qumi", 34, "load failed", own(&S::qumiWall, sdk::QumiWall::kLoadFailed), Hud::Hidden, "", "", ""},
      {"Waps", 13, "connect success",
       [](S&) {
         // The online configuration is set before the success notification, so that the handler
         // logs its key and value.
         sdk::Waps::shared().setOnlineConfig("url", "http://waps.test");
         base::NotificationCenter::defaultCenter().post(sdk::Waps::kConnectSuccess);
       },
       Hud::Up, "", "", "在线参数 url=http://waps.test"},
      {"Waps", 13, "connect failure", post(sdk::Waps::kConnectFailed), Hud::Up, "", "", "连接失败"},
      {"YouMi", 12, "points",
       post(sdk::YouMi::kPointsNotification,
            {{"freshPoints", 30}, {"pointList", {{{"amount", 30}, {"userID", "u"}, {"productName", "p"}}}}}),
       Hud::Up, "", "", "有米产品名字：p"},
      {"CoolAd", 60, "score answer", [](S& s) { s.coolAdWall->fire(sdk::CoolAdWall::kScoreAnswer, 5); }, Hud::Up, "",
       "", ""},
      {"CoolAd", 60, "lottery check failure",
       [](S& s) {
         // The error's domain, given in the arguments, is what appears in the log.
         s.coolAdWall->fire(sdk::CoolAdWall::kLotteryCheckFailed, {{"domain", "CoolAdErrorDomain"}});
       },
       Hud::Up, "", "", "CoolAdErrorDomain"},
  };
}

TEST_F(WallsTest, CallbacksThatAreNoCloseShowWhatTheirNetworkReports) {
  for (const auto& c : callbackCases()) {
    // SCOPED_TRACE names the network and callback in any failure inside the loop.
    SCOPED_TRACE(std::string(c.network) + ": " + c.callback);
    ui::AlertQueue::shared().reset();
    push(c.idNum);
    tapList();
    ASSERT_TRUE(hudUp());
    // idNum 60 writes its code as its wall opens, so the code is cleared after the tap; the final
    // check then sees only what the callback wrote.
    state()->currentWallBack = 0;  // CoolAd writes its code as its wall opens
    // The capture starts just before the callback fires, so it holds only what the callback logs.
    base::LogCapture log;
    c.fire(*screen_);
    if (!c.log.empty()) {
      EXPECT_TRUE(log.contains(c.log));
    }
    switch (c.hud) {
      case Hud::Up:
        loop().fastForwardBy(30);
        EXPECT_TRUE(hudUp());
        break;
      case Hud::Hidden:
        // The hide animation's length plus 0.01 s margin is just enough for a hidden HUD to have
        // finished going.
        loop().fastForwardBy(ui::ProgressHUD::kHideDuration + 0.01);
        EXPECT_FALSE(hudUp());
        break;
      case Hud::ErrorFor2s:
        ASSERT_TRUE(screen_->HUD());
        EXPECT_EQ(screen_->HUD()->labelText(), c.errorText);
        // At 1.9 s the error HUD is still up; another 0.1 s reaches 2.0 s, and after the hide
        // animation it must be gone.
        loop().fastForwardBy(1.9);
        EXPECT_TRUE(hudUp());
        loop().fastForwardBy(0.1 + ui::ProgressHUD::kHideDuration + 0.01);
        EXPECT_FALSE(hudUp());
        break;
      case Hud::ErrorStays:
        ASSERT_TRUE(screen_->HUD());
        EXPECT_EQ(screen_->HUD()->labelText(), c.errorText);
        loop().fastForwardBy(30);
        EXPECT_TRUE(hudUp());
        break;
    }
    // Each callback raises at most one alert, given as "title|message|button".
    EXPECT_EQ(alertTexts(), c.alert.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.alert});
    EXPECT_EQ(state()->currentWallBack, 0);  // none of them is a close
    nav_->popViewControllerAnimated(false);
    sdk::OfferWall::resetAll();
  }
}

TEST_F(WallsTest, WallsThatWriteTheirFlagsOutsideTheClose) {
  // Jupeng: canRequestOpenApp as soon as the wall shows; its close writes 15 only.
  push(56);
  tapList();
  // idNum 56 sets the flag as soon as its wall shows, not at its close.
  EXPECT_TRUE(state()->canRequestOpenApp);
  EXPECT_EQ(state()->currentWallBack, 0);
  // The flag is cleared before the close, so that the close can be seen not to set it again.
  state()->canRequestOpenApp = false;
  sdk::Jupeng::shared().fire(sdk::Jupeng::kDismissed);
  EXPECT_EQ(state()->currentWallBack, 15);
  EXPECT_FALSE(state()->canRequestOpenApp);

  // CoolAd: 16 before the wall shows; status 2 shows the alert, writes nothing, keeps the HUD.
  state()->currentWallBack = 0;
  // A status of 2 raises the restriction alert and opens nothing; the HUD stays up and no code is
  // written.
  push(60, 2);
  tapList();
  EXPECT_EQ(state()->currentWallBack, 0);
  EXPECT_FALSE(screen_->coolAdWall->isShowing());
  EXPECT_TRUE(hudUp());
  EXPECT_EQ(alertTexts().back(), "目前该渠道暂时被限制进入|请尽快更换现IP地址\n刷新主界面后再次尝试进入|确定");
  // The alert's button is tapped before the next push, so the alert queue is clear.
  ASSERT_TRUE(ui::AlertQueue::shared().tapButton("确定"));
  // With status 0 the code 16 is written at the tap, before any close.
  push(60, 0);
  tapList();
  EXPECT_EQ(state()->currentWallBack, 16);

  // Limei: 11 when its ad has arrived, canRequestOpenApp only at the dismissal.
  state()->currentWallBack = 0;
  state()->canRequestOpenApp = false;
  push(68);
  tapList();
  // idNum 68 writes its code when the ad arrives, and its view goes straight onto the key window.
  screen_->limeiWall()->fire(sdk::LimeiWall::kAdReceived);
  EXPECT_EQ(state()->currentWallBack, 11);
  EXPECT_FALSE(state()->canRequestOpenApp);
  EXPECT_EQ(screen_->limeiView()->superview(), window_.get());
  EXPECT_EQ(screen_->limeiBackingView(), nullptr);  // never made from 7.0 on
}

TEST_F(WallsTest, LimeiBeforeSevenUsesOneBackingView) {
  // The system version is set before the push, so the screen takes its older-system path and makes
  // a backing view.
  device::Device::facts().systemVersion = "6.1.3";
  push(68);
  tapList();
  auto& limei = *screen_->limeiWall();
  limei.fire(sdk::LimeiWall::kAdReceived);
  auto backing = screen_->limeiBackingView();
  ASSERT_TRUE(backing);
  EXPECT_EQ(backing->frame(), ui::Rect(0, 20, 320, 568));
  EXPECT_EQ(backing->superview(), window_.get());
  // The same backing view is hidden when the user leaves the application and shown again when the
  // wall presents its screen.
  limei.fire(sdk::LimeiWall::kLeavingApplication);
  EXPECT_TRUE(backing->isHidden());
  limei.fire(sdk::LimeiWall::kPresentingScreen);
  EXPECT_FALSE(backing->isHidden());
  limei.fire(sdk::LimeiWall::kAdReceived);
  EXPECT_EQ(screen_->limeiBackingView(), backing);  // made once
}

TEST_F(WallsTest, DomobMakesItsManagerOnceAndReportsAWallThatCannotBeUsed) {
  push(11);
  tapList();
  auto manager = screen_->domobManager();
  ASSERT_TRUE(manager);
  // A false enable answer replaces the HUD text with an error that is still showing at 1.9 s and
  // is gone within 2.9 s.
  manager->fire(sdk::DomobManager::kEnableAnswer, false);
  EXPECT_EQ(screen_->HUD()->labelText(), "积分墙无法使用");
  loop().fastForwardBy(1.9);
  EXPECT_TRUE(hudUp());
  loop().fastForwardBy(1);
  EXPECT_FALSE(hudUp());

  // The second tap reuses the manager and runs the enable check again, so the check's count is 2.
  tapList();
  EXPECT_EQ(screen_->domobManager(), manager);
  EXPECT_EQ(manager->countOf("checkOfferWallEnabled"), 2);
  manager->fire(sdk::DomobManager::kLoadFailed);
  EXPECT_EQ(screen_->HUD()->labelText(), "加载失败");
  loop().fastForwardBy(3);
  EXPECT_FALSE(hudUp());
}

TEST_F(WallsTest, GuoMobLoadFailureShowsAnErrorForTwoSeconds) {
  for (const auto& [event, args] : std::vector<std::pair<const char*, base::Json>>{
           {sdk::GuoMobWall::kLoadResult, false}, {sdk::GuoMobWall::kLoadFailed, nullptr}}) {
    push(35);
    tapList();
    screen_->guoMobWall()->fire(event, args);
    EXPECT_EQ(screen_->HUD()->labelText(), "加载积分墙失败") << event;
    loop().fastForwardBy(3);
    EXPECT_FALSE(hudUp()) << event;
  }
}

TEST_F(WallsTest, MobiSageSwitchOffStillPresentsTheWallAndKeepsAPoster) {
  // The poster's size depends on the device model: 50 on an iPhone and 55 on an iPad.
  for (const bool pad : {false, true}) {
    device::Device::facts().model = pad ? "iPad" : "iPhone";
    push(16);
    // The switch is turned off before the tap, so the tap makes a poster and presents the wall
    // with present(), not presentFrom().
    screen_->mobiSageWall()->setSwitch("ow_v1", false);
    tapList();
    ASSERT_TRUE(screen_->mobiSagePoster());
    EXPECT_EQ(screen_->mobiSagePoster()->adSize(), pad ? 55 : 50);
    EXPECT_EQ(screen_->mobiSagePoster()->askPresenter(), screen_);
    EXPECT_EQ(screen_->mobiSageWall()->countOf("presentFrom"), 0);
    EXPECT_EQ(screen_->mobiSageWall()->countOf("present"), 1);
  }
  // A close reported by another sender only hides the HUD.
  state()->currentWallBack = 0;
  // The close from a poster the screen did not make only hides the HUD and writes no code, so the
  // sender is compared with the screen's own poster.
  sdk::MobiSagePoster other(50);
  screen_->mobiSageClosed(&other);
  loop().fastForwardBy(1);
  EXPECT_FALSE(hudUp());
  EXPECT_EQ(state()->currentWallBack, 0);
}

TEST_F(WallsTest, YijifenWallThatMayNotShowLeavesTheHud) {
  // When the wall may not show, no wall is shown, and nothing hides the HUD that the tap put up.
  sdk::Yijifen::shared().setWallMayShow(false);
  push(45);
  tapList();
  EXPECT_EQ(sdk::Yijifen::shared().shownWall(), nullptr);
  EXPECT_TRUE(hudUp());
}

// ---------------------------------------------------------------- callbacks that only talk

TEST_F(WallsTest, AdwoAndDianRuAnswersAreLoggedOrAlerted) {
  base::LogCapture log;
  push(15);
  auto& adwo = sdk::Adwo::shared();
  adwo.setLastError(3);
  adwo.post(sdk::Adwo::Login);
  EXPECT_TRUE(log.contains("Login failed, because offer wall has not been loginned"));
  // An error code outside the handler's table gives a generic message that carries the number.
  adwo.setLastError(99);  // outside the table: no lookup
  adwo.post(sdk::Adwo::PointsRefreshed);
  EXPECT_TRUE(log.contains("Login failed, because error code 99"));
  // A false present answer together with error 12 makes the tap log an initialization error and
  // leave the HUD up.
  adwo.setPresentAnswer(false);
  adwo.setLastError(12);
  tapList();
  EXPECT_TRUE(log.contains("Initialization error, because offer wall is not ready for show"));
  EXPECT_TRUE(hudUp());
  // The tag is given as the only keyword; with no uid or IP stored it has an empty uid and IP 0.
  EXPECT_EQ(adwo.keywords(), std::vector<std::string>{"uid__0"});

  auto& dianRu = sdk::DianRu::shared();
  dianRu.fire(sdk::DianRu::kPointsAnswer, -1);
  dianRu.fire(sdk::DianRu::kPointsAnswer, 42);
  dianRu.fire(sdk::DianRu::kSpendResult, true);
  // A points answer that is not a number reads as 0, which raises no alert: only the -1 answer and
  // the spend result add alerts.
  dianRu.fire(sdk::DianRu::kPointsAnswer, "not a number");  // reads 0
  EXPECT_TRUE(log.contains("点入积分获取: 42"));
  EXPECT_EQ(alertTexts(),
            (std::vector<std::string>{"点入获取积分提示|获取积分失败|确定", "点入消费积分提示|消费积分成功|确定"}));
  EXPECT_EQ(dianRu.countOf("requestRemainingPoints"), 1);
}

TEST_F(WallsTest, NotificationsAtCreationAndMalformedUserInfo) {
  base::LogCapture log;
  // The observers are registered at creation, so these notifications are handled without any tap.
  push(32);
  auto& center = base::NotificationCenter::defaultCenter();
  // A failed connection shows an error label that no timer hides; the later wall-opened
  // notification is what hides it.
  center.post(sdk::DianJoy::kConnectFailed);
  EXPECT_EQ(screen_->HUD()->labelText(), "链接失败");
  loop().fastForwardBy(30);
  EXPECT_TRUE(hudUp());  // stays until a later hide
  center.post(sdk::DianJoy::kWallOpened);
  loop().fastForwardBy(1);
  EXPECT_FALSE(hudUp());

  center.post(sdk::Qumi::kConnectFailed, nullptr, {{sdk::Qumi::kConnectFailed, "timeout"}});
  EXPECT_TRUE(log.contains("趣米初始化连接失败的信息：timeout"));
  // A userInfo of the wrong type is logged and nothing more; in the next post the list's
  // non-object entry 7 does not stop the valid entry from being logged.
  center.post(sdk::YouMi::kPointsNotification, nullptr, base::Json::array({1, 2}));  // wrong type: logged only
  center.post(sdk::YouMi::kPointsNotification, nullptr,
              {{"freshPoints", 30}, {"pointList", {{{"amount", 30}, {"userID", "u"}, {"productName", "p"}}, 7}}});
  EXPECT_TRUE(log.contains("有米Now积分：30"));
  EXPECT_TRUE(log.contains("有米产品名字：p"));
  sdk::Waps::shared().setOnlineConfig("url", "http://waps.test");
  center.post(sdk::Waps::kConnectSuccess);
  EXPECT_TRUE(log.contains("在线参数 url=http://waps.test"));
}

TEST_F(WallsTest, TheNewestScreenKeepsItsEventsWhenThePreviousGoes) {
  // Two screens exist at once, and the older one is released after the newer one has registered.
  auto first = TaskDetailViewCtrl::initWithNibName();
  auto second = TaskDetailViewCtrl::initWithNibName();  // made before the first is let go
  first.reset();
  // After the older screen goes, one registration and one observer remain, and they belong to the
  // newest screen.
  EXPECT_EQ(sdk::Adwo::shared().registrationCount(sdk::Adwo::Dismissed), 1);
  EXPECT_EQ(base::NotificationCenter::defaultCenter().observerCount(sdk::Waps::kOfferClosed), 1u);

  screen_ = second;
  screen_->setListModel(task(15));
  // A HUD is shown with no text, so the close handlers have a HUD to hide.
  screen_->showHudWithText(std::nullopt);
  // post() returns how many handlers ran; exactly one runs, and it writes code 1.
  EXPECT_EQ(sdk::Adwo::shared().post(sdk::Adwo::Dismissed), 1);
  EXPECT_EQ(state()->currentWallBack, 1);
  base::NotificationCenter::defaultCenter().post(sdk::Waps::kOfferClosed);
  EXPECT_EQ(state()->currentWallBack, 6);
}

TEST_F(WallsTest, YouMiBlockKeepsTheScreenUntilTheWallHasGone) {
  push(12);
  tapList();
  // A weak pointer watches the screen while the test drops every owner it holds.
  std::weak_ptr<TaskDetailViewCtrl> weak = screen_;
  nav_->popViewControllerAnimated(false);
  screen_.reset();
  loop().runUntilIdle();
  // The screen outlives its pop and release, so the client's pending dismissal still holds it.
  EXPECT_FALSE(weak.expired());
  // Firing the dismissal releases that last hold, which frees the screen and writes code 4.
  sdk::YouMi::shared().fire(sdk::YouMi::kOffersDismissed);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(state()->currentWallBack, 4);
}

}  // namespace
