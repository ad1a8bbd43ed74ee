#include <algorithm>
#include <cstdint>

#include "platform/net/http_client.h"

namespace net {

namespace {

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

}  // namespace

std::string percentEncode(const std::string& text, bool isName) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (isUnreserved(c) || (isName && (c == '[' || c == ']'))) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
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
    body += percentEncode(f->name, true);
    if (f->value) {
      body.push_back('=');
      body += percentEncode(*f->value);
    }
  }
  return body;
}

}  // namespace net
