#pragma once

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

// Sign-order tokens: a request field by name, or a literal text.
inline SignToken F(const char* name) { return {name, false}; }
inline SignToken L(const char* text) { return {text, true}; }

}  // namespace service
