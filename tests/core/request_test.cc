// The request convention through the service's in-process front: wire form, signing, the
// task-status check and the short open-app report.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/bind.h"
#include "core/my_md5.h"
#include "core/retry_counter.h"
#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/base/user_defaults.h"
#include "platform/net/transport.h"
#include "service/in_process_transport.h"
#include "tests/core/core_fixture.h"

namespace {

using coretest::kIdfa;
using coretest::kSignKey;

// Each test gets a fresh in-process service installed as the global transport, so Tool's requests
// are answered in the same process and recorded for inspection.
class RequestTest : public coretest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The service starts with an "ip", a "nextUid" value and one user, 100001, tied to kIdfa, the
    // device identity the core fixture reports; that user's statusMessage is what the task-status
    // check shows.
    base::Json fixture = {{"ip", "10.1.2.3"},
                          {"nextUid", 200000},
                          {"users", {{{"uid", "100001"}, {"deviceId", kIdfa}, {"statusMessage", "任务已完成"}}}}};
    front_ = std::make_shared<service::InProcessTransport>(std::make_shared<service::Service>(fixture));
    net::setTransport(front_);
  }
  void TearDown() override {
    // The transport is cleared before the base teardown, the reverse of SetUp's order, so this
    // test's service is not left installed for anything that runs later.
    net::setTransport(nullptr);
    CoreTest::TearDown();
  }

  // The result keeps wire order, so comparing it also checks how the fields were ordered.
  static std::vector<std::string> names(const net::Fields& fields) {
    std::vector<std::string> out;
    for (const auto& f : fields) out.push_back(f.name);
    return out;
  }

  std::shared_ptr<service::InProcessTransport> front_;
};

// The fields go out sorted by name, while the sign is the MD5 of the values in build order (uid,
// deviceId, tid, platType, tstamp) followed by kSignKey.
TEST_F(RequestTest, TaskStatusGoesOutSortedAndSignedOverItsBuildOrder) {
  Tool::SaveUID(base::Json("100001"));
  base::LogCapture log;
  Tool::CheckTaskStatusWithTaskID(0);
  // The request travels through the event loop; running the loop until idle lets the answer arrive
  // and be handled before anything is checked.
  loop().runUntilIdle();

  auto r = front_->lastRequest("checkstatus.action");
  ASSERT_TRUE(r);
  EXPECT_EQ(names(r->fields), (std::vector<std::string>{"deviceId", "platType", "sign", "tid", "tstamp", "uid"}));
  EXPECT_EQ(r->field("tid"), "0");
  EXPECT_EQ(r->field("platType"), "2");
  EXPECT_EQ(r->field("tstamp"), "1700000000");
  EXPECT_EQ(r->field("sign"), MyMD5::md5(std::string("100001") + kIdfa + "0" + "2" + "1700000000" + kSignKey));
  EXPECT_TRUE(r->signChecked && r->signValid);
  EXPECT_TRUE(log.contains("-------idNum-------- : 0"));

  EXPECT_EQ(alertTexts(), (std::vector<std::string>{"任务已完成|<none>|确定"}));
  EXPECT_TRUE(Tool::appDlg()->canRequestOpenApp);

  // The signing constant stays on this side: not on the wire, not in the log.
  EXPECT_EQ(r->body.find(kSignKey), std::string::npos);
  for (const auto& line : log.lines()) EXPECT_EQ(line.find(kSignKey), std::string::npos) << line;
}

// Reserved characters in a value are percent-encoded on the wire, with a space as %20 rather than
// '+'. field() returns the decoded text, and the sign is taken over the raw value.
TEST_F(RequestTest, ReservedCharactersAreEncodedButSignedRaw) {
  const std::string uid = "a&b=c+d e";
  Tool::SaveUID(base::Json(uid));
  Tool::CheckTaskStatusWithTaskID(-12);
  loop().runUntilIdle();

  auto r = front_->lastRequest("checkstatus.action");
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("uid=a%26b%3Dc%2Bd%20e"), std::string::npos) << r->body;
  EXPECT_EQ(r->field("uid"), uid);
  EXPECT_EQ(r->field("tid"), "-12");
  EXPECT_EQ(r->field("sign"), MyMD5::md5(uid + kIdfa + "-12" + "2" + "1700000000" + kSignKey));
  EXPECT_TRUE(r->signValid);
  // No such user on the service: its errMsg is shown under "错误" and nothing else happens.
  EXPECT_EQ(alertTexts(), (std::vector<std::string>{"错误|用户不存在|确定"}));
  EXPECT_FALSE(Tool::appDlg()->canRequestOpenApp);
}

// form takes the fields in wire order, then the sign order. A bare name is filled by form itself
// (uid 100001, deviceId kIdfa, platType "2" and so on), a pair carries its own value, and a
// nullopt value leaves the field without one; sign is appended last.
TEST_F(RequestTest, TheRecipeFillsIdentityFieldsAndSignsInTheDeclaredOrder) {
  Tool::SaveUID(base::Json("100001"));
  Tool::SaveVersion();
  const net::Fields fields = ServiceRequest::form(
      {"uid", "deviceId", {"tid", "7"}, "platType", "tstamp", "version", {"empty", std::nullopt}},
      {"deviceId", "tid", "platType", "uid", "empty", "tstamp"});
  // An absent name yields "<missing>", so nullopt can only come from a field that is present
  // without a value.
  const auto value = [&fields](const std::string& name) -> std::optional<std::string> {
    for (const auto& f : fields) {
      if (f.name == name) return f.value;
    }
    return std::string("<missing>");
  };
  EXPECT_EQ(names(fields),
            (std::vector<std::string>{"uid", "deviceId", "tid", "platType", "tstamp", "version", "empty", "sign"}));
  EXPECT_EQ(value("uid"), "100001");
  EXPECT_EQ(value("deviceId"), kIdfa);
  EXPECT_EQ(value("platType"), "2");
  EXPECT_EQ(value("tstamp"), "1700000000");
  EXPECT_EQ(value("version"), "1.211");
  EXPECT_EQ(value("empty"), std::nullopt);
  // The sign follows the second list, not the wire order. "empty" adds nothing to the signed text,
  // and "version", which is not in that list, is not signed.
  EXPECT_EQ(value("sign"), MyMD5::md5(std::string(kIdfa) + "7" + "2" + "100001" + "1700000000" + kSignKey));

  // Orders that cannot be right are refused where they are written.
  EXPECT_THROW(ServiceRequest::form({"uid", "tstamp"}, {"uid", "deviceId", "tstamp"}), std::logic_error);
  EXPECT_THROW(ServiceRequest::form({"uid", "tstamp"}, {"tstamp", "uid"}), std::logic_error);
}

// Every attempt fails. After seven attempts the time-out callback runs once and the count returns
// to 0, so a later send starts afresh. The logged line is the format with %@ replaced by the
// failure text.
TEST_F(RequestTest, ARetriedRequestLogsRetriesAndTimesOutLikeEveryRetriedScreen) {
  front_->scriptAlways("tasklist.action", service::Script::fail("connection reset"));
  struct Screen {
    // Both lambdas capture this; the RetriedRequest is a member, so it is destroyed together with
    // the Screen they point to.
    Screen() : list("LIST_URL - Error: %@", [this] { send(); }, [this] { ++timeOuts; }) {}
    void send() {
      ++attempts;
      list.post("tasklist.action", ServiceRequest::form({"uid", "tstamp"}, {"uid", "tstamp"}),
                [this](const base::Json&) { list.succeeded(); });
    }
    RetriedRequest list;
    int attempts = 0;
    int timeOuts = 0;
  };
  base::LogCapture log;
  auto screen = std::make_unique<Screen>();
  screen->send();
  loop().fastForwardBy(60);
  EXPECT_EQ(screen->attempts, 7);
  EXPECT_EQ(screen->timeOuts, 1);
  EXPECT_EQ(screen->list.count(), 0);
  EXPECT_TRUE(log.contains("LIST_URL - Error: connection reset"));

  // Going with its screen, a request cancels its attempt and its pending retry.
  front_->scriptAlways("tasklist.action", service::Script::fail("connection reset"));
  screen->send();
  loop().runUntilIdle();
  // Running until idle handles the first failure without advancing the clock, so its retry is
  // still waiting.
  ASSERT_TRUE(screen->list.retryPending());
  const std::size_t sent = front_->requestsTo("tasklist.action").size();
  // Destroying the Screen destroys its RetriedRequest; the request count staying the same after
  // another 60 seconds shows that the waiting retry never fired.
  screen.reset();
  loop().fastForwardBy(60);
  EXPECT_EQ(front_->requestsTo("tasklist.action").size(), sent);
}

// Each failed attempt logs why; an answer refused on a long token or a text never closed is
// named by its start, so seven attempts write a few hundred bytes, not seven copies of the answer.
TEST_F(RequestTest, ARefusedAnswerIsLoggedByItsStartAtEachAttempt) {
  // A run of 2^20 nines makes each body about 1 MiB: a number too long, a string ending in the
  // invalid escape \x, and a string that is never closed.
  const std::string digits(1 << 20, '9');
  const std::string bodies[] = {"{\"errMsg\":\"\",\"total\":" + digits + "}", "{\"errMsg\":\"" + digits + "\\x\"}",
                                "{\"errMsg\":\"" + digits};
  for (const auto& body : bodies) {
    front_->scriptAlways("tasklist.action", service::Script::raw(200, "application/json", body));
    struct Screen {
      Screen() : list("LIST_URL - Error: %@", [this] { send(); }) {}
      void send() {
        list.post("tasklist.action", ServiceRequest::form({"uid", "tstamp"}, {"uid", "tstamp"}),
                  [this](const base::Json&) { list.succeeded(); });
      }
      RetriedRequest list;
    } screen;
    base::LogCapture log;
    screen.send();
    loop().fastForwardBy(60);
    std::size_t errors = 0;
    for (const auto& line : log.lines()) {
      if (line.rfind("LIST_URL - Error: invalid JSON: ", 0) != 0) continue;
      ++errors;
      EXPECT_LT(line.size(), 300u) << line.substr(0, 300);
      // No run of 65 nines may appear, so at most 64 bytes of the body are quoted in the line.
      EXPECT_EQ(line.find(std::string(65, '9')), std::string::npos);
    }
    EXPECT_EQ(errors, 7u);
  }
}

// With GoesWithScreen, a failure that arrives after the last outside reference is gone is not
// retried. With HoldsScreen, the retries run on to seven attempts. In every case the Screen is
// released once its handlers have run.
TEST_F(RequestTest, AHeldAttemptIsHandledAfterItsScreenWasDropped) {
  struct Screen : std::enable_shared_from_this<Screen> {
    explicit Screen(RetriedRequest::Retry hold) : list("LIST_URL - Error: %@", [this] { send(); }, {}, hold) {}
    void send() {
      ++(*attempts);
      list.post("tasklist.action", ServiceRequest::form({"uid", "tstamp"}, {"uid", "tstamp"}),
                bindStrong(shared_from_this(), &Screen::onAnswer), shared_from_this());
    }
    void onAnswer(const base::Json&) { ++(*handled); }
    RetriedRequest list;
    // The counters are shared so the test can still read them after the Screen is destroyed.
    std::shared_ptr<int> handled = std::make_shared<int>(0);
    std::shared_ptr<int> attempts = std::make_shared<int>(0);
  };
  struct Case {
    const char* name;
    service::Script script;
    RetriedRequest::Retry hold;
    int handled;
    int attempts;
  };
  const Case cases[] = {
      {"late answer", service::Script::json({{"tasks", base::Json::array()}}, 5.0),
       RetriedRequest::Retry::GoesWithScreen, 1, 1},
      {"failure, retry goes with the screen", service::Script::fail("reset", 5.0),
       RetriedRequest::Retry::GoesWithScreen, 0, 1},
      {"failure, retry holds the screen", service::Script::fail("reset", 5.0), RetriedRequest::Retry::HoldsScreen, 0,
       7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    front_->scriptAlways("tasklist.action", c.script);
    auto screen = std::make_shared<Screen>(c.hold);
    std::weak_ptr<Screen> weak = screen;
    const auto handled = screen->handled;
    const auto attempts = screen->attempts;
    screen->send();
    screen.reset();
    ASSERT_FALSE(weak.expired());  // its handlers hold it
    // 120 seconds leaves room for all seven attempts and their retry waits.
    loop().fastForwardBy(120);
    EXPECT_EQ(*handled, c.handled);
    EXPECT_EQ(*attempts, c.attempts);
    EXPECT_TRUE(weak.expired());  // and let it go once they have run
  }
}

// A stored uid that is absent, empty or the text "(null)" counts as no user, and no request is
// made.
TEST_F(RequestTest, NoStoredUserNoTaskStatusRequest) {
  for (const base::Value& uid : {base::Value(), base::Value(""), base::Value("(null)")}) {
    Tool::SaveUID(uid);
    Tool::CheckTaskStatusWithTaskID(5);
    loop().runUntilIdle();
  }
  EXPECT_TRUE(front_->requests().empty());
}

// An errMsg other than null, empty or "(null)" wins and is shown under the title 错误, a number as
// its digits and a lone space as it is. Otherwise a usable message becomes the title and sets
// canRequestOpenApp. Answers that are not objects show nothing.
TEST_F(RequestTest, TaskStatusAnswersOfEveryShape) {
  struct Case {
    const char* answer;  // JSON text of the answer
    std::vector<std::string> alerts;
    bool refresh;
  };
  const Case cases[] = {
      {R"j({"errMsg":"失败","message":"好"})j", {"错误|失败|确定"}, false},
      {R"j({"errMsg":"0"})j", {"错误|0|确定"}, false},
      {R"j({"errMsg":" "})j", {"错误| |确定"}, false},
      {R"j({"errMsg":0})j", {"错误|0|确定"}, false},
      {R"j({"errMsg":null,"message":"好"})j", {"好|<none>|确定"}, true},
      {R"j({"errMsg":"(null)","message":"(null)"})j", {}, false},
      {R"j({"errMsg":"","message":""})j", {}, false},
      {R"j({"message":null})j", {}, false},
      {R"j({"message":5})j", {"5|<none>|确定"}, true},
      {R"j([{"message":"好"}])j", {}, false},
      {R"j("message")j", {}, false},
      {R"j(null)j", {}, false},
  };
  Tool::SaveUID(base::Json("100001"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    ui::AlertQueue::shared().reset();
    Tool::appDlg()->canRequestOpenApp = false;
    // scriptOnce answers only the next request to that endpoint.
    front_->scriptOnce("checkstatus.action", service::Script::raw(200, "application/json", c.answer));
    Tool::CheckTaskStatusWithTaskID(1);
    loop().runUntilIdle();
    EXPECT_EQ(alertTexts(), c.alerts);
    EXPECT_EQ(Tool::appDlg()->canRequestOpenApp, c.refresh);
  }
}

// Five scripted failures are used in order: a transfer error, status 500, a non-JSON content type,
// malformed JSON and binary bytes. None shows an alert or is retried, so exactly five requests go
// out and five error lines are logged.
TEST_F(RequestTest, FailedTransfersAreLoggedAndShowNothing) {
  Tool::SaveUID(base::Json("100001"));
  base::LogCapture log;
  front_->scriptOnce("checkstatus.action", service::Script::fail("connection refused"));
  front_->scriptOnce("checkstatus.action", service::Script::raw(500, "application/json", "{}"));
  front_->scriptOnce("checkstatus.action", service::Script::raw(200, "text/html", "<html>"));
  front_->scriptOnce("checkstatus.action", service::Script::raw(200, "application/json", "{broken"));
  front_->scriptOnce("checkstatus.action",
                     service::Script::raw(200, "application/json", std::string("\x00\xff\xfe\x01{\x80", 6)));
  for (int i = 0; i < 5; ++i) Tool::CheckTaskStatusWithTaskID(1);
  loop().runUntilIdle();
  EXPECT_TRUE(log.contains("CHECKSTATUED_URL - Error: connection refused"));
  int errors = 0;
  for (const auto& line : log.lines()) errors += line.rfind("CHECKSTATUED_URL - Error: ", 0) == 0;
  EXPECT_EQ(errors, 5);
  EXPECT_TRUE(alertTexts().empty());
  EXPECT_EQ(front_->requestsTo("checkstatus.action").size(), 5u);
}

TEST_F(RequestTest, HostileBodiesAreFailedTransfersAndChangeNothingStored) {
  // Each body must fail as a transfer error: nesting 100000 deep (alone, or 70000 deep inside an
  // answer), numbers beyond the double range, a document followed by a NUL and more bytes, and two
  // documents in one body.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string deepInAnswer = "{\"uid\":\"999\",\"ip\":" + std::string(70000, '[') + std::string(70000, ']') + "}";
  const std::string bodies[] = {
      deep,
      deepInAnswer,
      "{\"uid\":\"999\",\"total\":1e400}",
      "-1e400",
      "[-1e+9999]",
      "{\"uid\":\"999\",\"exchange\":-12345678901234567890123456789e9999}",
      std::string("{\"uid\":\"999\",\"errMsg\":\"\"}\0garbage", 29),
      "{\"uid\":\"999\"} {\"uid\":\"998\"}",
  };
  Tool::SaveUID(base::Json("100001"));
  Tool::SaveIP(base::Json("10.0.0.1"));
  Tool::SaveTotal(7);
  Tool::SaveExchange(5);
  // The five keys are described into one text, so a removed or newly written key changes the
  // snapshot just as a changed value does.
  const auto stored = [] {
    auto& d = base::UserDefaults::standard();
    std::string out;
    for (const char* key : {"uid", "ip", "total", "exchange", "donation"})
      out += base::describe(d.objectForKey(key)).str() + "|";
    return out;
  };
  const std::string storedBefore = stored();
  for (const auto& body : bodies) {
    SCOPED_TRACE(body.substr(0, 40));
    base::LogCapture log;
    front_->scriptOnce("openapp.action", service::Script::raw(200, "application/json", body));
    front_->scriptOnce("checkstatus.action", service::Script::raw(200, "application/json", body));
    Tool::RequestFirstUID();
    Tool::CheckTaskStatusWithTaskID(1);
    loop().runUntilIdle();
    EXPECT_TRUE(log.contains("OPENAPP_URL - Error: "));
    EXPECT_TRUE(log.contains("CHECKSTATUED_URL - Error: "));
    EXPECT_EQ(stored(), storedBefore);
    EXPECT_TRUE(alertTexts().empty());
  }
}

// The open-app report goes out with its fields sorted by name; its sign covers kIdfa, an empty
// value, "0" and the time stamp before kSignKey. The service finds user 100001 by its device and
// answers with the fixture's address.
TEST_F(RequestTest, ShortOpenAppReportStoresWhatTheServiceAnswers) {
  Tool::RequestFirstUID();
  loop().runUntilIdle();
  auto r = front_->lastRequest("openapp.action");
  ASSERT_TRUE(r);
  EXPECT_EQ(names(r->fields), (std::vector<std::string>{"channelId", "deviceId", "member", "sign", "tstamp", "uid"}));
  EXPECT_EQ(r->field("sign"), MyMD5::md5(std::string(kIdfa) + "" + "0" + "1700000000" + kSignKey));
  EXPECT_TRUE(r->signValid);
  EXPECT_EQ(Tool::GetUID(), "100001");  // found by its device
  EXPECT_EQ(Tool::GetIP(), "10.1.2.3");

  // A null "ip" removes the stored address; an empty "uid" keeps the stored one.
  front_->scriptOnce("openapp.action",
                     service::Script::json({{"uid", ""}, {"ip", nullptr}, {"total", "42"}, {"exchange", 7.9}}));
  Tool::RequestFirstUID();
  loop().runUntilIdle();
  EXPECT_EQ(Tool::GetUID(), "100001");
  EXPECT_EQ(Tool::GetIP(), "");
  EXPECT_FALSE(base::UserDefaults::standard().hasKey("ip"));
  EXPECT_EQ(Tool::GetTotal(), 42);
  EXPECT_EQ(Tool::GetExchange(), 7);

  // An answer that is not a dictionary changes nothing stored.
  Tool::SaveIP(base::Json("1.2.3.4"));
  // A list answer is ignored as a whole, so the address saved just before it survives.
  front_->scriptOnce("openapp.action", service::Script::json(base::Json::array({1, 2})));
  Tool::RequestFirstUID();
  loop().runUntilIdle();
  EXPECT_EQ(Tool::GetIP(), "1.2.3.4");
  EXPECT_EQ(Tool::GetTotal(), 42);
}

}  // namespace
