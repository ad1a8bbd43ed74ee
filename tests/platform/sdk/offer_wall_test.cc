/*
 * Tests of the shared offer-wall client objects on the manual-clock fixture. They check that
 * start-up calls are recorded with their identifiers and state, that callbacks and notifications
 * go out through a wall, and that OfferWall::resetAll clears that state. Both tests use the
 * process-wide shared() instances, whose state stays behind until resetAll clears it.
 */
#include <memory>
#include <string>

#include "platform/base/notification_center.h"
#include "platform/sdk/offer_wall.h"
#include "tests/support/test_env.h"

namespace {

using namespace sdk;

class OfferWallTest : public testsupport::ManualClockTest {};

TEST_F(OfferWallTest, StartUpClientsRecordTheirSetUp) {
  DianRu::shared().prepare("3F50C9EBB22FD49E");
  DianRu::shared().pause();
  DianRu::shared().resume();
  EXPECT_TRUE(DianRu::shared().isPrepared());
  EXPECT_FALSE(DianRu::shared().isPaused());
  EXPECT_EQ(DianRu::shared().identifier("appKey"), "3F50C9EBB22FD49E");
  // calls() lists method names in call order, so pause followed by resume leaves isPaused false
  // while both calls stay recorded.
  EXPECT_EQ(DianRu::shared().calls(), (std::vector<std::string>{"prepare", "pause", "resume"}));

  Qumi::shared().start("8c1e5a7f3b9d2046", "b2fec34c488522ce", Qumi::kChannel);
  EXPECT_TRUE(Qumi::shared().isStarted());
  EXPECT_EQ(Qumi::shared().channel(), 100055);
  EXPECT_EQ(Qumi::shared().identifier("secret"), "b2fec34c488522ce");

  auto window = std::make_shared<int>(1);
  YouMi::shared().setFullScreenWindow(window);
  EXPECT_EQ(YouMi::shared().fullScreenWindow(), window);
  window.reset();
  EXPECT_EQ(YouMi::shared().fullScreenWindow(), nullptr);  // the wall does not keep the window alive
}

TEST_F(OfferWallTest, HooksFireCallbacksAndNotificationsAndResetForgetsEverything) {
  auto& wall = Qumi::shared();
  wall.setUserTag("uid_7_3232235786");
  std::string got;
  wall.setCallback("dismissed", [&](const base::Json& args) { got = args.value("code", ""); });
  // fire returns whether a callback is set under that name; an unknown name returns false and runs
  // nothing.
  EXPECT_TRUE(wall.fire("dismissed", {{"code", "8"}}));
  EXPECT_FALSE(wall.fire("unknown"));
  EXPECT_EQ(got, "8");

  const void* sender = nullptr;
  // The fixture is the observer key; the check below shows the wall posts with itself as the
  // notification's object.
  base::NotificationCenter::defaultCenter().addObserver(this, "QumiConnectFailed",
                                                        [&](const base::Notification& note) { sender = note.object; });
  wall.postNotification("QumiConnectFailed", {{"QumiConnectFailed", "timeout"}});
  EXPECT_EQ(sender, &wall);

  // The checks below show that after resetAll the user tag, the call log, the callbacks and the
  // started flag are all cleared.
  OfferWall::resetAll();
  EXPECT_TRUE(wall.userTag().empty());
  EXPECT_TRUE(wall.calls().empty());
  EXPECT_FALSE(wall.fire("dismissed"));
  EXPECT_FALSE(wall.isStarted());
}

}  // namespace
