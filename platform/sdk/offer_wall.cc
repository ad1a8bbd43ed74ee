#include "platform/sdk/offer_wall.h"

#include <algorithm>

#include "platform/base/notification_center.h"

namespace sdk {

namespace {
std::vector<OfferWall*>& registry() {
  static std::vector<OfferWall*> walls;
  return walls;
}
}  // namespace

OfferWall::OfferWall(std::string name) : name_(std::move(name)) { registry().push_back(this); }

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
  return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
}

bool OfferWall::fire(const std::string& event, const base::Json& args) {
  auto it = callbacks_.find(event);
  if (it == callbacks_.end() || !it->second) return false;
  auto callback = it->second;  // the callback may replace itself
  callback(args);
  return true;
}

void OfferWall::postNotification(const std::string& name, base::Json userInfo) {
  base::NotificationCenter::defaultCenter().post(name, this, std::move(userInfo));
}

void OfferWall::reset() {
  identifiers_.clear();
  userTag_.clear();
  calls_.clear();
  callbacks_.clear();
}

void OfferWall::resetAll() {
  for (auto* wall : registry()) wall->reset();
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

void DianRu::reset() {
  OfferWall::reset();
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

void YouMi::reset() {
  OfferWall::reset();
  window_.reset();
}

}  // namespace sdk
