// Device identity, stored preferences, validators and the small screen operations.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/base/user_defaults.h"
#include "platform/ui/application.h"
#include "tests/core/core_fixture.h"
#include "tests/platform/base/utf8_cases.h"

namespace {

using coretest::kIdfa;

// The fixture adds nothing of its own: alertTexts, loop and clock_ come from CoreTest.
class ToolTest : public coretest::CoreTest {};

TEST_F(ToolTest, IpAddressReadAsNumber) {
  const std::pair<const char*, std::int64_t> cases[] = {
      {"192.168.1.10", 3232235786LL},
      {"1.2.3", 16909056LL},
      {"", 0},
      {"256.0.0.1", 4294967297LL},
      {" 10.x.-1.7junk", (10LL << 24) - 256 + 7},  // C integer reading per part
      {"1.2.3.4.5", 16909060LL},                   // parts after the fourth are ignored
      {"...", 0},
      {"99999999999999999999.0.0.0", static_cast<std::int64_t>(0xFFFFFFFFFF000000ULL)},  // saturated, wraps
  };
  // The overlong first part saturates at 0x7FFFFFFFFFFFFFFF; multiplied by 2^24 it wraps to
  // 0xFFFFFFFFFF000000.
  for (const auto& [ip, expected] : cases) EXPECT_EQ(Tool::GetLongValueByIPString(ip), expected) << ip;
}

// The result is lowercase hex with no leading zeros, cut to the nine lowest digits (36 bits). 2^36
// is a 1 followed by nine zeros, so only the zeros remain.
TEST_F(ToolTest, ToHexKeepsTheNineLowestDigits) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {255, "ff"},       {0, "0"}, {15, "f"}, {16, "10"}, {1LL << 36, "000000000"}, {0x123456789LL, "123456789"},
      {-1, "fffffffff"},  // a negative value reads as its two's-complement pattern
  };
  for (const auto& [v, expected] : cases) EXPECT_EQ(Tool::ToHex(v), expected) << v;
}

// Each validator returns its answer and, on rejection, queues one alert read as
// title|message|button. checkHaveChinese rejects when it finds Chinese, so its true answer comes
// with the alert; checkIsNum never alerts.
TEST_F(ToolTest, ValidatorsAnswerAndAlertOnRejection) {
  struct Case {
    bool (*check)(const std::string&);
    std::string text;
    bool answer;
    const char* alert;  // null when no alert is shown
  };
  const char* mobile = "填写错误|请检查是否填写有效手机格式|确定";
  const char* email = "填写错误|请检查是否填写有效邮箱格式|确定";
  const char* chinese = "请输入正确的账号|账号包含中文或其他非法字符|确定";
  // Mobile numbers here are eleven ASCII digits starting with 1. Addresses with last labels of
  // three or four letters pass, while one letter, five letters or a digit fail, and a 200002-byte
  // address must still get its answer. Only 0–9 count as digits, and the Chinese range runs from
  // U+4E01 to U+9FFE.
  const Case cases[] = {
      {Tool::isValidateMobileNum, "13800138000", true, nullptr},
      {Tool::isValidateMobileNum, "10000000000", true, nullptr},
      {Tool::isValidateMobileNum, "23800138000", false, mobile},
      {Tool::isValidateMobileNum, "1380013800", false, mobile},
      {Tool::isValidateMobileNum, "138001380000", false, mobile},
      {Tool::isValidateMobileNum, "1380013800a", false, mobile},
      {Tool::isValidateEmail, "a.b@mail.example.com", true, nullptr},
      {Tool::isValidateEmail, "x_%+-@d-1.info", true, nullptr},
      {Tool::isValidateEmail, "a@b.c", false, email},
      {Tool::isValidateEmail, "a@b.abcde", false, email},
      {Tool::isValidateEmail, "@b.com", false, email},
      {Tool::isValidateEmail, "a@.com", false, email},
      {Tool::isValidateEmail, "a@b@c.com", false, email},
      {Tool::isValidateEmail, "a b@c.com", false, email},
      {Tool::isValidateEmail, "a@b.c0m", false, email},
      {Tool::isValidateEmail, std::string(100000, 'a') + "@" + std::string(100000, '.') + "x", false, email},
      {Tool::checkIsNum, "", true, nullptr},
      {Tool::checkIsNum, "12\n34", true, nullptr},
      {Tool::checkIsNum, "12a", false, nullptr},
      {Tool::checkIsNum, "-1", false, nullptr},
      {Tool::checkIsNum, "１２", false, nullptr},  // full-width digits are not 0-9
      {Tool::checkHaveChinese, "user\u4E01", true, chinese},
      {Tool::checkHaveChinese, "user\u4E00", false, nullptr},
      {Tool::checkHaveChinese, "user\u9FFF", false, nullptr},
      {Tool::checkHaveChinese, "\u9FFE", true, chinese},
      {Tool::checkHaveChinese, "plain_name", false, nullptr},
      {Tool::checkHaveChinese, "\xE4\xB8", false, nullptr},  // a cut UTF-8 sequence
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    ui::AlertQueue::shared().reset();
    EXPECT_EQ(c.check(c.text), c.answer);
    EXPECT_EQ(alertTexts(), c.alert ? std::vector<std::string>{c.alert} : std::vector<std::string>{});
  }
}

// validateEmail checks account text. Absent text, or text lacking an @ or a dot, is refused with
// an alert; other refusals, such as a doubled dot, a '+' or a trailing dot, are silent. Chinese
// letters in the local part pass.
TEST_F(ToolTest, AccountTextCheck) {
  const char* alert = "填写错误|请检查是否填写有效账号|确定";
  struct Case {
    std::optional<std::string> text;
    bool answer;
    bool alerted;
  };
  const Case cases[] = {
      {std::nullopt, false, true},         {"name.example", false, true},  {"name@example", false, true},
      {"a-b_c@mail.example", true, false}, {"a..b@mail.cn", false, false}, {"a+b@mail.cn", false, false},
      {"ab@mail.", false, false},          {"张三@mail.cn", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.value_or("<absent>"));
    ui::AlertQueue::shared().reset();
    EXPECT_EQ(Tool::validateEmail(c.text), c.answer);
    EXPECT_EQ(alertTexts(), c.alerted ? std::vector<std::string>{alert} : std::vector<std::string>{});
  }
}

// The shared UTF-8 table is the reference. checkHaveChinese must agree with the code-point range
// computed here, and the table's bytes placed in the local part or the domain must pass exactly
// when they are well formed.
TEST_F(ToolTest, AccountChecksReadTextAsTheUtf8TableDoes) {
  for (const auto& c : utf8cases::cases()) {
    SCOPED_TRACE(c.name);
    bool chinese = false;
    for (char32_t cp : c.codePoints) chinese = chinese || (cp >= 0x4E01 && cp <= 0x9FFE);
    ui::AlertQueue::shared().reset();
    EXPECT_EQ(Tool::checkHaveChinese(c.bytes), chinese);
    EXPECT_EQ(alertTexts().size(), chinese ? 1u : 0u);
    // Broken bytes are forbidden; every character is allowed, a typed U+FFFD too (the table's
    // ASCII characters are all letters).
    EXPECT_EQ(Tool::validateEmail("x" + c.bytes + "@mail.cn"), c.wellFormed);
    EXPECT_EQ(Tool::validateEmail("x@mail" + c.bytes + ".cn"), c.wellFormed);
  }
}

// Unset preferences read as empty text, 0 or absent. Saving nullopt or JSON null removes the key
// rather than storing an empty value.
TEST_F(ToolTest, PreferencesKeepTheirKeysTypesAndDefaults) {
  EXPECT_EQ(Tool::GetUID(), "");
  EXPECT_EQ(Tool::GetIP(), "");
  EXPECT_EQ(Tool::GetExchange(), 0);
  EXPECT_FALSE(Tool::GetQqGroup());
  EXPECT_FALSE(Tool::GetVersion());

  Tool::SaveUID(base::Json("100001"));
  EXPECT_EQ(Tool::GetUID(), "100001");
  Tool::SaveUID(std::nullopt);
  EXPECT_EQ(Tool::GetUID(), "");
  EXPECT_FALSE(base::UserDefaults::standard().hasKey("uid"));
  Tool::SaveUID(base::Json(123));  // a number answer is stored as its digits
  EXPECT_EQ(Tool::GetUID(), "123");
  Tool::SaveUID(base::Json(nullptr));
  EXPECT_FALSE(base::UserDefaults::standard().hasKey("uid"));

  // SaveVersion takes no value: it overwrites whatever was stored, "0.9" here, with "1.211".
  base::UserDefaults::standard().setObject("version", base::Json("0.9"));
  Tool::SaveVersion();
  EXPECT_EQ(Tool::GetVersion(), base::Value("1.211"));

  Tool::SaveTotal(5);
  Tool::SaveExchange(6);
  Tool::SaveDonation(7);
  // The SaveGetRedBag value is read back through hadGotRedPacket.
  Tool::SaveGetRedBag(1);
  Tool::SaveQqGroup(base::Json("123456"));
  Tool::SaveProvice(base::Json("广东"));
  Tool::SaveCity(base::Json("深圳"));
  Tool::SaveDownloadUrl(base::Json("http://dl"));
  Tool::SavePushTokenString(base::Json("tok"));
  // SaveAccount stores under the key it is given, which is the key GetAccountForKey reads.
  Tool::SaveAccount(base::Json("alipay@x.cn"), "alipayAccount");
  auto& d = base::UserDefaults::standard();
  EXPECT_EQ(d.integerForKey("total"), 5);
  EXPECT_EQ(d.integerForKey("exchange"), 6);
  EXPECT_EQ(d.integerForKey("donation"), 7);
  EXPECT_EQ(Tool::hadGotRedPacket(), 1);
  EXPECT_EQ(d.objectForKey("qqgroup"), base::Value("123456"));
  EXPECT_EQ(d.objectForKey("provice"), base::Value("广东"));
  EXPECT_EQ(d.objectForKey("city"), base::Value("深圳"));
  EXPECT_EQ(d.objectForKey("dlurl"), base::Value("http://dl"));
  EXPECT_EQ(d.objectForKey("pushToken"), base::Value("tok"));
  EXPECT_EQ(Tool::GetAccountForKey("alipayAccount"), base::Value("alipay@x.cn"));
  Tool::SaveAccount(base::Json(nullptr), "alipayAccount");
  EXPECT_FALSE(Tool::GetAccountForKey("alipayAccount"));

  // They survive a restart of the store.
  base::UserDefaults::resetStandard();
  EXPECT_EQ(Tool::GetTotal(), 5);
  EXPECT_EQ(Tool::GetCity(), base::Value("深圳"));
}

// Every object setter keeps only a text of at most 1024 bytes or a whole number (as its digits);
// anything else is logged by its kind, length and first bytes, and the stored value stays.
TEST_F(ToolTest, EveryTextPreferenceKeepsAtMost1024BytesOfText) {
  // Each setter takes a value of its own or one where it is in an answer; both read alike.
  struct Setter {
    // This is the preference key the setter writes; it is checked directly in the store.
    const char* key;
    std::function<bool(const base::Value&)> save;
    // saveInPlace takes a pointer into an answer, which is null when the field is absent.
    std::function<bool(const base::Json*)> saveInPlace;
  };
  // One generic lambda fills both members, so each setter is checked through both its value
  // overload and its pointer overload.
  auto makeSetter = [](const char* key, auto save) { return Setter{key, save, save}; };
  const Setter setters[] = {
      makeSetter("uid", [](const auto& v) { return Tool::SaveUID(v); }),
      makeSetter("ip", [](const auto& v) { return Tool::SaveIP(v); }),
      makeSetter("qqgroup", [](const auto& v) { return Tool::SaveQqGroup(v); }),
      makeSetter("provice", [](const auto& v) { return Tool::SaveProvice(v); }),
      makeSetter("city", [](const auto& v) { return Tool::SaveCity(v); }),
      makeSetter("dlurl", [](const auto& v) { return Tool::SaveDownloadUrl(v); }),
      makeSetter("pushToken", [](const auto& v) { return Tool::SavePushTokenString(v); }),
      makeSetter("account", [](const auto& v) { return Tool::SaveAccount(v, "account"); }),
      makeSetter("qqAccount", [](const auto& v) { return Tool::SaveAccount(v, "qqAccount"); }),
  };
  struct Case {
    const char* name;
    base::Value value;
    std::optional<std::string> stored;  // absent: the key is gone
    bool refused;                       // the old value stays
  };
  // Text up to 1024 bytes and whole numbers, including doubles with no fraction, are stored as
  // text. Fractions, objects, lists and truth values are refused, keeping the old value and
  // logging one line. Null and absent remove the key silently. Every case except a refusal returns
  // true.
  const Case cases[] = {
      {"1024 bytes", base::Json(std::string(1024, 'a')), std::string(1024, 'a'), false},
      {"1025 bytes", base::Json(std::string(1025, 'a')), std::nullopt, true},
      {"5 MiB", base::Json(std::string(5 << 20, 'a')), std::nullopt, true},
      {"empty", base::Json(""), "", false},
      {"whole number", base::Json(12345), "12345", false},
      {"whole double", base::Json(12345.0), "12345", false},
      {"fraction", base::Json(1.5), std::nullopt, true},
      {"object", base::Json{{"qq", "1"}}, std::nullopt, true},
      {"list", base::Json::array({"1"}), std::nullopt, true},
      {"truth value", base::Json(true), std::nullopt, true},
      {"null", base::Json(nullptr), std::nullopt, false},
      {"absent", std::nullopt, std::nullopt, false},
  };
  auto& d = base::UserDefaults::standard();
  for (const auto& setter : setters) {
    for (const auto& c : cases) {
      for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(std::string(setter.key) + ": " + c.name + (inPlace ? ", in place" : ""));
        // Each run starts from "old", which tells a refusal (the value is kept) apart from a
        // removal (the key is dropped).
        d.setObject(setter.key, base::Json("old"));
        base::LogCapture log;
        // An absent case value becomes a null pointer for the in-place form.
        EXPECT_EQ(inPlace ? setter.saveInPlace(c.value ? &*c.value : nullptr) : setter.save(c.value), !c.refused);
        const base::Value want = c.refused ? base::Value("old") : c.stored ? base::Value(*c.stored) : std::nullopt;
        EXPECT_EQ(d.objectForKey(setter.key), want);
        if (c.refused) {
          ASSERT_EQ(log.lines().size(), 1u);
          EXPECT_EQ(log.lines()[0].rfind("Preferences - Error: \"" + std::string(setter.key) + "\" is not stored", 0),
                    0u)
              << log.lines()[0];
          EXPECT_LT(log.lines()[0].size(), 200u) << "the line shows the value's start, never all of it";
        } else {
          EXPECT_TRUE(log.lines().empty());
        }
      }
    }
  }
}

// A refused value's log line: its kind, its length, and its first 64 bytes at most, cut where a
// character ends.
TEST_F(ToolTest, RefusedValueIsLoggedByItsLengthAndFirstBytes) {
  // 341 three-byte characters make 1023 bytes; two more ASCII bytes take the text to 1025, one
  // byte past the limit.
  std::string han;
  for (int i = 0; i < 341; ++i) han += "中";  // 1023 bytes
  struct Case {
    base::Json value;
    std::string line;
  };
  // The length is that of the value's JSON text: {"a":" and "} add 8 bytes to the 2000 x's, and
  // the quoted start keeps those 6 opening bytes plus 58 x's, 64 bytes in all. A text is quoted
  // raw, without JSON quote marks, and "…" marks a cut, so the five-byte list is shown whole.
  const Case cases[] = {
      {std::string(5 << 20, '9'), "a text of 5242880 bytes: " + std::string(64, '9') + "…"},
      {han + "ab", "a text of 1025 bytes: " + han.substr(0, 63) + "…"},  // 21 characters; a 22nd would end at 66
      {base::Json{{"a", std::string(2000, 'x')}}, "an object of 2008 bytes: {\"a\":\"" + std::string(58, 'x') + "…"},
      {base::Json::array({1, 2}), "a list of 5 bytes: [1,2]"},
      {1.5, "a number of 3 bytes: 1.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 40));
    base::LogCapture log;
    EXPECT_FALSE(Tool::SaveAccount(c.value, "alipayAccount"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0],
              "Preferences - Error: \"alipayAccount\" is not stored, the stored value stays: " + c.line);
  }
}

// GetTimeStampStr drops the fraction of the clock's seconds, so 1700000123.999 gives "1700000123".
// The Wi-Fi getters return the device facts and log them.
TEST_F(ToolTest, DeviceIdentityTimeStampAndWifi) {
  EXPECT_EQ(Tool::GetUnique(), kIdfa);

  clock_->set(1700000123.999);
  EXPECT_EQ(Tool::GetTimeStampStr(), "1700000123");

  auto& facts = device::Device::facts();
  facts.wifiName = "Office";
  facts.wifiBSSID = "aa:bb:cc:dd:ee:ff";
  base::LogCapture log;
  EXPECT_EQ(Tool::getWifiName(), "Office");
  EXPECT_EQ(Tool::getWifiMacAddress(), "aa:bb:cc:dd:ee:ff");
  EXPECT_TRUE(log.contains("wifiName:Office"));
  EXPECT_TRUE(log.contains("wifiMacAddress:aa:bb:cc:dd:ee:ff"));
}

// With systemVersion 6.1.3, the MAC address is read from the interface named in macInterface, and
// GetUnique uses that address when it can be read.
TEST_F(ToolTest, MacAddressBeforeSystemSeven) {
  auto& facts = device::Device::facts();
  facts.systemVersion = "6.1.3";
  facts.macInterface = "lo";  // present on every Linux machine, address all zeros
  EXPECT_EQ(Tool::GetMacAddress(), std::optional<std::string>("00:00:00:00:00:00"));
  EXPECT_EQ(Tool::GetUnique(), "00:00:00:00:00:00");

  facts.macInterface = "nosuch9";
  testing::internal::CaptureStdout();
  // For an unknown interface there is no address, and the captured stdout holds one error line for
  // each of the two calls.
  EXPECT_FALSE(Tool::GetMacAddress());
  EXPECT_EQ(Tool::GetUnique(), kIdfa);  // unreadable address: the advertising identifier stands in
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: if_nametoindex error\nError: if_nametoindex error\n");
}

// ShowStatue(false) hides the status bar and ShowStatue(true) shows it. CheckNetWork alerts while
// appDlg()->isReachable is false; once it is true, it only logs, so the alert count stays at one.
TEST_F(ToolTest, ScreenOperations) {
  auto& app = ui::Application::shared();
  Tool::showNetWorkIndiator(true);
  EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());
  Tool::showNetWorkIndiator(false);
  EXPECT_FALSE(app.isNetworkActivityIndicatorVisible());
  Tool::ShowStatue(false);
  EXPECT_TRUE(app.isStatusBarHidden());
  Tool::ShowStatue(true);
  EXPECT_FALSE(app.isStatusBarHidden());

  Tool::CheckNetWork();
  EXPECT_EQ(alertTexts(), (std::vector<std::string>{"网络连接异常|请检查是否有设置网络|确定"}));
  Tool::appDlg()->isReachable = true;
  base::LogCapture log;
  Tool::CheckNetWork();
  EXPECT_TRUE(log.contains("网络已连接"));
  EXPECT_EQ(alertTexts().size(), 1u);

  Tool::ShowMyScoreWithController(nullptr);  // nothing to see, nothing to break
  Tool::HideMyScoreWithController(nullptr);
  EXPECT_GT(Tool::getUsedMemory(), 0.0);
  EXPECT_GT(Tool::getavailableMemory(), 0.0);
}

// appDlg() returns one default state with launch values until AppDelegateBase::setShared registers
// another. After that, Tool writes go to the registered state, and the old default is left
// untouched.
TEST_F(ToolTest, SharedStateHasItsLaunchValuesAndFollowsTheRegisteredDelegate) {
  auto state = Tool::appDlg();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->currentSDK, -1);
  EXPECT_FALSE(state->canRequestOpenApp);
  EXPECT_FALSE(state->isReachable);
  EXPECT_EQ(state->notifiNum, 0);
  EXPECT_EQ(state->currentWallBack, 0);
  EXPECT_FALSE(state->wbtoken);
  EXPECT_FALSE(state->window || state->center || state->mainDeckCtrl || state->wbapi);
  EXPECT_EQ(Tool::appDlg(), state);  // the same default until one is registered

  auto mine = std::make_shared<AppDelegateBase>();
  AppDelegateBase::setShared(mine);
  Tool::canRequestOpenApp(true);
  EXPECT_EQ(Tool::appDlg(), mine);
  EXPECT_TRUE(mine->canRequestOpenApp);
  EXPECT_FALSE(state->canRequestOpenApp);
}

}  // namespace
