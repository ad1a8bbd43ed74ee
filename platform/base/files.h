#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace base {

// The application's folders, all under one data folder chosen at start:
//   <data>/Documents   the documents folder (user defaults file, Text.strings, the task cache)
//   <data>/Bundle      the bundle folder (settings, UserProperty.strings, resources)
//   <data>/Caches      caches (image cache)
class Files {
 public:
  // Chooses the data folder, creates the three folders in it and removes the
  // leftovers of earlier runs there (removeLeftovers). One process per data folder.
  static void setDataRoot(const std::filesystem::path& root);
  static const std::filesystem::path& dataRoot();
  static std::filesystem::path documentsDir();
  static std::filesystem::path bundleDir();
  static std::filesystem::path cachesDir();

  // Whole-file helpers; absent / false on any error.
  static std::optional<std::string> readFile(const std::filesystem::path& path);
  // Writes through a temporary file in the same folder (".<name>.tmp-XXXXXX"), then renames
  // it over the target.
  static bool writeFileAtomic(const std::filesystem::path& path, const std::string& contents);

  // Removes what a process killed in the middle of a write leaves behind under `root`'s
  // Documents, Bundle and Caches folders (and their sub-folders): the temporary files of
  // writeFileAtomic (".<name>.tmp-XXXXXX") and of downloads to a file (".<name>.part-XXXXXX"),
  // XXXXXX being six letters or digits. Nothing else is touched; links are not followed.
  // Answers how many files were removed.
  static std::size_t removeLeftovers(const std::filesystem::path& root);
  // Whether a file name is one of those temporary names.
  static bool isLeftoverName(const std::string& name);

  // "<bundle>/<name>.<type>" when such a file exists; absent for a missing file or a name
  // that is not a plain file name (folders, "..").
  static std::optional<std::filesystem::path> pathForResource(const std::string& name, const std::string& type);
  // Renames `path` to "<path>.<tag>" (or "<path>.<tag>-N" when that is taken), never
  // replacing an existing file; answers the new name, absent when the rename failed.
  static std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path, const std::string& tag);
};

}  // namespace base
