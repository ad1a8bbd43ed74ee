/*
 * Implements the remaining networks on the OfferWall base: class-level clients reached through
 * shared() singletons that are never deleted, and wall objects that callers construct and own.
 * Most operations store their arguments as identifiers or the user tag and append their name to
 * the call log; because setUserTag logs itself, an operation that takes a user tag leaves
 * "setUserTag" before its own entry. Adwo keeps its own list of (event, target, action)
 * registrations instead of the base callbacks. ZhiMengWall and YijifenScoreWall hand a shared
 * pointer to themselves to their client's shown_, which keeps them alive while shown.
 */
#include "platform/sdk/offer_walls.h"

#include <algorithm>

namespace sdk {

// ---------------------------------------------------------------- Adwo

Adwo& Adwo::shared() {
  static Adwo* client = new Adwo();  // lives for the process, like the network's library
  return *client;
}

void Adwo::registerEvent(Event event, const void* target, std::function<void()> action) {
  // Dropping any earlier entry first keeps at most one registration per event and target;
  // re-registering replaces the action and moves it to the end of the order.
  unregisterEvent(event, target);
  registrations_.push_back({event, target, std::move(action)});
  record("registerEvent");
}

void Adwo::unregisterEvent(Event event, const void* target) {
  // Removes every match; does nothing when there is none.
  std::erase_if(registrations_, [&](const Registration& r) { return r.event == event && r.target == target; });
}

bool Adwo::isRegistered(Event event, const void* target) const {
  return std::any_of(registrations_.begin(), registrations_.end(),
                     [&](const Registration& r) { return r.event == event && r.target == target; });
}

int Adwo::registrationCount(Event event) const {
  return static_cast<int>(std::count_if(registrations_.begin(), registrations_.end(),
                                        [&](const Registration& r) { return r.event == event; }));
}

int Adwo::post(Event event) {
  std::vector<std::function<void()>> actions;  // an action may change the registrations
  for (const auto& r : registrations_) {
    // Empty actions are skipped and not counted: two registered targets, one of them with an empty
    // action, make post answer 1.
    if (r.event == event && r.action) actions.push_back(r.action);
  }
  // Runs the snapshot, so a target registered during post is not heard this time, while one
  // unregistered by an earlier action still runs.
  for (const auto& action : actions) action();
  return static_cast<int>(actions.size());
}

void Adwo::setKeywords(std::vector<std::string> keywords) {
  keywords_ = std::move(keywords);
  record("setKeywords");
}

bool Adwo::presentWall(const std::string& publisherId, std::weak_ptr<void> presenter) {
  setIdentifier("publisherId", publisherId);
  showOver(std::move(presenter), "presentWall");
  // showOver has already logged "presentWall" and stored the presenter; on a false answer only the
  // showing flag is undone. With setPresentAnswer(false) the call answers false, isShowing() is
  // false, and the log still ends with "presentWall".
  if (!presentAnswer_) setShowing(false);
  return presentAnswer_;
}

std::int64_t Adwo::currentPoints() {
  // Each read is logged, so countOf("currentPoints") counts the reads.
  record("currentPoints");
  return points_;
}

std::string Adwo::summaryText() {
  record("summaryText");
  return summary_;
}

void Adwo::reset() {
  OfferWall::reset();
  registrations_.clear();
  lastError_ = 0;
  keywords_.clear();
  // Back to the default answer true, so presentWall succeeds again after a reset.
  presentAnswer_ = true;
  points_ = 0;
  summary_.clear();
}

// ---------------------------------------------------------------- DianJoy, Miidi, Waps

DianJoy& DianJoy::shared() {
  static DianJoy* client = new DianJoy();
  return *client;
}

void DianJoy::startSession(const std::string& appId, const std::string& userTag) {
  setIdentifier("appId", appId);
  // The log gains "setUserTag" then "startSession".
  setUserTag(userTag);
  record("startSession");
}

Miidi& Miidi::shared() {
  static Miidi* client = new Miidi();
  return *client;
}

void Miidi::setUp(const std::string& appId, const std::string& secret) {
  setIdentifier("appId", appId);
  setIdentifier("secret", secret);
  record("setUp");
}

// Leaves only "setUserTag" in the log; no "setUserId" entry is recorded.
void Miidi::setUserId(const std::string& userTag) { setUserTag(userTag); }

Waps& Waps::shared() {
  static Waps* client = new Waps();
  return *client;
}

void Waps::connect(const std::string& appId, const std::string& channel, const std::string& userTag) {
  setIdentifier("appId", appId);
  setIdentifier("channel", channel);
  setUserTag(userTag);
  record("connect");
}

std::string Waps::onlineConfig(const std::string& key) const {
  auto it = config_.find(key);
  // An absent key and a key set to "" answer the same.
  return it == config_.end() ? std::string() : it->second;
}

void Waps::reset() {
  OfferWall::reset();
  config_.clear();
}

// ---------------------------------------------------------------- ZhiMeng

ZhiMeng& ZhiMeng::shared() {
  static ZhiMeng* client = new ZhiMeng();
  return *client;
}

void ZhiMeng::connect(const std::string& appId, const std::string& userTag) {
  setIdentifier("appId", appId);
  setUserTag(userTag);
  record("connect");
}

void ZhiMeng::reset() {
  OfferWall::reset();
  // Releases the client's hold on the shown wall; a caller that still holds it keeps it alive.
  shown_.reset();
}

std::shared_ptr<ZhiMengWall> ZhiMengWall::make() {
  // The "newWall" entry goes to the client's log; the wall object has no log of its own.
  ZhiMeng::shared().record("newWall");
  return std::make_shared<ZhiMengWall>();
}

void ZhiMengWall::showWall(std::weak_ptr<void> presenter, bool position) {
  position_ = position;
  auto& client = ZhiMeng::shared();
  // shared_from_this needs the wall to be owned by a shared_ptr already (as make() arranges); this
  // replaces any earlier shown wall, which goes away if nobody else holds it.
  client.shown_ = shared_from_this();
  // The presenter, showing flag and "showWall" entry land on the client, not on the wall object.
  client.showOver(std::move(presenter), "showWall");
}

// ---------------------------------------------------------------- Jupeng, Yijifen

Jupeng& Jupeng::shared() {
  static Jupeng* client = new Jupeng();
  return *client;
}

void Jupeng::launchConfig(const std::string& appId, const std::string& secret) {
  setIdentifier("appId", appId);
  setIdentifier("secret", secret);
  record("launchConfig");
}

void Jupeng::setServerUserId(const std::string& userTag) { setUserTag(userTag); }

void Jupeng::showOffers(std::weak_ptr<void> presenter, std::function<void()> shown, std::function<void()> dismissed) {
  // Unlike YouMi, the presenter is stored too, and the log gets "showOffers" from showOver.
  setBlocks(kShown, std::move(shown), kDismissed, std::move(dismissed));
  showOver(std::move(presenter), "showOffers");
}

Yijifen& Yijifen::shared() {
  static Yijifen* client = new Yijifen();
  return *client;
}

void Yijifen::setUserSettings(const std::string& appId, const std::string& developerId, const std::string& appKey,
                              const std::string& channel, const std::string& cooperation) {
  setIdentifier("appId", appId);
  setIdentifier("developerId", developerId);
  setIdentifier("appKey", appKey);
  setIdentifier("channel", channel);
  // The cooperation value becomes the user tag.
  setUserTag(cooperation);
  record("setUserSettings");
}

void Yijifen::reset() {
  OfferWall::reset();
  // New score walls answer canShow() true again after a reset.
  mayShow_ = true;
  shown_.reset();
}

void YijifenScoreWall::presentFrom(std::weak_ptr<void> presenter, bool animated) {
  // The client holds this wall while it is presented; the presenter, showing flag and log entry go
  // to the score wall's own record, not to Yijifen's.
  Yijifen::shared().shown_ = shared_from_this();
  showOver(std::move(presenter), animated ? "presentFrom(animated)" : "presentFrom");
}

// ---------------------------------------------------------------- wall objects

DomobManager::DomobManager(const std::string& publisherId, const std::string& userTag) : OfferWall("Domob") {
  setIdentifier("publisherId", publisherId);
  // The constructor already leaves "setUserTag" in this wall's log.
  setUserTag(userTag);
}

void DomobManager::setInAppStoreSheetEnabled(bool on) {
  storeSheet_ = on;
  record("setInAppStoreSheetEnabled");
}

void DomobManager::presentOfferWall(std::weak_ptr<void> presenter, int type) {
  type_ = type;
  showOver(std::move(presenter), "presentOfferWall");
}

GuoMobWall::GuoMobWall(const std::string& appKey) : OfferWall("GuoMob") { setIdentifier("appKey", appKey); }

void GuoMobWall::requestWall(bool rewarded, bool horizontal) {
  rewarded_ = rewarded;
  // Only stores the options and logs; the showing flag is unchanged until presentFrom.
  horizontal_ = horizontal;
  record("requestWall");
}

void GuoMobWall::presentFrom(std::weak_ptr<void> presenter, bool animated) {
  showOver(std::move(presenter), animated ? "presentFrom(animated)" : "presentFrom");
}

LimeiWall::LimeiWall(const std::string& adUnitId, int adType, std::weak_ptr<void> rootController, base::Json userInfo)
    : OfferWall("Limei"), adType_(adType), userInfo_(std::move(userInfo)) {
  setIdentifier("adUnitId", adUnitId);
  // The root controller is stored as presenter without marking the wall as showing.
  setPresenter(std::move(rootController));
  // The user tag is taken only when userInfo is an object whose kAccountNameKey entry is a string;
  // otherwise the tag stays empty and no "setUserTag" is logged.
  if (userInfo_.is_object()) {
    auto it = userInfo_.find(kAccountNameKey);
    if (it != userInfo_.end() && it->is_string()) setUserTag(it->get<std::string>());
  }
}

MobiSageWall::MobiSageWall(const std::string& publisherId, const std::string& userTag) : OfferWall("MobiSage") {
  setIdentifier("publisherId", publisherId);
  setUserTag(userTag);
}

bool MobiSageWall::onlineSwitch(const std::string& name, bool defaultValue) {
  // Logged on every query, including those that fall back to defaultValue.
  record("onlineSwitch");
  auto it = switches_.find(name);
  return it == switches_.end() ? defaultValue : it->second;
}

void MobiSageWall::present() {
  // Marks the wall as showing and leaves the presenter as it was.
  setShowing(true);
  record("present");
}

MopanWall::MopanWall(const std::string& appId, const std::string& secret) : OfferWall("Mopan") {
  setIdentifier("appId", appId);
  setIdentifier("secret", secret);
}

// The points user identifier becomes the user tag, logging "setUserTag".
QumiWall::QumiWall(const std::string& pointsUserId) : OfferWall("QumiWall") { setUserTag(pointsUserId); }

const std::vector<std::string>& QumiWall::pointsEvents() {
  // Built once on first call; the returned reference stays valid for the process.
  static const std::vector<std::string> events = {"getPointsSuccess",    "getPointsFailed",      "checkPointsSuccess",
                                                  "checkPointsFailed",   "consumePointsSuccess", "consumePointsFailed",
                                                  "appendPointsSuccess", "appendPointsFailed"};
  return events;
}

CoolAdWall::CoolAdWall(const std::string& appId, const std::string& secret) : OfferWall("CoolAd") {
  setIdentifier("appId", appId);
  setIdentifier("secret", secret);
}

}  // namespace sdk
