#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/json.h"

namespace {

using base::Json;
using base::Value;

TEST(Emptiness, AbsentNullEmptyAndNullTextAreEmpty) {
  struct Case {
    Value v;
    bool empty;
  } cases[] = {
      {std::nullopt, true},   {Json(nullptr), true}, {Json(""), true},        {Json("(null)"), true},
      {Json("0"), false},     {Json(" "), false},    {Json(0), false},        {Json::object(), false},
      {Json::array(), false}, {Json(false), false},  {Json("(NULL)"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(base::isEmptyValue(c.v), c.empty) << base::describe(c.v).str();
}

TEST(IntegerValue, ReadsNumbersNumericTextsAndNullAsZero) {
  struct Case {
    Value v;
    std::int64_t n;
  } cases[] = {
      {Json(42), 42},
      {Json(-7), -7},
      {Json(3.9), 3},
      {Json("  12abc"), 12},
      {Json("-5"), -5},
      {Json("+8"), 8},
      {Json("abc"), 0},
      {Json(""), 0},
      {Json(nullptr), 0},
      {std::nullopt, 0},
      {Json::array(), 0},
      {Json::object(), 0},
      {Json(true), 1},
      {Json("99999999999999999999"), INT64_MAX},
      // The C reading's spaces and its saturation at both ends.
      {Json(" \t\n-9223372036854775808x"), INT64_MIN},
      {Json("-9223372036854775809"), INT64_MIN},
      {Json("9223372036854775807"), INT64_MAX},
      {Json("9223372036854775808"), INT64_MAX},
      {Json("-99999999999999999999"), INT64_MIN},
      {Json("- 5"), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(base::integerValue(c.v), c.n) << base::describe(c.v).str();
}

TEST(IntegerValue, ThirtyTwoBitReadingSaturates) {
  struct Case {
    Value v;
    std::int32_t n;
  } cases[] = {
      {Json(42), 42},
      {Json(-7), -7},
      {Json(2147483647), 2147483647},
      {Json(2147483648LL), 2147483647},
      {Json(-2147483648LL), -2147483647 - 1},
      {Json(-2147483649LL), -2147483647 - 1},
      {Json("99999999999999999999"), 2147483647},
      {Json(-1e300), -2147483647 - 1},
      {Json("12abc"), 12},
      {std::nullopt, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(base::int32Value(c.v), c.n) << base::describe(c.v).str();
  EXPECT_EQ(base::clampToInt32(INT64_MAX), 2147483647);
  EXPECT_EQ(base::clampToInt32(INT64_MIN), -2147483647 - 1);
}

TEST(ValueAt, ReadsOnlyFromObjects) {
  const Json obj = {{"a", nullptr}, {"b", 1}};
  EXPECT_TRUE(base::valueAt(obj, "a").has_value());
  EXPECT_TRUE(base::valueAt(obj, "a")->is_null());
  EXPECT_FALSE(base::valueAt(obj, "c").has_value());
  EXPECT_FALSE(base::valueAt(Json::array({1, 2}), "a").has_value());
  EXPECT_FALSE(base::valueAt(Json("text"), "a").has_value());
}

TEST(TextValue, TextFormsForRequestsAndLabels) {
  EXPECT_EQ(base::textValue(Json("x")), "x");
  EXPECT_EQ(base::textValue(Json(12)), "12");
  EXPECT_EQ(base::textValue(Json(12.0)), "12");
  EXPECT_EQ(base::textValue(Value{}), "");
  EXPECT_EQ(base::textValue(Json(nullptr)), "");
}

TEST(ParseJson, MalformedInputReportsAndAnswersAbsent) {
  std::string error;
  EXPECT_FALSE(base::parseJson("{\"a\":", &error).has_value());
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(base::parseJson(std::string("\x00\xff\xfe", 3)).has_value());
  EXPECT_TRUE(base::parseJson("[1,2]").has_value());
}

std::string nestedArrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string nestedObjects(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "{\"a\":";
  text += "1";
  text += std::string(depth, '}');
  return text;
}

TEST(ParseJson, NestingIsBoundedSoEveryLaterWalkIsSafe) {
  const int limit = base::kMaxJsonDepth;
  struct Case {
    std::string name;
    std::string text;
    bool accepted;
  } cases[] = {
      {"arrays just below the limit", nestedArrays(limit - 1), true},
      {"arrays at the limit", nestedArrays(limit), true},
      {"objects at the limit", nestedObjects(limit), true},
      {"arrays one past the limit", nestedArrays(limit + 1), false},
      {"objects one past the limit", nestedObjects(limit + 1), false},
      {"100,000 levels", nestedArrays(100000), false},
      {"100,000 levels, never closed", std::string(100000, '['), false},
      {"deep answer inside an answer", "{\"errMsg\":\"\",\"list\":" + nestedArrays(70000) + "}", false},
      {"brackets inside strings do not nest", "[\"" + std::string(100000, '[') + "\\\"{{\"]", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const base::Value v = base::parseJson(c.text, &error);
    ASSERT_EQ(v.has_value(), c.accepted) << error;
    if (!c.accepted) {
      EXPECT_NE(error.find("deeper than"), std::string::npos) << error;
      continue;
    }
    // What callers do with an answer: log it, copy parts of it, free it.
    base::LogLine line;
    base::LogArg(base::describe(v)).writeTo(line);
    EXPECT_EQ(line.kept().size() + line.leftOut(), c.text.size());
    const base::Json copy = *v;
    EXPECT_EQ(copy, *v);
    EXPECT_LE(base::jsonDepth(*v), limit);
  }
  EXPECT_EQ(base::jsonDepth(*base::parseJson(nestedObjects(limit))), limit);
  EXPECT_EQ(base::jsonDepth(base::Json(1)), 0);
}

// The values of a parsed value: itself and everything inside it (an object's keys go with
// their values).
std::size_t valueCount(const base::Json& value) {
  std::size_t count = 0;
  std::vector<const base::Json*> pending{&value};
  while (!pending.empty()) {
    const base::Json* v = pending.back();
    pending.pop_back();
    ++count;
    if (v->is_structured()) {
      for (const auto& child : *v) pending.push_back(&child);
    }
  }
  return count;
}

TEST(ParseJson, ValuesAreBoundedBeforeAnythingIsMade) {
  // Each text parses with a budget of exactly its values and is refused with one less.
  const std::string texts[] = {
      "0",
      "[]",
      " [ \r\n\t] ",
      "{}",
      "[0]",
      "[[],[],[]]",
      "[{}, {} ,{ }]",
      " [ 1 , [ 2 ] , { \"k\" : [ ] } ] ",
      "{\"a\":1,\"b\":[],\"c\":{\"d\":[1,2,\"x,y\"]}}",
      "[\"a,b\",\"[\\\",{\",\"]\"]",  // commas and brackets inside strings are text
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    const base::Value v = base::parseJson(text);
    ASSERT_TRUE(v.has_value());
    const std::size_t values = valueCount(*v);
    EXPECT_TRUE(base::parseJson(text, nullptr, base::kMaxJsonDepth, values).has_value());
    std::string error;
    EXPECT_FALSE(base::parseJson(text, &error, base::kMaxJsonDepth, values - 1).has_value());
    EXPECT_EQ(error, "JSON holds more than " + std::to_string(values - 1) + " values");
  }

  // A small text of many values: one past the default budget, so it is refused.
  std::string many = "[{}";
  many.reserve(3 * base::kMaxJsonValues);
  for (std::size_t i = 1; i < base::kMaxJsonValues; ++i) many += ",{}";
  many += ']';
  std::string error;
  EXPECT_FALSE(base::parseJson(many, &error).has_value());
  EXPECT_NE(error.find("more than"), std::string::npos) << error;
}

// An array of `elements` zeros: the array and its elements are elements + 1 values.
std::string zeros(std::size_t elements) {
  std::string text = "[";
  text.reserve(2 * elements + 2);
  for (std::size_t i = 0; i < elements; ++i) text += i == 0 ? "0" : ",0";
  return text + "]";
}

TEST(ParseJson, TheDefaultBudgetAdmits3000000ValuesAndRefusesOneMore) {
  std::string error;
  const base::Value edge = base::parseJson(zeros(2999999), &error);
  ASSERT_TRUE(edge.has_value()) << error;
  EXPECT_EQ(edge->size(), 2999999u);
  EXPECT_FALSE(base::parseJson(zeros(3000000), &error).has_value());
  EXPECT_EQ(error, "JSON holds more than 3000000 values");
}

// One object of `members` members, each a key of 16 bytes (the same key: the parser keeps one
// member, the budget counts each) with the value 0: 64 + 144 per member.
std::string sameKeyMembers(std::size_t members) {
  std::string text = "{";
  text.reserve(21 * members + 2);
  for (std::size_t i = 0; i < members; ++i) text += i == 0 ? "\"0123456789abcdef\":0" : ",\"0123456789abcdef\":0";
  return text + "}";
}

TEST(ParseJson, TheDefaultBudgetAdmits400000000BytesAndRefusesMore) {
  // A list of 2,775 such objects of 1,000 members and one of `last`: 1,024 for the reader, 32
  // for the list, 48 + 64 for each object's element and object, 144 for each member, and eleven
  // times the longest stretch held as one token (a key, its quotes and its colon: 19 bytes).
  // With 609 members the last brings it to 399,999,873 bytes; one member more is 400,000,017.
  const auto list = [](std::size_t last) {
    const std::string full = sameKeyMembers(1000);
    std::string text = "[";
    for (int i = 0; i < 2775; ++i) text += full + ",";
    return text + sameKeyMembers(last) + "]";
  };
  std::string error;
  const base::Value edge = base::parseJson(list(609), &error);
  ASSERT_TRUE(edge.has_value()) << error;
  EXPECT_EQ(edge->size(), 2776u);
  EXPECT_FALSE(base::parseJson(list(610), &error).has_value());
  EXPECT_EQ(error, "JSON would take more than 400000000 bytes once parsed");
}

// No real answer holds an object of more members than a record has, or a text of megabytes: an
// object of more than 1,024 members (duplicate keys counted as written, nested ones each on its
// own) and a text, key or number of more than 1,048,576 bytes are refused before anything is
// made of them.
TEST(ParseJson, AnObjectOfMoreThan1024MembersAndATokenOfMoreThan1MiBAreRefused) {
  const auto members = [](std::size_t n) {
    std::string text = "{";
    for (std::size_t i = 0; i < n; ++i) text += (i == 0 ? "\"k" : ",\"k") + std::to_string(i) + "\":{\"a\":1}";
    return text + "}";
  };
  const std::string mib(1048576, '7');
  const struct {
    std::string name;
    std::string text;
    std::string refusal;  // empty: admitted
  } cases[] = {
      {"1,024 members", members(1024), ""},
      {"1,025 members", members(1025), "JSON object holds more than 1024 members"},
      {"1,025 times one key", sameKeyMembers(1025), "JSON object holds more than 1024 members"},
      {"1,024 members inside 1,024 members", "{\"o\":" + members(1024) + "," + members(1023).substr(1), ""},
      {"members of separate objects", "[" + members(1024) + "," + members(1024) + "]", ""},
      {"a text of 1 MiB", "[\"" + mib + "\"]", ""},
      {"a text of 1 MiB and a byte", "[\"" + mib + "7\"]", "JSON text at offset 1 is longer than 1048576 bytes"},
      {"a key of 1 MiB and a byte", "{\"" + mib + "7\":0}", "JSON text at offset 1 is longer than 1048576 bytes"},
      {"a number of 1 MiB", "[0." + mib.substr(2) + "]", ""},
      {"a number of 1 MiB and a byte", "[0,0." + mib.substr(1) + "]",
       "JSON token at offset 3 is longer than 1048576 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const base::Value v = base::parseJson(c.text, &error);
    EXPECT_EQ(v.has_value(), c.refusal.empty()) << error;
    if (!c.refusal.empty()) {
      EXPECT_EQ(error, c.refusal);
    }
  }
}

// The bounds are checked before the parser reads a byte: a text that the parser refuses at its
// first byte shows whether the bounds admit the rest, without parsing it.
bool admittedByTheBounds(const std::string& text) {
  std::string error;
  EXPECT_FALSE(base::parseJson("!" + text, &error).has_value());
  return error.find("JSON holds more than") == std::string::npos &&
         error.find("JSON would take") == std::string::npos && error.find("JSON nested deeper") == std::string::npos &&
         error.find("members") == std::string::npos && error.find("is longer than") == std::string::npos;
}

// The largest task list the client keeps, 100,000 tasks with every key of a task filled (texts
// longer than 15 bytes), is admitted; the shapes that would take the most memory are not.
TEST(ParseJson, TheLargestTaskListIsAdmittedAndTheCostliestShapesAreNot) {
  std::string tasks = R"({"errMsg":"","tasks":[)";
  const std::string text40(40, 't');
  for (int i = 0; i < 100000; ++i) {
    tasks += i == 0 ? "{" : ",{";
    tasks += R"("id":)" + std::to_string(1000 + i);
    for (const char* key : {"title", "payCon", "memo", "icoImg", "detailsUrl", "summary", "packageName"}) {
      tasks += std::string(",\"") + key + "\":\"" + text40 + "\"";
    }
    for (const char* key : {"status", "taskType", "sort", "recommend", "priceOut5", "priceOut4", "priceOut3",
                            "priceOut2", "priceOut1", "priceIn5", "priceIn4", "priceIn3", "priceIn2", "priceIn1",
                            "isSteps", "difficulty", "deviceIdType", "appByte"}) {
      tasks += std::string(",\"") + key + "\":" + std::to_string(i % 1000);
    }
    tasks += "}";
  }
  tasks += "]}";
  EXPECT_TRUE(admittedByTheBounds(tasks));

  // 2,990 objects of 1,000 members with keys of 17 bytes (434 MB of members): the values admit
  // them, the bytes do not.
  std::string keys = "[";
  for (int o = 0; o < 2990; ++o) {
    keys += o == 0 ? "{" : ",{";
    for (int i = 0; i < 1000; ++i) keys += (i == 0 ? "\"k" : ",\"k") + std::to_string(10000000000000000 + i) + "\":0";
    keys += "}";
  }
  keys += "]";
  std::string error;
  EXPECT_FALSE(base::parseJson("!" + keys, &error).has_value());
  EXPECT_EQ(error, "JSON would take more than 400000000 bytes once parsed");
  // 400 texts of 1 MiB.
  std::string texts = "[";
  for (int i = 0; i < 400; ++i) texts += (i == 0 ? "\"" : ",\"") + std::string(1 << 20, 'x') + "\"";
  EXPECT_FALSE(base::parseJson("!" + texts + "]", &error).has_value());
  EXPECT_EQ(error, "JSON would take more than 400000000 bytes once parsed");
}

// A refused text's error goes into a log line at every attempt: it names the token the text was
// refused on by its first 64 bytes at most, cut where a character ends, never by all of it.
TEST(ParseJson, ARefusalNamesTheStartOfItsTokenNeverAllOfIt) {
  const std::string ones(1000000, '1');
  std::string han;
  for (int i = 0; i < 300000; ++i) han += "中";
  const struct {
    const char* name;
    std::string text;
    std::string shown;  // what the error shows of the token
  } cases[] = {
      {"a number past a double", "{\"total\":" + ones + "}", "parsing '" + std::string(64, '1') + "…"},
      {"a number cut after its exponent", "[" + ones + "e]", "last read: '" + std::string(64, '1') + "…"},
      {"a text ending on a control character", "[\"" + ones + "\x01\"]",
       "last read: '\"" + std::string(63, '1') + "…"},
      {"a text ending on a bad escape", "[\"" + ones + "\\x\"]", "last read: '\"" + std::string(63, '1') + "…"},
      // The opening quote and 21 characters of three bytes: a 22nd would end at byte 67.
      {"a text ending on broken UTF-8", "[\"" + han + "\xFF\"]", "last read: '\"" + han.substr(0, 63) + "…"},
      {"a key ending on a control character", "{\"" + ones + "\x1F\":0}",
       "last read: '\"" + std::string(63, '1') + "…"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(base::parseJson(c.text, &error).has_value());
    EXPECT_NE(error.find(c.shown), std::string::npos) << error;
    EXPECT_LT(error.size(), 300u) << error.substr(0, 300);
  }
  // A short token is named whole, as the library names it.
  std::string error;
  EXPECT_FALSE(base::parseJson("[1e]", &error).has_value());
  EXPECT_NE(error.find("last read: '1e]'"), std::string::npos) << error;
  EXPECT_FALSE(base::parseJson("[\"ab\x01\"]", &error).has_value());
  EXPECT_NE(error.find("last read: '\"ab<U+0001>'"), std::string::npos) << error;
}

// A text that never closes is refused before the parser copies the rest of the answer into its
// buffers and its message, however long the rest is; so is a token whose refusal would.
TEST(ParseJson, AnUnclosedTextAndAHugeTokenAreRefusedBeforeParsing) {
  const std::string rest(64 << 20, 'a');
  std::string error;
  EXPECT_FALSE(base::parseJson("[\"" + rest, &error).has_value());
  EXPECT_EQ(error, "JSON text ends inside a text that opens at offset 1");
  EXPECT_FALSE(base::parseJson("{\"a\":\"b\",\"" + rest, &error).has_value());
  EXPECT_EQ(error, "JSON text ends inside a text that opens at offset 9");
  // A quote that an odd run of backslashes escapes does not close it.
  EXPECT_FALSE(base::parseJson("[\"a\\\"]", &error).has_value());
  EXPECT_EQ(error, "JSON text ends inside a text that opens at offset 1");

  // 64 MiB of digits: refused at its first 1 MiB.
  EXPECT_FALSE(base::parseJson(std::string(64 << 20, '9'), &error).has_value());
  EXPECT_EQ(error, "JSON token at offset 0 is longer than 1048576 bytes");
}

TEST(ParseJson, NumbersOutOfRangeAreAFailureNotACrash) {
  const std::string refused[] = {
      "1e400", "-1e400", "[-1e+9999]", "{\"total\":1E400}", "[1.5e309]", "-0.1e99999999999999999999",
      "{\"errMsg\":\"\",\"exchange\":" + std::string("1") + std::string(400, '0') + "}",  // 1e400 in digits
      "[-" + std::string("9") + std::string(400, '9') + ".5]",
  };
  for (const auto& text : refused) {
    std::string error;
    EXPECT_FALSE(base::parseJson(text, &error).has_value()) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  // Within the range of a double, huge integers are read as (saturating) numbers.
  struct Accepted {
    std::string text;
    std::int64_t integer;
  } accepted[] = {
      {"1" + std::string(30, '0'), INT64_MAX},
      {"-1" + std::string(30, '0'), INT64_MIN},
      {"18446744073709551616", INT64_MAX},
      {"1e-400", 0},
      {"1.7e308", INT64_MAX},
  };
  for (const auto& c : accepted) {
    std::string error;
    const base::Value v = base::parseJson(c.text, &error);
    ASSERT_TRUE(v.has_value()) << c.text << ": " << error;
    EXPECT_EQ(base::integerValue(v), c.integer) << c.text;
  }
}

TEST(ParseJson, TheWholeBodyMustBeJson) {
  const std::string answer = "{\"errMsg\":\"\"}";
  const std::string nul(1, '\0');
  const std::string refused[] = {
      answer + nul + "garbage",
      answer + nul,
      answer + "  " + nul + "  ",
      "{\"errMsg\":\"" + nul + "\"}",
      "{\"errMsg\":\"\"} x",
      "{\"errMsg\":\"\"}{}",
  };
  for (const auto& text : refused) {
    std::string error;
    EXPECT_FALSE(base::parseJson(text, &error).has_value()) << testing::PrintToString(text);
    EXPECT_FALSE(error.empty());
  }
  const auto spaced = base::parseJson("{\"errMsg\":\"\"} \r\n\t ");
  ASSERT_TRUE(spaced.has_value());
  EXPECT_EQ(*spaced, base::Json({{"errMsg", ""}}));
  EXPECT_EQ(base::parseJson("{\"t\":\"a\\u0000b\"}")->at("t"), std::string("a\0b", 3));  // an escaped NUL is text
}

TEST(FindValue, PointsIntoTheObjectWithoutCopying) {
  const Json answer = {{"errMsg", ""}, {"list", Json::array({1, 2, 3})}, {"none", nullptr}};
  const Json* list = base::findValue(answer, "list");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list, &answer.at("list"));
  const Json* none = base::findValue(answer, "none");
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->is_null());
  EXPECT_EQ(base::findValue(answer, "missing"), nullptr);
  EXPECT_EQ(base::findValue(Json::array({1}), "list"), nullptr);
  EXPECT_EQ(base::findValue(Json("list"), "list"), nullptr);
}

}  // namespace

namespace {

std::string libraryDump(const base::Json& v) { return v.dump(-1, ' ', false, base::Json::error_handler_t::replace); }

// The library's text as a log line holds it: its first 8,192 bytes and how many were left out.
std::string libraryLine(const base::Json& v) {
  base::LogLine line;
  line.append(libraryDump(v));
  return line.take();
}

// Every text of one to four bytes drawn from `bytes`.
std::vector<std::string> textsOf(const std::vector<unsigned char>& bytes, std::size_t longest) {
  std::vector<std::string> out{""};
  std::vector<std::string> last{""};
  for (std::size_t n = 1; n <= longest; ++n) {
    std::vector<std::string> next;
    for (const auto& t : last)
      for (unsigned char b : bytes) next.push_back(t + static_cast<char>(b));
    out.insert(out.end(), next.begin(), next.end());
    last = std::move(next);
  }
  return out;
}

TEST(Describe, WritesWhatTheLibraryWritesForEveryKindOfValue) {
  const base::Json values[] = {
      nullptr, true, false, 0, -1, INT64_MIN, INT64_MAX, UINT64_MAX, 1.5, -0.0, 1e300, 100.0, 1e-7,
      std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), base::Json::object(),
      base::Json::array(), base::Json::binary({1, 2, 3}),
      base::Json{{"errMsg", ""}, {"tasks", {{{"id", 1}, {"title", "任务 \"一\"\n"}, {"price", 2.5}}, nullptr}}},
      base::Json{{"b\"k\x01", 1}, {"", {1, {2, {3}}}}, {"\xC0\x80 bad key", "x"}, {"中", "😀"}},
      // Long texts whose escapes make them up to six times longer.
      std::string(70000, '\x01'), "中" + std::string(50000, '"') + std::string(50000, 'a') + "\n",
      base::Json::array({std::string(30000, '\\'), std::string(30000, '\t'), "\xFF" + std::string(30000, '\x02')}),
  };
  for (const auto& v : values) EXPECT_EQ(base::describe(v).str(), libraryLine(v)) << base::excerpt(libraryDump(v));
}

TEST(Describe, TextsAreEscapedAndBadUtf8ReplacedAsTheLibraryDoes) {
  // Every text of up to two bytes; then up to four bytes over the bytes that decide UTF-8
  // validity (the bounds of lead and continuation ranges, escapes, plain ASCII).
  std::vector<unsigned char> all(256);
  for (int b = 0; b < 256; ++b) all[static_cast<std::size_t>(b)] = static_cast<unsigned char>(b);
  const std::vector<unsigned char> edges = {0x00, '"', 'a',  0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                            0xC0, 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5};
  for (const auto& texts : {textsOf(all, 2), textsOf(edges, 4)}) {
    for (const auto& t : texts) {
      const base::Json v = t;
      ASSERT_EQ(base::describe(v).str(), libraryDump(v)) << ::testing::PrintToString(t);
      // Inside a longer text, between runs of plain and Chinese characters.
      const base::Json wrapped = "前 " + t + " 后";
      ASSERT_EQ(base::describe(wrapped).str(), libraryDump(wrapped)) << ::testing::PrintToString(t);
    }
  }
}

}  // namespace
