/*
 * Exercises the in-process transport, which answers the net layer's calls from a Service core and
 * reports back only through the test's manual-clock loop. Each test installs the transport
 * globally, sends through the ordinary net helpers, then advances the loop to see when and how
 * each callback fires. Per-endpoint scripts take precedence over the core, one-off ones first, and
 * can fail, delay, hang or return raw replies. Dropped handles cancel, detached ones run on, and
 * downloads reach disk only once complete.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/net/http_client.h"
#include "service/in_process_transport.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using service::Script;

// The core holds one user whose tips list is ["hello"] and serves static files from dl under a
// temp folder; only the download test creates that folder.
class InProcessTransportTest : public testsupport::ManualClockTest {
 protected:
  void SetUp() override {
    ManualClockTest::SetUp();
    core_ = std::make_shared<service::Service>(base::Json::parse(R"({"users":[{"uid":"1","tips":["hello"]}]})"),
                                               dir_.path() / "dl");
    transport_ = std::make_shared<service::InProcessTransport>(core_);
    net::setTransport(transport_);
  }
  void TearDown() override {
    // Clears the global transport before the clock fixture's own teardown, so nothing later
    // reaches this core.
    net::setTransport(nullptr);
    ManualClockTest::TearDown();
  }

  // runs shows that exactly one of the success and failure callbacks fired.
  struct Outcome {
    int runs = 0;
    base::Json answer;
    std::string error;
  };
  // finishtips.action needs no sign. The returned handle must be kept until completion, because
  // dropping it cancels the request.
  net::Handle tips(Outcome* out) {
    return net::postForm(
        "http://svc.test/finishtips.action", {{"uid", "1"}, {"platType", "2"}, {"tstamp", "5"}},
        [out](const base::Json& a) {
          ++out->runs;
          out->answer = a;
        },
        [out](const std::string& e) {
          ++out->runs;
          out->error = e;
        });
  }

  testsupport::TempDir dir_;
  std::shared_ptr<service::Service> core_;
  std::shared_ptr<service::InProcessTransport> transport_;
};

TEST_F(InProcessTransportTest, ServesThroughTheCoreAndRecords) {
  Outcome out;
  auto h = tips(&out);
  EXPECT_EQ(out.runs, 0) << "never inside send()";
  loop().runUntilIdle();
  EXPECT_EQ(out.runs, 1);
  EXPECT_EQ(out.answer["messages"], base::Json::parse(R"(["hello"])"));
  ASSERT_TRUE(transport_->lastRequest().has_value());
  EXPECT_EQ(transport_->lastRequest()->endpoint, "finishtips.action");
  EXPECT_EQ(transport_->lastRequest()->path, "/finishtips.action");
  // The body lists the fields sorted by name, not in the order they were passed.
  EXPECT_EQ(transport_->lastRequest()->body, "platType=2&tstamp=5&uid=1");
  EXPECT_EQ(transport_->lastRequest()->field("uid"), "1");
  EXPECT_EQ(transport_->requestsTo("finishtips.action").size(), 1u);
  EXPECT_FALSE(transport_->lastRequest("openapp.action").has_value());
}

// Calls 0 to 4 take the five one-off scripts in the order they were queued, ahead of the lasting
// one. Call 5 gets the lasting script, which is then cleared, so call 6 reaches the core, whose
// reply adds an empty errMsg. Errors are cut at their first colon, keeping only their kind.
TEST_F(InProcessTransportTest, OneOffScriptsComeFirstThenLastingThenService) {
  transport_->scriptAlways("finishtips.action", Script::json({{"messages", {"always"}}}));
  transport_->scriptOnce("finishtips.action", Script::json({{"errMsg", "once"}}));
  transport_->scriptOnce("finishtips.action", Script::fail("The request timed out."));
  transport_->scriptOnce("finishtips.action", Script::raw(500, "application/json", "{}"));
  transport_->scriptOnce("finishtips.action", Script::raw(200, "text/html", "<html>"));
  transport_->scriptOnce("finishtips.action", Script::raw(200, "application/json", "{oops"));
  std::vector<std::string> seen;
  for (int i = 0; i < 7; ++i) {
    Outcome out;
    auto h = tips(&out);
    loop().runUntilIdle();
    ASSERT_EQ(out.runs, 1);
    seen.push_back(out.error.empty() ? out.answer.dump() : "error: " + out.error.substr(0, out.error.find(':')));
    if (i == 5) transport_->clearScripts("finishtips.action");
  }
  const std::vector<std::string> expected = {R"({"errMsg":"once"})",
                                             "error: The request timed out.",
                                             "error: status 500",
                                             "error: unacceptable content type text/html",
                                             "error: invalid JSON",
                                             R"({"messages":["always"]})",
                                             R"({"errMsg":"","messages":["hello"]})"};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(transport_->requests().size(), 7u) << "scripted requests are recorded too";
}

// serve(2.0) passes the request to the core but delivers the reply two seconds later on the manual
// clock. At 1.9 s nothing has run; at 2.0 s it has, and the request is no longer in flight.
TEST_F(InProcessTransportTest, DelayRunsOnTheManualClock) {
  transport_->scriptOnce("finishtips.action", Script::serve(2.0));
  Outcome out;
  auto h = tips(&out);
  loop().fastForwardBy(1.9);
  EXPECT_EQ(out.runs, 0);
  loop().fastForwardBy(0.1);
  EXPECT_EQ(out.runs, 1);
  EXPECT_EQ(transport_->inFlight(), 0u);
}

// never() keeps a request in flight with no reply at all. Resetting the second handle before its
// one-second failure fires takes it out of flight and leaves no timer pending, so an hour later
// neither callback has run.
TEST_F(InProcessTransportTest, NeverAndCancel) {
  transport_->scriptOnce("finishtips.action", Script::never());
  transport_->scriptOnce("finishtips.action", Script::fail("x", 1.0));
  Outcome never, cancelled;
  auto h1 = tips(&never);
  auto h2 = tips(&cancelled);
  EXPECT_EQ(transport_->inFlight(), 2u);
  h2.reset();
  EXPECT_EQ(transport_->inFlight(), 1u);
  loop().fastForwardBy(3600);
  EXPECT_EQ(never.runs, 0);
  EXPECT_EQ(cancelled.runs, 0);
  EXPECT_EQ(loop().pendingCount(), 0u);

  // Dropping an unscripted request before the loop runs cancels it as well.
  Outcome dropped;
  tips(&dropped).reset();
  loop().runUntilIdle();
  EXPECT_EQ(dropped.runs, 0);
}

// The completion resets the very handle that owns its request; this must neither crash nor run the
// callback twice.
TEST_F(InProcessTransportTest, HandleMayBeDroppedInsideItsCompletion) {
  net::Handle h;
  int runs = 0;
  h = net::postForm(
      "http://svc.test/finishtips.action", {}, [&](const base::Json&) { ++runs, h.reset(); },
      [&](const std::string&) { ++runs, h.reset(); });
  loop().runUntilIdle();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(h, nullptr);
}

// detach gives up the handle without cancelling, so the delayed reply still arrives after five
// seconds.
TEST_F(InProcessTransportTest, DetachKeepsTheRequestUntilItCompletes) {
  transport_->scriptOnce("finishtips.action", Script::serve(5.0));
  Outcome out;
  net::detach(tips(&out));
  loop().fastForwardBy(5.0);
  EXPECT_EQ(out.runs, 1);
}

// The script delays the download by one second, so halfway through the target must not exist yet.
// The query after ? is recorded as a field named by its text, with an empty value. A path that
// climbs out of dl with .. fails with an error and leaves docs empty.
TEST_F(InProcessTransportTest, DownloadWritesOnlyWhenComplete) {
  fs::create_directories(dir_.path() / "dl");
  std::ofstream(dir_.path() / "dl" / "Text.strings") << "\"a\" = \"b\";";
  fs::create_directories(dir_.path() / "docs");
  const fs::path target = dir_.path() / "docs" / "Text.strings";

  transport_->scriptOnce("Text.strings", Script::serve(1.0));
  net::Response got;
  int runs = 0;
  auto h =
      net::download("http://svc.test/dl/Text.strings?1700000000", target.string(), 20.0, [&](const net::Response& r) {
        ++runs;
        got = r;
      });
  loop().fastForwardBy(0.5);
  EXPECT_FALSE(fs::exists(target));
  loop().fastForwardBy(0.5);
  ASSERT_EQ(runs, 1);
  EXPECT_EQ(got.error, "");
  EXPECT_EQ(transport_->lastRequest()->field("1700000000"), "");
  std::ifstream in(target);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "\"a\" = \"b\";");

  fs::remove(target);
  auto missing = net::download("http://svc.test/dl/../secret", target.string(), 20.0, [&](const net::Response& r) {
    ++runs;
    got = r;
  });
  loop().runUntilIdle();
  EXPECT_EQ(runs, 2);
  EXPECT_NE(got.error, "");
  EXPECT_TRUE(fs::is_empty(dir_.path() / "docs"));
}

}  // namespace
