/*
 * Keeps the app's data folder with its Documents, Bundle and Caches sub-folders, chosen by
 * setDataRoot or, on first use, by dataRoot's per-user folder under the temporary folder. Choosing
 * a root creates the three folders and deletes the temporary files that interrupted writes left
 * behind. Whole files are written through a uniquely named temporary file in the target's folder
 * that is flushed to disk and renamed over the target. Those temporary names are what
 * isLeftoverName recognises. Resource lookup accepts only plain names inside Bundle, and moveAside
 * renames a file to a free name next to it.
 */
#include "platform/base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#include "platform/base/log.h"

namespace base {

namespace {

// A function-local static, shared by setDataRoot and dataRoot; while it is empty, no root has been
// chosen.
std::filesystem::path& rootSlot() {
  static std::filesystem::path root;
  return root;
}

// Failures are only logged and the loop goes on to the next folder; a folder that already exists
// is not an error.
void makeFolders(const std::filesystem::path& root) {
  std::error_code ec;
  for (const char* sub : {"Documents", "Bundle", "Caches"}) {
    std::filesystem::create_directories(root / sub, ec);
    if (ec) log("Cannot create folder " + (root / sub).string() + ": " + ec.message());
  }
}

// write may take fewer bytes than asked, so the loop continues from where it stopped. EINTR is
// retried and any other error gives false; the caller closes fd.
bool writeAll(int fd, const std::string& contents) {
  const char* p = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// A resource name is a plain file name: no folders, no parent references.
bool isPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

void Files::setDataRoot(const std::filesystem::path& root) {
  rootSlot() = root;
  makeFolders(root);
  removeLeftovers(root);
}

bool Files::isLeftoverName(const std::string& name) {
  // "." + a name + ".tmp-" or ".part-" + six characters of mkstemp's alphabet.
  constexpr std::size_t kSuffix = 6;
  // For example, ".a.tmp-Ab12Cd" has the stem ".a.tmp-" of 7 bytes and the suffix "Ab12Cd", so it
  // matches. ".tmp-Ab12Cd" has the stem ".tmp-" of 5 bytes, which is not longer than the tag plus
  // one, so it does not.
  if (name.size() < 2 + kSuffix || name[0] != '.') return false;
  const std::string stem = name.substr(0, name.size() - kSuffix);
  for (std::size_t i = stem.size(); i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  for (const std::string_view tag : {".tmp-", ".part-"}) {
    // At least one character of the target's own name between the dot and the tag.
    if (stem.size() > tag.size() + 1 && stem.compare(stem.size() - tag.size(), tag.size(), tag) == 0) return true;
  }
  return false;
}

std::size_t Files::removeLeftovers(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::size_t removed = 0;
  for (const char* sub : {"Documents", "Bundle", "Caches"}) {
    std::error_code ec;
    const fs::path folder = root / sub;
    // symlink_status makes a link to a folder count as no folder, and a missing folder is skipped
    // as well.
    if (!fs::is_directory(fs::symlink_status(folder, ec))) continue;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    // increment(ec) ends the walk on an error instead of throwing, and the error is logged after
    // the loop.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      const fs::path path = it->path();
      if (!isLeftoverName(path.filename().string())) continue;
      std::error_code statEc;
      // Only regular files are removed; a link with a leftover name is left alone.
      if (!fs::is_regular_file(fs::symlink_status(path, statEc))) continue;
      std::error_code rmEc;
      // remove answers false without an error when the file is already gone, and such a file is
      // neither counted nor logged.
      if (fs::remove(path, rmEc)) {
        ++removed;
      } else if (rmEc) {
        log("Cannot remove the leftover " + path.string() + ": " + rmEc.message());
      }
    }
    if (ec) log("Cannot look for leftovers in " + folder.string() + ": " + ec.message());
  }
  if (removed > 0) log("Removed " + std::to_string(removed) + " leftover temporary files under " + root.string());
  return removed;
}

const std::filesystem::path& Files::dataRoot() {
  auto& root = rootSlot();
  if (root.empty()) {
    // Nobody chose a data folder: use a private one under the temporary folder.
    std::error_code ec;
    auto tmp = std::filesystem::temp_directory_path(ec);
    if (ec) tmp = "/tmp";
    // The user id in the name gives each user of the machine a separate folder.
    root = tmp / ("tuobi-data-" + std::to_string(::getuid()));
    makeFolders(root);
    removeLeftovers(root);
  }
  return root;
}

std::filesystem::path Files::documentsDir() { return dataRoot() / "Documents"; }
std::filesystem::path Files::bundleDir() { return dataRoot() / "Bundle"; }
std::filesystem::path Files::cachesDir() { return dataRoot() / "Caches"; }

std::optional<std::string> Files::readFile(const std::filesystem::path& path) {
  std::error_code ec;
  // Missing paths and folders give nullopt before any open is attempted.
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  // Only a read error counts as failure, so an empty file yields an empty string.
  if (in.bad()) return std::nullopt;
  return out.str();
}

bool Files::writeFileAtomic(const std::filesystem::path& path, const std::string& contents) {
  if (path.filename().empty()) return false;
  const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::error_code ec;
  // The error is ignored here; a folder that could not be made shows up as a failure of mkstemp.
  std::filesystem::create_directories(folder, ec);
  std::string tempName = ".";
  tempName += path.filename().string();
  // The temporary file sits in the target's folder so the rename stays on one file system. Its
  // name matches isLeftoverName, so a crash leaves nothing removeLeftovers misses. For example,
  // "/d/prefs.json" becomes "/d/.prefs.json.tmp-XXXXXX".
  tempName += ".tmp-XXXXXX";
  std::string pattern = (folder / tempName).string();
  // mkstemp replaces the XXXXXX in pattern in place and creates the file exclusively.
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return false;
  // fsync runs before the rename so the name never points at contents that are not yet on disk.
  const bool written = writeAll(fd, contents) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlink(pattern.c_str());
    return false;
  }
  ::chmod(pattern.c_str(), 0644);
  // rename replaces any existing target in one step; on failure the temporary file is removed and
  // the target is left as it was.
  if (::rename(pattern.c_str(), path.c_str()) != 0) {
    ::unlink(pattern.c_str());
    return false;
  }
  return true;
}

std::optional<std::filesystem::path> Files::pathForResource(const std::string& name, const std::string& type) {
  // Name and type are each checked, so a type such as "b/c" is refused even when the name is
  // plain.
  if (!isPlainName(name)) return std::nullopt;
  std::string file = name;
  if (!type.empty()) {
    if (!isPlainName(type)) return std::nullopt;
    file += "." + type;
  }
  if (!isPlainName(file)) return std::nullopt;
  auto path = bundleDir() / file;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  return path;
}

std::optional<std::filesystem::path> Files::moveAside(const std::filesystem::path& path, const std::string& tag) {
  std::error_code ec;
  const std::string base = path.string() + "." + tag;
  // Tries "<path>.<tag>", then "<path>.<tag>-1" up to "-9999", and gives nullopt when all of them
  // are taken.
  for (int i = 0; i < 10000; ++i) {
    std::filesystem::path target = i == 0 ? base : base + "-" + std::to_string(i);
    // symlink_status makes a dangling link count as taken, so it is never replaced.
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) continue;
    std::filesystem::rename(path, target, ec);
    if (ec) return std::nullopt;
    return target;
  }
  return std::nullopt;
}

}  // namespace base
