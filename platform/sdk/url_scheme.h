#pragma once

#include <string>

namespace sdk {

// The scheme of a URL ("wx0123://x" -> "wx0123"), lower-cased; empty when there is none.
std::string urlScheme(const std::string& url);

}  // namespace sdk
