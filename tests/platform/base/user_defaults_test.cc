/*
 * Tests the persistent key–value store reached through base::UserDefaults::standard(), pointed at
 * a temporary data folder so each test reads and writes its own Documents/UserDefaults.json.
 * resetStandard drops the shared store, and the next standard() call loads it again from disk; the
 * tests use this to check what was really saved. Changes are kept in memory and written together
 * when the main loop's turn ends, or at once by synchronizeStandard, at process exit, or when the
 * store is let go. A file that fails to load is renamed with a ".corrupt-" and time suffix, and
 * the store starts empty.
 */
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/user_defaults.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using base::Json;

class UserDefaultsTest : public testsupport::ManualClockTest {
 protected:
  void SetUp() override {
    ManualClockTest::SetUp();
    base::Files::setDataRoot(dir_.path());
    // Dropping any store an earlier test left means the first standard() call here loads from this
    // test's empty folder.
    base::UserDefaults::resetStandard();
  }
  void TearDown() override {
    // Letting the store go writes anything still pending while dir_ still exists (members are
    // destroyed after TearDown), and leaves no shared store for the next test.
    base::UserDefaults::resetStandard();
    ManualClockTest::TearDown();
  }
  // The path the store is expected to use under the data root; tests read it directly to see what
  // was written.
  fs::path file() const { return dir_.path() / "Documents" / "UserDefaults.json"; }
  testsupport::TempDir dir_;
};

TEST_F(UserDefaultsTest, EveryChangeIsOnDiskAndSurvivesAReload) {
  auto& d = base::UserDefaults::standard();
  d.setObject("uid", Json("123"));
  d.setInteger("exchange", 40);
  d.setObject("list", Json::array({1, "a", Json::object({{"k", 2}})}));
  // Dropping the store and asking again forces a fresh load from the file, so the checks below
  // read what was saved rather than what was in memory.
  base::UserDefaults::resetStandard();
  auto& again = base::UserDefaults::standard();
  EXPECT_EQ(again.stringForKey("uid"), "123");
  EXPECT_EQ(again.integerForKey("exchange"), 40);
  EXPECT_EQ(again.objectForKey("list"), Json::array({1, "a", Json::object({{"k", 2}})}));
}

TEST_F(UserDefaultsTest, NullOrAbsentRemovesTheKey) {
  auto& d = base::UserDefaults::standard();
  // An empty base::Value and one holding JSON null are both treated as a removal, not as a stored
  // null.
  for (const base::Value& gone : {base::Value(), base::Value(Json(nullptr))}) {
    d.setObject("uid", Json("x"));
    ASSERT_TRUE(d.hasKey("uid"));
    d.setObject("uid", gone);
    EXPECT_FALSE(d.hasKey("uid"));
    EXPECT_FALSE(d.objectForKey("uid"));
  }
  // The removal is saved as well, so a reload still lacks the key.
  base::UserDefaults::resetStandard();
  EXPECT_FALSE(base::UserDefaults::standard().hasKey("uid"));
}

TEST_F(UserDefaultsTest, ReadsFollowTheIntegerAndStringRules) {
  auto& d = base::UserDefaults::standard();
  d.setObject("s", Json(" 42abc"));
  d.setObject("f", Json(-7.9));
  d.setObject("n", Json(5));
  // Integer reads skip leading spaces and take the leading digits, so " 42abc" gives 42; a double
  // is cut toward zero, so -7.9 gives -7; a missing key gives 0.
  EXPECT_EQ(d.integerForKey("s"), 42);
  EXPECT_EQ(d.integerForKey("f"), -7);
  EXPECT_EQ(d.integerForKey("missing"), 0);
  EXPECT_EQ(d.stringForKey("n"), std::nullopt);  // strings only
  EXPECT_EQ(d.stringForKey("s"), " 42abc");
}

TEST_F(UserDefaultsTest, InvalidUtf8IsStoredWithoutBreakingTheFile) {
  auto& d = base::UserDefaults::standard();
  // The byte 0xFF cannot occur in UTF-8; the sound key stored beside it and read back after the
  // reload shows the file still loads.
  d.setObject("bad", Json(std::string("a\xff")));
  d.setObject("ok", Json("kept"));
  base::UserDefaults::resetStandard();
  EXPECT_EQ(base::UserDefaults::standard().stringForKey("ok"), "kept");
}

TEST_F(UserDefaultsTest, CorruptFilesAreMovedAsideAndTheStoreStartsEmpty) {
  // Each entry must be refused on load: text that is not JSON, JSON whose top level is not an
  // object, a cut-off object, an empty file, and the hostile files below.
  const std::string cases[] = {"{not json",
                               "[1,2,3]",
                               "\"text\"",
                               std::string("\x00\xff\xfe garbage", 12),
                               "{\"uid\": \"12",
                               "",
                               // Hostile files: a number out of range, nesting no store of ours writes,
                               // a valid object followed by a NUL byte and more.
                               "{\"uid\": \"1\", \"total\": 1e400}",
                               "{\"uid\": \"1\", \"total\": -1" + std::string(400, '0') + "}",
                               "{\"uid\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
                               "{\"uid\": \"1\"}" + std::string(1, '\0') + "{\"uid\": 2}"};
  for (const auto& contents : cases) {
    SCOPED_TRACE(testing::PrintToString(contents));
    // A fresh Documents folder on each pass keeps the previous pass's moved-aside file from
    // passing this pass's checks.
    fs::remove_all(dir_.path() / "Documents");
    fs::create_directories(dir_.path() / "Documents");
    ASSERT_TRUE(base::Files::writeFileAtomic(file(), contents));
    base::LogCapture log;
    base::UserDefaults::resetStandard();
    auto& d = base::UserDefaults::standard();
    EXPECT_FALSE(d.hasKey("uid"));
    EXPECT_TRUE(log.contains("moved aside"));
    // The suffix is a time in seconds; the manual clock does not move, so every pass expects the
    // same name.
    const fs::path aside = file().string() + ".corrupt-1700000000";
    ASSERT_TRUE(fs::exists(aside));
    // The moved file keeps the bytes exactly, including NUL bytes.
    EXPECT_EQ(base::Files::readFile(aside), contents);
    d.setObject("uid", Json("1"));  // the store works and the evidence stays
    loop().runUntilIdle();          // (the change is written at the end of the turn)
    // The end-of-turn write replaces only the store's own file and leaves the moved one as it was.
    EXPECT_EQ(base::Files::readFile(aside), contents);
  }
}

TEST_F(UserDefaultsTest, ABurstOfChangesIsOneWriteAtTheEndOfTheTurn) {
  auto& d = base::UserDefaults::standard();
  d.setObject("uid", Json("0"));
  loop().runUntilIdle();
  // A hard link keeps the file as it was; every write puts a new file in its place.
  const fs::path before = dir_.path() / "before";
  fs::create_hard_link(file(), before);
  // What the open-app answer stores, back to back.
  d.setObject("uid", Json("123"));
  d.setObject("ip", Json("1.2.3.4"));
  d.setInteger("total", 900);
  d.setInteger("exchange", 700);
  d.setInteger("donation", 100);
  d.setInteger("redBag", 1);
  d.setObject("alipayAccount", Json("a@b.cn"));
  // Until the loop runs, the file is still the one linked as "before", so none of the seven
  // changes has been written yet.
  EXPECT_TRUE(fs::equivalent(file(), before)) << "written before the end of the turn";
  EXPECT_EQ(d.stringForKey("uid"), "123");  // reads see the latest values at once
  EXPECT_EQ(d.integerForKey("donation"), 100);
  EXPECT_TRUE(d.hasPendingChanges());
  loop().runUntilIdle();
  EXPECT_FALSE(d.hasPendingChanges());
  EXPECT_FALSE(fs::equivalent(file(), before));
  // The file holds exactly the latest value of each key; uid's earlier value "0" has been
  // replaced.
  const auto written = base::parseJson(*base::Files::readFile(file()));
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, Json({{"uid", "123"},
                            {"ip", "1.2.3.4"},
                            {"total", 900},
                            {"exchange", 700},
                            {"donation", 100},
                            {"redBag", 1},
                            {"alipayAccount", "a@b.cn"}}));
  // A turn without changes writes nothing.
  fs::remove(before);
  // Relinking to the file just written, so the check below can only fail if a turn without changes
  // rewrites it.
  fs::create_hard_link(file(), before);
  loop().runUntilIdle();
  EXPECT_TRUE(fs::equivalent(file(), before));
}

// Each kind of change, alone in its turn, is written when the turn ends.
TEST_F(UserDefaultsTest, EveryKindOfChangeAloneIsWrittenAtTheEndOfItsTurn) {
  auto& d = base::UserDefaults::standard();
  d.setObject("uid", Json("1"));
  // A first write before the cases leaves nothing pending and a file to compare against.
  loop().runUntilIdle();
  struct Case {
    const char* name;
    void (*change)(base::UserDefaults&);
    Json want;
  };
  // The expected contents build on each other: each case runs against the store that the case
  // before it left.
  const Case cases[] = {
      {"setInteger", [](base::UserDefaults& s) { s.setInteger("total", 7); }, Json({{"uid", "1"}, {"total", 7}})},
      {"setObject", [](base::UserDefaults& s) { s.setObject("ip", Json("1.2.3.4")); },
       Json({{"uid", "1"}, {"total", 7}, {"ip", "1.2.3.4"}})},
      {"removeObject", [](base::UserDefaults& s) { s.removeObject("uid"); }, Json({{"total", 7}, {"ip", "1.2.3.4"}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.change(d);
    loop().runUntilIdle();
    EXPECT_FALSE(d.hasPendingChanges());
    EXPECT_EQ(base::parseJson(*base::Files::readFile(file())), c.want);
  }
}

TEST_F(UserDefaultsTest, PendingChangesAreWrittenBySynchronizeAndAtExit) {
  auto& d = base::UserDefaults::standard();
  d.setObject("uid", Json("now"));
  // synchronizeStandard writes at once, without waiting for the loop.
  EXPECT_TRUE(base::UserDefaults::synchronizeStandard());
  EXPECT_FALSE(d.hasPendingChanges());
  EXPECT_EQ(base::parseJson(*base::Files::readFile(file()))->at("uid"), "now");
  // The process ends in the middle of a turn: the change is still written.
  EXPECT_EXIT(
      {
        base::UserDefaults::standard().setObject("uid", Json("at exit"));
        std::exit(3);
      },
      testing::ExitedWithCode(3), "");
  // EXPECT_EXIT ran the block in a child process, so this file shows that the child wrote its
  // change when it exited, with no loop turn.
  EXPECT_EQ(base::parseJson(*base::Files::readFile(file()))->at("uid"), "at exit");
  // So is a change pending when the store is let go.
  base::UserDefaults::resetStandard();
  base::UserDefaults::standard().setInteger("total", 5);
  base::RunLoop::resetMain(clock_);  // the loop drops the scheduled write
  // With the scheduled write dropped, only the release of the store can have saved the total.
  base::UserDefaults::resetStandard();
  EXPECT_EQ(base::UserDefaults::standard().integerForKey("total"), 5);
  // The reload also keeps uid from the child, so the write on release keeps the keys it did not
  // change.
  EXPECT_EQ(base::UserDefaults::standard().stringForKey("uid"), "at exit");
}

TEST_F(UserDefaultsTest, ValuesAsDeepAsAnswersCanBeStoredAndReadBack) {
  Json deep = 1;
  // Wraps 1 in kMaxJsonDepth arrays, the deepest value the test expects the store to accept.
  for (int i = 0; i < base::kMaxJsonDepth; ++i) deep = Json::array({deep});
  auto& d = base::UserDefaults::standard();
  d.setObject("deep", deep);
  base::LogCapture log;
  d.setObject("deeper", Json::array({deep}));  // could never be read back
  EXPECT_TRUE(log.contains("deeper than"));
  // The refused value leaves no key at all, and the log line is the only sign of the refusal.
  EXPECT_FALSE(d.hasKey("deeper"));
  base::UserDefaults::resetStandard();
  EXPECT_EQ(base::UserDefaults::standard().objectForKey("deep"), deep);
  // The accepted depth reloads without the file being treated as corrupt.
  EXPECT_FALSE(log.contains("moved aside"));
}

TEST_F(UserDefaultsTest, SecondCorruptionInTheSameSecondPicksAFreeName) {
  for (int i = 0; i < 2; ++i) {
    // The clock does not move between passes, so both corrupt files get the same time suffix, and
    // the second takes a "-1" ending.
    ASSERT_TRUE(base::Files::writeFileAtomic(file(), "broken " + std::to_string(i)));
    base::UserDefaults::resetStandard();
    base::UserDefaults::standard();
  }
  EXPECT_EQ(base::Files::readFile(file().string() + ".corrupt-1700000000"), "broken 0");
  EXPECT_EQ(base::Files::readFile(file().string() + ".corrupt-1700000000-1"), "broken 1");
}

TEST_F(UserDefaultsTest, ANewDataFolderGetsItsOwnStore) {
  base::UserDefaults::standard().setObject("uid", Json("first"));
  testsupport::TempDir other;
  // standard() follows the data root: a new folder gets a store without the key, and switching
  // back finds the first folder's value again.
  base::Files::setDataRoot(other.path());
  EXPECT_FALSE(base::UserDefaults::standard().hasKey("uid"));
  base::Files::setDataRoot(dir_.path());
  EXPECT_EQ(base::UserDefaults::standard().stringForKey("uid"), "first");
}

}  // namespace
