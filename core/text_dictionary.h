#pragma once

#include <filesystem>

#include "platform/base/files.h"

// The server's text dictionary in the documents folder: the home screen's start-up chain
// downloads it, the exchange and feedback screens read their texts and minimums from it.
inline std::filesystem::path textDictionaryPath() { return base::Files::documentsDir() / "Text.strings"; }
