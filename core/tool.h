#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/app_delegate_base.h"
#include "core/base_model.h"
#include "core/request.h"
#include "platform/base/json.h"

namespace ui {
class ViewController;
}  // namespace ui

// How a value becomes a stored text preference. Every object setter of Tool reads its value
// so, whatever answer or screen the value comes from; nothing else decides what such a key holds:
//   - absent or JSON null: Absent (the setter removes the key);
//   - a text of at most kMaxBytes bytes: Text, unchanged (the empty text and "(null)" included);
//   - a whole number: Text, its decimal digits;
//   - anything else (a longer text, an object, a list, true/false, a fraction): Refused. The
//     setter logs it by its kind, length and first bytes (base::excerptOf, never all of it), and
//     the stored value stays.
struct PreferenceText {
  enum class Kind { Absent, Text, Refused };
  // The longest text kept: far above any real identifier, account, address, QQ group or
  // download address, far below what would swell the preferences file, a label, and every
  // request that carries the value: the bound of a title an answer brings (1,024 bytes).
  static constexpr std::size_t kMaxBytes = TextBound::kTitle;

  Kind kind = Kind::Absent;
  std::string text;  // for Kind::Text: what is stored

  // `value` is read where it is, never copied.
  static PreferenceText read(base::ValueRef value);
  bool isRefused() const { return kind == Kind::Refused; }
};

// The client's service utilities: identity, stored preferences, validators, service requests
// and page URLs. Class operations only; Tool owns nothing.
class Tool {
 public:
  Tool() = delete;

  // ---- shared state and requests ----
  static std::shared_ptr<AppDelegateBase> appDlg();  // never null
  static void canRequestOpenApp(bool value);
  // The short open-app report: stores the identifier, IP address and balances it answers.
  static void RequestFirstUID();
  // The task-status check; sends nothing while no user identifier is stored.
  static void CheckTaskStatusWithTaskID(int taskID);

  // ---- identity and network ----
  // deviceId: the advertising identifier from system 7.0 on; before, the Wi-Fi hardware
  // address, or the advertising identifier when that address cannot be read.
  static std::string GetUnique();
  static std::string GetIDFA();
  // "%02X:%02X:%02X:%02X:%02X:%02X" of the interface named by the device facts; absent (after
  // printing why to standard output) when it cannot be read.
  static std::optional<std::string> GetMacAddress();
  static std::string getWifiName();
  static std::string getWifiMacAddress();
  // Whole seconds since 1970 on the run loop's clock, cut toward zero.
  static std::string GetTimeStampStr();
  // a.b.c.d as a*2^24 + b*2^16 + c*2^8 + d (parts read by the C integer rule; missing parts 0).
  static std::int64_t GetLongValueByIPString(std::string_view ip);
  // Lower-case hex, at most the nine lowest digits. A negative value is taken as its 64-bit
  // two's-complement pattern (-1 gives "fffffffff").
  static std::string ToHex(std::int64_t value);

  // ---- validators (each shows its alert on failure and still answers) ----
  static bool isValidateMobileNum(const std::string& text);
  static bool isValidateEmail(const std::string& text);
  static bool checkIsNum(const std::string& text);
  // Answers true when the text is rejected (it holds U+4E01..U+9FFE), with its alert.
  static bool checkHaveChinese(const std::string& text);
  static bool validateEmail(const std::optional<std::string>& text);

  // ---- stored preferences ----
  // The object setters store what PreferenceText reads; each answers false when it refused
  // the value (logged; the stored value stays) and true when it stored it or removed the key.
  // Each takes the value where it is (base::ValueRef: a pointer into an answer, null for
  // absent, or a value), so that nothing is copied before the rule has judged it.
  static bool SaveUID(base::ValueRef uid);
  static std::string GetUID();  // "" when none
  static bool SaveIP(base::ValueRef ip);
  static std::string GetIP();  // "" when none
  static void SaveTotal(std::int64_t total);
  static std::int64_t GetTotal();
  static void SaveExchange(std::int64_t exchange);
  static std::int64_t GetExchange();
  static void SaveDonation(std::int64_t donation);
  static std::int64_t GetDonation();
  static void SaveGetRedBag(std::int64_t redBag);
  static std::int64_t hadGotRedPacket();
  static bool SaveQqGroup(base::ValueRef group);
  static base::Value GetQqGroup();
  static bool SaveProvice(base::ValueRef province);
  static base::Value GetProvice();
  static bool SaveCity(base::ValueRef city);
  static base::Value GetCity();
  static bool SaveDownloadUrl(base::ValueRef url);
  static base::Value GetDownloadUrl();
  static void SaveVersion();  // always "1.211"
  static base::Value GetVersion();
  static bool SavePushTokenString(base::ValueRef token);
  static base::Value GetPushTokenString();
  static bool SaveAccount(base::ValueRef account, const std::string& key);
  static base::Value GetAccountForKey(const std::string& key);

  // ---- screen operations ----
  static void showNetWorkIndiator(bool visible);
  static void ShowMyScoreWithController(const std::shared_ptr<ui::ViewController>& controller);
  static void HideMyScoreWithController(const std::shared_ptr<ui::ViewController>& controller);
  static void navShowScore(std::int64_t score, const std::shared_ptr<ui::ViewController>& controller);
  static void ShowStatue(bool show);
  static void CheckNetWork();
  static double getUsedMemory();       // resident megabytes of the process
  static double getavailableMemory();  // free megabytes of the machine

  // ---- service page URLs (uid, deviceId and tstamp read afresh; values unencoded) ----
  static std::string GetTotalUrlString();
  static std::string GetExchangeUrlString();
  static std::string GetTaskFinishUrlString();
  static std::string GetInviteUrlString();
  static std::string GetViewFeedBackLUrlString();
  static std::string GetAboutUsUrlString();
  static std::string GetHelpUrlString();
  static std::string GetExpandUrlString();
  static std::string makeSelfShareUrl();
  static std::string GetTaskListUrlString();
  static std::string GetSevenDayUrlString();
  static std::string GetallSortHeroUrlString();
  static std::string GetPopularizeUrlString();
};
