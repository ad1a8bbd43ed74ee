#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace base {

using Json = nlohmann::json;

// A record property or answer value: absent (nullopt), JSON null, or a JSON
// value exactly as it came.
using Value = std::optional<Json>;

// The value under `key` of a JSON object; absent when `object` is not an object
// or has no such key. A JSON null stays a (present) null.
Value valueAt(const Json& object, std::string_view key);
Value valueAt(const Value& object, std::string_view key);

// The value under `key` of a JSON object, without copying it: a pointer into
// `object`, valid while `object` lives unchanged; null when `object` is not an
// object or has no such key. A JSON null is a (non-null pointer to a) null.
const Json* findValue(const Json& object, std::string_view key);
Json* findValue(Json& object, std::string_view key);

// Emptiness test of the service convention: absent, null, "" or "(null)".
// Everything else (a number 0, a string of spaces, an object) is not empty.
bool isEmptyValue(const Value& v);
bool isEmptyValue(const Json& v);

// Reads an integer the way the platform does: a JSON number (a fraction is cut
// toward zero), a string by the C integer-reading rule (leading spaces, an
// optional sign, digits up to the first other character; 0 without digits), a
// Boolean as 0/1; null, absent and any other type read 0.
std::int64_t integerValue(const Value& v);
std::int64_t integerValue(const Json& v);
// The C integer-reading rule on a text (strtoll in base 10, saturating).
std::int64_t readInteger(std::string_view text);
// An integer held to the 32-bit range (saturating), as a 32-bit integer reading gives it.
std::int32_t clampToInt32(std::int64_t n);
// The 32-bit integer reading of a value: integerValue held to the 32-bit range.
std::int32_t int32Value(const Value& v);

// The text form of a value as the client puts it into a request or a label:
// a string as it is, a number as its decimal text, true/false as 1/0, null and
// absent as the empty string; containers as compact JSON.
std::string textValue(const Value& v);
std::string textValue(const Json& v);

// The value only when it is a string.
std::optional<std::string> stringValue(const Value& v);

// A description for log lines ("%@" of an answer): compact JSON, "(null)" when absent.
std::string describe(const Value& v);
std::string describe(const Json& v);  // the same, without copying the value

// The deepest nesting of arrays and objects that parseJson accepts. Real answers
// nest a handful of levels; the bound keeps every later walk over a parsed value
// (copying, logging, freeing) far from the end of the stack.
inline constexpr int kMaxJsonDepth = 256;

// The most values that parseJson accepts: scalars, arrays and objects, the whole text's own
// value among them (an object's keys go with their values). The answer cap bounds bytes, not
// what they become: 64 MiB of "{}," would be 22 million values and over 1.5 GB once parsed.
// The largest task list the client keeps, 100,000 tasks of 26 properties each, is 2.7 million
// values; the budget admits it with room for a few more keys per task, and a parsed value
// takes at most about 150 bytes (an empty object as an object's member), so whatever shape an
// admitted text has, it becomes less than 500 MB.
inline constexpr std::size_t kMaxJsonValues = 3'000'000;

// Parses JSON text; absent (with `error` filled) when the whole text is not one valid JSON
// value (trailing whitespace aside; a NUL byte anywhere is refused), when arrays and objects
// nest deeper than `maxDepth`, when it holds more than `maxValues` values, or when a number
// lies outside the range of a double. A text past a bound is refused before anything is made
// of it. Never throws for any input.
Value parseJson(std::string_view text, std::string* error = nullptr, int maxDepth = kMaxJsonDepth,
                std::size_t maxValues = kMaxJsonValues);

// The nesting depth of a value: 0 for a scalar, 1 for an array or object of
// scalars, and so on. Walks the value without recursion.
int jsonDepth(const Json& value);

}  // namespace base
