#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace base {

using StringsTable = std::map<std::string, std::string>;

// Reads a ".strings" property list: `"key" = "value";` pairs with /* */ and //
// comments and the usual backslash escapes (\" \\ \n \t \r \UXXXX \uXXXX), in
// UTF-8 or UTF-16 (either byte order) with a byte-order mark. A malformed or
// unreadable file answers absent and logs why; it never throws.
std::optional<StringsTable> readStringsFile(const std::filesystem::path& path);
std::optional<StringsTable> parseStrings(const std::string& bytes, std::string* error = nullptr);

// Whether `text` is well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);

// The length of the well-formed UTF-8 sequence of a character from 0x80 up that starts at
// text[at] (2, 3 or 4); 0 when none starts there (a stray or missing continuation byte, an
// overlong form, a surrogate, a code point past U+10FFFF, an ASCII byte).
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

}  // namespace base
