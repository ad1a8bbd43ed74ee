#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/base/json.h"

namespace base {

// The standard user defaults: a key-value store of texts, numbers and
// containers, persisted as JSON in "<documents>/UserDefaults.json" with an
// atomic write. Writing null or absent removes the key; integers read 0 when
// absent. A corrupt file is moved aside (".corrupt-<time>") and reported in the
// log; the store then starts empty and never overwrites the evidence.
class UserDefaults {
 public:
  // The store of the current data folder (loaded on first use after setDataRoot).
  static UserDefaults& standard();
  // Forgets the loaded store so the next standard() reads the file again (tests, restarts).
  static void resetStandard();

  explicit UserDefaults(std::filesystem::path file);

  Value objectForKey(const std::string& key) const;                       // absent when missing
  void setObject(const std::string& key, const Value& value);             // null or absent removes
  std::optional<std::string> stringForKey(const std::string& key) const;  // strings only
  std::int64_t integerForKey(const std::string& key) const;               // integer reading rule; 0 when absent
  void setInteger(const std::string& key, std::int64_t value);
  void removeObject(const std::string& key);
  bool hasKey(const std::string& key) const;

  // Writes the store to disk now (every setter also writes).
  bool synchronize();
  const std::filesystem::path& file() const { return file_; }

 private:
  void load();
  std::filesystem::path file_;
  Json store_ = Json::object();
};

}  // namespace base
