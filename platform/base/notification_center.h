#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

 private:
  struct Entry {
    ObserverToken token = 0;
    const void* observer = nullptr;
    std::string name;
    std::function<void(const Notification&)> block;
    bool removed = false;
  };
  void drop(const std::function<bool(const Entry&)>& match);
  std::vector<std::shared_ptr<Entry>> entries_;
  ObserverToken nextToken_ = 1;
};

}  // namespace base
