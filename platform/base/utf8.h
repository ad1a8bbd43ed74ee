#pragma once

#include <cstddef>
#include <string_view>

namespace base {

// Whether `text` is well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);

// The length of the well-formed UTF-8 sequence of a character from 0x80 up that starts at
// text[at] (2, 3 or 4); 0 when none starts there (a stray or missing continuation byte, an
// overlong form, a surrogate, a code point past U+10FFFF, an ASCII byte).
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

}  // namespace base
