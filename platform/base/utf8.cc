#include "platform/base/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace base {

namespace {

// The end of the run of ASCII bytes that starts at s[i]: the first position from i on whose byte
// is 0x80 or above, or the end. Eight bytes are looked at a time; every ASCII byte reads as
// itself, so the walks below take such a run whole and decode only what follows it.
std::size_t asciiRunEnd(std::string_view s, std::size_t i) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  for (std::uint64_t word; i + 8 <= s.size(); i += 8) {
    std::memcpy(&word, s.data() + i, 8);
    if ((word & kHighBits) != 0) break;
  }
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

// What a lead byte starts: the sequence's length and the range its second byte must lie in
// (the later ones lie in 80..BF). Length 0: no sequence starts with this byte (a continuation
// byte, C0 and C1 which could only start overlong forms, F5 and up which pass U+10FFFF).
struct Lead {
  std::size_t length;
  unsigned low, high;
};

Lead leadOf(unsigned c) {
  if (c < 0x80) return {1, 0, 0};
  if (c >= 0xC2 && c <= 0xDF) return {2, 0x80, 0xBF};
  if (c == 0xE0) return {3, 0xA0, 0xBF};  // lower would be overlong
  if (c == 0xED) return {3, 0x80, 0x9F};  // higher would be a surrogate
  if (c >= 0xE1 && c <= 0xEF) return {3, 0x80, 0xBF};
  if (c == 0xF0) return {4, 0x90, 0xBF};  // lower would be overlong
  if (c == 0xF4) return {4, 0x80, 0x8F};  // higher would pass U+10FFFF
  if (c >= 0xF1 && c <= 0xF3) return {4, 0x80, 0xBF};
  return {0, 0, 0};
}

}  // namespace

Utf8Char decodeUtf8(std::string_view s, std::size_t i) {
  if (i >= s.size()) return {};
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned c = byte(i);
  const Lead lead = leadOf(c);
  if (lead.length == 1) return {c, 1, true};
  if (lead.length == 0) return {kReplacementCharacter, 1, false};
  char32_t cp = c & (0x7Fu >> lead.length);
  for (std::size_t k = 1; k < lead.length; ++k) {
    const unsigned low = k == 1 ? lead.low : 0x80, high = k == 1 ? lead.high : 0xBF;
    // The well-formed start read so far is one ill-formed piece; the byte that breaks it is not.
    if (i + k >= s.size() || byte(i + k) < low || byte(i + k) > high) return {kReplacementCharacter, k, false};
    cp = cp << 6 | (byte(i + k) & 0x3F);
  }
  return {cp, lead.length, true};
}

namespace {

// Walks `s` a character at a time: each run of ASCII bytes goes whole to `ascii(begin, end)`
// (positions in `s`), each other character (an ill-formed piece as one U+FFFD) to `other`.
template <typename Ascii, typename Other>
void walk(std::string_view s, Ascii ascii, Other other) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t run = asciiRunEnd(s, i);
    ascii(i, run);
    if (run == s.size()) break;
    const Utf8Char ch = decodeUtf8(s, run);
    other(ch);
    i = run + ch.length;
  }
}

}  // namespace

std::vector<char32_t> codePoints(std::string_view s) {
  std::vector<char32_t> out;
  walk(
      s, [&](std::size_t i, std::size_t end) { out.insert(out.end(), s.begin() + i, s.begin() + end); },
      [&](const Utf8Char& ch) { out.push_back(ch.codePoint); });
  return out;
}

std::size_t codePointCount(std::string_view s) {
  std::size_t n = 0;
  walk(
      s, [&](std::size_t i, std::size_t end) { n += end - i; }, [&](const Utf8Char&) { ++n; });
  return n;
}

std::size_t utf16Units(char32_t cp) { return cp >= 0x10000 ? 2 : 1; }

std::size_t utf16Length(std::string_view s) {
  std::size_t n = 0;
  walk(
      s, [&](std::size_t i, std::size_t end) { n += end - i; },
      [&](const Utf8Char& ch) { n += utf16Units(ch.codePoint); });
  return n;
}

void appendUtf8(std::string& out, char32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacementCharacter;
  const auto put = [&](char32_t bits) { out += static_cast<char>(bits); };
  if (cp < 0x80) {
    put(cp);
  } else if (cp < 0x800) {
    put(0xC0 | cp >> 6);
    put(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    put(0xE0 | cp >> 12);
    put(0x80 | (cp >> 6 & 0x3F));
    put(0x80 | (cp & 0x3F));
  } else {
    put(0xF0 | cp >> 18);
    put(0x80 | (cp >> 12 & 0x3F));
    put(0x80 | (cp >> 6 & 0x3F));
    put(0x80 | (cp & 0x3F));
  }
}

std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
  if (i >= s.size() || static_cast<unsigned char>(s[i]) < 0x80) return 0;
  const Utf8Char ch = decodeUtf8(s, i);
  return ch.wellFormed ? ch.length : 0;
}

std::size_t utf8PrefixLength(std::string_view s, std::size_t maxBytes) {
  std::size_t cut = 0;
  while (cut < s.size() && cut < maxBytes) {
    if (const std::size_t run = std::min(asciiRunEnd(s, cut), maxBytes); run > cut) {
      cut = run;
      continue;
    }
    const std::size_t next = cut + decodeUtf8(s, cut).length;
    if (next > maxBytes) break;
    cut = next;
  }
  return cut;
}

bool isValidUtf8(std::string_view s) {
  for (std::size_t i = asciiRunEnd(s, 0); i < s.size(); i = asciiRunEnd(s, i)) {
    const Utf8Char ch = decodeUtf8(s, i);
    if (!ch.wellFormed) return false;
    i += ch.length;
  }
  return true;
}

}  // namespace base
