// Counts the bytes allocated while a large answer is logged. This binary replaces the global
// allocation functions, so it is kept apart from the other tests.
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/json.h"
#include "platform/base/log.h"

// Defined with the replaced allocation functions (counting_new.cc).
extern bool countingAllocations;
extern std::size_t allocatedBytes;

namespace {

TEST(LogCost, ALargeAnswerIsCopiedOnceIntoItsLine) {
  base::Json list = base::Json::array();
  for (int i = 0; i < 25000; ++i) list.push_back({{"id", i}, {"title", "任务 " + std::to_string(i)}, {"price", 12.5}});
  const base::Value answer = base::Json{{"errMsg", ""}, {"list", list}};
  const std::string dump = base::describe(answer);
  ASSERT_GT(dump.size(), 1000000u);

  const std::string prefix = " TASKLIST_URL - JSON: ";
  int lines = 0;
  bool same = false;
  base::setLogSink([&](const std::string& line) {
    ++lines;
    same = line.size() == prefix.size() + dump.size() && line.compare(0, prefix.size(), prefix) == 0 &&
           line.compare(prefix.size(), std::string::npos, dump) == 0;
  });
  allocatedBytes = 0;
  countingAllocations = true;
  base::logf(" TASKLIST_URL - JSON: %@", dump);
  countingAllocations = false;
  base::setLogSink(nullptr);
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(same);
  // The line itself, and nothing near another copy of the answer.
  EXPECT_LT(allocatedBytes, dump.size() + dump.size() / 4);
}

}  // namespace
