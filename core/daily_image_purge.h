#pragma once

#include <string>

#include "platform/base/json.h"

// The once-a-day purge of the shared image cache that the task cell and the task detail screen
// run as they show a record: the day of the last purge lives in the user defaults under "date"
// as "yyyy-MM-dd", so the two agree on the day.
class DailyImagePurge {
 public:
  // Today as "yyyy-MM-dd" (calendar year) in local time, by the run loop's clock.
  static std::string todayText();

  // One user-defaults entry.
  static void saveTime(const base::Value& value, const std::string& key);
  static base::Value getTimeforKey(const std::string& key);

  // First run: only records today. A stored day other than today: clears the image cache (disk
  // and memory) and records today. Today already stored: nothing.
  static void purgeImageCacheDaily();
};
