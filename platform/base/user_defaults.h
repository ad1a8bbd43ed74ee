#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/base/json.h"

namespace base {

// The standard user defaults: a key-value store of texts, numbers and
// containers, persisted as JSON in "<documents>/UserDefaults.json" with an
// atomic write (temporary file, fsync, rename). Writing null or absent removes
// the key; integers read 0 when absent. A corrupt file (not a JSON object,
// nested deeper than kMaxJsonDepth + 1, numbers out of range) is moved aside
// (".corrupt-<time>") and reported in the log; the store then starts empty and
// never overwrites the evidence.
//
// Reads always see the latest values. Changes are written once per run-loop
// turn: the first change schedules one write on the main loop, so a burst of
// changes costs one file write. synchronize() writes pending changes at once;
// destroying the store (resetStandard, a change of data folder, normal process
// exit) writes them too. An application going to the background or ending
// calls synchronizeStandard().
class UserDefaults {
 public:
  // The store of the current data folder (loaded on first use after setDataRoot).
  static UserDefaults& standard();
  // Writes the pending changes of the standard store, if one is loaded; true when
  // nothing is pending afterwards.
  static bool synchronizeStandard();
  // Writes pending changes, then forgets the loaded store so the next standard()
  // reads the file again (tests, restarts).
  static void resetStandard();

  explicit UserDefaults(std::filesystem::path file);
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  Value objectForKey(const std::string& key) const;                       // absent when missing
  void setObject(const std::string& key, const Value& value);             // null or absent removes
  std::optional<std::string> stringForKey(const std::string& key) const;  // strings only
  std::int64_t integerForKey(const std::string& key) const;               // integer reading rule; 0 when absent
  void setInteger(const std::string& key, std::int64_t value);
  void removeObject(const std::string& key);
  bool hasKey(const std::string& key) const;

  // Writes pending changes to disk now; true when nothing is pending afterwards.
  bool synchronize();
  // True while changes wait to be written.
  bool hasPendingChanges() const { return dirty_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  void load();
  void changed();
  std::filesystem::path file_;
  Json store_ = Json::object();
  bool dirty_ = false;
  std::uint64_t writeTask_ = 0;  // the scheduled write on the main loop, 0 when none
};

}  // namespace base
