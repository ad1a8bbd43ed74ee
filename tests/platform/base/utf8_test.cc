#include "platform/base/utf8.h"

#include <gtest/gtest.h>

#include <string>

TEST(Utf8Test, RefusesMalformedSequences) {
  struct Case {
    const char* name;
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"empty", "", true},
      {"ascii and CJK", "ok 拓币", true},
      {"four-byte form", "\xF0\x9F\x98\x80", true},
      {"stray continuation", "\x80", false},
      {"cut short", "\xE6\x8B", false},
      {"overlong slash", "\xC0\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(base::isValidUtf8(c.text), c.valid) << c.name;
}
