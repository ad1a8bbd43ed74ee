#include <gtest/gtest.h>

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
  for (const auto& c : cases) EXPECT_EQ(base::isEmptyValue(c.v), c.empty) << base::describe(c.v);
}

TEST(IntegerValue, ReadsNumbersNumericTextsAndNullAsZero) {
  struct Case {
    Value v;
    std::int64_t n;
  } cases[] = {
      {Json(42), 42},     {Json(-7), -7},
      {Json(3.9), 3},     {Json("  12abc"), 12},
      {Json("-5"), -5},   {Json("+8"), 8},
      {Json("abc"), 0},   {Json(""), 0},
      {Json(nullptr), 0}, {std::nullopt, 0},
      {Json::array(), 0}, {Json::object(), 0},
      {Json(true), 1},    {Json("99999999999999999999"), INT64_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(base::integerValue(c.v), c.n) << base::describe(c.v);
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

}  // namespace
