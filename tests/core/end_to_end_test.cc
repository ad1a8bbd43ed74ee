// The task-status check over real HTTP: the service's HTTP front on loopback, the curl
// transport and the real clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/tool.h"
#include "platform/net/curl_transport.h"
#include "service/http_front.h"
#include "tests/core/core_fixture.h"

namespace {

using coretest::kIdfa;

class EndToEndTest : public coretest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    base::RunLoop::resetMain(std::make_shared<base::RealClock>());
  }
  void TearDown() override {
    net::setTransport(nullptr);
    CoreTest::TearDown();
  }
};

TEST_F(EndToEndTest, TaskStatusMessageOverHttpAsksForFreshBalances) {
  base::Json fixture = {{"users", {{{"uid", "100001"}, {"deviceId", kIdfa}, {"statusMessage", "下载任务已完成"}}}}};
  service::HttpFront front(std::make_shared<service::Service>(fixture));
  std::string error;
  ASSERT_TRUE(front.start(&error)) << error;
  base::Settings::set("serviceBaseUrl", front.baseUrl());
  net::setTransport(std::make_shared<net::CurlTransport>());

  Tool::SaveUID(base::Json("100001"));
  Tool::CheckTaskStatusWithTaskID(0);
  ASSERT_TRUE(base::RunLoop::main().runUntil([] { return !ui::AlertQueue::shared().history().empty(); }, 20.0));

  EXPECT_EQ(alertTexts(), (std::vector<std::string>{"下载任务已完成|<none>|确定"}));
  EXPECT_TRUE(Tool::appDlg()->canRequestOpenApp);
  auto recorded = front.requests();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].endpoint, "checkstatus.action");
  EXPECT_EQ(recorded[0].field("tid"), "0");
  EXPECT_TRUE(recorded[0].signValid);
  // Close the client's kept-alive connection first so the front stops at once.
  net::setTransport(nullptr);
  front.stop();
}

}  // namespace
