#pragma once

// Sound and broken UTF-8 with the code points each reads as. Every part of the client that reads
// UTF-8 (text fields, text measuring, .strings files, the service's length checks, the account
// validators) follows this one table.

#include <string>
#include <vector>

namespace utf8cases {

inline constexpr char32_t kFFFD = 0xFFFD;

struct Case {
  const char* name;
  std::string bytes;
  std::vector<char32_t> codePoints;  // one U+FFFD for each ill-formed piece
  bool wellFormed;
};

inline const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"empty", "", {}, true},
      {"ASCII", "ab", {'a', 'b'}, true},
      {"two-byte", "\xC3\xA9", {0xE9}, true},
      {"CJK", "\xE6\x8B\x93", {0x62D3}, true},
      {"ASCII and CJK", "ok\xE6\x8B\x93\xE5\xB8\x81", {'o', 'k', 0x62D3, 0x5E01}, true},
      {"four-byte", "\xF0\x9F\x98\x80", {0x1F600}, true},
      {"the replacement character itself", "\xEF\xBF\xBD", {kFFFD}, true},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", {0x10FFFF}, true},
      {"stray continuation", "\x80", {kFFFD}, false},
      {"two stray continuations", "\x80\x80", {kFFFD, kFFFD}, false},
      {"lone four-byte lead", "\xF0", {kFFFD}, false},
      {"cut two-byte, the next byte read afresh", "\xC3z", {kFFFD, 'z'}, false},
      {"cut three-byte", "\xE6\x8B", {kFFFD}, false},
      {"cut four-byte", "\xF0\x9F\x98", {kFFFD}, false},
      {"cut four-byte before a sound one", "\xF0\x9F\x98\xF0\x9F\x98\x80", {kFFFD, 0x1F600}, false},
      {"overlong slash", "\xC0\xAF", {kFFFD, kFFFD}, false},
      {"overlong a", "\xC1\xA1", {kFFFD, kFFFD}, false},
      {"overlong three-byte", "\xE0\x80\xAF", {kFFFD, kFFFD, kFFFD}, false},
      {"overlong four-byte U+4E01", "\xF0\x84\xB8\x81", {kFFFD, kFFFD, kFFFD, kFFFD}, false},
      {"surrogate", "\xED\xA0\x80", {kFFFD, kFFFD, kFFFD}, false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {kFFFD, kFFFD, kFFFD, kFFFD}, false},
      {"lead past F4", "\xF5\x80", {kFFFD, kFFFD}, false},
      {"byte FF", "\xFF", {kFFFD}, false},
      {"mixed", "a\xE4\xB8\x81\x80\xF0\x9F\x98\x80\xE4\xB8", {'a', 0x4E01, kFFFD, 0x1F600, kFFFD}, false},
  };
  return table;
}

// The case's length in UTF-16 code units, counted from its code points.
inline std::size_t utf16Length(const Case& c) {
  std::size_t n = 0;
  for (char32_t cp : c.codePoints) n += cp >= 0x10000 ? 2 : 1;
  return n;
}

}  // namespace utf8cases
