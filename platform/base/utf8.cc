#include "platform/base/utf8.h"

namespace base {

std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
  const auto at = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
  const auto in = [](unsigned c, unsigned low, unsigned high) { return c >= low && c <= high; };
  const unsigned c = at(i);
  const unsigned c1 = at(i + 1);
  if (in(c, 0xC2, 0xDF)) return in(c1, 0x80, 0xBF) ? 2 : 0;
  if (in(c, 0xE0, 0xEF)) {
    // E0 would be overlong below A0; ED at A0 and above would be a surrogate.
    const bool second = c == 0xE0 ? in(c1, 0xA0, 0xBF) : c == 0xED ? in(c1, 0x80, 0x9F) : in(c1, 0x80, 0xBF);
    return second && in(at(i + 2), 0x80, 0xBF) ? 3 : 0;
  }
  if (in(c, 0xF0, 0xF4)) {
    // F0 would be overlong below 90; F4 at 90 and above would pass U+10FFFF.
    const bool second = c == 0xF0 ? in(c1, 0x90, 0xBF) : c == 0xF4 ? in(c1, 0x80, 0x8F) : in(c1, 0x80, 0xBF);
    return second && in(at(i + 2), 0x80, 0xBF) && in(at(i + 3), 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

bool isValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t n = utf8SequenceLength(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

}  // namespace base
