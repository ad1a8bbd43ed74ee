// The exchange screen's requests: the confirmation's answer, exchange and gift answers, the
// screen's own open-app report, the two pages, and the stand-in server's endpoints.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/device/device.h"
#include "platform/ui/image_view.h"
#include "tests/account/exchange_fixture.h"
#include "web/base_web_view_ctrl.h"

namespace {

using exchangetest::ExchangeTest;
using service::Script;

// Kinds follow the screen's selectors: 1 is the page the screen opens on, 2 and 3 are picked with
// selectType2() and selectType3(). Kind 3 posts to donation.action; kinds 1 and 2 post to
// exchange.action with payType equal to the kind.
class ExchangeRequestTest : public ExchangeTest {
 protected:
  // A registered user on the chosen page with a confirmed submit.
  void submitAndConfirm(int kind, const std::string& amount, const std::string& to, const std::string& pass = "pw123") {
    // Kind 1 needs no selection because a freshly opened screen already reports typy() 1.
    if (kind == 2) screen_->selectType2();
    if (kind == 3) screen_->selectType3();
    submit(amount, to, pass);
    confirm();
  }
  // The flag lives on the shared app delegate, so it outlasts the screen. Declines and successful
  // answers leave it true, while failed or refused requests leave it false.
  bool canRequestOpenApp() { return Tool::appDlg()->canRequestOpenApp; }
};

// Declining the confirmation must undo what submit() started: the HUD is up while the confirmation
// shows, and after the cancel tap it goes away with no request recorded at all.
TEST_F(ExchangeRequestTest, DecliningSendsNothing) {
  storeUser(900000, 0);
  open();
  Tool::appDlg()->canRequestOpenApp = true;
  submit("2", "10001", "pw123");
  ASSERT_TRUE(hudShowing());
  confirm("取消");
  // One second is enough for the HUD's hiding to finish before it is checked.
  loop().fastForwardBy(1.0);
  EXPECT_FALSE(hudShowing());
  EXPECT_TRUE(front_->requests().empty());
  EXPECT_TRUE(canRequestOpenApp());
}

// Both cases run in turn, each with a fresh screen from open(). The server balance and the alert
// queue are reset so that each case starts from 650000 and a clean queue.
TEST_F(ExchangeRequestTest, QqAndAlipayExchangesStoreBalancesAndAccount) {
  struct Case {
    int kind;
    std::string amount, account, storedKey;
    std::int64_t left;
  };
  // Amounts go out as typed, leading zeros and all.
  const Case cases[] = {{1, "02", "20002", "qqAccount", 450000}, {2, "3", "pay@b.cn", "alipayAccount", 350000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ui::AlertQueue::shared().reset();
    // 650000 less 2 units of 100000 leaves 450000 for QQ; 650000 less 3 units leaves 350000 for
    // Alipay.
    service_->state()["users"][0]["exchange"] = 650000;
    storeUser(650000, 0);
    open();
    submitAndConfirm(c.kind, c.amount, c.account);
    auto sent = front_->lastRequest("exchange.action");
    ASSERT_TRUE(sent);
    // The sign must have been checked by the service and found valid, so the request's fields and
    // sign agree.
    EXPECT_TRUE(sent->signChecked && sent->signValid);
    EXPECT_EQ(sent->field("payType"), std::to_string(c.kind));
    EXPECT_EQ(sent->field("payAccount"), c.account);
    // The amount is compared as text, so "02" must arrive as "02" and not as 2.
    EXPECT_EQ(sent->field("amount"), c.amount);
    EXPECT_EQ(sent->field("password"), "pw123");

    // The stored exchange comes from the answer. The stored donation of 0 from storeUser() becomes
    // 250000, the server user's donation, which the answer also carries.
    EXPECT_EQ(Tool::GetExchange(), c.left);
    EXPECT_EQ(Tool::GetDonation(), 250000);
    EXPECT_EQ(screen_->canExchLab->text(), std::to_string(c.left));
    // The typed account is saved under qqAccount or alipayAccount, the key that matches the case's
    // kind.
    EXPECT_EQ(base::textValue(Tool::GetAccountForKey(c.storedKey)), c.account);
    EXPECT_TRUE(canRequestOpenApp());
    ASSERT_TRUE(hudShowing());
    EXPECT_EQ(screen_->HUD()->labelText(), "申请兑换成功");
    // On success the HUD switches to a custom view that holds the checkmark image.
    EXPECT_EQ(screen_->HUD()->mode(), ui::HUDMode::CustomView);
    auto check = std::dynamic_pointer_cast<ui::ImageView>(screen_->HUD()->customView());
    ASSERT_TRUE(check && check->image());
    EXPECT_EQ(check->image()->name(), ui::Image::named("37x-Checkmark").name());
    EXPECT_EQ(screen_->wantTo->text(), c.amount);  // the form stays as it is
    // The HUD is still up at 1.9 s and gone by 2.9 s, so it hides somewhere in between.
    loop().fastForwardBy(1.9);
    EXPECT_TRUE(hudShowing());
    loop().fastForwardBy(1.0);
    EXPECT_FALSE(hudShowing());
  }
  // The stored Alipay account fills its page next time.
  screen_->selectType1();
  // Leaving the Alipay page and coming back refills the account field from storage, which now
  // holds the Alipay account from the second case.
  screen_->selectType2();
  EXPECT_EQ(screen_->distination->text(), "pay@b.cn");
}

// An answer whose errMsg is null counts as success. Its missing exchange and donation are stored
// as 0, even over the donation of 5 stored before, and the label shows "0".
TEST_F(ExchangeRequestTest, ExchangeAnswerWithoutBalancesStoresZero) {
  storeUser(900000, 5);
  open();
  // scriptOnce() replaces only the next answer of that endpoint; later requests get the service's
  // own handling.
  front_->scriptOnce("exchange.action", Script::json(base::Json{{"errMsg", nullptr}}));
  submitAndConfirm(1, "2", "10001");
  EXPECT_EQ(screen_->canExchLab->text(), "0");
  EXPECT_EQ(Tool::GetExchange(), 0);
  EXPECT_EQ(Tool::GetDonation(), 0);
  ASSERT_TRUE(screen_->HUD());
  EXPECT_EQ(screen_->HUD()->labelText(), "申请兑换成功");
}

// The label shows the new balance as every screen shows a balance, in its 32-bit reading; the
// stored value is the answer's.
TEST_F(ExchangeRequestTest, ExchangeAnswerShowsTheBalanceAsThe32BitReading) {
  storeUser(900000, 0);
  open();
  // 3000000000 is above 2147483647, the largest signed 32-bit value. The label therefore shows
  // that maximum, while the store keeps the full 64-bit number.
  front_->scriptOnce("exchange.action", Script::json({{"errMsg", ""}, {"exchange", 3000000000LL}, {"donation", 0}}));
  submitAndConfirm(1, "2", "10001");
  EXPECT_EQ(screen_->canExchLab->text(), "2147483647");
  EXPECT_EQ(Tool::GetExchange(), 3000000000LL);
}

// Error answers show an alert carrying errMsg. Transport failures and answers that are not a JSON
// object show nothing further. In every case exactly one request is made, the flag ends false, the
// HUD is gone within a second, and balances, toUid and the password field stay as they were.
TEST_F(ExchangeRequestTest, ErrorAnswersAndFailedTransfers) {
  struct Case {
    const char* name;
    int kind;
    Script script;
    std::vector<std::string> alerts;  // after the confirmation
  };
  // An errMsg of "0" is treated as an error like any other non-empty text.
  const Case cases[] = {
      {"exchange error", 1, Script::json(base::Json{{"errMsg", "密码错误"}}), {"错误|密码错误|确定"}},
      {"gift error", 3, Script::json(base::Json{{"errMsg", "0"}}), {"错误|0|确定"}},
      {"exchange failure", 1, Script::fail("timed out"), {}},
      {"gift failure", 3, Script::raw(500, "text/html", "oops"), {}},
      {"exchange answer not JSON", 2, Script::raw(200, "application/json", "{oops"), {}},
      {"exchange answer an array", 1, Script::json(base::Json::array({1})), {}},
      {"gift answer a text", 3, Script::json(base::Json("ok")), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::AlertQueue::shared().reset();
    // Clearing the stored defaults keeps one case's saved accounts and balances out of the next.
    base::UserDefaults::resetStandard();
    storeUser(900000, 40000);
    // toUid is preset to 55555 so that a failed gift can be seen not to overwrite it with 100002.
    Tool::SaveAccount(base::Json("55555"), "toUid");
    open();
    Tool::appDlg()->canRequestOpenApp = true;
    const std::string endpoint = c.kind == 3 ? "donation.action" : "exchange.action";
    front_->scriptOnce(endpoint, c.script);
    // Each kind gets an amount and an account that pass the form's checks, so the confirmation
    // appears and the request is sent.
    submitAndConfirm(c.kind, c.kind == 2 ? "3" : "2", c.kind == 2 ? "a@b.cn" : "100002");
    EXPECT_EQ(front_->requestsTo(endpoint).size(), 1u);
    auto texts = alertTexts();
    // The first alert in the queue is the confirmation itself; only what follows it is compared.
    texts.erase(texts.begin());  // the confirmation
    EXPECT_EQ(texts, c.alerts);
    // Unlike a decline or a success, a failure leaves the open-app flag false.
    EXPECT_FALSE(canRequestOpenApp());
    loop().fastForwardBy(1.0);
    EXPECT_FALSE(hudShowing());
    EXPECT_EQ(Tool::GetExchange(), 900000);
    EXPECT_EQ(base::textValue(Tool::GetAccountForKey("toUid")), "55555");
    EXPECT_TRUE(front_->requestsTo("openapp.action").empty());
    EXPECT_EQ(screen_->password->text(), "pw123");
    // The recorded requests are cleared so that the next case's count of exactly one holds.
    front_->service().clearRequests();
  }
}

// A successful gift sends an openapp.action report, and that report's answer refreshes the stored
// balances and the label.
TEST_F(ExchangeRequestTest, GiftRefreshesBalancesWithTheScreensOpenAppReport) {
  // The bundle's UserProperty.strings supplies the CID that goes out as channelId. Without this
  // file the report carries "10000" instead, as in ProvinceWithoutCitySendsBothEmpty.
  ASSERT_TRUE(base::Files::writeFileAtomic(base::Files::bundleDir() / "UserProperty.strings",
                                           "\"CID\" = \"20001\";\n\"UID\" = \"(null)\";\n"));
  storeUser(650000, 250000);
  // The province and city hold spaces, '&', '=' and '+', which shows how they are escaped: spaces
  // and non-ASCII text become percent escapes, while '&', '=' and '+' stay literal inside the
  // field value.
  Tool::SaveProvice(base::Json("广东 省"));
  Tool::SaveCity(base::Json("深圳&市=1+2"));
  device::Device::facts().wifiName = "Café & Co";
  open();
  submitAndConfirm(3, "025", "100002");

  auto gift = front_->lastRequest("donation.action");
  ASSERT_TRUE(gift);
  EXPECT_TRUE(gift->signChecked && gift->signValid);
  // Gifts go out with platType "2", the same value the endpoint tests sign.
  EXPECT_EQ(gift->field("platType"), "2");
  EXPECT_EQ(gift->field("toUid"), "100002");
  EXPECT_EQ(gift->field("money"), "025");  // as typed

  auto report = front_->lastRequest("openapp.action");
  ASSERT_TRUE(report);
  EXPECT_TRUE(report->signChecked && report->signValid);
  // member is sent as "0" here, as it is in the province-only report below.
  EXPECT_EQ(report->field("member"), "0");
  EXPECT_EQ(report->field("channelId"), "20001");
  EXPECT_EQ(report->field("province"), "%E5%B9%BF%E4%B8%9C%20%E7%9C%81");  // escaped before the form encoding
  EXPECT_EQ(report->field("city"), "%E6%B7%B1%E5%9C%B3&%E5%B8%82=1+2");
  EXPECT_EQ(report->field("wifiName"), "Caf%C3%A9%20&%20Co");
  for (const char* key : {"clientId", "os", "deviceType", "osVersion", "version", "wifiName", "wifiMac"}) {
    EXPECT_TRUE(report->has(key)) << key;
  }

  // The recipient of a successful gift is stored under toUid for the gift page to prefill.
  EXPECT_EQ(base::textValue(Tool::GetAccountForKey("toUid")), "100002");
  EXPECT_TRUE(canRequestOpenApp());
  ASSERT_TRUE(screen_->HUD());
  EXPECT_EQ(screen_->HUD()->labelText(), "提交赠送申请成功");
  // The server's fresh balances: 650000 - 250000 exchangeable, 0 giftable.
  EXPECT_EQ(Tool::GetExchange(), 400000);
  EXPECT_EQ(Tool::GetDonation(), 0);
  // total keeps the fixture's 900000, because a gift moves points between users without changing
  // the giver's total.
  EXPECT_EQ(Tool::GetTotal(), 900000);
  EXPECT_EQ(screen_->canExchLab->text(), "0");  // ends on the giftable balance
  EXPECT_EQ(screen_->wantTo->text(), "4");      // exchange / 100000
  // The recipient starts at 0 and receives 25 × 10000 = 250000, so a gift amount counts in units
  // of 10000.
  EXPECT_EQ(service_->state()["users"][1]["exchange"], 250000);
  // The success HUD is gone by 2.5 s.
  loop().fastForwardBy(2.5);
  EXPECT_FALSE(hudShowing());
}

// The handlers hold the screen until the answer has been handled, also when the user went back
// meanwhile: the gift completes, its open-app report is sent and answered, then the screen goes.
TEST_F(ExchangeRequestTest, GiftAnswerAfterTheScreenWasPoppedCompletes) {
  // The screen is pushed above a plain root so that it can be popped while requests are pending.
  storeUser(650000, 250000);
  nav_ = BaseNavCtrl::make(std::make_shared<ui::ViewController>());
  window_ = ui::Window::make();
  window_->setRootViewController(nav_);
  window_->makeKeyAndVisible();
  screen_ = MainExchangeViewCtrl::initWithNibName();
  nav_->pushViewController(screen_, false);
  loop().runUntilIdle();
  // serve(1.0) delays each answer by one second: the gift is answered at 1 s, and the report it
  // triggers is answered one second after that.
  front_->scriptOnce("donation.action", Script::serve(1.0));
  front_->scriptOnce("openapp.action", Script::serve(1.0));
  submitAndConfirm(3, "25", "100002");
  // The weak pointer observes the screen's lifetime once both the navigation stack and the test
  // have let go of it.
  std::weak_ptr<MainExchangeViewCtrl> weak = screen_;
  nav_->popViewControllerAnimated(false);
  screen_.reset();

  // At 1.5 s the gift's answer has been handled: the recipient is stored and the report is on its
  // way, while the pending report still keeps the screen alive.
  loop().fastForwardBy(1.5);
  EXPECT_EQ(base::textValue(Tool::GetAccountForKey("toUid")), "100002");
  EXPECT_TRUE(front_->lastRequest("openapp.action"));
  EXPECT_FALSE(weak.expired());
  // At 2.5 s the report's answer has arrived and its balances are stored.
  loop().fastForwardBy(1.0);
  EXPECT_EQ(Tool::GetExchange(), 400000);  // the report's answer was stored
  EXPECT_TRUE(canRequestOpenApp());
  loop().fastForwardBy(3.0);
  // By 5.5 s nothing holds the screen any longer.
  EXPECT_TRUE(weak.expired());
}

TEST_F(ExchangeRequestTest, GiftCompletesWhateverTheLabelShows) {
  // The label reads the stored donation, but the gift of 30 (300000) is checked against the
  // exchange balance of 600000, so it goes through.
  storeUser(600000, 0);  // the gift page shows 0 giftable points
  open();
  submitAndConfirm(3, "30", "100002");
  ASSERT_TRUE(screen_->HUD());
  EXPECT_EQ(screen_->HUD()->labelText(), "提交赠送申请成功");
  EXPECT_EQ(base::textValue(Tool::GetAccountForKey("toUid")), "100002");
  loop().fastForwardBy(2.5);
  EXPECT_FALSE(hudShowing());
}

// Each case scripts the report's answer that follows a successful gift of 30. It then checks the
// label, the stored exchange and the stored Alipay and login accounts.
TEST_F(ExchangeRequestTest, OpenAppAnswers) {
  struct Case {
    const char* name;
    base::Json answer;
    std::string label, alipay, account;
    std::int64_t exchange;
  };
  const Case cases[] = {
      {"error changes nothing",
       {{"errMsg", "忙"}, {"exchange", 1}, {"account", "x"}},
       "<gift>",
       "keep@b.cn",
       "demo",
       600000},
      {"(null) alipay kept, no account removes it",
       {{"errMsg", ""}, {"exchange", 300000}, {"donation", 10000}, {"alipay", "(null)"}},
       "10000",
       "keep@b.cn",
       "",
       300000},
      {"not a dictionary", base::Json::array({1, 2}), "<gift>", "keep@b.cn", "demo", 600000},
      {"an account that is an object is not stored",
       {{"errMsg", ""}, {"exchange", 1}, {"account", {{"name", "x"}}}},
       "<gift>",
       "keep@b.cn",
       "demo",
       1},
      {"an account that is a number is stored as its digits",
       {{"errMsg", ""}, {"exchange", 1}, {"account", 12345}},
       "<gift>",
       "keep@b.cn",
       "12345",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    base::UserDefaults::resetStandard();
    // The server is reset to 650000 so that every case's gift of 300000 succeeds.
    service_->state()["users"][0]["exchange"] = 650000;
    storeUser(600000, 0);
    Tool::SaveAccount(base::Json("keep@b.cn"), "alipayAccount");
    open();
    front_->scriptOnce("openapp.action", Script::json(c.answer));
    submitAndConfirm(3, "30", "100002");
    // Where the report changes nothing, the exchange stays at the 600000 stored before. This shows
    // the gift's own answer stores no balance; only the report's answer does.
    const std::string before = "0";  // the gift page's label before the report
    EXPECT_EQ(screen_->canExchLab->text(), c.label == "<gift>" ? before : c.label);
    EXPECT_EQ(Tool::GetExchange(), c.exchange);
    EXPECT_EQ(base::textValue(Tool::GetAccountForKey("alipayAccount")), c.alipay);
    EXPECT_EQ(base::textValue(Tool::GetAccountForKey("account")), c.account);
  }
}

// The screen's own report stores the balances, identifier and accounts, but no address, QQ
// group or red-packet flag: those stay as the home screen's report left them.
TEST_F(ExchangeRequestTest, OpenAppAnswerLeavesAddressQqGroupAndRedPacketFlag) {
  // Address, QQ group and red-packet flag are preset to values the scripted answer contradicts, so
  // any overwrite would show.
  storeUser(600000, 0);
  Tool::SaveIP(base::Json("9.9.9.9"));
  Tool::SaveQqGroup(base::Json("oldG"));
  Tool::SaveGetRedBag(1);
  open();
  front_->scriptOnce("openapp.action", Script::json({{"errMsg", ""},
                                                     {"uid", "100001"},
                                                     {"account", "demo"},
                                                     {"ip", "1.2.3.4"},
                                                     {"exchange", 1},
                                                     {"total", 2},
                                                     {"donation", 3},
                                                     {"qq", "5"},
                                                     {"qqgroup", "newG"},
                                                     {"redbag", 0}}));
  // RequestFirstUID() sends the report directly, without a gift before it.
  screen_->RequestFirstUID();
  loop().runUntilIdle();
  EXPECT_EQ(Tool::GetExchange(), 1);
  EXPECT_EQ(Tool::GetTotal(), 2);
  EXPECT_EQ(Tool::GetDonation(), 3);
  EXPECT_EQ(Tool::GetAccountForKey("qqAccount"), base::Value("5"));
  EXPECT_EQ(Tool::GetIP(), "9.9.9.9");
  EXPECT_EQ(Tool::GetQqGroup(), base::Value("oldG"));
  EXPECT_EQ(Tool::hadGotRedPacket(), 1);
}

// The open-app answer's payout accounts are stored up to 1024 bytes; a longer one leaves the
// stored account, so the page it fills and the exchange POST that carries it stay small.
TEST_F(ExchangeRequestTest, PayoutAccountsOfTheOpenAppAnswerAreBounded) {
  // Each payout page is tried at 1024 bytes, the largest length kept, and at 1025 and 5 MiB, which
  // must both leave the old stored account.
  struct Page {
    int kind;
    const char* answerKey;
    const char* storedKey;
    std::string old;
    std::function<std::string(std::size_t)> text;  // a valid account of that many bytes
  };
  const Page pages[] = {
      {1, "qq", "qqAccount", "10001", [](std::size_t n) { return std::string(n, '1'); }},
      {2, "alipay", "alipayAccount", "keep@b.cn", [](std::size_t n) { return std::string(n - 5, 'a') + "@b.cn"; }},
  };
  for (const auto& page : pages) {
    // 5 << 20 is 5242880 bytes.
    for (const std::size_t length : {std::size_t{1024}, std::size_t{1025}, std::size_t{5} << 20}) {
      SCOPED_TRACE(std::string(page.answerKey) + " of " + std::to_string(length) + " bytes");
      base::UserDefaults::resetStandard();
      ui::AlertQueue::shared().reset();
      service_->state()["users"][0]["exchange"] = 650000;
      storeUser(650000, 0);
      Tool::SaveAccount(base::Json(page.old), page.storedKey);
      open();
      const std::string text = page.text(length);
      front_->scriptOnce(
          "openapp.action",
          Script::json({{"errMsg", ""}, {"account", "demo"}, {"exchange", 650000}, {page.answerKey, text}}));
      screen_->RequestFirstUID();
      loop().runUntilIdle();
      const std::string kept = length <= 1024 ? text : page.old;
      EXPECT_EQ(base::textValue(Tool::GetAccountForKey(page.storedKey)), kept);

      // The page shows the stored account, and the exchange sends it.
      screen_->selectType3();
      page.kind == 1 ? screen_->selectType1() : screen_->selectType2();
      // The form submits whatever the account field shows, so the exchange POST carries the stored
      // account.
      submit(page.kind == 1 ? "2" : "3", screen_->distination->text(), "pw123");
      confirm();
      const auto sent = front_->lastRequest("exchange.action");
      ASSERT_TRUE(sent);
      EXPECT_EQ(sent->field("payAccount"), kept);
      // Even with a 1024-byte account, the whole body stays below 2048 bytes.
      EXPECT_LT(sent->body.size(), 2048u);
      // Waiting 3 s lets the success HUD finish before the next length.
      loop().fastForwardBy(3.0);
    }
  }
}

// A province with no stored city sends both fields, both empty. With no UserProperty.strings file,
// channelId falls back to "10000".
TEST_F(ExchangeRequestTest, ProvinceWithoutCitySendsBothEmpty) {
  storeUser(600000, 0);
  Tool::SaveProvice(base::Json("广东"));
  open();
  screen_->RequestFirstUID();
  // The flag is already false while the report is in flight, before any answer.
  EXPECT_FALSE(canRequestOpenApp());
  loop().runUntilIdle();
  auto report = front_->lastRequest("openapp.action");
  ASSERT_TRUE(report);
  EXPECT_TRUE(report->has("province") && report->has("city"));
  EXPECT_EQ(report->field("province"), "");
  EXPECT_EQ(report->field("city"), "");
  EXPECT_EQ(report->field("member"), "0");
  EXPECT_EQ(report->field("channelId"), "10000");
}

TEST_F(ExchangeRequestTest, PagesOpenInTheWebScreen) {
  storeUser(0, 0);
  open();
  // The page actions take a sender, and they work with a null one.
  screen_->exchList(nullptr);
  loop().fastForwardBy(1.0);
  auto records = std::dynamic_pointer_cast<BaseWebViewCtrl>(nav_->topViewController());
  ASSERT_TRUE(records);
  EXPECT_EQ(records->title(), "兑换记录");
  ASSERT_TRUE(records->url());
  // rfind at position 0 checks for a prefix only, because the deviceId value is not fixed.
  EXPECT_EQ(records->url()->rfind("http://service.test/exchangelist.action?uid=100001&deviceId=", 0), 0u);
  nav_->popViewControllerAnimated(false);

  screen_->mustKnow(nullptr);
  loop().fastForwardBy(1.0);
  auto mustKnow = std::dynamic_pointer_cast<BaseWebViewCtrl>(nav_->topViewController());
  ASSERT_TRUE(mustKnow);
  EXPECT_EQ(mustKnow->title(), "兑换必看");
  EXPECT_EQ(mustKnow->url(), std::optional<std::string>("http://service.test/goahead.action"));
}

// ---- the stand-in server ----

class ExchangeEndpointTest : public testsupport::ManualClockTest {
 protected:
  // The endpoints are tested on a Service of their own, with no screen and a manual clock.
  void SetUp() override {
    ManualClockTest::SetUp();
    service::installExchangeEndpoints(service_);
  }
  // The body is built the way a client sends it. tstamp "1" is appended both to the fields and to
  // the signed values, and the sign is taken over the values in their given order. Fields are
  // joined with '&' and not escaped, and a field with no value is sent empty.
  service::Answer post(const std::string& endpoint, net::Fields fields, const std::vector<std::string>& signed_) {
    std::vector<std::string> values = signed_;
    fields.push_back({"tstamp", "1"});
    values.push_back("1");
    fields.push_back({"sign", service_.signValues(values)});
    std::string body;
    for (const auto& f : fields) body += (body.empty() ? "" : "&") + f.name + "=" + f.value.value_or("");
    service::HttpRequest request;
    request.path = "/" + endpoint;
    request.contentType = "application/x-www-form-urlencoded";
    request.body = body;
    return service_.handle(request);
  }
  // An answer without errMsg gives "?", so a missing key cannot pass for an empty one.
  std::string errMsg(const service::Answer& a) { return base::Json::parse(a.body).value("errMsg", "?"); }
  service::Answer exchange(const std::string& payType, const std::string& amount, const std::string& pass = "pw123",
                           const std::string& uid = "100001") {
    return post("exchange.action",
                {{"uid", uid},
                 {"deviceId", "DEV"},
                 {"payType", payType},
                 {"payAccount", "10001"},
                 {"amount", amount},
                 {"password", pass}},
                {uid, "DEV", payType, "10001", amount, pass});
  }
  service::Answer gift(const std::string& to, const std::string& money, const std::string& pass = "pw123") {
    return post("donation.action",
                {{"uid", "100001"},
                 {"deviceId", "DEV"},
                 {"platType", "2"},
                 {"toUid", to},
                 {"money", money},
                 {"password", pass}},
                {"100001", "DEV", "2", to, money, pass});
  }

  // The service starts from the same fixture as the screen tests: user 100001 with 650000
  // exchangeable and 250000 giftable.
  service::Service service_{exchangetest::fixture()};
};

// Every case's request is made while the array is built, in order and against the same state.
// Because all of them are refused, the exchange balance must still be 650000 afterwards.
TEST_F(ExchangeEndpointTest, RefusalsLeaveBalancesAlone) {
  struct Case {
    const char* name;
    service::Answer answer;
    std::string err;
  };
  const Case cases[] = {
      {"wrong password", exchange("1", "1", "nope"), "密码错误"},
      {"unknown user", exchange("1", "1", "pw123", "999"), "用户不存在"},
      {"bad pay type", exchange("3", "1"), "兑换类型错误"},
      {"amount 0", exchange("1", "0"), "兑换数目错误"},
      {"amount not digits", exchange("1", "-1"), "兑换数目错误"},
      {"huge amount", exchange("1", "99999999999999999999"), "兑换数目错误"},
      {"above balance", exchange("2", "7"), "可兑换的拓币不足"},
      {"gift to self", gift("100001", "1"), "不能赠送给自己"},
      {"gift to nobody", gift("424242", "1"), "受赠用户不存在"},
      {"gift above balance", gift("100002", "66"), "可赠送的拓币不足"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errMsg(c.answer), c.err);
  }
  EXPECT_EQ(service_.state()["users"][0]["exchange"], 650000);
  // A wrong sign never reaches the handler.
  auto bad = post("exchange.action", {{"uid", "100001"}, {"deviceId", "DEV"}, {"payType", "1"}, {"amount", "1"}},
                  {"100001", "DEV"});
  EXPECT_EQ(errMsg(bad), "签名错误");
}

// The exchange of 2 takes 650000 down to 450000. The gift of 30 takes 300000 more, leaving 150000,
// and the recipient's exchange and total both become 300000. One record is kept for each.
TEST_F(ExchangeEndpointTest, ExchangeAndGiftMovePoints) {
  auto a = base::Json::parse(exchange("1", "2").body);
  EXPECT_EQ(a["errMsg"], "");
  EXPECT_EQ(a["exchange"], 450000);
  EXPECT_EQ(a["donation"], 250000);
  EXPECT_EQ(errMsg(gift("100002", "30")), "");
  const auto& users = service_.state()["users"];
  EXPECT_EQ(users[0]["exchange"], 150000);
  EXPECT_EQ(users[0]["donation"], 0);
  EXPECT_EQ(users[1]["exchange"], 300000);
  EXPECT_EQ(users[1]["total"], 300000);
  EXPECT_EQ(service_.state()["exchanges"].size(), 1u);
  EXPECT_EQ(service_.state()["donations"].size(), 1u);
}

// Fields of the wrong type act as failed checks rather than errors. Passwords that are not an
// object fail as a wrong password, and an exchange balance of "lots" counts as too little. A
// non-array exchanges entry is replaced by an array when the next record is added.
TEST_F(ExchangeEndpointTest, WrongFixtureTypesDoNotStopTheServer) {
  service_.state()["loginPasswords"] = "not an object";
  service_.state()["users"][0]["exchange"] = "lots";
  service_.state()["exchanges"] = 5;
  EXPECT_EQ(errMsg(exchange("1", "1")), "密码错误");
  service_.state()["loginPasswords"] = {{"demo", "pw123"}};
  EXPECT_EQ(errMsg(exchange("1", "1")), "可兑换的拓币不足");
  service_.state()["users"][0]["exchange"] = 100000;
  EXPECT_EQ(errMsg(exchange("1", "1")), "");
  EXPECT_TRUE(service_.state()["exchanges"].is_array());
}

// The page's text is HTML-escaped, and a value that is not text falls back to the default page
// text.
TEST_F(ExchangeEndpointTest, GoaheadPageIsEscaped) {
  service_.state()["goaheadPage"] = "<script>x</script> & 说明";
  const std::string page = service::goaheadPage(service_);
  EXPECT_NE(page.find("&lt;script&gt;x&lt;/script&gt; &amp; 说明"), std::string::npos);
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  service_.state()["goaheadPage"] = 42;  // wrong type: the default text
  EXPECT_NE(service::goaheadPage(service_).find("兑换必看"), std::string::npos);
}

}  // namespace
