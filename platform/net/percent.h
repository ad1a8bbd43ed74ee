#pragma once

#include <array>
#include <string>
#include <string_view>

namespace net {

// The bytes percentEncode leaves as they are: the ASCII letters and digits and
// the punctuation given. Every other byte becomes "%XX" (upper-case hex).
class KeptChars {
 public:
  constexpr explicit KeptChars(std::string_view punctuation) {
    for (int c = '0'; c <= '9'; ++c) kept_[static_cast<unsigned char>(c)] = true;
    for (int c = 'A'; c <= 'Z'; ++c) kept_[static_cast<unsigned char>(c)] = true;
    for (int c = 'a'; c <= 'z'; ++c) kept_[static_cast<unsigned char>(c)] = true;
    for (char c : punctuation) kept_[static_cast<unsigned char>(c)] = true;
  }
  constexpr bool keeps(unsigned char c) const { return kept_[c]; }

 private:
  std::array<bool, 256> kept_{};
};

// The named sets; each use of percent-encoding names the one it follows.
namespace kept {
// A form value: the unreserved characters only.
inline constexpr KeptChars formValue{"-._~"};
// A form field name: as a value, and "[" and "]" stay.
inline constexpr KeptChars formName{"-._~[]"};
// A query value that stands for itself: the characters a query may hold
// without meaning stay; "&", "=", "#", "+", "%", spaces, controls and non-ASCII
// bytes are escaped (the values of the menu cell's app-download address).
inline constexpr KeptChars queryValue{"-._~:/?@!$'()*,;"};
// A web task's query value: as queryValue, but "?", "$" and ";" are escaped too.
inline constexpr KeptChars taskQueryValue{"-._~:/@!*'(),"};
// Text inside a URL whose reserved characters keep their meaning: only what a
// URL cannot hold at all is escaped (the quiz answer, the open-app report's
// free texts).
inline constexpr KeptChars uriText{"-_.!~*'();/?:@&=+$,#"};
}  // namespace kept

// Percent-encodes the bytes of `text` (UTF-8 for text) outside `kept`.
std::string percentEncode(std::string_view text, const KeptChars& kept);

// Decodes "%XX" escapes (either case of hex); a "%" not followed by two hex
// digits stays as it is, and "+" stays a plus sign.
std::string percentDecode(std::string_view text);

}  // namespace net
