#pragma once

#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/base/files.h"
#include "platform/base/strings_file.h"

// The server's text dictionary in the documents folder: the home screen's start-up chain
// downloads it, the exchange and feedback screens read their texts and minimums from it.
inline std::filesystem::path textDictionaryPath() { return base::Files::documentsDir() / "Text.strings"; }

// The text dictionary as the screens read it, afresh at each call: nothing when the file is not
// there (each screen then keeps what it shows); a file that is there but is not a readable
// dictionary reads as an empty one, so every key is missing from it.
inline std::optional<base::StringsTable> textDictionary() {
  const auto path = textDictionaryPath();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  return base::readStringsFile(path).value_or(base::StringsTable{});
}
