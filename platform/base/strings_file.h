#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace base {

using StringsTable = std::map<std::string, std::string>;

// Reads a ".strings" property list: `"key" = "value";` pairs with /* */ and //
// comments and the usual backslash escapes (\" \\ \n \t \r \UXXXX \uXXXX), in
// UTF-8 or UTF-16 (either byte order) with a byte-order mark. A malformed or
// unreadable file answers absent and logs why; it never throws.
std::optional<StringsTable> readStringsFile(const std::filesystem::path& path);
std::optional<StringsTable> parseStrings(const std::string& bytes, std::string* error = nullptr);

}  // namespace base
