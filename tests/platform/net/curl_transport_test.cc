#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/clock.h"
#include "platform/base/run_loop.h"
#include "platform/base/settings.h"
#include "platform/net/curl_transport.h"
#include "platform/net/http_client.h"
#include "service/http_front.h"
#include "service/service.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The real transport against the service's HTTP front on an ephemeral loopback port.
class CurlTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::RunLoop::resetMain(std::make_shared<base::RealClock>());
    fs::create_directories(dir_.path() / "dl");
    std::ofstream(dir_.path() / "dl" / "Text.strings") << "\"k\" = \"值\";\n";
    core_ = std::make_shared<service::Service>(base::Json::object(), dir_.path() / "dl");
    front_ = std::make_unique<service::HttpFront>(core_, service::HttpFront::Options{0, true});
    std::string error;
    ASSERT_TRUE(front_->start(&error)) << error;
    transport_ = std::make_shared<net::CurlTransport>();
    net::setTransport(transport_);
  }
  void TearDown() override {
    net::setTransport(nullptr);
    transport_.reset();
    front_->stop();
    base::RunLoop::resetMain(std::make_shared<base::RealClock>());
  }

  std::string url(const std::string& path) const { return front_->baseUrl() + path; }

  struct Outcome {
    bool done = false;
    base::Json answer;
    std::string error;
  };
  net::Handle post(const std::string& path, const net::Fields& fields, Outcome* out, double timeout = 0) {
    return net::postForm(
        url(path), fields,
        [out](const base::Json& a) {
          out->done = true;
          out->answer = a;
        },
        [out](const std::string& e) {
          out->done = true;
          out->error = e;
        },
        timeout);
  }
  bool runUntil(const Outcome& o, double seconds = 10) {
    return base::RunLoop::main().runUntil([&] { return o.done; }, seconds);
  }

  testsupport::TempDir dir_;
  std::shared_ptr<service::Service> core_;
  std::unique_ptr<service::HttpFront> front_;
  std::shared_ptr<net::CurlTransport> transport_;
};

TEST_F(CurlTransportTest, WireFormReachesTheServerAsEncoded) {
  const net::Fields fields = {{"uid", "7"},       {"wifiName", "我的 Wi-Fi&x=1+2"}, {"tstamp", "1700000000"},
                              {"list[0].a", "v"}, {"bare", std::nullopt},           {"empty", ""}};
  Outcome out;
  auto handle = post("/test/echo", fields, &out);
  EXPECT_FALSE(out.done) << "completion must not run inside send()";
  ASSERT_TRUE(runUntil(out));
  ASSERT_EQ(out.error, "");
  EXPECT_EQ(out.answer["body"], net::encodeForm(fields));
  EXPECT_EQ(out.answer["contentType"], net::kFormContentType);
  const base::Json expected =
      base::Json::parse(R"([["bare",null],["empty",""],["list[0].a","v"],["tstamp","1700000000"],["uid","7"],)"
                        R"(["wifiName","我的 Wi-Fi&x=1+2"]])");
  EXPECT_EQ(out.answer["fields"], expected);
}

TEST_F(CurlTransportTest, SignedEndpointAnswersThroughTheCore) {
  const std::string sign = core_->signValues({"", "DEV", "0", "10000", "2", "1.211", "1700000000"});
  Outcome out;
  auto handle = post("/openapp.action",
                     {{"uid", ""},
                      {"deviceId", "DEV"},
                      {"tstamp", "1700000000"},
                      {"member", "0"},
                      {"channelId", "10000"},
                      {"platType", "2"},
                      {"version", "1.211"},
                      {"sign", sign}},
                     &out);
  ASSERT_TRUE(runUntil(out));
  ASSERT_EQ(out.error, "");
  EXPECT_EQ(out.answer["errMsg"], "");
  EXPECT_FALSE(out.answer["uid"].get<std::string>().empty());
  const auto recorded = front_->requests();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_TRUE(recorded[0].signChecked);
  EXPECT_TRUE(recorded[0].signValid);
}

TEST_F(CurlTransportTest, BadAnswersAreFailures) {
  struct Case {
    const char* path;
    const char* errorPrefix;
  };
  const Case cases[] = {
      {"/test/status500", "status 500"},   {"/test/html", "unacceptable content type text/html"},
      {"/test/notjson", "invalid JSON: "}, {"/test/drop", ""},  // any transfer error
      {"/nosuch.action", "status 404"},
  };
  for (const auto& c : cases) {
    Outcome out;
    auto handle = post(c.path, {{"a", "1"}}, &out);
    ASSERT_TRUE(runUntil(out)) << c.path;
    EXPECT_FALSE(out.error.empty()) << c.path;
    EXPECT_EQ(out.error.rfind(c.errorPrefix, 0), 0u) << c.path << ": " << out.error;
  }
}

TEST_F(CurlTransportTest, RefusedConnectionFails) {
  const std::string closed = front_->baseUrl();
  front_->stop();
  Outcome out;
  auto handle = net::postForm(
      closed + "/openapp.action", {}, [&](const base::Json&) { out.done = true; },
      [&](const std::string& e) {
        out.done = true;
        out.error = e;
      });
  ASSERT_TRUE(runUntil(out));
  EXPECT_NE(out.error, "");
}

TEST_F(CurlTransportTest, ServerThatNeverAnswersTimesOut) {
  Outcome out;
  const auto start = std::chrono::steady_clock::now();
  auto handle = post("/test/never", {}, &out, 1.0);
  ASSERT_TRUE(runUntil(out, 10));
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_NE(out.error, "");
  EXPECT_GE(took, 0.9);
  EXPECT_LT(took, 5.0);
}

TEST_F(CurlTransportTest, ConfiguredTimeoutAppliesWhenNoneIsGiven) {
  base::Settings::set("requestTimeout", "1");
  EXPECT_EQ(net::defaultTimeout(), 1.0);
  Outcome out;
  const auto start = std::chrono::steady_clock::now();
  auto handle = post("/test/never", {}, &out);
  ASSERT_TRUE(runUntil(out, 10));
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  base::Settings::reset();
  EXPECT_NE(out.error, "");
  EXPECT_LT(took, 5.0);
  for (const char* bad : {"0", "-3", "abc", "inf"}) {
    base::Settings::set("requestTimeout", bad);
    EXPECT_EQ(net::defaultTimeout(), 60.0) << bad;
  }
  base::Settings::reset();
}

TEST_F(CurlTransportTest, DroppingTheHandleCancels) {
  Outcome out;
  auto handle = post("/test/never", {}, &out, 30.0);
  base::RunLoop::main().runFor(0.2);
  EXPECT_TRUE(transport_->busy());
  handle.reset();
  EXPECT_FALSE(transport_->busy());
  base::RunLoop::main().runFor(0.3);
  EXPECT_FALSE(out.done);

  // A finished transfer whose completion is posted but not yet run is cancelled too.
  Outcome late;
  auto second = post("/test/echo", {}, &late);
  // Drive the transfer alone (not the loop), so its completion stays posted.
  for (int i = 0; i < 200 && transport_->busy(); ++i) transport_->wait(0.05);
  ASSERT_FALSE(transport_->busy());
  ASSERT_FALSE(late.done);
  second.reset();
  base::RunLoop::main().runFor(0.1);
  EXPECT_FALSE(late.done);
}

TEST_F(CurlTransportTest, DetachedRequestStillCompletes) {
  Outcome out;
  net::detach(post("/test/echo", {{"x", "1"}}, &out));
  ASSERT_TRUE(runUntil(out));
  EXPECT_EQ(out.answer["body"], "x=1");
}

TEST_F(CurlTransportTest, DownloadSavesTheFile) {
  const fs::path target = dir_.path() / "out" / "Text.strings";
  fs::create_directories(target.parent_path());
  bool done = false;
  net::Response got;
  auto handle = net::download(url("/dl/Text.strings?1700000000"), target.string(), 20.0, [&](const net::Response& r) {
    done = true;
    got = r;
  });
  ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return done; }, 10));
  EXPECT_EQ(got.error, "");
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(readAll(target), "\"k\" = \"值\";\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(CurlTransportTest, FailedDownloadLeavesNoFile) {
  const fs::path folder = dir_.path() / "out";
  fs::create_directories(folder);
  for (const std::string path : {"/dl/missing.strings", "/dl/../demo.json", "/test/drop"}) {
    bool done = false;
    net::Response got;
    auto handle = net::download(url(path), (folder / "Text.strings").string(), 20.0, [&](const net::Response& r) {
      done = true;
      got = r;
    });
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return done; }, 10)) << path;
    EXPECT_NE(got.error, "") << path;
    EXPECT_TRUE(fs::is_empty(folder)) << path;
  }
  // A folder that does not exist fails at once, later, on the loop.
  bool done = false;
  std::string error;
  auto handle = net::download(url("/dl/Text.strings"), (dir_.path() / "no" / "such" / "x").string(), 20.0,
                              [&](const net::Response& r) {
                                done = true;
                                error = r.error;
                              });
  EXPECT_FALSE(done);
  ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return done; }, 5));
  EXPECT_NE(error, "");
}

TEST_F(CurlTransportTest, OnlyHttpSchemesAreCarried) {
  bool done = false;
  std::string error;
  auto handle = net::download("file:///etc/passwd", (dir_.path() / "x").string(), 5.0, [&](const net::Response& r) {
    done = true;
    error = r.error;
  });
  ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return done; }, 5));
  EXPECT_NE(error, "");
  EXPECT_FALSE(fs::exists(dir_.path() / "x"));
}

}  // namespace
