#pragma once

#include <cstdint>
#include <string>

#include "platform/base/json.h"
#include "service/service.h"

// Small helpers the endpoint handlers share for reading the fixture state and writing answers.
namespace service {

// A refusal: {"errMsg": text}.
inline base::Json errMsg(const std::string& text) { return base::Json{{"errMsg", text}}; }

// The text under `key` of a fixture object; "" when missing or not a string.
inline std::string textOf(const base::Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The text under `key` of an object, or null when it is missing, not a string or `object` is
// not an object (so a missing text and an empty one can be told apart).
inline const std::string* textAt(const base::Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

// The integer under `key` of a fixture object (a balance); 0 when missing or not an integer.
inline std::int64_t integerOf(const base::Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

// A positive whole amount of at most `max` written in digits only (at most seven); 0 when the
// text is not one. Refusing larger amounts before any arithmetic keeps the balances from
// overflowing.
inline std::int64_t amountOf(const std::string& text, std::int64_t max) {
  if (text.empty() || text.size() > 7) return 0;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value > 0 && value <= max ? value : 0;
}

// The user record whose "account" is `account`, or null.
inline const base::Json* userByAccount(const base::Json& state, const std::string& account) {
  auto users = state.find("users");
  if (users == state.end() || !users->is_array()) return nullptr;
  for (const auto& user : *users) {
    const std::string* name = textAt(user, "account");
    if (name && *name == account) return &user;
  }
  return nullptr;
}

// The login password the state keeps for `account` (under "loginPasswords"), or null.
inline const std::string* loginPassword(const base::Json& state, const std::string& account) {
  auto passwords = state.find("loginPasswords");
  if (passwords == state.end()) return nullptr;
  return textAt(*passwords, account.c_str());
}

// The user's favourites list (state "favorites": uid -> list of ads), made when missing or of
// the wrong type.
inline base::Json& favoritesOf(Service& s, const std::string& uid) {
  base::Json& state = s.state();
  if (!state.contains("favorites") || !state["favorites"].is_object()) state["favorites"] = base::Json::object();
  base::Json& list = state["favorites"][uid];
  if (!list.is_array()) list = base::Json::array();
  return list;
}

// Text made safe inside an HTML element or a quoted attribute.
inline std::string escapeHtml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Sign-order tokens: a request field by name, or a literal text.
inline SignToken F(const char* name) { return {name, false}; }
inline SignToken L(const char* text) { return {text, true}; }

}  // namespace service
