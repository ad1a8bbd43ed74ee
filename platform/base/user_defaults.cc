#include "platform/base/user_defaults.h"

#include <cmath>
#include <memory>

#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/run_loop.h"

namespace base {

namespace {

std::unique_ptr<UserDefaults>& standardSlot() {
  static std::unique_ptr<UserDefaults> slot;
  return slot;
}

std::filesystem::path standardFile() { return Files::documentsDir() / "UserDefaults.json"; }

}  // namespace

UserDefaults& UserDefaults::standard() {
  auto& slot = standardSlot();
  const auto file = standardFile();
  // A new data folder means a new store.
  if (!slot || slot->file() != file) slot = std::make_unique<UserDefaults>(file);
  return *slot;
}

bool UserDefaults::synchronizeStandard() {
  auto& slot = standardSlot();
  return !slot || slot->synchronize();
}

void UserDefaults::resetStandard() { standardSlot().reset(); }

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) { load(); }

UserDefaults::~UserDefaults() {
  if (writeTask_) RunLoop::main().cancel(writeTask_);
  if (!dirty_) return;
  std::error_code ec;
  if (!std::filesystem::is_directory(file_.parent_path(), ec)) {
    // Someone removed the data folder with the store in it; do not bring it back.
    log("UserDefaults: " + file_.parent_path().string() + " is gone; the last changes are not written");
    return;
  }
  synchronize();
}

void UserDefaults::load() {
  store_ = Json::object();
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(file_, ec))) return;
  std::string why;
  auto bytes = Files::readFile(file_);
  if (!bytes) {
    why = "unreadable";
  } else {
    std::string error;
    // The store's own object is one level above the deepest value it accepts.
    auto parsed = parseJson(*bytes, &error, kMaxJsonDepth + 1);
    if (!parsed) {
      why = "not JSON (" + error + ")";
    } else if (!parsed->is_object()) {
      why = "not a JSON object";
    } else {
      store_ = std::move(*parsed);
      return;
    }
  }
  // Keep the damaged file for inspection and start empty.
  const auto stamp = std::to_string(static_cast<long long>(std::floor(base::now())));
  auto aside = Files::moveAside(file_, "corrupt-" + stamp);
  if (aside) {
    log("UserDefaults: " + file_.string() + " is " + why + "; moved aside to " + aside->string() + "; starting empty");
  } else {
    log("UserDefaults: " + file_.string() + " is " + why + " and could not be moved aside; starting empty");
  }
}

Value UserDefaults::objectForKey(const std::string& key) const { return valueAt(store_, key); }

void UserDefaults::setObject(const std::string& key, const Value& value) {
  if (!value || value->is_null()) {
    removeObject(key);
    return;
  }
  if (value->is_binary() || value->is_discarded()) {
    log("UserDefaults: refusing a value of unsupported type for key " + key);
    return;
  }
  if (jsonDepth(*value) > kMaxJsonDepth) {
    // It could not be read back from the file.
    log("UserDefaults: refusing a value nested deeper than " + std::to_string(kMaxJsonDepth) + " levels for key " +
        key);
    return;
  }
  store_[key] = *value;
  changed();
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
  return stringValue(objectForKey(key));
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const { return integerValue(objectForKey(key)); }

void UserDefaults::setInteger(const std::string& key, std::int64_t value) {
  store_[key] = value;
  changed();
}

void UserDefaults::removeObject(const std::string& key) {
  if (store_.erase(key) > 0) changed();
}

bool UserDefaults::hasKey(const std::string& key) const { return store_.contains(key); }

void UserDefaults::changed() {
  dirty_ = true;
  RunLoop& loop = RunLoop::main();
  // One write per turn of the loop, however many changes it brings. (A reset of the loop
  // drops the task; the next change schedules a new one.)
  if (writeTask_ && loop.isPending(writeTask_)) return;
  writeTask_ = loop.post([this] {
    writeTask_ = 0;
    synchronize();
  });
}

bool UserDefaults::synchronize() {
  if (writeTask_) {
    RunLoop::main().cancel(writeTask_);
    writeTask_ = 0;
  }
  if (!dirty_) return true;
  // Texts that are not valid UTF-8 are written with replacement characters rather than failing.
  std::string text = store_.dump(2, ' ', false, Json::error_handler_t::replace);
  text += '\n';
  if (!Files::writeFileAtomic(file_, text)) {
    // The changes stay pending: the next change or synchronize() tries again.
    log("UserDefaults: cannot write " + file_.string());
    return false;
  }
  dirty_ = false;
  return true;
}

}  // namespace base
