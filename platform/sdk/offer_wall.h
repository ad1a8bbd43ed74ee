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

  // Back to the state of a fresh client (tests).
  virtual void reset();
  // Resets every client made so far.
  static void resetAll();

 private:
  std::string name_;
  std::map<std::string, std::string> identifiers_;
  std::string userTag_;
  std::vector<std::string> calls_;
  std::map<std::string, Callback> callbacks_;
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
  void reset() override;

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
  void reset() override;

 private:
  YouMi() : OfferWall("YouMi") {}
  std::weak_ptr<void> window_;
};

}  // namespace sdk
