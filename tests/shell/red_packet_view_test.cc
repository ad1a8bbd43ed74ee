/*
 * Tests the red-packet popup and the service endpoint it calls. RedPacketTest puts a full-screen
 * button under the popup in a window, so any tap the popup lets through is counted, and backs the
 * transport with a service holding one user who has not yet received the packet. The tests advance
 * the manual clock past the opening animation, tap the invitation card's button, then check the
 * signed request, the result card, the progress HUD and the closing, which leaves the popup in the
 * window but passes touches through. RedEnvelopeEndpointTest drives the service's handler directly
 * with form-encoded requests to check the one-per-user rule, the sign check and how the amount is
 * chosen.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/net/http_client.h"
#include "platform/net/transport.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/touch.h"
#include "platform/ui/window.h"
#include "service/endpoints_redpacket.h"
#include "service/in_process_transport.h"
#include "shell/red_packet_view.h"
#include "tests/core/core_fixture.h"

namespace {

using service::Script;

// One uid shared by the service's user record, the uid saved on the device and the expected
// request field.
constexpr const char* kUid = "100001";

// The popup over a window that holds one button of the screen underneath, on the manual clock,
// talking to the in-process service (its red-packet endpoint installed).
class RedPacketTest : public coretest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The user starts with total 100 and redbag 0, so the first request succeeds and, with the
    // default amount of 5, total becomes 105.
    base::Json fixture = {{"users", {{{"uid", kUid}, {"deviceId", coretest::kIdfa}, {"total", 100}, {"redbag", 0}}}}};
    transport_ = std::make_shared<service::InProcessTransport>(std::make_shared<service::Service>(fixture));
    // The endpoint is installed on the transport's own service before the transport becomes the
    // global one.
    service::installRedpacketEndpoints(transport_->service());
    net::setTransport(transport_);
    Tool::SaveUID(base::Json(kUid));
  }
  void TearDown() override {
    // The popup is released before the window and the loop drained, so late callbacks run while
    // the fixture still exists.
    popup_.reset();
    window_.reset();
    loop().runUntilIdle();
    CoreTest::TearDown();
  }

  // Shows the popup full-screen over the window, as the home screen does.
  void showPopup() {
    const ui::Rect screen = ui::Screen::bounds();
    window_ = ui::Window::make();
    // Covers the whole screen under the popup; any tap the popup does not take lands here and
    // increments underneathTaps_.
    underneath_ = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(0, 0, screen.width(), screen.height()));
    underneath_->setTitle("underneath");
    underneath_->addTarget(ui::ControlEventTouchUpInside, [this] { ++underneathTaps_; });
    window_->addSubview(underneath_);
    popup_ = RedPacketView::make(ui::Rect(0, 0, screen.width(), screen.height()));
    popup_->setBackgroundColor(ui::Color(0, 0, 0, 0.45));
    window_->addSubview(popup_);
  }

  // Lets the opening animation end, then taps the invitation card's button.
  void openAndAsk() {
    // 0.4 s is the whole opening chain of 0.2, 0.1 and 0.1 seconds, after which the button can be
    // tapped.
    loop().fastForwardBy(0.4);
    EXPECT_EQ(ui::tapView(*popup_->requestButton()), ui::TapResult::Control);
  }

  ui::Point centreOf(const ui::View& v) const { return v.convertPointTo(v.bounds().center(), nullptr); }
  ui::TapResult tapAt(const ui::View& v) { return ui::tap(*window_, centreOf(v)); }
  std::size_t sent() const { return transport_->requestsTo("redenvelope.action").size(); }
  // Returned by reference to the helper's pointer, so tests see it become null once the HUD is
  // removed.
  const std::shared_ptr<ui::ProgressHUD>& hud() { return popup_->hudHelpers().HUD(); }
  // The live user record in the service, so tests can read and change redbag and total between
  // requests.
  base::Json& user() { return *transport_->service().userByUid(kUid); }

  std::shared_ptr<service::InProcessTransport> transport_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<ui::Button> underneath_;
  int underneathTaps_ = 0;
  std::shared_ptr<RedPacketView> popup_;
};

// ---- building ----

TEST_F(RedPacketTest, CardsFollowTheScreenHeightAndRulesTheSystemVersion) {
  struct Case {
    double height;
    const char* version;
    double cardX, cardWidth, rule1X;
  };
  // The rules title sits at x = 18; the first rule 6 points left of it on 6.x, 3 otherwise.
  for (const auto& c : {Case{568, "7.1", 22.5, 275, 15}, Case{480, "7.0", 35, 250, 15}, Case{480, "6.1.3", 35, 250, 12},
                        Case{568, "8.0", 22.5, 275, 15}}) {
    // Cases pair heights with versions; the card is centred on the 320-wide screen in each, 22.5 ×
    // 2 + 275 = 320 and 35 × 2 + 250 = 320.
    SCOPED_TRACE(std::to_string(c.height) + " " + c.version);
    ui::Screen::setSize(ui::Size(320, c.height));
    // Set before showPopup because the rule positions are read when the popup is built.
    device::Device::facts().systemVersion = c.version;
    showPopup();
    // The card starts 30 points down and is 40 shorter than the screen, for example 528 on the 568
    // screen.
    const ui::Rect card(c.cardX, 30, c.cardWidth, c.height - 40);
    EXPECT_EQ(popup_->requestView()->frame(), card);
    EXPECT_EQ(popup_->resultView()->frame(), card);
    // The button is centred in the card and sits 65 points above its bottom: on 568, x = 275 / 2 −
    // 75 = 62.5 and y = 528 − 65 = 463.
    EXPECT_EQ(popup_->requestButton()->frame(), ui::Rect(c.cardWidth / 2 - 75, c.height - 40 - 65, 150, 40));
    EXPECT_EQ(popup_->requestButton()->superview(), popup_->requestView().get());
    // The close button lies on the popup, overlapping the result card's top-left corner.
    EXPECT_EQ(popup_->closeButton()->frame(), ui::Rect(c.cardX - 15, 15, 30, 30));
    EXPECT_EQ(popup_->closeButton()->superview(), popup_.get());
    EXPECT_DOUBLE_EQ(popup_->rule1()->frame().x(), c.rule1X);
    EXPECT_DOUBLE_EQ(popup_->rule1()->frame().width(), 320 - 100);
    EXPECT_EQ(popup_->rule3()->frame().x(), popup_->rule1()->frame().x());
    EXPECT_FALSE(popup_->rule1()->isEditable());
    EXPECT_FALSE(popup_->rule3()->isScrollEnabled());
    // The amount label sits under the caption, as wide and as tall.
    const ui::Rect caption = popup_->amountCaption()->frame();
    EXPECT_EQ(popup_->getMoney->frame(), ui::Rect(caption.x(), caption.maxY() + 5, caption.width(), caption.height()));
    // Invitation only: the result card and the close button are invisible.
    EXPECT_EQ(popup_->resultView()->alpha(), 0);
    EXPECT_EQ(popup_->closeButton()->alpha(), 0);
    EXPECT_EQ(popup_->getMoney->textOrEmpty(), "");
    // Each case releases its popup and drains the loop before the next showPopup replaces the
    // window.
    popup_.reset();
    loop().runUntilIdle();
  }
}

TEST_F(RedPacketTest, OpeningStepsChainToFullSizeInPointFourSeconds) {
  showPopup();
  const auto& card = popup_->requestView();
  struct Step {
    double after;
    double scale, alpha;
  };
  // Each step's values are set when it starts; the next starts when it completes.
  for (const auto& s : {Step{0.0, 1.1, 0.5}, Step{0.2, 0.9, 0.8}, Step{0.1, 1.0, 1.0}}) {
    SCOPED_TRACE(s.scale);
    // The steps begin at 0, 0.2 and 0.3 seconds; one animation is always in flight until the last
    // ends at 0.4, leaving the identity transform.
    loop().fastForwardBy(s.after);
    EXPECT_EQ(card->transform(), ui::Transform::scale(s.scale, s.scale));
    EXPECT_DOUBLE_EQ(card->alpha(), s.alpha);
    EXPECT_EQ(ui::animationsInFlight(), 1);
  }
  loop().fastForwardBy(0.1);
  EXPECT_EQ(ui::animationsInFlight(), 0);
  EXPECT_TRUE(card->transform().isIdentity());
}

// ---- the request and its answers ----

TEST_F(RedPacketTest, SuccessShowsTheAmountAndTheCloseButtonThenCloses) {
  showPopup();
  loop().fastForwardBy(0.4);
  // The invitation has no way out: the close button's corner takes no tap.
  EXPECT_EQ(tapAt(*popup_->closeButton()), ui::TapResult::Nothing);
  EXPECT_FALSE(popup_->isClosed());

  EXPECT_EQ(ui::tapView(*popup_->requestButton()), ui::TapResult::Control);
  ASSERT_TRUE(hud());
  EXPECT_EQ(hud()->superview(), popup_.get());
  EXPECT_TRUE(hud()->isShowing());
  // While waiting the HUD covers the card: a second tap sends nothing.
  tapAt(*popup_->requestButton());
  loop().runUntilIdle();
  // Exactly one request despite two taps, since the HUD swallows the second.
  ASSERT_EQ(sent(), 1u);

  const auto request = *transport_->lastRequest("redenvelope.action");
  EXPECT_TRUE(request.signChecked);
  EXPECT_TRUE(request.signValid);
  EXPECT_EQ(request.field("uid"), kUid);
  EXPECT_EQ(request.field("deviceId"), coretest::kIdfa);
  EXPECT_EQ(request.field("platType"), "2");
  // The service signs uid, deviceId, platType and tstamp in that order; the tstamp is read back
  // from the request itself.
  EXPECT_EQ(request.field("sign"),
            transport_->service().signValues({kUid, coretest::kIdfa, "2", request.field("tstamp")}));

  EXPECT_EQ(popup_->requestView()->alpha(), 0);
  EXPECT_EQ(popup_->resultView()->alpha(), 1);
  EXPECT_EQ(popup_->closeButton()->alpha(), 1);
  EXPECT_EQ(popup_->getMoney->textOrEmpty(), "5拓币");
  EXPECT_TRUE(ui::findViewWithText(*window_, "恭喜!你获得现金"));
  EXPECT_TRUE(ui::findViewWithText(*window_, "沐岚细则说明:"));
  // The service recorded the packet: redbag 1 and total 100 + 5 = 105.
  EXPECT_EQ(user()["redbag"], 1);
  EXPECT_EQ(user()["total"], 105);
  // The HUD is removed only after its hide animation, hence the wait before it reads as null.
  loop().fastForwardBy(ui::ProgressHUD::kHideDuration);
  EXPECT_FALSE(hud());

  // Before closing the popup covers the screen underneath; after it, it takes no touches.
  EXPECT_EQ(tapAt(*popup_->rule2()), ui::TapResult::Nothing);
  EXPECT_EQ(underneathTaps_, 0);
  EXPECT_EQ(tapAt(*popup_->closeButton()), ui::TapResult::Control);
  EXPECT_TRUE(popup_->isClosed());
  EXPECT_EQ(popup_->alpha(), 0);
  EXPECT_EQ(popup_->resultView()->alpha(), 0);
  EXPECT_EQ(popup_->superview(), window_.get());  // it stays in the window
  EXPECT_FALSE(ui::isVisible(*popup_->closeButton()));
  // After closing, both taps fall through to the button underneath, which is why its count reaches
  // 2.
  EXPECT_EQ(tapAt(*popup_->closeButton()), ui::TapResult::Control);
  EXPECT_EQ(tapAt(*popup_->rule2()), ui::TapResult::Control);
  EXPECT_EQ(underneathTaps_, 2);
}

TEST_F(RedPacketTest, AmountIsShownAsTheServiceSendsIt) {
  struct Case {
    base::Json answer;
    const char* shown;
  };
  // The amount is shown as sent followed by the coin suffix; an errMsg that is empty, missing,
  // null or "(null)" all count as success.
  const std::vector<Case> cases = {
      {{{"errMsg", ""}, {"money", 5}}, "5拓币"},
      {{{"money", "8.88"}}, "8.88拓币"},  // no errMsg at all
      {{{"errMsg", nullptr}, {"money", 12.5}}, "12.5拓币"},
      {{{"errMsg", "(null)"}, {"money", 0}}, "0拓币"},
      {{{"errMsg", ""}}, "拓币"},  // no amount: nothing is made up
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.dump());
    showPopup();
    // Replaces only the next answer; later requests get the service's own reply.
    transport_->scriptOnce("redenvelope.action", Script::json(c.answer));
    // Capture starts before the request, so the check covers everything logged while the answer is
    // handled.
    base::LogCapture log;
    openAndAsk();
    loop().runUntilIdle();
    EXPECT_EQ(popup_->getMoney->textOrEmpty(), c.shown);
    EXPECT_FALSE(log.contains("money")) << "the answer is not logged";
    EXPECT_EQ(popup_->resultView()->alpha(), 1);
    popup_.reset();
    loop().runUntilIdle();
  }
}

TEST_F(RedPacketTest, RefusalStaysReadableThenThePopupCloses) {
  // Set before the popup is shown so the very first request is refused.
  user()["redbag"] = 1;  // the service refuses a second red packet
  showPopup();
  openAndAsk();
  loop().runUntilIdle();
  ASSERT_TRUE(hud());
  EXPECT_EQ(hud()->labelText(), "您已领取过红包");
  EXPECT_EQ(hud()->mode(), ui::HUDMode::CustomView);
  EXPECT_TRUE(ui::isVisible(*hud()));
  EXPECT_EQ(popup_->resultView()->alpha(), 0);
  EXPECT_EQ(popup_->getMoney->textOrEmpty(), "");

  // Readable for 3.0 s.
  loop().fastForwardBy(2.9);
  EXPECT_FALSE(popup_->isClosed());
  ASSERT_TRUE(hud());
  EXPECT_TRUE(ui::isVisible(*hud()));
  // 2.9 + 0.1 = 3.0 seconds closes the popup; after the HUD hides, a tap at the request button
  // reaches underneath and no second request is sent.
  loop().fastForwardBy(0.1);
  EXPECT_TRUE(popup_->isClosed());
  EXPECT_EQ(popup_->alpha(), 0);
  loop().fastForwardBy(ui::ProgressHUD::kHideDuration);
  EXPECT_FALSE(hud());
  EXPECT_EQ(tapAt(*popup_->requestButton()), ui::TapResult::Control);
  EXPECT_EQ(underneathTaps_, 1);
  EXPECT_EQ(sent(), 1u);
}

TEST_F(RedPacketTest, FailedOrUnreadableAnswerLeavesTheButtonUsable) {
  struct Case {
    const char* name;
    Script script;
  };
  // Covers a transfer failure, an HTTP 500 with HTML, malformed JSON, a JSON array and a bare JSON
  // string.
  const std::vector<Case> cases = {
      {"transfer", Script::fail("connection refused")},
      {"status", Script::raw(500, "text/html", "<h1>oops</h1>")},
      {"not json", Script::raw(200, "application/json", "{money")},
      {"array", Script::json(base::Json::array({1, 2}))},
      {"text", Script::json("5")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    showPopup();
    // Cleared per case, so sent() counts only this case's failed request and its retry, two in
    // all.
    transport_->service().clearRequests();
    transport_->scriptOnce("redenvelope.action", c.script);
    base::LogCapture log;
    openAndAsk();
    loop().runUntilIdle();
    // Each kind of failure is logged with the same prefix.
    EXPECT_TRUE(log.contains("red - Error: "));
    EXPECT_FALSE(popup_->isClosed());
    EXPECT_EQ(popup_->resultView()->alpha(), 0);
    loop().fastForwardBy(ui::ProgressHUD::kHideDuration);
    EXPECT_FALSE(hud());
    EXPECT_FALSE(ui::Application::shared().isNetworkActivityIndicatorVisible());

    // The user tries again and the service's own answer comes through.
    EXPECT_EQ(ui::tapView(*popup_->requestButton()), ui::TapResult::Control);
    loop().runUntilIdle();
    EXPECT_EQ(sent(), 2u);
    EXPECT_EQ(popup_->getMoney->textOrEmpty(), "5拓币");
    // The successful retry set redbag to 1; resetting it lets the next case's retry succeed too.
    user()["redbag"] = 0;
    popup_.reset();
    loop().runUntilIdle();
  }
}

TEST_F(RedPacketTest, AnswerAfterThePopupIsGoneIsIgnored) {
  showPopup();
  // The answer is delayed by 1 s, and the popup and window are released before it arrives; 2 s
  // later nothing is left in flight.
  transport_->scriptOnce("redenvelope.action", Script::serve(1.0));
  openAndAsk();
  window_.reset();
  popup_.reset();
  loop().fastForwardBy(2.0);
  EXPECT_EQ(transport_->inFlight(), 0u);
}

// ---- the service's endpoint ----

class RedEnvelopeEndpointTest : public testsupport::ManualClockTest {
 protected:
  void SetUp() override {
    ManualClockTest::SetUp();
    // User 2 holds wrongly typed total and redbag, and user 3 has no total, to test how the
    // endpoint reads bad records.
    service_ = std::make_unique<service::Service>(base::Json{{"users",
                                                              {{{"uid", "1"}, {"total", 10}, {"redbag", 0}},
                                                               {{"uid", "2"}, {"total", "lots"}, {"redbag", "1"}},
                                                               {{"uid", "3"}, {"redbag", 1}}}}});
    service::installRedpacketEndpoints(*service_);
  }

  // Builds the form the app sends, fields in the signed order with a fixed tstamp; a bad sign is
  // the literal "0".
  base::Json ask(const std::string& uid, bool goodSign = true) {
    const std::string tstamp = "1400000000";
    net::Fields fields{{"uid", uid}, {"deviceId", "D"}, {"platType", "2"}, {"tstamp", tstamp}};
    fields.push_back({"sign", goodSign ? service_->signValues({uid, "D", "2", tstamp}) : "0"});
    service::HttpRequest request;
    request.path = "/redenvelope.action";
    request.contentType = net::kFormContentType;
    request.body = net::encodeForm(fields);
    return base::Json::parse(service_->handle(request).body);
  }

  std::unique_ptr<service::Service> service_;
};

TEST_F(RedEnvelopeEndpointTest, GivesTheRedPacketOncePerUser) {
  // A wrong sign is rejected before the record changes.
  EXPECT_EQ(ask("1", false)["errMsg"], "签名错误");
  EXPECT_EQ(service_->userByUid("1")->at("redbag"), 0);

  EXPECT_EQ(ask("1"), (base::Json{{"errMsg", ""}, {"money", 5}}));
  EXPECT_EQ(service_->userByUid("1")->at("total"), 15);
  EXPECT_EQ(service_->userByUid("1")->at("redbag"), 1);
  EXPECT_EQ(ask("1")["errMsg"], "您已领取过红包");
  EXPECT_EQ(service_->userByUid("1")->at("total"), 15);

  EXPECT_EQ(ask("3")["errMsg"], "您已领取过红包");
  EXPECT_EQ(ask("404")["errMsg"], "用户不存在");
  // An empty uid is answered like an unknown one.
  EXPECT_EQ(ask("")["errMsg"], "用户不存在");
  // A wrongly typed record reads as none given and no balance.
  EXPECT_EQ(ask("2")["money"], 5);
  // "lots" reads as no balance, so the total becomes 0 + 5 = 5.
  EXPECT_EQ(service_->userByUid("2")->at("total"), 5);
}

TEST_F(RedEnvelopeEndpointTest, AmountComesFromTheFixtureWhenItIsUsable) {
  struct Case {
    base::Json money;
    int expected;
  };
  // Only a positive integer or a numeric string of digits is used; "1e3", zero, negatives,
  // booleans, arrays, null and the two very large values all fall back to 5.
  for (const auto& c :
       {Case{7, 7}, Case{"12", 12}, Case{"1e3", 5}, Case{-3, 5}, Case{0, 5}, Case{true, 5},
        Case{base::Json::array(), 5}, Case{nullptr, 5}, Case{5000000000LL, 5}, Case{18446744073709551615ULL, 5}}) {
    SCOPED_TRACE(c.money.dump());
    service_->state()["redPacketMoney"] = c.money;
    // redbag is reset each case so user 1 can receive the packet again.
    service_->userByUid("1")->at("redbag") = 0;
    EXPECT_EQ(ask("1")["money"], c.expected);
  }
  // With the key removed the endpoint uses the default amount of 5.
  service_->state().erase("redPacketMoney");
  service_->userByUid("1")->at("redbag") = 0;
  EXPECT_EQ(ask("1")["money"], 5);
}

}  // namespace
