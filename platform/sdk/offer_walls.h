#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdk/offer_wall.h"

// The offer-wall networks besides the three that start-up sets up (offer_wall.h). Each stand-in
// records the calls made to it and offers the hooks its network would use: callbacks to its
// delegate (fire), questions to its delegate (ask), notifications (postNotification) and
// blocks. Class-level clients are process-wide (`shared()`); wall objects belong to whoever
// made them.
namespace sdk {

// ---------------------------------------------------------------- class-level clients

// Adwo: objects register for its five events by target; every registered target hears an event.
class Adwo : public OfferWall {
 public:
  enum Event { Login, Dismissed, PointsConsumed, PointsRefreshed, SummaryReady };
  static Adwo& shared();

  void registerEvent(Event event, const void* target, std::function<void()> action);
  void unregisterEvent(Event event, const void* target);
  bool isRegistered(Event event, const void* target) const;
  int registrationCount(Event event) const;
  // Runs the action of every registered target, oldest first; answers how many ran (test hook).
  int post(Event event);

  // The code of the last operation's error (0: none); tests set it.
  int lastError() const { return lastError_; }
  void setLastError(int code) { lastError_ = code; }
  void setKeywords(std::vector<std::string> keywords);
  const std::vector<std::string>& keywords() const { return keywords_; }
  // Presents the wall over `presenter`; answers what setPresentAnswer set (default YES).
  bool presentWall(const std::string& publisherId, std::weak_ptr<void> presenter);
  void setPresentAnswer(bool ok) { presentAnswer_ = ok; }
  std::int64_t currentPoints();
  void setPoints(std::int64_t points) { points_ = points; }
  std::string summaryText();
  void setSummary(std::string text) { summary_ = std::move(text); }
  void requestSummaryMessage() { record("requestSummaryMessage"); }
  void reset() override;

 private:
  Adwo() : OfferWall("Adwo") {}
  struct Registration {
    Event event;
    const void* target;
    std::function<void()> action;
  };
  std::vector<Registration> registrations_;
  int lastError_ = 0;
  std::vector<std::string> keywords_;
  bool presentAnswer_ = true;
  std::int64_t points_ = 0;
  std::string summary_;
};

// DianJoy: a session with the application identifier and the user tag; four notifications.
class DianJoy : public OfferWall {
 public:
  static DianJoy& shared();
  void startSession(const std::string& appId, const std::string& userTag);
  void showWall(std::weak_ptr<void> presenter) { showOver(std::move(presenter), "showWall"); }

  static constexpr const char* kConnectSuccess = "DianJoyConnectSuccess";
  static constexpr const char* kConnectFailed = "DianJoyConnectFailed";
  static constexpr const char* kWallOpened = "DianJoyWallOpened";
  static constexpr const char* kWallWillClose = "DianJoyWallWillClose";
  static constexpr const char* kPointsAnswer = "pointsAnswer";  // callback, args: the report

 private:
  DianJoy() : OfferWall("DianJoy") {}
};

// Miidi: set up with identifier and secret, then the user identifier; shows over a presenter,
// which is also its delegate.
class Miidi : public OfferWall {
 public:
  static Miidi& shared();
  void setUp(const std::string& appId, const std::string& secret);
  void setUserId(const std::string& userTag);
  void show(std::weak_ptr<void> presenter) { showOver(std::move(presenter), "show"); }

  static constexpr const char* kClosed = "closed";
  static constexpr const char* kOffersResponse = "offersResponse";  // the one-argument callback
  static constexpr const char* kOffersShown = "offersShown";
  static constexpr const char* kPointsResponse = "pointsResponse";

 private:
  Miidi() : OfferWall("Miidi") {}
};

// Waps: connects with identifier, channel and user tag; online configuration items.
class Waps : public OfferWall {
 public:
  static Waps& shared();
  void connect(const std::string& appId, const std::string& channel, const std::string& userTag);
  void requestPoints() { record("requestPoints"); }
  void showOffers(std::weak_ptr<void> presenter) { showOver(std::move(presenter), "showOffers"); }
  // An item of the online configuration ("" when absent); tests set them.
  std::string onlineConfig(const std::string& key) const;
  void setOnlineConfig(const std::string& key, const std::string& value) { config_[key] = value; }
  void reset() override;

  static constexpr const char* kConnectSuccess = "WAPS_CONNECT_SUCCESS";
  static constexpr const char* kConnectFailed = "WAPS_CONNECT_FAILED";
  static constexpr const char* kOfferClosed = "WAPS_OFFER_CLOSED";

 private:
  Waps() : OfferWall("Waps") {}
  std::map<std::string, std::string> config_;
};

class ZhiMengWall;

// ZhiMeng: connects with identifier and user tag; each opening makes a new wall object, which
// the client keeps while it shows.
class ZhiMeng : public OfferWall {
 public:
  static ZhiMeng& shared();
  void connect(const std::string& appId, const std::string& userTag);
  const std::shared_ptr<ZhiMengWall>& shownWall() const { return shown_; }
  void reset() override;

  static constexpr const char* kWallClosed = "ZhiMengWallClosed";

 private:
  friend class ZhiMengWall;
  ZhiMeng() : OfferWall("ZhiMeng") {}
  std::shared_ptr<ZhiMengWall> shown_;
};

class ZhiMengWall : public std::enable_shared_from_this<ZhiMengWall> {
 public:
  static std::shared_ptr<ZhiMengWall> make();
  void showWall(std::weak_ptr<void> presenter, bool position);
  bool position() const { return position_; }

 private:
  bool position_ = false;
};

// Jupeng: configuration launched with identifier and secret; the wall takes two blocks.
class Jupeng : public OfferWall {
 public:
  static Jupeng& shared();
  void launchConfig(const std::string& appId, const std::string& secret);
  void setServerUserId(const std::string& userTag);
  void showOffers(std::weak_ptr<void> presenter, std::function<void()> shown, std::function<void()> dismissed);

  static constexpr const char* kShown = "shown";
  static constexpr const char* kDismissed = "dismissed";

 private:
  Jupeng() : OfferWall("Jupeng") {}
};

class YijifenScoreWall;

// Yijifen: shared user settings, a start object asked for its start data, and a score-wall
// controller made at each opening (kept by the client while presented).
class Yijifen : public OfferWall {
 public:
  static Yijifen& shared();
  void setUserSettings(const std::string& appId, const std::string& developerId, const std::string& appKey,
                       const std::string& channel, const std::string& cooperation);
  // Makes a start object and asks it for its start data.
  void requestStartData() { record("requestStartData"); }
  // Whether new score walls say they may be shown (tests set it; default yes).
  void setWallMayShow(bool on) { mayShow_ = on; }
  const std::shared_ptr<YijifenScoreWall>& shownWall() const { return shown_; }
  void reset() override;

 private:
  friend class YijifenScoreWall;
  Yijifen() : OfferWall("Yijifen") {}
  bool mayShow_ = true;
  std::shared_ptr<YijifenScoreWall> shown_;
};

class YijifenScoreWall : public OfferWall, public std::enable_shared_from_this<YijifenScoreWall> {
 public:
  YijifenScoreWall() : OfferWall("YijifenScoreWall") {}
  bool canShow() const { return Yijifen::shared().mayShow_; }
  // Presented modally over `presenter`; the client keeps it while it is up.
  void presentFrom(std::weak_ptr<void> presenter, bool animated);

  static constexpr const char* kOpened = "opened";
  static constexpr const char* kClosed = "closed";
};

// ---------------------------------------------------------------- wall objects

// Domob's wall manager: asks the network whether the wall is enabled; the answer comes back.
class DomobManager : public OfferWall {
 public:
  DomobManager(const std::string& publisherId, const std::string& userTag);
  void setInAppStoreSheetEnabled(bool on);
  bool inAppStoreSheetEnabled() const { return storeSheet_; }
  void checkOfferWallEnabled() { record("checkOfferWallEnabled"); }  // answer: kEnableAnswer
  void presentOfferWall(std::weak_ptr<void> presenter, int type);
  int wallType() const { return type_; }

  static constexpr const char* kEnableAnswer = "enableAnswer";  // args: true / false
  static constexpr const char* kLoadStarted = "loadStarted";
  static constexpr const char* kLoadFinished = "loadFinished";
  static constexpr const char* kLoadFailed = "loadFailed";
  static constexpr const char* kWillPresent = "willPresent";
  static constexpr const char* kClosed = "closed";

 private:
  bool storeSheet_ = true;
  int type_ = 0;
};

// GuoMob's wall controller.
class GuoMobWall : public OfferWall {
 public:
  explicit GuoMobWall(const std::string& appKey);
  void setPointsRefreshInterval(double seconds) { interval_ = seconds; }
  double pointsRefreshInterval() const { return interval_; }
  void setStatusBarHidden(bool on) { statusBarHidden_ = on; }
  bool statusBarHidden() const { return statusBarHidden_; }
  void setOtherId(const std::string& userTag) { setUserTag(userTag); }
  void requestWall(bool rewarded, bool horizontal);
  bool rewarded() const { return rewarded_; }
  bool horizontal() const { return horizontal_; }
  void presentFrom(std::weak_ptr<void> presenter, bool animated);

  static constexpr const char* kLoadResult = "loadResult";  // args: true / false
  static constexpr const char* kLoadFailed = "loadFailed";
  static constexpr const char* kBack = "back";
  static constexpr const char* kDownloadTapped = "downloadTapped";

 private:
  double interval_ = 0;
  bool statusBarHidden_ = true, rewarded_ = false, horizontal_ = true;
};

// Limei's wall: asked for its ad; the delegate places it when the ad has arrived.
class LimeiWall : public OfferWall {
 public:
  static constexpr const char* kAccountNameKey = "LmAccountName";
  LimeiWall(const std::string& adUnitId, int adType, std::weak_ptr<void> rootController, base::Json userInfo);
  int adType() const { return adType_; }
  const base::Json& userInfo() const { return userInfo_; }
  void requestAd() { record("requestAd"); }

  static constexpr const char* kAdReceived = "adReceived";
  static constexpr const char* kPresentingScreen = "presentingScreen";
  static constexpr const char* kLeavingApplication = "leavingApplication";
  static constexpr const char* kDismissed = "dismissed";

 private:
  int adType_;
  base::Json userInfo_;
};

// MobiSage's wall controller, with its online switches.
class MobiSageWall : public OfferWall {
 public:
  MobiSageWall(const std::string& publisherId, const std::string& userTag);
  // The online switch's value, else the default (tests set switches).
  bool onlineSwitch(const std::string& name, bool defaultValue);
  void setSwitch(const std::string& name, bool on) { switches_[name] = on; }
  void presentFrom(std::weak_ptr<void> presenter) { showOver(std::move(presenter), "presentFrom"); }
  void present();  // the form without a controller

  static constexpr const char* kLoadStarted = "loadStarted";
  static constexpr const char* kLoadFinished = "loadFinished";
  static constexpr const char* kLoadFailed = "loadFailed";  // args: the error text
  static constexpr const char* kClosed = "closed";

 private:
  std::map<std::string, bool> switches_;
};

class MobiSagePoster : public OfferWall {
 public:
  explicit MobiSagePoster(int adSize) : OfferWall("MobiSagePoster"), adSize_(adSize) {}
  int adSize() const { return adSize_; }

 private:
  int adSize_;
};

class MopanWall : public OfferWall {
 public:
  MopanWall(const std::string& appId, const std::string& secret);
  void setCustomUserId(const std::string& userTag) { setUserTag(userTag); }
  void showAppOffers() { setShowing(true), record("showAppOffers"); }

  static constexpr const char* kLoadStarted = "loadStarted";
  static constexpr const char* kClosed = "closed";
  static constexpr const char* kShowFailed = "showFailed";
};

class QumiWall : public OfferWall {
 public:
  explicit QumiWall(const std::string& pointsUserId);
  void setStatusBarHiddenWhileShowing(bool on) { statusBarHidden_ = on; }
  bool statusBarHiddenWhileShowing() const { return statusBarHidden_; }
  void present() { setShowing(true), record("present"); }

  static constexpr const char* kDismissed = "dismissed";
  static constexpr const char* kLoadFailed = "loadFailed";
  // The eight points callbacks.
  static const std::vector<std::string>& pointsEvents();

 private:
  bool statusBarHidden_ = false;
};

class CoolAdWall : public OfferWall {
 public:
  CoolAdWall(const std::string& appId, const std::string& secret);
  void setWallColor(int color) { color_ = color; }
  int wallColor() const { return color_; }
  void setDeveloperUserId(const std::string& userTag) { setUserTag(userTag); }
  void showWall(std::weak_ptr<void> presenter) { showOver(std::move(presenter), "showWall"); }

  static constexpr const char* kDismissed = "dismissed";
  static constexpr const char* kScoreAnswer = "scoreAnswer";
  static constexpr const char* kSpendSuccess = "spendSuccess";
  static constexpr const char* kSpendFailed = "spendFailed";
  static constexpr const char* kLotteryAnswer = "lotteryAnswer";
  static constexpr const char* kLotteryCheckFailed = "lotteryCheckFailed";  // args: {"domain": ...}
  static constexpr const char* kAskLogMode = "logMode";
  static constexpr const char* kAskTestMode = "testMode";

 private:
  int color_ = -1;
};

}  // namespace sdk
