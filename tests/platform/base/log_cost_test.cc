// Counts the bytes allocated while a large answer is logged and while a text is parsed. This
// binary replaces the global allocation functions, so it is kept apart from the other tests.
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/json.h"
#include "platform/base/log.h"
#include "tests/support/counting_new.h"

namespace {

TEST(LogCost, ALargeAnswerCostsItsBoundedLineAndNoCopy) {
  base::Json list = base::Json::array();
  for (int i = 0; i < 25000; ++i) list.push_back({{"id", i}, {"title", "任务 " + std::to_string(i)}, {"price", 12.5}});
  const base::Json answer = base::Json{{"errMsg", ""}, {"list", list}};
  const std::string dump = answer.dump();
  ASSERT_GT(dump.size(), 1000000u);

  const std::string prefix = " TASKLIST_URL - JSON: ";
  std::vector<std::string> lines;
  base::setLogSink([&](const std::string& line) { lines.push_back(line); });
  allocatedBytes = 0;
  countingAllocations = true;
  base::logf(" TASKLIST_URL - JSON: %@", base::describe(answer));
  countingAllocations = false;
  base::setLogSink(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  // The line's first 8,192 bytes, then how many bytes of the whole line were left out.
  const std::string whole = prefix + dump;
  EXPECT_EQ(lines[0], whole.substr(0, 8192) + "… (" + std::to_string(whole.size() - 8192) + " bytes left out)");
  // The line as it grows to its bound and the sink's copy of it: nothing near a copy of the
  // answer (1.2 MB).
  EXPECT_LT(allocatedBytes, 64u * 1024);
}

}  // namespace
