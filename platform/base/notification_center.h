#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/json.h"

namespace base {

struct Notification {
  std::string name;
  const void* object = nullptr;  // the sender, or null
  Json userInfo;                 // null when none
};

using ObserverToken = std::uint64_t;

// Observe by name, post with user info, remove an observer. Observers run
// synchronously on the main thread, in the order they were added.
class NotificationCenter {
 public:
  static NotificationCenter& defaultCenter();

  // `observer` identifies the owner so removeObserver(owner) drops all of its blocks.
  ObserverToken addObserver(const void* observer, const std::string& name,
                            std::function<void(const Notification&)> block);
  void removeObserver(const void* observer);  // every name
  void removeObserver(const void* observer, const std::string& name);
  void removeToken(ObserverToken token);
  void post(const std::string& name, const void* object = nullptr, Json userInfo = nullptr);
  std::size_t observerCount(const std::string& name) const;
  void reset();  // tests
};

}  // namespace base
