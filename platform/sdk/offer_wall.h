#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/json.h"

namespace sdk {

// What every offer-wall client stand-in shares: its network's name, the identifiers it was
// set up with, the user tag, a log of every call made to it, and test hooks that fire the
// callbacks and notifications its network would send. Each network is one process-wide
// client (`shared()`), as the networks' libraries are.
class OfferWall {
 public:
  explicit OfferWall(std::string name);
  virtual ~OfferWall();
  OfferWall(const OfferWall&) = delete;
  OfferWall& operator=(const OfferWall&) = delete;

  const std::string& name() const { return name_; }

  void setIdentifier(const std::string& key, const std::string& value) { identifiers_[key] = value; }
  std::optional<std::string> identifier(const std::string& key) const;
  const std::map<std::string, std::string>& identifiers() const { return identifiers_; }

  void setUserTag(const std::string& tag);
  const std::string& userTag() const { return userTag_; }

  // The call log, e.g. "prepare", "start", "pause"; `record` is for subclasses.
  void record(const std::string& call) { calls_.push_back(call); }
  const std::vector<std::string>& calls() const { return calls_; }
  int countOf(const std::string& call) const;

  // --- callbacks (the client side registers, tests fire) ---
  using Callback = std::function<void(const base::Json& args)>;
  void setCallback(const std::string& event, Callback callback) { callbacks_[event] = std::move(callback); }
  void clearCallbacks() { callbacks_.clear(); }
  // Runs the callback registered for `event`; false when there is none.
  bool fire(const std::string& event, const base::Json& args = nullptr);
  // Posts a notification of this network on base::NotificationCenter, this client as the object.
  void postNotification(const std::string& name, base::Json userInfo = nullptr);

  // The controller the wall shows over (or its root controller), as an opaque handle; the
  // client never keeps it alive.
  void setPresenter(std::weak_ptr<void> presenter) { presenter_ = std::move(presenter); }
  std::shared_ptr<void> presenter() const { return presenter_.lock(); }
  // Whether the wall is on screen (set by the show operations, cleared by the close hooks).
  bool isShowing() const { return showing_; }
  void setShowing(bool on) { showing_ = on; }

  // --- questions the client asks its delegate (the application key, a mode switch, ...) ---
  using Answer = std::function<base::Json()>;
  void setAnswer(const std::string& question, Answer answer) { answers_[question] = std::move(answer); }
  // The delegate's answer; null when nobody answers.
  base::Json ask(const std::string& question) const;
  // The presenting controller the delegate names when the client asks for one.
  using PresenterSource = std::function<std::shared_ptr<void>()>;
  void setPresenterSource(PresenterSource source) { presenterSource_ = std::move(source); }
  std::shared_ptr<void> askPresenter() const { return presenterSource_ ? presenterSource_() : nullptr; }

  void clearCallback(const std::string& event) { callbacks_.erase(event); }
  bool hasCallback(const std::string& event) const { return callbacks_.count(event) > 0; }

  // Back to the state of a fresh client (tests).
  virtual void reset();
  // Resets every client made so far.
  static void resetAll();

 protected:
  // Shows the wall over `presenter` and records `call`.
  void showOver(std::weak_ptr<void> presenter, const std::string& call);
  // Keeps a wall's show and dismiss blocks as the callbacks of two events; firing the dismiss
  // event runs its block once and drops both.
  void setBlocks(const std::string& shownEvent, std::function<void()> shown, const std::string& dismissedEvent,
                 std::function<void()> dismissed);

 private:
  std::string name_;
  std::map<std::string, std::string> identifiers_;
  std::string userTag_;
  std::vector<std::string> calls_;
  std::map<std::string, Callback> callbacks_;
  std::weak_ptr<void> presenter_;
  bool showing_ = false;
  std::map<std::string, Answer> answers_;
  PresenterSource presenterSource_;
};

// DianRu: prepared at launch with the application key; paused in the background and resumed
// when the application becomes active.
class DianRu : public OfferWall {
 public:
  static DianRu& shared();
  void prepare(const std::string& appKey);
  void pause();
  void resume();
  bool isPrepared() const { return prepared_; }
  bool isPaused() const { return paused_; }
  // The wall over the presenter.
  void showWall(std::weak_ptr<void> presenter);
  // Asks for the user's remaining points; the answer comes as kPointsAnswer.
  void requestRemainingPoints() { record("requestRemainingPoints"); }
  void reset() override;

  // Delegate callbacks (fire) and questions (ask).
  static constexpr const char* kDidClose = "didClose";
  static constexpr const char* kSpendResult = "spendResult";    // args: true / false
  static constexpr const char* kPointsAnswer = "pointsAnswer";  // args: the points, -1 on failure
  static constexpr const char* kAskAppKey = "appKey";
  static constexpr const char* kAskUserId = "userId";

 private:
  DianRu() : OfferWall("DianRu") {}
  bool prepared_ = false;
  bool paused_ = false;
};

// Qumi: started at launch with its application identifier, secret and channel.
class Qumi : public OfferWall {
 public:
  static constexpr int kChannel = 100055;
  static Qumi& shared();
  void start(const std::string& appId, const std::string& secret, int channel);
  bool isStarted() const { return started_; }
  int channel() const { return channel_; }
  void reset() override;

  static constexpr const char* kConnectSuccess = "QumiConnectSuccess";
  static constexpr const char* kConnectFailed = "QumiConnectFailed";

 private:
  Qumi() : OfferWall("Qumi") {}
  bool started_ = false;
  int channel_ = 0;
};

// YouMi: on a first launch it is handed the window for its full-screen presentation; the
// window stays an opaque handle here.
class YouMi : public OfferWall {
 public:
  static YouMi& shared();
  void setFullScreenWindow(std::weak_ptr<void> window);
  std::shared_ptr<void> fullScreenWindow() const { return window_.lock(); }
  void setUserId(const std::string& userTag);
  void setLocationEnabled(bool on);
  void setInAppStoreEnabled(bool on);
  void launch(const std::string& appId, const std::string& secret);
  void enablePointsManager();
  void enableWall();
  bool locationEnabled() const { return location_; }
  bool inAppStoreEnabled() const { return inAppStore_; }
  bool isLaunched() const { return launched_; }
  // The rewarded offers (or the recommendation wall): `shown` runs when the wall is on screen
  // (fire kOffersShown), `dismissed` once when it has gone (fire kOffersDismissed). The client
  // holds both blocks until then.
  void showOffers(bool rewarded, std::function<void()> shown, std::function<void()> dismissed);
  void showRecommendWall(std::function<void()> shown, std::function<void()> dismissed);
  void reset() override;

  static constexpr const char* kPointsNotification = "YouMiPointsManagerRecivedPointsNotification";
  static constexpr const char* kFreshPoints = "freshPoints";
  static constexpr const char* kPointList = "pointList";  // entries: kAmount, kUser, kProduct
  static constexpr const char* kAmount = "amount";
  static constexpr const char* kUser = "userID";
  static constexpr const char* kProduct = "productName";
  static constexpr const char* kOffersShown = "offersShown";
  static constexpr const char* kOffersDismissed = "offersDismissed";

 private:
  YouMi() : OfferWall("YouMi") {}
  std::weak_ptr<void> window_;
  bool location_ = false, inAppStore_ = true, launched_ = false;
};

}  // namespace sdk
