/*
 * Returns the lower-cased text before a URL's first colon, or empty when that text is empty or is
 * not a valid scheme.
 */
#include "platform/sdk/url_scheme.h"

#include <cctype>

namespace sdk {

std::string urlScheme(const std::string& url) {
  const auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return "";
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    // The first character must be a letter, so "1a:x" gives "" while "A1:x" gives "a1".
    const bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
    if (!ok) return "";
    scheme += static_cast<char>(std::tolower(c));
  }
  return scheme;
}

}  // namespace sdk
