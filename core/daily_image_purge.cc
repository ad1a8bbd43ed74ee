/*
 * Runs the shared image cache's purge at most once per local calendar day. purgeImageCacheDaily
 * compares todayText with the day stored in the standard user defaults, clears the cache only when
 * the two differ, and then records today; saveTime and getTimeforKey wrap that one defaults entry.
 */
#include "core/daily_image_purge.h"

#include <ctime>

#include "platform/base/run_loop.h"
#include "platform/base/user_defaults.h"
#include "platform/ui/image_cache.h"

namespace {
constexpr const char* kDateKey = "date";
}  // namespace

std::string DailyImagePurge::todayText() {
  const auto seconds = static_cast<std::time_t>(base::now());
  std::tm local{};
  // localtime_r converts the clock's seconds in the local zone, so the day rolls over at local
  // midnight rather than UTC.
  localtime_r(&seconds, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
  return buf;
}

void DailyImagePurge::saveTime(const base::Value& value, const std::string& key) {
  base::UserDefaults::standard().setObject(key, value);
}

base::Value DailyImagePurge::getTimeforKey(const std::string& key) {
  return base::UserDefaults::standard().objectForKey(key);
}

void DailyImagePurge::purgeImageCacheDaily() {
  const std::string today = todayText();
  const base::Value stored = getTimeforKey(kDateKey);
  if (base::isEmptyValue(stored)) {
    saveTime(base::Json(today), kDateKey);
    return;
  }
  // A stored value that is not a string counts as another day, so it leads to a purge and is
  // overwritten with today.
  if (stored->is_string() && stored->get<std::string>() == today) return;
  auto& cache = ui::ImageCache::shared();
  cache.clearDisk();
  cache.clearMemory();
  saveTime(base::Json(today), kDateKey);
}
