#include <filesystem>
#include <string>

#include "platform/base/files.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

TEST(FilesTest, DataRootMakesTheThreeFolders) {
  testsupport::TempDir dir;
  base::Files::setDataRoot(dir.path());
  EXPECT_TRUE(fs::is_directory(base::Files::documentsDir()));
  EXPECT_TRUE(fs::is_directory(base::Files::bundleDir()));
  EXPECT_TRUE(fs::is_directory(base::Files::cachesDir()));
  EXPECT_EQ(base::Files::documentsDir(), dir.path() / "Documents");
}

TEST(FilesTest, AtomicWriteReplacesWholeFileAndLeavesNoTemporaries) {
  testsupport::TempDir dir;
  const auto file = dir.path() / "sub" / "a.txt";
  ASSERT_TRUE(base::Files::writeFileAtomic(file, "first, longer contents"));
  ASSERT_TRUE(base::Files::writeFileAtomic(file, std::string("x\0y", 3)));
  EXPECT_EQ(base::Files::readFile(file), std::string("x\0y", 3));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path() / "sub")) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(FilesTest, FailuresAnswerAbsentOrFalse) {
  testsupport::TempDir dir;
  EXPECT_FALSE(base::Files::readFile(dir.path() / "missing"));
  EXPECT_FALSE(base::Files::readFile(dir.path()));  // a folder is not a file
  fs::create_directories(dir.path() / "taken");
  EXPECT_FALSE(base::Files::writeFileAtomic(dir.path() / "taken", "x"));  // cannot replace a folder
  EXPECT_TRUE(fs::is_directory(dir.path() / "taken"));
}

TEST(FilesTest, ResourcesAreLookedUpByPlainNameOnly) {
  testsupport::TempDir dir;
  base::Files::setDataRoot(dir.path());
  ASSERT_TRUE(base::Files::writeFileAtomic(base::Files::bundleDir() / "none.mp3", "sound"));
  ASSERT_TRUE(base::Files::writeFileAtomic(dir.path() / "secret.mp3", "outside"));
  EXPECT_EQ(base::Files::pathForResource("none", "mp3"), base::Files::bundleDir() / "none.mp3");
  EXPECT_FALSE(base::Files::pathForResource("other", "mp3"));
  EXPECT_FALSE(base::Files::pathForResource("../secret", "mp3"));
  EXPECT_FALSE(base::Files::pathForResource("..", ""));
  EXPECT_FALSE(base::Files::pathForResource("none", "/mp3"));
}

TEST(FilesTest, MoveAsideNeverOverwrites) {
  testsupport::TempDir dir;
  const auto file = dir.path() / "f";
  ASSERT_TRUE(base::Files::writeFileAtomic(file, "one"));
  auto first = base::Files::moveAside(file, "old");
  ASSERT_TRUE(base::Files::writeFileAtomic(file, "two"));
  auto second = base::Files::moveAside(file, "old");
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_EQ(base::Files::readFile(*first), "one");
  EXPECT_EQ(base::Files::readFile(*second), "two");
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
