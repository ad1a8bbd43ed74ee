#include "platform/base/notification_center.h"

#include <algorithm>

namespace base {

NotificationCenter& NotificationCenter::defaultCenter() {
  // Never destroyed: observers that go away during process exit still remove themselves.
  static auto* center = new NotificationCenter;
  return *center;
}

ObserverToken NotificationCenter::addObserver(const void* observer, const std::string& name,
                                              std::function<void(const Notification&)> block) {
  auto entry = std::make_shared<Entry>();
  entry->token = nextToken_++;
  entry->observer = observer;
  entry->name = name;
  entry->block = std::move(block);
  entries_.push_back(entry);
  return entry->token;
}

void NotificationCenter::drop(const std::function<bool(const Entry&)>& match) {
  // Entries are marked first, so a post in progress skips them even though it holds them.
  std::vector<std::shared_ptr<Entry>> gone;
  for (auto& e : entries_) {
    if (match(*e)) {
      e->removed = true;
      gone.push_back(e);
    }
  }
  std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) { return e->removed; });
  // `gone` releases the blocks (and what they captured) after the list is consistent.
}

void NotificationCenter::removeObserver(const void* observer) {
  drop([observer](const Entry& e) { return e.observer == observer; });
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name) {
  drop([&](const Entry& e) { return e.observer == observer && e.name == name; });
}

void NotificationCenter::removeToken(ObserverToken token) {
  drop([token](const Entry& e) { return e.token == token; });
}

void NotificationCenter::post(const std::string& name, const void* object, Json userInfo) {
  const Notification note{name, object, std::move(userInfo)};
  // Deliver to the observers present now; ones removed meanwhile are skipped, ones added
  // meanwhile wait for the next post.
  std::vector<std::shared_ptr<Entry>> snapshot;
  for (const auto& e : entries_)
    if (e->name == name) snapshot.push_back(e);
  for (const auto& e : snapshot) {
    if (e->removed) continue;
    // The snapshot keeps the entry (and its block) alive even if the block removes itself.
    if (e->block) e->block(note);
  }
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e->name == name; }));
}

void NotificationCenter::reset() {
  drop([](const Entry&) { return true; });
}

}  // namespace base
