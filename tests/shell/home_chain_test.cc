// The home screen's start-up request chain against the in-process service front.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "account/main_exchange_view_ctrl.h"
#include "core/ad_model.h"
#include "core/open_app_report.h"
#include "core/request.h"
#include "platform/ui/touch.h"
#include "service/service.h"
#include "tests/shell/home_fixture.h"

namespace {

using hometest::HomeTest;
using service::Script;
using ::testing::ElementsAre;

TEST_F(HomeTest, ChainRunsInOrderWithItsDelays) {
  transport_->scriptAlways("adlist.action", Script::json(hometest::banners(2)));
  showHome();
  EXPECT_THAT(chainOrder(), ElementsAre("openapp.action"));
  EXPECT_TRUE(hudShowing());

  loop().fastForwardBy(1.99);
  EXPECT_EQ(sent("adlist.action"), 0u);
  loop().fastForwardBy(0.01);
  EXPECT_THAT(chainOrder(), ElementsAre("openapp.action", "adlist.action", "Text.strings", "checkstatus.action"));
  loop().fastForwardBy(0.5);
  EXPECT_FALSE(hudShowing());
  EXPECT_EQ(home_->title(), "拓瑞ID:100001");
  EXPECT_EQ(nav_->navigationBar().titleText(), "拓瑞ID:100001");

  loop().fastForwardBy(1.49);
  EXPECT_EQ(sent("checkversion.action"), 0u);
  loop().fastForwardBy(0.01);
  EXPECT_EQ(sent("checkversion.action"), 1u);
  loop().fastForwardBy(30);
  EXPECT_EQ(transport_->requests().size() - sent("1.png") - sent("2.png"), 5u)
      << "the chain ends with the version check";

  for (const auto& r : transport_->requests()) EXPECT_TRUE(r.signValid) << r.endpoint;
  const auto openApp = transport_->requestsTo("openapp.action").front();
  EXPECT_TRUE(openApp.signChecked);
  std::vector<std::string> names;
  for (const auto& f : openApp.fields) names.push_back(f.name);
  EXPECT_THAT(names, ElementsAre("channelId", "city", "clientId", "deviceId", "deviceType", "member", "os", "osVersion",
                                 "platType", "province", "sign", "tstamp", "uid", "version", "wifiMac", "wifiName"));
  EXPECT_EQ(openApp.field("clientId"), "21");
  EXPECT_EQ(openApp.field("os"), "ios");
  EXPECT_EQ(openApp.field("deviceType"), "iPhone");
  EXPECT_EQ(openApp.field("osVersion"), "7.1");
  EXPECT_EQ(openApp.field("version"), "1.211");
  EXPECT_EQ(openApp.field("channelId"), "10000");
  EXPECT_EQ(openApp.field("member"), "0");
  EXPECT_TRUE(transport_->requestsTo("checkversion.action").front().signChecked);
  EXPECT_TRUE(transport_->requestsTo("adlist.action").front().signChecked);
  EXPECT_EQ(transport_->requestsTo("checkstatus.action").front().field("tid"), "0");
}

TEST_F(HomeTest, FirstLaunchWithNothingStoredStopsBeforeTheVersionCheck) {
  transport_->scriptAlways("openapp.action", Script::json({{"total", 0}}));
  transport_->scriptAlways("adlist.action", Script::json(hometest::banners(1)));
  runChain(30);
  const auto openApp = transport_->requestsTo("openapp.action").front();
  EXPECT_EQ(openApp.field("uid"), "");
  EXPECT_EQ(openApp.field("province"), "");
  EXPECT_EQ(openApp.field("city"), "");
  EXPECT_EQ(transport_->requestsTo("adlist.action").front().field("uid"), "0");
  EXPECT_EQ(sent("checkstatus.action"), 0u);
  EXPECT_EQ(sent("checkversion.action"), 0u);
  EXPECT_EQ(home_->title(), "沐岚") << "no user identifier: the title stays";
}

// The banner list names no user as "0": a stored identifier that is empty by the emptiness
// test ("" or "(null)") goes out as "0", signed as such; any other goes out as it is.
TEST_F(HomeTest, BannerListSendsZeroForAnEmptyStoredUid) {
  const struct {
    const char* stored;
    const char* sent;
  } cases[] = {{"", "0"}, {"(null)", "0"}, {"0", "0"}, {"100001", "100001"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("stored \"") + c.stored + "\"");
    restart();
    Tool::SaveUID(base::Json(c.stored));
    transport_->scriptAlways("openapp.action", Script::json({{"total", 0}}));  // stores no uid
    runChain(3);
    ASSERT_EQ(sent("adlist.action"), 1u);
    const auto adList = transport_->requestsTo("adlist.action").front();
    EXPECT_EQ(adList.field("uid"), c.sent);
    EXPECT_TRUE(adList.signChecked && adList.signValid);
  }
}

TEST_F(HomeTest, UserPropertyStringsGivesChannelAndMember) {
  ASSERT_TRUE(base::Files::writeFileAtomic(base::Files::bundleDir() / "UserProperty.strings",
                                           "\"CID\" = \"20001\";\n\"UID\" = \"(null)\";\n"));
  showHome();
  const auto openApp = transport_->requestsTo("openapp.action").front();
  EXPECT_EQ(openApp.field("channelId"), "20001");
  EXPECT_EQ(openApp.field("member"), "0");
  EXPECT_TRUE(openApp.signValid);
}

// Province, city and Wi-Fi values are escaped by the client as text in a URL (what a URL may
// hold, "&", "=" and "+" among it, stays), then again by the form encoding.
TEST_F(HomeTest, OpenAppFieldsAreEscapedTwice) {
  struct Case {
    std::optional<std::string> province, city;
    std::string wifiName, wifiMac;
    std::string wantProvince, wantCity, wantWifiName, wantWifiMac;
  };
  const Case cases[] = {
      {"广东", "深圳", "My Net", "A0:B1:C2:D3:E4:F5", "%E5%B9%BF%E4%B8%9C", "%E6%B7%B1%E5%9C%B3", "My%20Net",
       "A0:B1:C2:D3:E4:F5"},
      {"广东", std::nullopt, "", "", "", "", "", ""},
      {std::nullopt, "深圳", "咖啡", "", "", "", "%E5%92%96%E5%95%A1", ""},
      {"(null)", "深圳", "x&uid=1+2", "", "", "", "x&uid=1+2", ""},
      {"广东 & 省", "a=b+c", "(null)", "(null)", "%E5%B9%BF%E4%B8%9C%20&%20%E7%9C%81", "a=b+c", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wifiName);
    restart();
    if (c.province) Tool::SaveProvice(base::Json(*c.province));
    if (c.city) Tool::SaveCity(base::Json(*c.city));
    device::Device::facts().wifiName = c.wifiName;
    device::Device::facts().wifiBSSID = c.wifiMac;
    showHome();
    const auto r = transport_->requestsTo("openapp.action").front();
    EXPECT_EQ(r.field("province"), c.wantProvince);
    EXPECT_EQ(r.field("city"), c.wantCity);
    EXPECT_EQ(r.field("wifiName"), c.wantWifiName);
    EXPECT_EQ(r.field("wifiMac"), c.wantWifiMac);
    EXPECT_FALSE(r.has("x") || r.has("uid=1")) << "a value adds no field";
    if (c.wantWifiName == "My%20Net") {
      EXPECT_NE(r.body.find("wifiName=My%2520Net"), std::string::npos) << r.body;
    }
  }
}

TEST_F(HomeTest, OpenAppAnswerStoresItsValues) {
  struct Case {
    const char* name;
    base::Json answer;
    std::vector<std::pair<std::string, std::string>> want;  // user-defaults key -> described value
    const char* title;
  };
  const std::vector<Case> cases = {
      {"full",
       {{"uid", "100001"},
        {"account", "acc"},
        {"ip", "1.2.3.4"},
        {"exchange", 5},
        {"total", "7"},
        {"donation", 3},
        {"alipay", "a@b.cn"},
        {"qq", "123"},
        {"qqgroup", "999"},
        {"redbag", 1}},
       {{"uid", "\"100001\""},
        {"account", "\"acc\""},
        {"ip", "\"1.2.3.4\""},
        {"exchange", "5"},
        {"total", "7"},
        {"donation", "3"},
        {"alipayAccount", "\"a@b.cn\""},
        {"qqAccount", "\"123\""},
        {"qqgroup", "\"999\""},
        {"redBag", "1"}},
       "沐岚"},
      {"null and empty",
       {{"uid", nullptr},
        {"account", nullptr},
        {"alipay", nullptr},
        {"qq", ""},
        {"qqgroup", "(null)"},
        {"total", nullptr}},
       {{"uid", "\"old\""},
        {"account", "(null)"},
        {"ip", "(null)"},
        {"exchange", "0"},
        {"total", "0"},
        {"donation", "0"},
        {"alipayAccount", "\"oldA\""},
        {"qqAccount", "\"oldQ\""},
        {"qqgroup", "\"oldG\""},
        {"redBag", "0"}},
       "沐岚"},
      {"errMsg",
       {{"errMsg", "稍后"}, {"uid", "x"}, {"total", 9}, {"account", nullptr}},
       {{"uid", "\"old\""}, {"account", "\"oldAcc\""}, {"ip", "\"9.9.9.9\""}, {"total", "5"}},
       "沐岚"},
      {"not a dictionary",
       base::Json::array({1, 2}),
       {{"uid", "\"old\""}, {"account", "\"oldAcc\""}, {"total", "5"}},
       "沐岚"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    auto& d = base::UserDefaults::standard();
    d.setObject("uid", base::Json("old"));
    d.setObject("account", base::Json("oldAcc"));
    d.setObject("ip", base::Json("9.9.9.9"));
    d.setObject("alipayAccount", base::Json("oldA"));
    d.setObject("qqAccount", base::Json("oldQ"));
    d.setObject("qqgroup", base::Json("oldG"));
    d.setInteger("total", 5);
    home_ = nullptr;
    transport_->scriptAlways("openapp.action", Script::json(c.answer));
    home_ = MainCenterViewCtrl::make();
    home_->setTitle("other");
    home_->view();  // the first load sends the report
    loop().runUntilIdle();
    ASSERT_EQ(sent("openapp.action"), 1u);
    for (const auto& [key, value] : c.want) EXPECT_EQ(stored(key), value) << key;
    if (std::string(c.name) == "errMsg") {
      EXPECT_EQ(home_->title(), c.title);
    }
    EXPECT_EQ(home_->requestOpenAppTimes(), 0);
    loop().fastForwardBy(2.0);
    EXPECT_EQ(sent("adlist.action"), 1u) << "the chain goes on";
  }
}

// What each sender of the open-app report stores of its answer, the answer handled by the
// sender itself: the home screen's start-up report, the exchange screen's report after a gift,
// and the short report. Every key holds a value of its own before; the full answer shows what a
// sender stores, the same answer with an "errMsg" whether that stops it, and an empty "uid"
// whether an empty identifier is stored (and what an absent value does).
TEST_F(HomeTest, EachSenderOfTheOpenAppReportStoresWhatItReads) {
  const base::Json full = {{"uid", "new"},  {"account", "acc"},   {"ip", "1.2.3.4"}, {"exchange", 5},    {"total", 7},
                           {"donation", 3}, {"alipay", "a@b.cn"}, {"qq", "123"},     {"qqgroup", "999"}, {"redbag", 1}};
  base::Json withErrMsg = full;
  withErrMsg["errMsg"] = "稍后再试";
  const base::Json emptyUid = {{"uid", ""}};
  // The stored values, described, in the order of these keys.
  const std::vector<std::string> keys = {"uid",      "account",       "ip",        "exchange", "total",
                                         "donation", "alipayAccount", "qqAccount", "qqgroup",  "redBag"};
  const std::vector<std::string> old = {"\"old\"", "\"oldAcc\"", "\"9.9.9.9\"", "1",        "2",
                                        "8",       "\"oldA\"",   "\"oldQ\"",    "\"oldG\"", "2"};
  enum class Sender { Home, Exchange, Short };
  struct Case {
    const char* name;
    Sender sender;
    base::Json answer;
    std::vector<std::string> stored;
  };
  const std::vector<Case> cases = {
      {"home screen, full",
       Sender::Home,
       full,
       {"\"new\"", "\"acc\"", "\"1.2.3.4\"", "5", "7", "3", "\"a@b.cn\"", "\"123\"", "\"999\"", "1"}},
      {"home screen, errMsg", Sender::Home, withErrMsg, old},
      {"home screen, empty uid",
       Sender::Home,
       emptyUid,
       {"\"\"", "(null)", "(null)", "0", "0", "0", "\"oldA\"", "\"oldQ\"", "\"oldG\"", "0"}},
      {"exchange screen, full",
       Sender::Exchange,
       full,
       {"\"new\"", "\"acc\"", "\"9.9.9.9\"", "5", "7", "3", "\"a@b.cn\"", "\"123\"", "\"oldG\"", "2"}},
      {"exchange screen, errMsg", Sender::Exchange, withErrMsg, old},
      {"exchange screen, empty uid",
       Sender::Exchange,
       emptyUid,
       {"\"\"", "(null)", "\"9.9.9.9\"", "0", "0", "0", "\"oldA\"", "\"oldQ\"", "\"oldG\"", "2"}},
      {"short report, full",
       Sender::Short,
       full,
       {"\"new\"", "\"oldAcc\"", "\"1.2.3.4\"", "5", "7", "8", "\"oldA\"", "\"oldQ\"", "\"oldG\"", "2"}},
      {"short report, errMsg",
       Sender::Short,
       withErrMsg,
       {"\"new\"", "\"oldAcc\"", "\"1.2.3.4\"", "5", "7", "8", "\"oldA\"", "\"oldQ\"", "\"oldG\"", "2"}},
      {"short report, empty uid",
       Sender::Short,
       emptyUid,
       {"\"old\"", "\"oldAcc\"", "(null)", "0", "0", "8", "\"oldA\"", "\"oldQ\"", "\"oldG\"", "2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    auto& d = base::UserDefaults::standard();
    d.setObject("uid", base::Json("old"));
    d.setObject("account", base::Json("oldAcc"));
    d.setObject("ip", base::Json("9.9.9.9"));
    d.setInteger("exchange", 1);
    d.setInteger("total", 2);
    d.setInteger("donation", 8);
    d.setObject("alipayAccount", base::Json("oldA"));
    d.setObject("qqAccount", base::Json("oldQ"));
    d.setObject("qqgroup", base::Json("oldG"));
    d.setInteger("redBag", 2);
    transport_->scriptAlways("openapp.action", Script::json(c.answer));
    std::shared_ptr<MainExchangeViewCtrl> exchange;
    switch (c.sender) {
      case Sender::Home:
        home_ = MainCenterViewCtrl::make();
        home_->view();  // the first load sends the report
        break;
      case Sender::Exchange:
        exchange = MainExchangeViewCtrl::initWithNibName();
        exchange->view();
        exchange->RequestFirstUID();
        break;
      case Sender::Short:
        Tool::RequestFirstUID();
        break;
    }
    loop().runUntilIdle();
    ASSERT_EQ(sent("openapp.action"), 1u);
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(stored(keys[i]), c.stored[i]) << keys[i];
  }
}

// "uid", "account" and "ip" are stored only as texts (a whole number as its digits) of at most
// 1024 bytes: any other value is logged and the stored value stays, so the title and every
// signed request carry a sane text. The short report reads them the same way.
TEST_F(HomeTest, IdentifierValuesAreStoredOnlyAsTexts) {
  struct Case {
    const char* name;
    std::optional<base::Json> value;  // absent: the keys are left out
    std::optional<std::string> text;  // what is stored; absent for none
    bool refused;                     // logged; the stored values stay
  };
  const std::vector<Case> cases = {
      {"text", base::Json("100001"), "100001", false},
      {"number", base::Json(100001), "100001", false},
      {"whole double", base::Json(100001.0), "100001", false},
      {"negative", base::Json(-7), "-7", false},
      {"empty text", base::Json(""), "", false},
      {"longest text", base::Json(std::string(1024, '7')), std::string(1024, '7'), false},
      {"too long", base::Json(std::string(1025, '7')), std::nullopt, true},
      {"fraction", base::Json(1.5), std::nullopt, true},
      {"object", base::Json{{"a", 1}}, std::nullopt, true},
      {"list", base::Json::array({1}), std::nullopt, true},
      {"bool", base::Json(true), std::nullopt, true},
      {"null", base::Json(nullptr), std::nullopt, false},
      {"absent", std::nullopt, std::nullopt, false},
  };
  auto storeOld = [] {
    auto& d = base::UserDefaults::standard();
    d.setObject("uid", base::Json("old"));
    d.setObject("account", base::Json("oldAcc"));
    d.setObject("ip", base::Json("9.9.9.9"));
  };
  auto quoted = [](const std::string& t) { return base::Json(t).dump(); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The home screen's report, through the whole chain.
    restart();
    storeOld();
    base::Json answer = base::Json::object();
    if (c.value) answer = {{"uid", *c.value}, {"account", *c.value}, {"ip", *c.value}};
    transport_->scriptAlways("openapp.action", Script::json(answer));
    transport_->scriptAlways("adlist.action", Script::json(hometest::banners(1)));
    base::LogCapture logs;
    runChain();
    const std::string uid = c.text ? *c.text : "old";
    EXPECT_EQ(stored("uid"), quoted(uid));
    EXPECT_EQ(stored("account"), c.text ? quoted(*c.text) : (c.refused ? quoted("oldAcc") : "(null)"));
    EXPECT_EQ(stored("ip"), c.text ? quoted(*c.text) : (c.refused ? quoted("9.9.9.9") : "(null)"));
    EXPECT_EQ(home_->title(), uid.empty() ? "沐岚" : "拓瑞ID:" + uid);
    ASSERT_EQ(sent("checkversion.action"), uid.empty() ? 0u : 1u);
    if (!uid.empty()) {
      const auto version = transport_->requestsTo("checkversion.action").front();
      EXPECT_EQ(version.field("uid"), uid);
      EXPECT_TRUE(version.signValid);
    }
    EXPECT_EQ(logs.contains("Preferences - Error: \"uid\" is not stored"), c.refused);

    // The short report's answer.
    restart();
    storeOld();
    base::Json shortAnswer = base::Json::object();
    if (c.value) shortAnswer = {{"uid", *c.value}, {"ip", *c.value}};
    OpenAppReport::storeAnswer(shortAnswer, OpenAppReport::kShortReport);
    EXPECT_EQ(stored("uid"), quoted(c.text && !c.text->empty() ? *c.text : "old"));
    EXPECT_EQ(stored("ip"), c.text ? quoted(*c.text) : (c.refused ? quoted("9.9.9.9") : "(null)"));
  }
}

// Every text the chain's answers store is kept up to 1024 bytes; a longer one is logged by its
// length and first bytes and the stored value stays, so the preferences file and the next
// request stay small.
TEST_F(HomeTest, AnswerTextsAreStoredUpTo1024Bytes) {
  struct Key {
    const char* endpoint;
    const char* answerKey;
    const char* storedKey;
  };
  const Key keys[] = {
      {"openapp.action", "uid", "uid"},
      {"openapp.action", "account", "account"},
      {"openapp.action", "ip", "ip"},
      {"openapp.action", "alipay", "alipayAccount"},
      {"openapp.action", "qq", "qqAccount"},
      {"openapp.action", "qqgroup", "qqgroup"},
      {"checkversion.action", "dlurl", "dlurl"},
  };
  const std::string old = "100001";
  for (const auto& key : keys) {
    for (const std::size_t length : {std::size_t{1024}, std::size_t{1025}, std::size_t{1} << 20}) {
      SCOPED_TRACE(std::string(key.answerKey) + " of " + std::to_string(length) + " bytes");
      restart();
      auto& d = base::UserDefaults::standard();
      d.setObject("uid", base::Json(old));
      d.setObject(key.storedKey, base::Json(old));
      const std::string text(length, '7');
      base::Json answer = {{"uid", old}, {"redbag", 1}};
      answer[key.answerKey] = text;
      transport_->scriptAlways(key.endpoint, Script::json(answer));
      transport_->scriptAlways("adlist.action", Script::json(hometest::banners(1)));
      base::LogCapture logs;
      runChain();
      const std::string kept = length <= 1024 ? text : old;
      EXPECT_EQ(stored(key.storedKey), base::Json(kept).dump());
      EXPECT_EQ(logs.contains("Preferences - Error: \"" + std::string(key.storedKey) + "\" is not stored"),
                length > 1024);
      for (const auto& line : logs.lines()) {
        if (line.find(" - JSON: ") == 0 || line.find("_URL - JSON: ") != std::string::npos) continue;
        EXPECT_LT(line.size(), 2048u) << "only the answer's own line shows it whole: " << line.substr(0, 80);
      }
      ASSERT_EQ(sent("checkversion.action"), 1u);
      const auto version = transport_->requestsTo("checkversion.action").front();
      EXPECT_EQ(version.field("uid"), std::string(key.answerKey) == "uid" ? kept : old);
      EXPECT_LT(version.body.size(), 2048u);
      const std::filesystem::path file = d.file();
      base::UserDefaults::resetStandard();
      EXPECT_LT(std::filesystem::file_size(file), 4096u);
    }
  }
}

// An answer with a huge "uid" and "account" leaves the stored ones: the preferences file stays
// small, and the next launch reports the user it knew.
TEST_F(HomeTest, OversizedIdentifiersDoNotReachTheNextLaunch) {
  Tool::SaveUID(base::Json("100001"));
  const std::string huge(1 << 20, '9');
  transport_->scriptOnce("openapp.action", Script::json({{"uid", huge}, {"account", huge}, {"ip", "1.2.3.4"}}));
  runChain();
  EXPECT_EQ(Tool::GetUID(), "100001");
  EXPECT_EQ(Tool::GetIP(), "1.2.3.4");

  // The next launch: the preferences read back from their file, a new home screen.
  window_.reset();
  deck_.reset();
  nav_.reset();
  home_.reset();
  const std::filesystem::path file = base::UserDefaults::standard().file();
  base::UserDefaults::resetStandard();
  EXPECT_LT(std::filesystem::file_size(file), 4096u);
  showHome();
  ASSERT_EQ(sent("openapp.action"), 2u);
  const auto report = transport_->requestsTo("openapp.action").back();
  EXPECT_EQ(report.field("uid"), "100001");
  EXPECT_TRUE(report.signValid);
  EXPECT_LT(report.body.size(), 4096u);
}

TEST_F(HomeTest, SevenFailedOpenAppReportsStopTheChain) {
  transport_->scriptAlways("openapp.action", Script::fail("could not connect"));
  showHome();
  for (int i = 1; i < 7; ++i) {
    EXPECT_EQ(home_->requestOpenAppTimes(), i);
    loop().fastForwardBy(2.0);
    EXPECT_EQ(sent("openapp.action"), static_cast<std::size_t>(i + 1));
    EXPECT_TRUE(hudShowing());
  }
  EXPECT_EQ(home_->requestOpenAppTimes(), 0);
  EXPECT_EQ(home_->title(), "未链接");
  ASSERT_TRUE(hudShowing());
  EXPECT_EQ(hud()->labelText(), "网络超时,稍后再尝试");
  EXPECT_EQ(hud()->mode(), ui::HUDMode::CustomView);
  loop().fastForwardBy(2.29);
  EXPECT_TRUE(hudShowing());
  loop().fastForwardBy(0.01 + ui::ProgressHUD::kHideDuration);
  EXPECT_FALSE(hudShowing());
  loop().fastForwardBy(60);
  EXPECT_EQ(sent("openapp.action"), 7u);
  EXPECT_EQ(sent("adlist.action"), 0u);
  EXPECT_TRUE(ui::AlertQueue::shared().history().empty());
}

// The time-out message goes 2.3 s after it appeared: the activity indicator goes off then, the
// box once its fade has ended.
TEST_F(HomeTest, TimeOutMessageGoesAfter2_3Seconds) {
  transport_->scriptAlways("openapp.action", Script::fail("could not connect"));
  showHome();
  loop().fastForwardBy(6 * 2.0);
  ASSERT_EQ(sent("openapp.action"), 7u);
  ASSERT_TRUE(hudShowing());
  ASSERT_EQ(hud()->labelText(), "网络超时,稍后再尝试");
  const auto& app = ui::Application::shared();
  loop().fastForwardBy(2.29);
  EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());
  loop().fastForwardBy(0.01);
  EXPECT_FALSE(app.isNetworkActivityIndicatorVisible());
  loop().fastForwardBy(ui::ProgressHUD::kHideDuration);
  EXPECT_FALSE(hud());
}

TEST_F(HomeTest, SixFailuresThenASuccessGoOn) {
  for (int i = 0; i < 6; ++i) transport_->scriptOnce("openapp.action", Script::fail("timed out"));
  showHome();
  loop().fastForwardBy(6 * 2.0);
  EXPECT_EQ(sent("openapp.action"), 7u);
  EXPECT_EQ(home_->requestOpenAppTimes(), 0);
  EXPECT_NE(home_->title(), "未链接");
  loop().fastForwardBy(2.0);
  EXPECT_EQ(sent("adlist.action"), 1u);
}

// A banner entry that is not a dictionary makes a banner with nothing filled, and the chain goes
// on as after any banner: the title, the text dictionary, the task status and the version check.
TEST_F(HomeTest, ABannerEntryThatIsNotADictionaryMakesAnEmptyBanner) {
  const base::Json entries[] = {5, "x", nullptr, base::Json::array({1, 2})};
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.dump());
    restart();
    transport_->scriptAlways("adlist.action", Script::json(base::Json::array({entry})));
    runChain(5);
    EXPECT_EQ(home_->title(), "拓瑞ID:100001");
    EXPECT_EQ(sent("Text.strings"), 1u);
    EXPECT_EQ(sent("checkstatus.action"), 1u);
    EXPECT_EQ(sent("checkversion.action"), 1u);
    EXPECT_EQ(home_->banners().size(), 1u);
    if (home_->banners().size() != 1u) continue;
    const ADModel& record = *home_->banners()[0];
    for (const auto& property : ADModel::properties()) {
      if (property.member) {
        EXPECT_FALSE(record.*property.member) << property.name;
      }
    }
  }
}

TEST_F(HomeTest, BannerListStops) {
  struct Case {
    const char* name;
    std::vector<Script> answers;  // one per attempt; the last one repeats
    std::size_t wantAttempts;
    int wantCounter;
  };
  const std::vector<Case> cases = {
      {"empty list", {Script::json(base::Json::array())}, 1, 0},
      {"an object", {Script::json({{"errMsg", "none"}})}, 1, 0},
      {"two failures, then empty", {Script::fail("x"), Script::fail("x"), Script::json(base::Json::array())}, 3, 2},
      {"seven failures", {Script::fail("x")}, 7, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    for (std::size_t i = 0; i + 1 < c.answers.size(); ++i) transport_->scriptOnce("adlist.action", c.answers[i]);
    transport_->scriptAlways("adlist.action", c.answers.back());
    runChain(60);
    EXPECT_EQ(sent("adlist.action"), c.wantAttempts);
    EXPECT_EQ(home_->requestADlistTimes(), c.wantCounter);
    EXPECT_FALSE(hudShowing());
    EXPECT_EQ(sent("checkstatus.action"), 0u);
    EXPECT_EQ(sent("checkversion.action"), 0u);
    EXPECT_EQ(sent("Text.strings"), 0u);
    EXPECT_TRUE(ui::AlertQueue::shared().history().empty());
    if (c.wantAttempts != 7) {
      EXPECT_EQ(home_->tableView()->frame(), ui::Rect(0, 0, 320, 568 - 64)) << "the table covers the banner area";
    }
  }
}

// An answer is logged once where it arrives, by a line of at most 8,192 bytes and the count of
// what it left out: a banner answer that is no list, or a list whose one title is 1 MiB, costs
// the log one bounded line, however long the answer.
TEST_F(HomeTest, ABannerAnswerIsLoggedOnceByABoundedLine) {
  const std::string huge(1 << 20, 't');
  const struct {
    const char* name;
    base::Json answer;
  } cases[] = {
      {"an object", {{"errMsg", huge}}},
      {"a list", base::Json::array({{{"id", 1}, {"img", "dl/banner1.png"}, {"title", huge}}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    transport_->scriptAlways("adlist.action", Script::json(c.answer));
    base::LogCapture log;
    runChain(10);
    ASSERT_EQ(sent("adlist.action"), 1u);
    std::size_t holding = 0;
    std::size_t bytes = 0;
    for (const auto& line : log.lines()) {
      EXPECT_LE(line.size(), 8192u + 40) << line.substr(0, 80);
      bytes += line.size();
      if (line.find(std::string(100, 't')) != std::string::npos) {
        ++holding;
        EXPECT_EQ(line.rfind(" ADList_URL - JSON: ", 0), 0u) << line.substr(0, 80);
        EXPECT_NE(line.find(" bytes left out)"), std::string::npos);
      }
    }
    EXPECT_EQ(holding, 1u);
    EXPECT_LT(bytes, 64u * 1024);
  }
}

TEST(HomeVersion, DecimalReading) {
  struct Case {
    std::string text;
    double value;
  };
  const Case cases[] = {{"1.211", 1.211}, {"1.3", 1.3}, {"1.2110", 1.211}, {" 2", 2.0},  {"1.10", 1.1},
                        {"abc", 0.0},     {"", 0.0},    {"-1.5x", -1.5},   {"nan", 0.0}, {"1e1", 10.0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(MainCenterViewCtrl::decimalValue(c.text), c.value) << c.text;
  EXPECT_LT(MainCenterViewCtrl::decimalValue("1.10"), MainCenterViewCtrl::decimalValue("1.9"));
}

TEST_F(HomeTest, VersionAnswerOffersTheUpdate) {
  struct Case {
    base::Json answer;
    bool alert;
  };
  const std::vector<Case> cases = {
      {{{"version", "1.3"}, {"dlurl", "http://dl.test/app"}}, true},
      {{{"version", "1.2110"}}, false},
      {{{"version", "1.211"}}, false},
      {{{"version", "1.10"}}, false},
      {{{"version", 2}}, true},
      {{{"version", {{"major", 2}}}}, false},
      {{{"version", "(null)"}}, false},
      {{{"errMsg", "later"}, {"version", "9"}, {"dlurl", "http://dl.test/x"}}, false},
      {base::Json::array({"9"}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.dump());
    restart();
    Tool::SaveUID(base::Json("100001"));
    transport_->scriptAlways("checkversion.action", Script::json(c.answer));
    home_ = MainCenterViewCtrl::make();
    home_->CheckVersion();
    loop().runUntilIdle();
    const auto& alerts = ui::AlertQueue::shared().history();
    ASSERT_EQ(alerts.size(), c.alert ? 1u : 0u);
    if (c.alert) {
      EXPECT_EQ(alerts[0]->title(), "有新版本更新");
      EXPECT_EQ(alerts[0]->message(), "请尽快更新,部分新增功能会在新版本中才能使用");
      EXPECT_THAT(alerts[0]->buttonTitles(), ElementsAre("取消更新并退出", "更新软件"));
    }
    EXPECT_EQ(home_->requestCheckVerTimes(), 0);
    const bool errMsg = c.answer.is_object() && c.answer.contains("errMsg");
    if (errMsg) {
      EXPECT_EQ(stored("dlurl"), "(null)");
    }
  }
}

// The application's delegate as the home screen sees it: it ends the process on button 0.
class ExitingDelegate : public AppDelegateBase {
 public:
  void exitApplication() override { exits.push_back(0); }
  std::vector<int> exits;
};

TEST_F(HomeTest, UpdateAlertButtons) {
  auto app = std::make_shared<ExitingDelegate>();
  AppDelegateBase::setShared(app);
  Tool::SaveUID(base::Json("100001"));
  struct Case {
    base::Json answer;
    const char* button;
    std::vector<std::string> opened;
    std::size_t exits;
  };
  const std::vector<Case> cases = {
      {{{"version", "1.3"}, {"dlurl", "http://dl.test/app"}}, "更新软件", {"http://dl.test/app"}, 0},
      {{{"version", "1.3"}}, "更新软件", {}, 0},
      {{{"version", "1.3"}, {"dlurl", "http://dl.test/app"}}, "取消更新并退出", {}, 1},
  };
  for (const auto& c : cases) {
    ui::Application::shared().reset();
    ui::AlertQueue::shared().reset();
    app->exits.clear();
    transport_->scriptAlways("checkversion.action", Script::json(c.answer));
    home_ = MainCenterViewCtrl::make();
    home_->CheckVersion();
    loop().runUntilIdle();
    ASSERT_TRUE(ui::AlertQueue::shared().tapButton(c.button));
    EXPECT_EQ(ui::Application::shared().openedURLs(), c.opened);
    EXPECT_EQ(app->exits.size(), c.exits);
    EXPECT_EQ(ui::AlertQueue::shared().current(), nullptr);
  }
  EXPECT_EQ(stored("dlurl"), "\"http://dl.test/app\"");
}

TEST_F(HomeTest, VersionCheckRetriesSilently) {
  Tool::SaveUID(base::Json("100001"));
  transport_->scriptAlways("checkversion.action", Script::fail("down"));
  home_ = MainCenterViewCtrl::make();
  home_->CheckVersion();
  loop().fastForwardBy(60);
  EXPECT_EQ(sent("checkversion.action"), 7u);
  EXPECT_EQ(home_->requestCheckVerTimes(), 0);
  EXPECT_TRUE(ui::AlertQueue::shared().history().empty());
}

// The text dictionary: the new one is saved under "Text.strings" whatever the answer suggests;
// before system 7 a plain GET whose body is written as UTF-8 text. The dictionary is replaced
// only by a complete download that reads as a ".strings" dictionary with at least one entry;
// whatever goes wrong, the previous one stays (the exchange screen reads its minimums from it)
// and the log says why.
TEST_F(HomeTest, TextDictionaryDownload) {
  const std::string oldDictionary = "\"qqTitle\" = \"old\";";
  const std::string newDictionary = "\"qqTitle\" = \"Q币\";";
  const std::string bom = "\xEF\xBB\xBF";
  const std::string timedOut =
      "Timeout was reached: Operation timed out after 60000 milliseconds with 0 bytes received";
  const std::string noEntry = "Text.strings: the new dictionary is not used, the old one stays: no entry in it";
  // One byte past the most a dictionary may hold: the transfer stops there (nothing of it is
  // kept or read) and the old one stays.
  const std::string tooLong = newDictionary + std::string(65537 - newDictionary.size(), ' ');
  const std::string refusedTooLong = "Text.strings: the download failed: answer larger than 65536 bytes";
  struct Case {
    const char* system;
    Script answer;
    bool replaced;
    std::string logged = {};
  };
  const std::vector<Case> cases = {
      {"7.1", Script::raw(200, "application/octet-stream", newDictionary), true},
      {"7.1", Script::fail("connection reset"), false, "Text.strings: the download failed: connection reset"},
      {"7.1", Script::fail("answer larger than 65536 bytes"), false,
       "Text.strings: the download failed: answer larger than 65536 bytes"},
      {"7.1", Script::fail(timedOut), false, "Text.strings: the download failed: " + timedOut},
      {"7.1", Script::raw(500, "text/html", "<html>busy</html>"), false,
       "Text.strings: the download failed: status 500"},
      {"7.1", Script::raw(200, "text/html", "<html>maintenance</html>"), false},
      {"7.1", Script::raw(200, "application/octet-stream", ""), false, noEntry},
      {"7.1", Script::raw(200, "application/octet-stream", bom), false, noEntry},
      {"7.1", Script::raw(200, "application/octet-stream", tooLong), false, refusedTooLong},
      {"6.1", Script::raw(200, "text/plain", newDictionary), true},
      {"6.1", Script::raw(404, "text/plain", "missing"), false, "Text.strings: the download failed: status 404"},
      {"6.1", Script::fail(timedOut), false, "Text.strings: the download failed: " + timedOut},
      {"6.1", Script::raw(200, "text/plain", std::string("\xff\xfe\x00x", 4)), false},
      {"6.1", Script::raw(200, "text/plain", "\"qqTitle\" = "), false},
      {"6.1", Script::raw(200, "text/plain", ""), false, noEntry},
      {"6.1", Script::raw(200, "text/plain", bom), false, noEntry},
      {"6.1", Script::raw(200, "text/plain", tooLong), false, refusedTooLong},
  };
  for (const auto& c : cases) {
    for (bool hadOne : {true, false}) {
      SCOPED_TRACE(std::string(c.system) + " " + c.answer.answer.body.substr(0, 64) +
                   (hadOne ? " over an old one" : " first"));
      restart();
      const auto file = base::Files::documentsDir() / "Text.strings";
      if (hadOne) {
        ASSERT_TRUE(base::Files::writeFileAtomic(file, oldDictionary));
      }
      device::Device::facts().systemVersion = c.system;
      transport_->scriptAlways("Text.strings", c.answer);
      transport_->scriptAlways("adlist.action", Script::json(hometest::banners(1)));
      base::LogCapture logs;
      runChain(3);
      ASSERT_EQ(sent("Text.strings"), 1u);
      EXPECT_EQ(transport_->requestsTo("Text.strings").front().method, "GET");
      const std::optional<std::string> want = c.replaced
                                                  ? std::optional<std::string>(newDictionary)
                                                  : (hadOne ? std::optional<std::string>(oldDictionary) : std::nullopt);
      EXPECT_EQ(base::Files::readFile(file), want);
      if (std::string(c.system) == "7.1") {
        EXPECT_TRUE(logs.contains("File downloaded to: " + (c.replaced ? file.string() : std::string("(null)"))));
      }
      if (std::string(c.system) == "6.1") {
        EXPECT_EQ(logs.contains("....."), c.replaced);
      }
      if (!c.logged.empty()) {
        EXPECT_TRUE(logs.contains(c.logged));
      }
      std::vector<std::string> files;
      for (const auto& e : std::filesystem::directory_iterator(base::Files::documentsDir())) {
        if (e.path().filename().string().find("Text") != std::string::npos) files.push_back(e.path().filename());
      }
      EXPECT_EQ(files.size(), want ? 1u : 0u) << "no stray copies";
    }
  }
}

// The text dictionary is asked for at "<server>/dl/Text.strings?<time stamp>": its query is
// the time stamp alone, without a name, on either system's download.
TEST_F(HomeTest, TextDictionaryAddressIsTheTimeStampAlone) {
  // Notes the address of every request and hands the request on to the service front.
  class AddressRecorder final : public net::Transport {
   public:
    explicit AddressRecorder(std::shared_ptr<net::Transport> front) : front_(std::move(front)) {}
    std::vector<std::string> urls;

   protected:
    net::Handle start(net::Request request, net::Completion done) override {
      urls.push_back(net::urlOf(request));
      return front_->send(std::move(request), std::move(done));
    }

   private:
    std::shared_ptr<net::Transport> front_;
  };
  for (const char* system : {"7.1", "6.1"}) {
    SCOPED_TRACE(system);
    restart();
    auto recorder = std::make_shared<AddressRecorder>(transport_);
    net::setTransport(recorder);
    device::Device::facts().systemVersion = system;
    clock_->setWallTime(1234567890.75);
    transport_->scriptAlways("adlist.action", Script::json(hometest::banners(1)));
    runChain(3);  // the dictionary is asked for with the banner answer, 2.0 s after the start
    std::vector<std::string> asked;
    for (const auto& url : recorder->urls) {
      if (url.find("Text.strings") != std::string::npos) asked.push_back(url);
    }
    EXPECT_THAT(asked, ElementsAre("http://service.test/dl/Text.strings?1234567892"));
  }
}

// A download still on its way (the application may be quit meanwhile) has not touched the
// dictionary the screens read.
TEST_F(HomeTest, TextDictionaryStaysWhileTheDownloadRuns) {
  for (const char* system : {"7.1", "6.1"}) {
    SCOPED_TRACE(system);
    restart();
    const auto file = base::Files::documentsDir() / "Text.strings";
    ASSERT_TRUE(base::Files::writeFileAtomic(file, "\"qqTitle\" = \"old\";"));
    device::Device::facts().systemVersion = system;
    transport_->scriptAlways("Text.strings", Script::never());
    transport_->scriptAlways("adlist.action", Script::json(hometest::banners(1)));
    runChain(5);
    ASSERT_EQ(sent("Text.strings"), 1u);
    EXPECT_EQ(base::Files::readFile(file), std::optional<std::string>("\"qqTitle\" = \"old\";"));
  }
}

// A banner list keeps its first 100 banners, each with its carousel page; the rest is logged
// and dropped.
TEST_F(HomeTest, ABannerListKeepsItsFirst100Banners) {
  const struct {
    int banners;
    const char* dropped;  // the log line; null: none
  } cases[] = {{100, nullptr}, {101, "ADList_URL - 1 banners beyond the first 100 are not kept"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.banners);
    restart();
    transport_->scriptAlways("adlist.action", Script::json(hometest::banners(c.banners)));
    base::LogCapture log;
    runChain(5);
    ASSERT_EQ(home_->banners().size(), 100u);
    EXPECT_EQ(home_->banners().front()->idNumValue(), 1);
    EXPECT_EQ(home_->banners().back()->idNumValue(), 100);
    EXPECT_EQ(home_->carousel()->subviews().size(), 102u);  // with a copy of the last before the first and of the first after the last
    EXPECT_EQ(home_->pageControl()->numberOfPages(), 100);
    EXPECT_EQ(log.contains("beyond the first"), c.dropped != nullptr);
    if (c.dropped) {
      EXPECT_TRUE(log.contains(c.dropped));
    }
  }
}

// A long banner list keeps no more than its bound and loads its images a few at a time, so the
// rest of the chain is not crowded out (every image of 1,100 banners at once would use up the
// usual 1,024 open files).
TEST_F(HomeTest, LongBannerListLeavesRoomForTheRestOfTheChain) {
  constexpr int kBanners = 1100;
  base::Json list = base::Json::array();
  for (int i = 0; i < kBanners; ++i)
    list.push_back({{"id", i}, {"img", "http://img.test/dl/banner.png?b=" + std::to_string(i)}, {"title", "B"}});
  transport_->scriptAlways("adlist.action", Script::json(list));
  transport_->scriptAlways("banner.png", Script::raw(200, "image/png", "PNG", 1.0));
  transport_->scriptAlways("checkstatus.action", Script::json({{"errMsg", ""}, {"message", "done"}}));
  auto& cache = ui::ImageCache::shared();
  base::LogCapture log;
  showHome();
  loop().fastForwardBy(2.0);
  ASSERT_EQ(home_->banners().size(), 100u);
  EXPECT_TRUE(log.contains("ADList_URL - 1000 banners beyond the first 100 are not kept"));
  EXPECT_EQ(cache.downloadsInFlight(), ui::ImageCache::kMaxDownloads);
  loop().fastForwardBy(2.0);
  EXPECT_EQ(base::Files::readFile(base::Files::documentsDir() / "Text.strings"),
            std::optional<std::string>("\"about\" = \"x\";"));
  ASSERT_EQ(ui::AlertQueue::shared().history().size(), 1u) << "the task-status answer was heard";
  EXPECT_EQ(sent("checkversion.action"), 1u);

  std::size_t most = 0;
  for (int second = 0; second < 600 && cache.downloadsInFlight() + cache.downloadsQueued() > 0; ++second) {
    most = std::max(most, cache.downloadsInFlight());
    loop().fastForwardBy(1.0);
  }
  EXPECT_EQ(most, ui::ImageCache::kMaxDownloads);
  EXPECT_EQ(sent("banner.png"), 100u) << "each kept banner's image once, the copies included";
  for (const auto& page : home_->carousel()->subviews()) {
    const auto* image = dynamic_cast<const ui::ImageView*>(page.get());
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->image()) << image->name();
  }
}

TEST_F(HomeTest, ChainRunsAgainOnlyWhenAskedTo) {
  transport_->scriptAlways("adlist.action", Script::json(hometest::banners(2)));
  runChain();
  ASSERT_EQ(sent("openapp.action"), 1u);
  // Back from a pushed screen with the flag clear: nothing is sent.
  nav_->pushViewController(std::make_shared<ui::ViewController>(), false);
  nav_->popViewControllerAnimated(false);
  loop().fastForwardBy(10);
  EXPECT_EQ(sent("openapp.action"), 1u);
  // With the flag set, the whole chain runs again and the flag is cleared.
  Tool::appDlg()->canRequestOpenApp = true;
  nav_->pushViewController(std::make_shared<ui::ViewController>(), false);
  nav_->popViewControllerAnimated(false);
  EXPECT_FALSE(Tool::appDlg()->canRequestOpenApp);
  loop().fastForwardBy(10);
  EXPECT_EQ(sent("openapp.action"), 2u);
  EXPECT_EQ(sent("adlist.action"), 2u);
  EXPECT_EQ(sent("checkversion.action"), 2u);
}

class DemoTest : public HomeTest {
 protected:
  // The demo's service, as scripts/run starts it, in place of the scripted one.
  void SetUp() override {
    HomeTest::SetUp();
    std::string error;
    std::shared_ptr<service::Service> demo = service::Service::load(TUOBI_SOURCE_DIR "/service/demo.json", &error);
    ASSERT_NE(demo, nullptr) << error;
    demo->setBaseUrl("http://service.test");
    transport_ = std::make_shared<service::InProcessTransport>(demo);
    net::setTransport(transport_);
    Tool::SaveUID(base::Json("100001"));
  }
};

TEST_F(DemoTest, DemoServiceRunsTheWholeChain) {
  runChain(10);
  EXPECT_EQ(home_->title(), "拓瑞ID:100001");
  ASSERT_EQ(home_->banners().size(), 3u);
  EXPECT_EQ(home_->banners()[0]->imgText(), "http://service.test/dl/banner1.png");
  EXPECT_EQ(stored("total"), "1500000");
  EXPECT_EQ(base::Files::readFile(base::Files::documentsDir() / "Text.strings"),
            base::Files::readFile(TUOBI_SOURCE_DIR "/service/dl/Text.strings"));
  for (const auto& r : transport_->requests()) EXPECT_TRUE(r.signValid) << r.endpoint;
  EXPECT_EQ(sent("checkversion.action"), 1u);
  ASSERT_EQ(ui::AlertQueue::shared().history().size(), 1u) << "the task-status message only, no update offered";
  EXPECT_EQ(ui::AlertQueue::shared().history()[0]->title(), "恭喜您完成任务,获得50拓币");
  EXPECT_EQ(home_->downloadURL(), "https://www.product.test/download");
}

// The demo user, with the demo's text dictionary, can make a Q-coin exchange and then a gift,
// each of the smallest amount the dictionary allows.
TEST_F(DemoTest, DemoUserCanExchangeThenGiveTheDictionarysMinimums) {
  transport_->service().userByUid("100001")->at("redbag") = 1;  // no red-packet popup over the screens
  runChain(10);
  ASSERT_TRUE(ui::AlertQueue::shared().tapButton("确定"));  // the task-status message
  auto screen = MainExchangeViewCtrl::initWithNibName(MainExchangeViewCtrl::kNibName);
  nav_->pushViewController(screen, false);
  loop().runUntilIdle();
  ASSERT_GT(screen->qqAtLease(), 0);
  ASSERT_GT(screen->prAtLease(), 0);
  auto submit = [&](const std::string& amount, const std::string& success) {
    SCOPED_TRACE(success);
    screen->wantTo->setText(amount);
    screen->password->setText("demo123");
    ASSERT_EQ(ui::tapView(*screen->commitBut), ui::TapResult::Control);
    const auto confirmation = ui::AlertQueue::shared().current();
    ASSERT_TRUE(confirmation);
    ASSERT_EQ(confirmation->buttonTitles(), (std::vector<std::string>{"取消", "确定"}))
        << "refused: " << confirmation->message().value_or("");
    ASSERT_TRUE(ui::AlertQueue::shared().tapButton("确定"));
    loop().runUntilIdle();
    EXPECT_EQ(ui::AlertQueue::shared().current(), nullptr) << "no refusal by the service";
    ASSERT_TRUE(screen->HUD());
    EXPECT_EQ(screen->HUD()->labelText(), success);
    loop().fastForwardBy(3.0);
  };
  const std::int64_t before = Tool::GetExchange();
  submit(std::to_string(screen->qqAtLease()), "申请兑换成功");  // to the stored QQ number
  screen->selectType3();
  screen->distination->setText("100002");
  submit(std::to_string(screen->prAtLease()), "提交赠送申请成功");
  EXPECT_EQ(Tool::GetExchange(), before - screen->qqAtLease() * 100000 - screen->prAtLease() * 10000);
}

}  // namespace

namespace {

// The stand-in's chain endpoints read state a test or the driver may have set to anything:
// a wrong type gives a refusal or a default, never an exception.
TEST(HomeChainService, WrongFixtureTypesDoNotBreakTheChainEndpoints) {
  service::Service server(base::Json{{"ip", 5}, {"version", "x"}});
  server.state()["users"] = "none";
  server.state()["banners"] = base::Json::array({base::Json{{"img", 1}}, 7});
  auto post = [&](const std::string& endpoint, net::Fields fields) {
    service::RecordedRequest r;
    r.method = "POST";
    r.path = "/" + endpoint;
    r.endpoint = endpoint;
    r.fields = std::move(fields);
    return server.respond(r);
  };
  service::Answer answer;
  ASSERT_NO_THROW(answer = post("openapp.action", {{"uid", ""}, {"deviceId", "D"}}));
  EXPECT_TRUE(ServiceRequest::hasErrMsg(base::parseJson(answer.body).value_or(base::Json())));
  server.state()["users"] = base::Json::array();
  ASSERT_NO_THROW(answer = post("openapp.action", {{"uid", ""}, {"deviceId", "D"}}));
  const base::Json opened = base::parseJson(answer.body).value_or(base::Json());
  EXPECT_EQ(base::valueAt(opened, "ip"), base::Json("127.0.0.1"));
  const std::string uid = base::textValue(base::valueAt(opened, "uid"));
  EXPECT_FALSE(uid.empty());
  ASSERT_NO_THROW(answer = post("adlist.action", {{"uid", uid}}));
  EXPECT_EQ(base::parseJson(answer.body).value_or(base::Json()).size(), 1u) << "the element that is no object goes";
  server.state()["banners"] = "none";
  ASSERT_NO_THROW(answer = post("adlist.action", {{"uid", uid}}));
  EXPECT_EQ(base::parseJson(answer.body).value_or(base::Json()), base::Json::array());
  ASSERT_NO_THROW(answer = post("checkversion.action", {{"uid", uid}}));
  EXPECT_EQ(base::valueAt(base::parseJson(answer.body).value_or(base::Json()), "version"), base::Json("1.211"));
}

}  // namespace
