/*
 * Table-driven checks of the form encoder, the percent encoder's named kept-character sets and the
 * percent decoder, each comparing library output for fixed inputs with expected text. The
 * encodeForm table fixes how names are ordered, which bytes are escaped in names and in values,
 * and how absent and empty values are written. The percent-encoding test probes all 256 single
 * bytes against each set and then whole inputs. The decoding table covers malformed escapes and
 * embedded zero bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/http_client.h"

namespace {

// One row of the encodeForm table: the label is streamed into a failing expectation so the broken
// row can be named, and expected is the whole encoded body.
struct EncodeCase {
  const char* label;
  net::Fields fields;
  const char* expected;
};

TEST(EncodeFormTest, Table) {
  // Names are sorted by raw byte value, so 'Z' (0x5A) and '_' (0x5F) come before 'a' (0x61). A
  // std::nullopt value writes the name alone, while an empty string still writes the equals sign.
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

// Every named set against the outputs of the hand-written encoders it replaces
// (form names and values, the open-app report's fields, the menu cell's page
// query, the web task's query, the quiz answer): the bytes each keeps, and a
// few whole texts.
TEST(PercentEncodeTest, NamedSetsKeepWhatTheirUsesKept) {
  // Index 4 holds a zero byte, DEL and 0xFF, built with an explicit length because the literal
  // starts with a zero byte. Index 5 holds printable characters that no set keeps, so every set
  // escapes both the same way and they are checked against escapedTail.
  const std::string inputs[] = {"a&b=c+d e#f%g", "北京 Wi-Fi", "00:1A:2b:3C:4d:5E", "a[0].b?x=1;y=$2/@!*'(),~",
                                std::string("\0\x7f\xff", 3), "\"<>\\^`{|}"};
  struct Case {
    const char* name;
    const net::KeptChars& set;
    std::string keptBytes;           // of all 256 single bytes, the ones left as they are
    std::vector<std::string> outputs;  // of `inputs`, in order
  };
  // Every set keeps letters and digits, so each case lists only its extra punctuation, and the two
  // are merged before comparing.
  const std::string alnum = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const std::string escapedTail[] = {"%00%7F%FF", "%22%3C%3E%5C%5E%60%7B%7C%7D"};
  const Case cases[] = {
      {"formValue",
       net::kept::formValue,
       "-._~",
       {"a%26b%3Dc%2Bd%20e%23f%25g", "%E5%8C%97%E4%BA%AC%20Wi-Fi", "00%3A1A%3A2b%3A3C%3A4d%3A5E",
        "a%5B0%5D.b%3Fx%3D1%3By%3D%242%2F%40%21%2A%27%28%29%2C~"}},
      {"formName",
       net::kept::formName,
       "-.[]_~",
       {"a%26b%3Dc%2Bd%20e%23f%25g", "%E5%8C%97%E4%BA%AC%20Wi-Fi", "00%3A1A%3A2b%3A3C%3A4d%3A5E",
        "a[0].b%3Fx%3D1%3By%3D%242%2F%40%21%2A%27%28%29%2C~"}},
      {"queryValue",
       net::kept::queryValue,
       "!$'()*,-./:;?@_~",
       {"a%26b%3Dc%2Bd%20e%23f%25g", "%E5%8C%97%E4%BA%AC%20Wi-Fi", "00:1A:2b:3C:4d:5E",
        "a%5B0%5D.b?x%3D1;y%3D$2/@!*'(),~"}},
      {"taskQueryValue",
       net::kept::taskQueryValue,
       "!'()*,-./:@_~",
       {"a%26b%3Dc%2Bd%20e%23f%25g", "%E5%8C%97%E4%BA%AC%20Wi-Fi", "00:1A:2b:3C:4d:5E",
        "a%5B0%5D.b%3Fx%3D1%3By%3D%242/@!*'(),~"}},
      {"uriText",
       net::kept::uriText,
       "!#$&'()*+,-./:;=?@_~",
       {"a&b=c+d%20e#f%25g", "%E5%8C%97%E4%BA%AC%20Wi-Fi", "00:1A:2b:3C:4d:5E", "a%5B0%5D.b?x=1;y=$2/@!*'(),~"}},
  };
  for (const auto& c : cases) {
    std::string kept;
    // Each byte is encoded on its own: if it comes back unchanged it counts as kept, otherwise it
    // must be exactly a percent sign and two upper-case hex digits. For example, byte 58 (':')
    // under formValue gives "%3A".
    for (int b = 0; b < 256; ++b) {
      const std::string one(1, static_cast<char>(b));
      const std::string out = net::percentEncode(one, c.set);
      if (out == one) {
        kept += one;
      } else {
        char hex[4];
        // The buffer holds the three characters plus the terminator.
        std::snprintf(hex, sizeof hex, "%%%02X", b);
        EXPECT_EQ(out, hex) << c.name << " byte " << b;
      }
    }
    // Kept bytes are appended in ascending byte order, so the expected list is sorted to compare
    // as one string. For formValue that order is '-', '.', the digits, the upper case letters,
    // '_', the lower case letters, then '~'; all are ASCII, so char signedness does not change the
    // order.
    std::string expectedKept = c.keptBytes + alnum;
    std::sort(expectedKept.begin(), expectedKept.end());
    EXPECT_EQ(kept, expectedKept) << c.name;
    // Only the first four inputs have per-set outputs; the last two share the expected texts
    // above.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(net::percentEncode(inputs[i], c.set), c.outputs[i]) << c.name;
    EXPECT_EQ(net::percentEncode(inputs[4], c.set), escapedTail[0]) << c.name;
    EXPECT_EQ(net::percentEncode(inputs[5], c.set), escapedTail[1]) << c.name;
    EXPECT_EQ(net::percentEncode("", c.set), "") << c.name;
  }
}

TEST(PercentDecodeTest, Table) {
  // Decoding accepts upper- or lower-case hex and leaves '+' as it is. A percent sign not followed
  // by two hex digits is copied through unchanged: "%%41%" keeps the first '%', turns "%41" into
  // 'A' and keeps the trailing '%', giving "%A%".
  const std::pair<std::string, std::string> cases[] = {
      {"a%26b%3Dc%2Bd%20e", "a&b=c+d e"},
      {"%E5%8C%97%e4%ba%ac", "北京"},
      {"a+b", "a+b"},
      {"%zz%4", "%zz%4"},
      {"%%41%", "%A%"},
      {"x%00y", std::string("x\0y", 3)},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(net::percentDecode(in), out) << in;
}

}  // namespace
