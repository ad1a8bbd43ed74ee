#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The one place that reads and writes UTF-8 by hand. Broken input has one reading everywhere:
// each maximal ill-formed subsequence (the longest start of a well-formed sequence, or else a
// single byte) reads as one U+FFFD, the practice the Unicode standard recommends and the JSON
// library's replacement follows. So "\xF0" and a four-byte character cut after three bytes are
// one U+FFFD each, "\x80\x80" is two, an overlong "\xC0\xAF" is two, a surrogate "\xED\xA0\x80"
// is three, and the byte after a cut sequence is read afresh ("\xC3z" is U+FFFD, "z").
// The walks over a whole text (codePoints, codePointCount, utf16Length, utf8PrefixLength,
// isValidUtf8) take runs of ASCII bytes whole, eight bytes at a time, and decode only the rest.
namespace base {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// One character read from a UTF-8 text.
struct Utf8Char {
  char32_t codePoint = 0;  // U+FFFD for an ill-formed piece
  std::size_t length = 0;  // the bytes it takes: 1 to 4, 0 only at or past the end
  bool wellFormed = false;
};

// The character that starts at text[at].
Utf8Char decodeUtf8(std::string_view text, std::size_t at);

// The code points of `text`, one U+FFFD for each ill-formed piece.
std::vector<char32_t> codePoints(std::string_view text);
std::size_t codePointCount(std::string_view text);

// The UTF-16 code units a code point takes: 2 from U+10000 up, else 1.
std::size_t utf16Units(char32_t codePoint);
// The text's length in UTF-16 code units, as the phone's string classes count it (an ill-formed
// piece is its one U+FFFD).
std::size_t utf16Length(std::string_view text);

// The length of the longest start of `text` of at most `maxBytes` bytes that ends where a
// character (or an ill-formed piece) ends: where a long text may be cut for showing.
std::size_t utf8PrefixLength(std::string_view text, std::size_t maxBytes);

// Appends the UTF-8 form of `codePoint`; a surrogate or a value past U+10FFFF, which have none,
// appends U+FFFD.
void appendUtf8(std::string& out, char32_t codePoint);

// Whether `text` is well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);

// The length of the well-formed UTF-8 sequence of a character from 0x80 up that starts at
// text[at] (2, 3 or 4); 0 when none starts there (a stray or missing continuation byte, an
// overlong form, a surrogate, a code point past U+10FFFF, an ASCII byte).
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

}  // namespace base
