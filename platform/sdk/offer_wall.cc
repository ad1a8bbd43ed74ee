/*
 * Carries the client record shared by every offer-wall network and the DianRu, Qumi and YouMi
 * clients built on it. A process-wide registry lists each live OfferWall: the constructor adds it
 * and the destructor removes it, so resetAll can reach every wall. Most operations store their
 * arguments as identifiers, the user tag or flags, then append their name to the call log. Each
 * subclass reset first runs OfferWall::reset and then restores its own defaults. setBlocks turns a
 * show/dismiss pair into two event callbacks that firing the dismiss event removes.
 */
#include "platform/sdk/offer_wall.h"

#include <algorithm>

#include "platform/base/notification_center.h"

namespace sdk {

namespace {
// A function-local static is built on first use, so the registry exists before any wall's
// constructor pushes into it, even for walls made during static initialisation.
std::vector<OfferWall*>& registry() {
  static std::vector<OfferWall*> walls;
  return walls;
}
}  // namespace

OfferWall::OfferWall(std::string name) : name_(std::move(name)) { registry().push_back(this); }

// std::erase drops every entry equal to this, so the registry never keeps a pointer to a destroyed
// wall.
OfferWall::~OfferWall() { std::erase(registry(), this); }

std::optional<std::string> OfferWall::identifier(const std::string& key) const {
  auto it = identifiers_.find(key);
  if (it == identifiers_.end()) return std::nullopt;
  return it->second;
}

void OfferWall::setUserTag(const std::string& tag) {
  userTag_ = tag;
  record("setUserTag");
}

int OfferWall::countOf(const std::string& call) const {
  // Counts exact matches only: "showOffers(unrewarded)" is not counted as "showOffers".
  return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
}

bool OfferWall::fire(const std::string& event, const base::Json& args) {
  auto it = callbacks_.find(event);
  // An event registered with an empty function counts as having no callback and answers false.
  if (it == callbacks_.end() || !it->second) return false;
  auto callback = it->second;  // the callback may replace itself
  callback(args);
  return true;
}

void OfferWall::postNotification(const std::string& name, base::Json userInfo) {
  base::NotificationCenter::defaultCenter().post(name, this, std::move(userInfo));
}

base::Json OfferWall::ask(const std::string& question) const {
  auto it = answers_.find(question);
  if (it == answers_.end() || !it->second) return nullptr;
  return it->second();
}

// name_ and the wall's place in the registry stay as they are; only per-client state returns to
// its defaults.
void OfferWall::reset() {
  identifiers_.clear();
  userTag_.clear();
  calls_.clear();
  callbacks_.clear();
  presenter_.reset();
  showing_ = false;
  answers_.clear();
  presenterSource_ = nullptr;
}

void OfferWall::showOver(std::weak_ptr<void> presenter, const std::string& call) {
  setPresenter(std::move(presenter));
  showing_ = true;
  record(call);
}

void OfferWall::setBlocks(const std::string& shownEvent, std::function<void()> shown, const std::string& dismissedEvent,
                          std::function<void()> dismissed) {
  setCallback(shownEvent, [shown = std::move(shown)](const base::Json&) {
    if (shown) shown();
  });
  setCallback(dismissedEvent, [this, shownEvent, dismissedEvent, dismissed = std::move(dismissed)](const base::Json&) {
    // showing_ is cleared before the block runs, so the block already sees the wall as closed.
    showing_ = false;
    // The blocks run once; dropping them lets go of what they hold.
    auto block = dismissed;
    // Both events are cleared before the block runs, so a block that opens the wall again
    // registers fresh blocks that are not wiped afterwards.
    clearCallback(shownEvent);
    clearCallback(dismissedEvent);
    if (block) block();
  });
}

void OfferWall::resetAll() {
  // A reset may let go of wall objects a client keeps (their destructors leave the registry).
  const std::vector<OfferWall*> walls = registry();
  // Iterates the copy and resets a wall only if it is still registered, so a wall destroyed by an
  // earlier wall's reset is never touched.
  for (auto* wall : walls) {
    if (std::find(registry().begin(), registry().end(), wall) != registry().end()) wall->reset();
  }
}

DianRu& DianRu::shared() {
  static DianRu* client = new DianRu();  // lives for the process, like the network's library
  return *client;
}

void DianRu::prepare(const std::string& appKey) {
  setIdentifier("appKey", appKey);
  prepared_ = true;
  record("prepare");
}

void DianRu::pause() {
  paused_ = true;
  record("pause");
}

void DianRu::resume() {
  paused_ = false;
  record("resume");
}

void DianRu::showWall(std::weak_ptr<void> presenter) { showOver(std::move(presenter), "showWall"); }

void DianRu::reset() {
  OfferWall::reset();
  // Chained assignment: both flags become false.
  prepared_ = paused_ = false;
}

Qumi& Qumi::shared() {
  static Qumi* client = new Qumi();
  return *client;
}

void Qumi::start(const std::string& appId, const std::string& secret, int channel) {
  setIdentifier("appId", appId);
  setIdentifier("secret", secret);
  channel_ = channel;
  started_ = true;
  record("start");
}

void Qumi::reset() {
  OfferWall::reset();
  started_ = false;
  channel_ = 0;
}

YouMi& YouMi::shared() {
  static YouMi* client = new YouMi();
  return *client;
}

void YouMi::setFullScreenWindow(std::weak_ptr<void> window) {
  window_ = std::move(window);
  record("setFullScreenWindow");
}

void YouMi::setUserId(const std::string& userTag) {
  // setUserTag logs "setUserTag" too, so the log gains "setUserTag" then "setUserId".
  setUserTag(userTag);
  record("setUserId");
}

void YouMi::setLocationEnabled(bool on) {
  location_ = on;
  record("setLocationEnabled");
}

void YouMi::setInAppStoreEnabled(bool on) {
  inAppStore_ = on;
  record("setInAppStoreEnabled");
}

void YouMi::launch(const std::string& appId, const std::string& secret) {
  setIdentifier("appId", appId);
  setIdentifier("secret", secret);
  launched_ = true;
  record("launch");
}

void YouMi::enablePointsManager() { record("enablePointsManager"); }

void YouMi::enableWall() { record("enableWall"); }

void YouMi::showOffers(bool rewarded, std::function<void()> shown, std::function<void()> dismissed) {
  setBlocks(kOffersShown, std::move(shown), kOffersDismissed, std::move(dismissed));
  // Marks the wall as showing without touching the presenter, unlike showOver; the shown block
  // runs only when kOffersShown is fired.
  setShowing(true);
  record(rewarded ? "showOffers" : "showOffers(unrewarded)");
}

void YouMi::showRecommendWall(std::function<void()> shown, std::function<void()> dismissed) {
  // Uses the same two events as showOffers, so opening either replaces the blocks the other left.
  setBlocks(kOffersShown, std::move(shown), kOffersDismissed, std::move(dismissed));
  setShowing(true);
  record("showRecommendWall");
}

void YouMi::reset() {
  OfferWall::reset();
  window_.reset();
  location_ = false;
  // inAppStore_ goes back to true, matching its initial value, not to false like the other flags.
  inAppStore_ = true;
  launched_ = false;
}

}  // namespace sdk
