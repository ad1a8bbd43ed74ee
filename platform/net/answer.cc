/*
 * Validates a finished HTTP response as a JSON answer. It rejects, in order, a transport error, a
 * status outside 200-299 and a media type other than the three JSON types, then parses the body.
 * The first failure is written to the optional error string, which is cleared on success.
 */
#include <algorithm>
#include <cctype>

#include "platform/base/log.h"
#include "platform/net/http_client.h"

namespace net {

namespace {

std::string trimLower(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  std::string out(text.substr(b, e - b));
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace

base::Value checkAnswer(const Response& response, std::string* error) {
  auto fail = [&](std::string why) -> base::Value {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (!response.ok()) return fail(response.error);
  if (response.status < 200 || response.status > 299) return fail("status " + std::to_string(response.status));
  // The media type is the part before any ';' parameter, trimmed and lowercased; e.g.
  // "Application/JSON ; charset=utf-8" becomes "application/json". With no ';', find gives npos
  // and substr takes the whole string.
  const std::string type = trimLower(std::string_view(response.contentType).substr(0, response.contentType.find(';')));
  if (type != "application/json" && type != "text/json" && type != "text/javascript") {
    return fail("unacceptable content type " + (type.empty() ? std::string("(none)") : base::excerpt(type)));
  }
  std::string parseError;
  base::Value answer = base::parseJson(response.body, &parseError);
  if (!answer) return fail("invalid JSON: " + parseError);
  if (error) error->clear();
  return answer;
}

}  // namespace net
