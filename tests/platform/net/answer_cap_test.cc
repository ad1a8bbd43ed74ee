// The in-process transport refuses the answers the real one refuses for their size, with the same
// words (the real one: CurlTransportTest.BothTransportsCapAnswersAlike).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "service/in_process_transport.h"
#include "tests/platform/net/answer_cap_cases.h"
#include "tests/support/test_env.h"

namespace {

using service::Script;

class InProcessAnswerCap : public testsupport::ManualClockTest {};

TEST_F(InProcessAnswerCap, CapsAnswersAsTheRealTransportDoes) {
  auto transport = std::make_shared<service::InProcessTransport>();
  net::setTransport(transport);
  for (const auto& c : nettest::kAnswerCapCases) {
    transport->scriptOnce("answer", Script::raw(200, "application/json", std::string(c.bodyBytes, 'a')));
    nettest::expectAnswerCap(c, "http://svc.test/answer", dataDir());
  }
  net::setTransport(nullptr);
}

}  // namespace
