/*
 * Tests of the individual offer-wall clients on the manual-clock fixture. They cover how Adwo
 * registers, replaces and removes actions per event and target, and that Jupeng's show blocks run
 * once and then release what they captured. They also check that OfferWall::resetAll clears walls
 * that no client holds any more, and that the wall objects keep their constructor data and give
 * empty or null answers when nothing was set. Each test reaches its client through its shared()
 * instance.
 */
#include "platform/sdk/offer_walls.h"

#include <memory>
#include <string>

#include "tests/support/test_env.h"

namespace {

using namespace sdk;

class OfferWallsTest : public testsupport::ManualClockTest {};

TEST_F(OfferWallsTest, AdwoDeliversToEveryTargetAndForgetsOnlyTheOneLeaving) {
  auto& adwo = Adwo::shared();
  int first = 0, second = 0;
  // Registrations are keyed by event and target pointer, so the third call replaces the action for
  // &second. The first post therefore reaches two targets (first 1, second 10); after first is
  // removed, the second post reaches one (second 20).
  adwo.registerEvent(Adwo::Dismissed, &first, [&] { ++first; });
  adwo.registerEvent(Adwo::Dismissed, &second, [&] { ++second; });
  adwo.registerEvent(Adwo::Dismissed, &second, [&] { second += 10; });  // replaces, not doubles
  EXPECT_EQ(adwo.post(Adwo::Dismissed), 2);
  adwo.unregisterEvent(Adwo::Dismissed, &first);
  EXPECT_EQ(adwo.post(Adwo::Dismissed), 1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 20);
  EXPECT_EQ(adwo.post(Adwo::Login), 0);
  // An action that unregisters itself while the event is delivered.
  adwo.registerEvent(Adwo::Login, &first, [&] { adwo.unregisterEvent(Adwo::Login, &first); });
  EXPECT_EQ(adwo.post(Adwo::Login), 1);
  EXPECT_FALSE(adwo.isRegistered(Adwo::Login, &first));
}

TEST_F(OfferWallsTest, WallBlocksRunOnceAndLetGoOfWhatTheyHold) {
  auto held = std::make_shared<int>(0);
  std::weak_ptr<int> weak = held;
  int shown = 0;
  // The dismissal block captures held by value, so the int outlives the local reset. weak expires
  // only once the wall drops its blocks after the first kDismissed.
  Jupeng::shared().showOffers(
      {}, [&] { ++shown; }, [held] { ++*held; });
  held.reset();
  EXPECT_TRUE(Jupeng::shared().fire(Jupeng::kShown));
  EXPECT_TRUE(Jupeng::shared().isShowing());
  EXPECT_TRUE(Jupeng::shared().fire(Jupeng::kDismissed));
  EXPECT_FALSE(Jupeng::shared().fire(Jupeng::kDismissed));  // once only
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(Jupeng::shared().isShowing());
}

TEST_F(OfferWallsTest, ResetAllSurvivesClientsThatDropTheirWallObjects) {
  Yijifen::shared().setWallMayShow(false);
  auto wall = std::make_shared<YijifenScoreWall>();
  EXPECT_FALSE(wall->canShow());
  wall->presentFrom({}, true);
  wall.reset();  // the client keeps it while presented
  // The presented wall is still reachable through the client after the test dropped its own
  // pointer.
  ASSERT_TRUE(Yijifen::shared().shownWall());
  ZhiMengWall::make()->showWall({}, true);
  ASSERT_TRUE(ZhiMeng::shared().shownWall());
  // resetAll must clear walls that only the clients still hold; it also restores canShow, which
  // setWallMayShow(false) had turned off.
  OfferWall::resetAll();
  EXPECT_FALSE(Yijifen::shared().shownWall());
  EXPECT_FALSE(ZhiMeng::shared().shownWall());
  EXPECT_TRUE(YijifenScoreWall().canShow());
}

TEST_F(OfferWallsTest, WallObjectsKeepWhatTheyWereGivenAndAnswerSafely) {
  // The user tag is read from the user-information object under kAccountNameKey; the array below
  // yields an empty tag.
  LimeiWall limei("c4e8a1f6b3d9027e5a8c1f4b7d2e9063", 3, {}, base::Json{{LimeiWall::kAccountNameKey, "uid_1_2"}});
  EXPECT_EQ(limei.userTag(), "uid_1_2");
  LimeiWall odd("x", 3, {}, base::Json::array({1}));  // user information of the wrong shape
  EXPECT_EQ(odd.userTag(), "");
  MobiSageWall mobi("p", "uid_1_2");
  // onlineSwitch returns the given default until setSwitch stores a value for that key.
  EXPECT_TRUE(mobi.onlineSwitch("ow_v1", true));
  mobi.setSwitch("ow_v1", false);
  EXPECT_FALSE(mobi.onlineSwitch("ow_v1", true));
  CoolAdWall cool("a", "s");
  EXPECT_TRUE(cool.ask(CoolAdWall::kAskLogMode).is_null());  // nobody answers
  EXPECT_EQ(cool.askPresenter(), nullptr);
  Waps::shared().setOnlineConfig("url", "http://w.test");
  EXPECT_EQ(Waps::shared().onlineConfig("url"), "http://w.test");
  // An unknown key gives an empty string.
  EXPECT_EQ(Waps::shared().onlineConfig("none"), "");
}

}  // namespace
