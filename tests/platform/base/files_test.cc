/*
 * Tests for the folder and file helpers: choosing a data root creates its Documents, Bundle and
 * Caches folders and clears leftover temporaries from earlier writes, and writes replace a file
 * whole. Reads and writes report failure as an absent value or false, resources resolve only by a
 * plain name inside the bundle, and moving a file aside never overwrites an earlier one. Each test
 * works inside the folder that `dataDir()` from the fixture provides.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/files.h"
#include "platform/base/log.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// The data folder is process-wide: each test gets the environment's own, and a test that
// chooses another one chooses it inside that (so nothing points at a removed folder).
using FilesTest = testsupport::ManualClockTest;

// All three folders must exist on disk once the root is set, not only be named.
TEST_F(FilesTest, DataRootMakesTheThreeFolders) {
  const fs::path root = dataDir() / "other";
  base::Files::setDataRoot(root);
  EXPECT_TRUE(fs::is_directory(base::Files::documentsDir()));
  EXPECT_TRUE(fs::is_directory(base::Files::bundleDir()));
  EXPECT_TRUE(fs::is_directory(base::Files::cachesDir()));
  EXPECT_EQ(base::Files::documentsDir(), root / "Documents");
}

// The second write is shorter and holds a NUL, so an in-place overwrite would leave the tail of
// the first contents behind.
TEST_F(FilesTest, AtomicWriteReplacesWholeFileAndLeavesNoTemporaries) {
  testsupport::TempDir dir;
  const auto file = dir.path() / "sub" / "a.txt";
  ASSERT_TRUE(base::Files::writeFileAtomic(file, "first, longer contents"));
  ASSERT_TRUE(base::Files::writeFileAtomic(file, std::string("x\0y", 3)));
  EXPECT_EQ(base::Files::readFile(file), std::string("x\0y", 3));
  int entries = 0;
  // Only `a.txt` may remain; a temporary left by either write would raise the count above one.
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path() / "sub")) ++entries;
  EXPECT_EQ(entries, 1);
}

// A failed write must also leave whatever stands at the path untouched.
TEST_F(FilesTest, FailuresAnswerAbsentOrFalse) {
  testsupport::TempDir dir;
  EXPECT_FALSE(base::Files::readFile(dir.path() / "missing"));
  EXPECT_FALSE(base::Files::readFile(dir.path()));  // a folder is not a file
  fs::create_directories(dir.path() / "taken");
  EXPECT_FALSE(base::Files::writeFileAtomic(dir.path() / "taken", "x"));  // cannot replace a folder
  EXPECT_TRUE(fs::is_directory(dir.path() / "taken"));
}

// A name that climbs out of the bundle toward a file that does exist, or an extension holding a
// separator, is refused rather than resolved.
TEST_F(FilesTest, ResourcesAreLookedUpByPlainNameOnly) {
  ASSERT_TRUE(base::Files::writeFileAtomic(base::Files::bundleDir() / "none.mp3", "sound"));
  ASSERT_TRUE(base::Files::writeFileAtomic(dataDir() / "secret.mp3", "outside"));
  EXPECT_EQ(base::Files::pathForResource("none", "mp3"), base::Files::bundleDir() / "none.mp3");
  EXPECT_FALSE(base::Files::pathForResource("other", "mp3"));
  EXPECT_FALSE(base::Files::pathForResource("../secret", "mp3"));
  EXPECT_FALSE(base::Files::pathForResource("..", ""));
  EXPECT_FALSE(base::Files::pathForResource("none", "/mp3"));
}

// Both moves use the same tag, so the second must pick a new name; each moved file keeps its own
// contents.
TEST_F(FilesTest, MoveAsideNeverOverwrites) {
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

// Setting the root sweeps only regular files named dot, name, `.tmp-` or `.part-`, then six
// letters or digits, inside Documents, Bundle and Caches, nested folders included.
TEST_F(FilesTest, StartRemovesOnlyOurOwnLeftoverTemporaries) {
  const fs::path here = dataDir() / "case";
  const fs::path root = here / "data";
  const fs::path outside = here / "outside.txt";
  ASSERT_TRUE(base::Files::writeFileAtomic(outside, "not ours"));
  auto put = [&](const fs::path& relative) {
    fs::create_directories((root / relative).parent_path());
    std::ofstream(root / relative) << "x";
  };
  // What a kill in the middle of a write leaves: a user-defaults write, a download, a cached image.
  const fs::path leftovers[] = {"Documents/.UserDefaults.json.tmp-AbC123", "Documents/.Text.strings.part-x9Y8z7",
                                "Caches/images/.0cc175b9c0f1b6a831c399e269772661.tmp-000000",
                                "Bundle/.settings.json.tmp-zzzzzz"};
  // Each entry breaks exactly one part of that pattern, or lies outside the three folders.
  const fs::path kept[] = {
      "Documents/UserDefaults.json",
      "Documents/UserDefaults.json.corrupt-1700000000",  // evidence of a corrupt store
      "Documents/.UserDefaults.json.corrupt-1700000000",
      "Documents/.x.tmp-12345",    // five characters
      "Documents/.x.tmp-1234567",  // seven
      "Documents/.x.tmp-12_456",   // not mkstemp's alphabet
      "Documents/x.tmp-123456",    // no leading dot
      "Documents/.tmp-123456",     // no name
      "Documents/..tmp-123456",
      "Documents/.x.TMP-123456",
      "Documents/.x.partial-123456",
      ".UserDefaults.json.tmp-AbC123",  // the data folder itself is not ours to clean
      "Other/.a.tmp-123456",
  };
  for (const auto& f : leftovers) put(f);
  for (const auto& f : kept) put(f);
  // Matches the pattern but is a folder.
  fs::create_directories(root / "Caches" / ".dir.tmp-123456");  // a folder is never removed
  fs::create_symlink(outside, root / "Documents" / ".link.tmp-123456");
  // If this link were followed, the sweep would reach `here` and delete the matching file written
  // below.
  fs::create_directory_symlink(here, root / "Caches" / "linked");  // links are not followed
  // A matching file beside the root, but outside it.
  ASSERT_TRUE(base::Files::writeFileAtomic(here / ".outside.tmp-123456", "not ours either"));

  base::LogCapture log;
  // The sweep runs inside this call, so the log must already be captured.
  base::Files::setDataRoot(root);
  for (const auto& f : leftovers) EXPECT_FALSE(fs::exists(root / f)) << f;
  for (const auto& f : kept) EXPECT_TRUE(fs::exists(root / f)) << f;
  EXPECT_TRUE(fs::is_directory(root / "Caches" / ".dir.tmp-123456"));
  EXPECT_TRUE(fs::is_symlink(root / "Documents" / ".link.tmp-123456"));
  EXPECT_EQ(base::Files::readFile(outside), "not ours");
  EXPECT_TRUE(fs::exists(here / ".outside.tmp-123456"));
  // Four is exactly the number of entries in `leftovers`.
  EXPECT_TRUE(log.contains("Removed 4 leftover"));
  // A second sweep over the same root finds nothing left.
  EXPECT_EQ(base::Files::removeLeftovers(root), 0u);
}

}  // namespace
