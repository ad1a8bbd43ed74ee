#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace base {

using StringsTable = std::map<std::string, std::string>;

// The longest ".strings" text read, in bytes as stored (UTF-8 or UTF-16). The server's text
// dictionary holds a dozen short entries (page titles and explanations, minimums, the hotline,
// the QQ group), about 1 KB, and the bundle's files less: 64 KiB is far above any of them, and
// even as the most entries it can hold it reads in a few milliseconds into about 1.5 MB (at the
// 64 MiB answer cap it would be 13 million entries, 1.5 GB and seconds at each reading). A longer
// text is refused whole, never cut: a cut dictionary could lack the entries a screen needs (or
// hold the earlier of two values of a key), while a refused download leaves the previous one.
inline constexpr std::size_t kMaxStringsBytes = 64 * 1024;

// Reads a ".strings" property list: `"key" = "value";` pairs with /* */ and //
// comments and the usual backslash escapes (\" \\ \n \t \r \UXXXX \uXXXX), in
// UTF-8 or UTF-16 (either byte order) with a byte-order mark. A malformed or
// unreadable file, or one longer than kMaxStringsBytes (refused before it is read), answers
// absent and logs why; it never throws.
std::optional<StringsTable> readStringsFile(const std::filesystem::path& path);
std::optional<StringsTable> parseStrings(const std::string& bytes, std::string* error = nullptr);

}  // namespace base
