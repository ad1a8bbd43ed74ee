#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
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

// A value read where it is, never copied: what a pointer into an answer (findValue; null for
// absent), an optional value or a value points at. Valid while that value lives unchanged (a
// call's argument: for the call).
class ValueRef {
 public:
  ValueRef(const Json* value) : value_(value) {}
  ValueRef(const Value& value) : value_(value ? &*value : nullptr) {}
  ValueRef(const Json& value) : value_(&value) {}
  ValueRef(std::nullopt_t) {}
  // Null for an absent value.
  const Json* get() const { return value_; }
  const Json* operator->() const { return value_; }
  const Json& operator*() const { return *value_; }
  explicit operator bool() const { return value_ != nullptr; }

 private:
  const Json* value_ = nullptr;
};

// Emptiness test of the service convention: absent, null, "" or "(null)".
// Everything else (a number 0, a string of spaces, an object) is not empty. A value read where
// it is (ValueRef: a pointer into an answer, null for absent) is tested without a copy.
bool isEmptyValue(ValueRef v);
bool isEmptyValue(const Json& v);

// Reads an integer the way the platform does: a JSON number (a fraction is cut
// toward zero), a string by the C integer-reading rule (leading spaces, an
// optional sign, digits up to the first other character; 0 without digits), a
// Boolean as 0/1; null, absent and any other type read 0.
std::int64_t integerValue(const Value& v);
std::int64_t integerValue(const Json& v);
// The integer reading of the value under `key`, read where it is (absent: 0).
std::int64_t integerAt(const Json& object, std::string_view key);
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
// The description of a list of values as describe gives it for an array, without making one.
std::string describeList(std::span<const Json> list);
// The description of the value under `key`, read where it is ("(null)" when absent).
std::string describeAt(const Json& object, std::string_view key);

// The deepest nesting of arrays and objects that parseJson accepts. Real answers
// nest a handful of levels; the bound keeps every later walk over a parsed value
// (copying, logging, freeing) far from the end of the stack.
inline constexpr int kMaxJsonDepth = 256;

// The most values that parseJson accepts: scalars, arrays and objects, the whole text's own
// value among them (an object's keys go with their values). The answer cap bounds bytes, not
// what they become: 64 MiB of "{}," would be 22 million values and over 1.5 GB once parsed.
// The largest task list the client keeps, 100,000 tasks of 26 properties each, is 2.7 million
// values; the budget admits it with room for a few more keys per task.
inline constexpr std::size_t kMaxJsonValues = 3'000'000;

// The most memory, in bytes, that parseJson lets a text become, counted before anything is
// parsed by what each kind of value costs once parsed (with the C++ library and the allocator
// the client is built with): an object's member 96 (its tree node, which holds a key of up to
// 15 bytes and the value's slot) and its key's text, an object 64, an array 32 and 48 per
// element (its slot, the room it grows into and the move while it grows), a text 48, and a
// text longer than 15 bytes its bytes and 32 more; numbers, true, false and null cost only
// their slot. The longest text or number adds nine times its length: the reader's buffers
// hold it while it is read, and when the text is refused on it the library's message copies it
// again several times (a number of 44 MB that overflows a double takes about 320 MB to
// refuse). The value budget alone does not keep memory down: 3,000,000 members of one object
// with keys of 17 bytes would take 384 MB of members, and longer texts add to it. With both
// budgets, whatever shape an admitted text has, parsing or refusing it peaks below 500 MB
// (bench/json_bench.cc measures the worst shapes), while the largest task list the client
// keeps (100,000 tasks with their texts) costs about 350 MB and parses.
inline constexpr std::size_t kMaxJsonBytes = 400'000'000;

// Parses JSON text; absent (with `error` filled) when the whole text is not one valid JSON
// value (trailing whitespace aside; a NUL byte anywhere is refused), when arrays and objects
// nest deeper than `maxDepth`, when it holds more than `maxValues` values, when it would take
// more than `maxBytes` bytes once parsed, or when a number lies outside the range of a double.
// A text past a bound, or that ends inside a text, is refused before anything is made of it.
// The error names at most the start of what the text holds (the token it was refused on as
// base::excerpt shows it), so it may go into a log line at every attempt. Never throws for any
// input.
Value parseJson(std::string_view text, std::string* error = nullptr, int maxDepth = kMaxJsonDepth,
                std::size_t maxValues = kMaxJsonValues, std::size_t maxBytes = kMaxJsonBytes);

// The entries of a list an answer brings that the client keeps: the first `maxEntries` of
// `list`, none when it is not an array. Where an answer's list becomes the client's records
// or texts, it is read through here with a bound of its own, sized by what one entry becomes;
// the entries beyond it are dropped, and a log line says how many:
// "<logTag> - <dropped> <what> beyond the first <maxEntries> are not kept".
std::span<const Json> keptEntries(const Json& list, std::size_t maxEntries, std::string_view logTag,
                                  std::string_view what);
// The same, for a list whose entries may be taken.
std::span<Json> keptEntries(Json& list, std::size_t maxEntries, std::string_view logTag, std::string_view what);

// The nesting depth of a value: 0 for a scalar, 1 for an array or object of
// scalars, and so on. Walks the value without recursion.
int jsonDepth(const Json& value);

}  // namespace base
