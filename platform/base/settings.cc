/*
 * Answers installation settings by looking a key up in three sources in turn: in-process
 * overrides, then an environment variable, then the bundle's settings.json. The JSON file is
 * parsed at most once per bundle path and cached in one function-local State. Only the file step
 * touches the disk. An override made by set() hides both other sources until reset() replaces the
 * whole State, which also makes the next file lookup read the file again.
 */
#include "platform/base/settings.h"

#include <cctype>
#include <cstdlib>
#include <map>

#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace base {

namespace {

struct State {
  bool loaded = false;
  std::filesystem::path file;
  std::map<std::string, std::string> values;
  std::map<std::string, std::string> overrides;
};

State& state() {
  static State s;
  return s;
}

void loadFile(State& s) {
  const auto file = Files::bundleDir() / "settings.json";
  // The file is read again only when the bundle folder has changed. A missing or malformed file
  // still counts as loaded, so it is not retried on every lookup.
  if (s.loaded && s.file == file) return;
  s.loaded = true;
  s.file = file;
  s.values.clear();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  auto bytes = Files::readFile(file);
  if (!bytes) {
    log("Settings: cannot read " + file.string() + "; using no settings from it");
    return;
  }
  std::string error;
  auto json = parseJson(*bytes, &error);
  if (!json || !json->is_object()) {
    log("Settings: " + file.string() + " is not a JSON object; using no settings from it");
    return;
  }
  // Numbers and booleans are turned into text by textValue, so every cached value is a string.
  // Nested objects, arrays and nulls are dropped one by one without rejecting the rest.
  for (const auto& [key, value] : json->items()) {
    if (value.is_string() || value.is_number() || value.is_boolean()) {
      s.values[key] = textValue(value);
    } else {
      // Only the key is named: values may be secret.
      log("Settings: ignoring \"" + key + "\" in " + file.string() + ": not a text");
    }
  }
}

std::string envName(const std::string& key) {
  std::string name = "TUOBI_";
  // Example: the key requestTimeout becomes TUOBI_REQUESTTIMEOUT. The cast to unsigned char keeps
  // toupper defined for bytes above 127.
  for (char c : key) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

std::optional<std::string> Settings::get(const std::string& key) {
  State& s = state();
  if (auto it = s.overrides.find(key); it != s.overrides.end()) return it->second;
  if (const char* env = std::getenv(envName(key).c_str())) return std::string(env);
  loadFile(s);
  if (auto it = s.values.find(key); it != s.values.end()) return it->second;
  return std::nullopt;
}

std::string Settings::get(const std::string& key, const std::string& fallback) {
  auto v = get(key);
  return v ? *v : fallback;
}

void Settings::set(const std::string& key, const std::string& value) { state().overrides[key] = value; }

void Settings::reset() { state() = State{}; }

}  // namespace base
