/*
 * Tests the device audio layer: the process-wide session records each setter call in order and can
 * be armed to fail its next setActive, and AudioPlayer::make builds a player only for a file that
 * exists, with a count of the players now playing.
 */
#include "platform/device/audio.h"
#include "platform/base/files.h"
#include "tests/support/test_env.h"

namespace {

using namespace device;

// The audio session is the process's one; the environment resets it around each test.
using AudioTest = testsupport::ManualClockTest;

TEST_F(AudioTest, SessionSettersRecordAndCanFail) {
  auto& session = AudioSession::sharedInstance();
  // Only setActive is armed, so setCategory still succeeds.
  session.failNextSetActive(Error{kAudioErrorDomain, 560030580, "busy"});
  Error error;
  EXPECT_TRUE(session.setCategory(AVAudioSessionCategoryPlayback, &error));
  EXPECT_FALSE(session.setActive(true, &error));
  EXPECT_EQ(error.code, 560030580);
  EXPECT_FALSE(session.isActive());
  EXPECT_TRUE(session.setActive(true));  // only the next call fails
  EXPECT_TRUE(session.isActive());
  EXPECT_EQ(session.category(), AVAudioSessionCategoryPlayback);
  // The failed call is recorded too, which is why setActive appears twice.
  EXPECT_EQ(session.calls(),
            (std::vector<std::string>{"setCategory:AVAudioSessionCategoryPlayback", "setActive:1", "setActive:1"}));
}

TEST_F(AudioTest, PlayerNeedsAnExistingFileAndCountsWhilePlaying) {
  testsupport::TempDir dir;
  Error error;
  // A missing file gives null and fills the error's description.
  EXPECT_EQ(AudioPlayer::make(dir.path() / "none.mp3", &error), nullptr);
  EXPECT_FALSE(error.description.empty());
  // A file of a few bytes is enough here for make to build a player.
  ASSERT_TRUE(base::Files::writeFileAtomic(dir.path() / "none.mp3", "ID3"));
  auto player = AudioPlayer::make(dir.path() / "none.mp3");
  ASSERT_TRUE(player);
  player->numberOfLoops = -1;
  EXPECT_TRUE(player->play());
  EXPECT_EQ(AudioPlayer::playingCount(), 1);
  player.reset();  // a player that goes away stops
  EXPECT_EQ(AudioPlayer::playingCount(), 0);
}

}  // namespace
