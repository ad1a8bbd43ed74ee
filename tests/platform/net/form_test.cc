#include <gtest/gtest.h>

#include "platform/net/http_client.h"

namespace {

struct EncodeCase {
  const char* label;
  net::Fields fields;
  const char* expected;
};

TEST(EncodeFormTest, Table) {
  const EncodeCase cases[] = {
      {"sorted by name, not build order",
       {{"uid", "7"}, {"deviceId", "D"}, {"tid", "0"}, {"platType", "2"}, {"tstamp", "100"}, {"sign", "s"}},
       "deviceId=D&platType=2&sign=s&tid=0&tstamp=100&uid=7"},
      {"plain byte order puts upper case first", {{"b", "1"}, {"a", "2"}, {"Z", "3"}, {"_", "4"}}, "Z=3&_=4&a=2&b=1"},
      {"reserved characters of a value", {{"v", "a&b=c+d e"}}, "v=a%26b%3Dc%2Bd%20e"},
      {"always-escaped set", {{"v", ":/?&=;+!@#$()',*"}}, "v=%3A%2F%3F%26%3D%3B%2B%21%40%23%24%28%29%27%2C%2A"},
      {"unreserved stay", {{"v", "AZaz09-_.~"}}, "v=AZaz09-_.~"},
      {"percent and quotes", {{"v", "100%\"<>"}}, "v=100%25%22%3C%3E"},
      {"UTF-8 Chinese, upper-case hex", {{"city", "北京"}}, "city=%E5%8C%97%E4%BA%AC"},
      {"brackets and dot stay in names only", {{"a[b].c", "[x].y"}}, "a[b].c=%5Bx%5D.y"},
      {"a name with other reserved characters", {{"a b&c", "1"}}, "a%20b%26c=1"},
      {"bare name without a value", {{"flag", std::nullopt}, {"a", "1"}}, "a=1&flag"},
      {"empty value keeps the equals sign", {{"member", ""}}, "member="},
      {"control characters and newline", {{"v", std::string("a\nb\x01", 4)}}, "v=a%0Ab%01"},
      {"no fields", {}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(net::encodeForm(c.fields), c.expected) << c.label;
  }
}

TEST(EncodeFormTest, PercentEncodeNamesAndValuesDiffer) {
  EXPECT_EQ(net::percentEncode("list[0]"), "list%5B0%5D");
  EXPECT_EQ(net::percentEncode("list[0]", true), "list[0]");
  EXPECT_EQ(net::percentEncode(""), "");
}

}  // namespace
