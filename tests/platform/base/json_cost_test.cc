// What the JSON reader's byte budget counts against what a parse really takes: the bytes the
// allocator holds at the parse's peak (tests/support/counting_new.cc), for each kind of value. The budget must
// never count less than a parse takes, and not much more.
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/json.h"
#include "tests/support/counting_new.h"

namespace {

// `count` copies of `item`, comma-separated, in a list.
std::string listOf(const std::string& item, std::size_t count) {
  std::string text = "[";
  text.reserve(count * (item.size() + 1) + 2);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ',';
    text += item;
  }
  return text + "]";
}

// An object of `members` members whose keys have `keyLength` bytes, each valued `value`.
std::string objectOf(std::size_t members, std::size_t keyLength, const std::string& value) {
  std::string text = "{";
  for (std::size_t i = 0; i < members; ++i) {
    std::string key = std::to_string(i);
    key.insert(0, keyLength - key.size(), 'k');
    text += (i == 0 ? "\"" : ",\"") + key + "\":" + value;
  }
  return text + "}";
}

// The most bytes held at once while `text` is parsed (the parsed value included), above what was
// held before.
long long parsePeak(const std::string& text) {
  liveBytes = 0;
  peakLiveBytes = 0;
  countingAllocations = true;
  std::string error;
  const base::Value parsed = base::parseJson(text, &error, base::kMaxJsonDepth, base::kMaxJsonValues, SIZE_MAX);
  countingAllocations = false;
  return peakLiveBytes;
}

// Each shape holds a list of 2^17 + 1 values (or of objects of 1,000 members), so that its
// vector has just grown twice over, the most room a list takes per element.
TEST(JsonCost, TheByteBudgetCountsAtLeastWhatAParseTakesAndAtMostAQuarterMore) {
  constexpr std::size_t kGrown = 131073;
  const std::string text15(15, 't');
  const std::string text16(16, 't');
  const struct {
    const char* name;
    std::string text;
    bool close;  // counted within a quarter of what it takes: the budget's cost of a value of
                 // that kind (a shape that holds no value but lists or a single long token is
                 // counted by its stretches held as one token, for the copies a refusal makes)
  } shapes[] = {
      {"numbers", listOf("12", kGrown), true},
      {"nulls", listOf("null", kGrown), false},
      {"lists of one number", listOf("[1]", kGrown), true},
      {"texts of 15 bytes", listOf("\"" + text15 + "\"", kGrown), true},
      {"texts of 16 bytes", listOf("\"" + text16 + "\"", kGrown), true},
      {"texts of 200 bytes", listOf("\"" + std::string(200, 't') + "\"", kGrown / 2 + 1), true},
      {"members with keys of 15 bytes", listOf(objectOf(1000, 15, "0"), 200), true},
      {"members with keys of 16 bytes", listOf(objectOf(1000, 16, "0"), 200), true},
      {"members valued texts of 16 bytes", listOf(objectOf(1000, 8, "\"" + text16 + "\""), 100), true},
      {"members valued empty objects", listOf(objectOf(1000, 8, "{}"), 100), true},
      {"empty objects", listOf("{}", kGrown), false},
      {"empty lists", listOf("[]", kGrown), false},
      {"nested lists", listOf(std::string(200, '[') + std::string(200, ']'), 1025), false},
      {"a text of 1 MiB", "[\"" + std::string(1 << 20, 't') + "\"]", false},
      // Refused: a number past a double, and spaces or line feeds where a value should be; the
      // library's message copies the stretch it held, a line feed as "<U+000A>".
      {"a number of 1 MiB past a double", "[" + std::string(1 << 20, '9') + "]", false},
      {"1 MiB of spaces, then no value", "[" + std::string((1 << 20) - 1, ' ') + "!]", false},
      {"1 MiB of line feeds, then no value", "[" + std::string((1 << 20) - 1, '\n') + "!]", false},
  };
  for (const auto& s : shapes) {
    SCOPED_TRACE(s.name);
    const long long peak = parsePeak(s.text);
    ASSERT_GT(peak, 0);
    std::string error;
    // Counted at least the peak: a budget of one byte less refuses the text on its bytes.
    EXPECT_FALSE(
        base::parseJson(s.text, &error, base::kMaxJsonDepth, base::kMaxJsonValues, static_cast<std::size_t>(peak - 1))
            .has_value());
    EXPECT_EQ(error, "JSON would take more than " + std::to_string(peak - 1) + " bytes once parsed");
#if !defined(__SANITIZE_ADDRESS__)
    // Counted at most a quarter more (the sanitizers' allocator holds less, so only without it).
    if (s.close) {
      error.clear();
      base::parseJson(s.text, &error, base::kMaxJsonDepth, base::kMaxJsonValues,
                      static_cast<std::size_t>(peak * 5 / 4));
      EXPECT_EQ(error.find("bytes once parsed"), std::string::npos) << "peak " << peak << ": " << error;
    }
#endif
  }
}

}  // namespace
