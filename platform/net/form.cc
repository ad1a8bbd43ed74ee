/*
 * Percent-encodes bytes against a chosen kept set, decodes escapes through libcurl, and builds a
 * form body by sorting fields by name and encoding names and values with their own sets.
 */
#include <curl/curl.h>

#include <algorithm>
#include <climits>

#include "platform/net/http_client.h"

namespace net {

// Reserves three bytes per input byte, the most one byte can grow to; e.g. a space (0x20) becomes
// "%20", its high nibble 2 and low nibble 0.
std::string percentEncode(std::string_view text, const KeptChars& kept) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (kept.keeps(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

std::string percentDecode(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return std::string(text);  // beyond libcurl's reach
  int length = 0;
  char* decoded = curl_easy_unescape(nullptr, text.data(), static_cast<int>(text.size()), &length);
  // When libcurl cannot decode, the text is returned unchanged.
  if (!decoded) return std::string(text);
  std::string out(decoded, static_cast<std::size_t>(length));
  curl_free(decoded);
  return out;
}

std::string encodeForm(const Fields& fields) {
  std::vector<const Field*> sorted;
  sorted.reserve(fields.size());
  for (const Field& f : fields) sorted.push_back(&f);
  // Plain byte order of the names; equal names keep the order they were given in.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Field* a, const Field* b) { return a->name < b->name; });
  std::string body;
  for (const Field* f : sorted) {
    if (!body.empty()) body.push_back('&');
    body += percentEncode(f->name, kept::formName);
    // A field without a value contributes only its name, with no '='; e.g. {b: "x y", a: none}
    // gives "a&b=x%20y".
    if (f->value) {
      body.push_back('=');
      body += percentEncode(*f->value, kept::formValue);
    }
  }
  return body;
}

}  // namespace net
