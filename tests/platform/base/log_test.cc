#include "platform/base/log.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/json.h"

namespace {

// Every line the client logs, whatever it holds, keeps its first 8,192 bytes, cut where a
// character ends, and ends with how many bytes were left out; a line within the bound is whole.
TEST(LogLineBound, ALineKeepsItsFirst8192BytesAndCountsTheRest) {
  const std::string chinese = [] {  // 9,000 bytes of three-byte characters
    std::string t;
    while (t.size() < 9000) t += "拓";
    return t;
  }();
  const base::Json bigAnswer = {{"errMsg", ""}, {"title", std::string(20000, 't')}};
  const std::string bigDump = bigAnswer.dump();
  const struct {
    const char* name;
    std::function<void()> log;
    std::string expected;
  } cases[] = {
      {"8,192 bytes", [] { base::log(std::string(8192, 'a')); }, std::string(8192, 'a')},
      {"8,193 bytes", [] { base::log(std::string(8193, 'a')); }, std::string(8192, 'a') + "… (1 bytes left out)"},
      // 2,730 characters are 8,190 bytes; the next would end past the bound.
      {"cut where a character ends", [&] { base::log(chinese); }, chinese.substr(0, 8190) + "… (810 bytes left out)"},
      {"a pattern and a long argument", [] { base::logf("tag %@ end", std::string(10000, 'x')); },
       "tag " + std::string(8188, 'x') + "… (1816 bytes left out)"},
      {"arguments after the bound are only counted",
       [] { base::logf("%@%@%@", std::string(8192, 'a'), std::string("bc"), std::string(5, 'd')); },
       std::string(8192, 'a') + "… (7 bytes left out)"},
      {"an answer described into the line", [&] { base::logf(" LIST_URL - JSON: %@", base::describe(bigAnswer)); },
       (" LIST_URL - JSON: " + bigDump).substr(0, 8192) + "… (" + std::to_string(18 + bigDump.size() - 8192) +
           " bytes left out)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    base::LogCapture capture;
    c.log();
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], c.expected);
  }
}

}  // namespace
