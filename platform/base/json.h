#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/base/log.h"

namespace base {

using Json = nlohmann::json;

// A record property or answer value: absent (nullopt), JSON null, or a JSON
// value exactly as it came.
using Value = std::optional<Json>;

// A copy of the value under `key` of a JSON object; absent when `object` is not an object or has
// no such key. A JSON null stays a (present) null. For the client's own small stores (defaults,
// device facts, a notification's details); an answer's values are read where they are (findValue)
// and kept by keptValue.
Value valueAt(const Json& object, std::string_view key);

// The value under `key` of a JSON object, without copying it: a pointer into
// `object`, valid while `object` lives unchanged; null when `object` is not an
// object or has no such key. A JSON null is a (non-null pointer to a) null.
const Json* findValue(const Json& object, std::string_view key);
Json* findValue(Json& object, std::string_view key);

// A value read where it is, never copied: what a pointer into an answer (findValue; null for
// absent), an optional value or a value points at. Valid while that value lives unchanged (a
// call's argument: for the call). Every reading below takes one.
class ValueRef {
 public:
  ValueRef(const Json* value) : value_(value) {}
  ValueRef(const Value& value) : value_(value ? &*value : nullptr) {}
  ValueRef(const Json& value) : value_(&value) {}
  ValueRef(std::nullopt_t) {}
  const Json* operator->() const { return value_; }
  const Json& operator*() const { return *value_; }
  explicit operator bool() const { return value_ != nullptr; }

 private:
  const Json* value_ = nullptr;
};

// Emptiness test of the service convention: absent, null, "" or "(null)".
// Everything else (a number 0, a string of spaces, an object) is not empty.
bool isEmptyValue(ValueRef v);

// Reads an integer the way the platform does: a JSON number (a fraction is cut
// toward zero), a string by the C integer-reading rule (leading spaces, an
// optional sign, digits up to the first other character; 0 without digits), a
// Boolean as 0/1; null, absent and any other type read 0.
std::int64_t integerValue(ValueRef v);
// The C integer-reading rule on a text (strtoll in base 10, saturating).
std::int64_t readInteger(std::string_view text);
// An integer held to the 32-bit range (saturating), as a 32-bit integer reading gives it.
std::int32_t clampToInt32(std::int64_t n);
// The 32-bit integer reading of a value: integerValue held to the 32-bit range.
std::int32_t int32Value(ValueRef v);

// The text form of a value as the client puts it into a request or a label:
// a string as it is, a number as its decimal text, true/false as 1/0, null and
// absent as the empty string; containers as compact JSON.
std::string textValue(ValueRef v);

// The value only when it is a string.
std::optional<std::string> stringValue(ValueRef v);

// A description for log lines ("%@" of an answer): compact JSON, "(null)" when absent. It is
// written into the line as the line is built (logf takes it as an argument), so no more of it
// than a log line keeps (kMaxLogLineBytes) is ever made, however large the value.
class Description {
 public:
  explicit Description(ValueRef value) : value_(value) {}
  // A list of values, described as an array holding them.
  explicit Description(std::span<const Json> list) : list_(list), isList_(true) {}
  operator LogArg() const { return LogArg(this, &write); }
  // The description as a log line would hold it.
  std::string str() const;

 private:
  static void write(const void* self, LogLine& line);
  ValueRef value_ = std::nullopt;
  std::span<const Json> list_;
  bool isList_ = false;
};
inline Description describe(ValueRef v) { return Description(v); }
inline Description describeList(std::span<const Json> list) { return Description(list); }

// A value that may be long as a log line shows it: its kind, the length of its text (for an
// object or a list, of its compact JSON) in bytes and its start as base::excerpt shows it ("a text
// of 5242880 bytes: 9999…", "an object of 40 bytes: {…"); "nothing" when absent. Only the start
// is ever made.
std::string excerptOf(ValueRef v);

// How a record or a screen keeps a value an answer brings, so that nothing it keeps, shows or
// stores is larger than a real value of its kind: a text of at most `maxTextBytes` bytes, a
// number, true/false and null as they are; a longer text as its first `maxTextBytes` bytes at
// most, cut where a character ends; an object or a list, which no record or screen reads where
// it keeps a value, as null (read as "" and 0, and empty). A value cut or not kept is logged
// by its excerpt: "<what> - ... is kept by its first N bytes" / "... is not kept". Absent stays
// absent. Only what is kept is copied.
Value keptValue(ValueRef v, std::size_t maxTextBytes, std::string_view what);
// The same, taking what is kept out of `v` rather than copying it (a long text is cut in place).
Value keptValue(Json&& v, std::size_t maxTextBytes, std::string_view what);
// The text a screen shows of such a value: textValue of what keptValue keeps.
std::string keptText(ValueRef v, std::size_t maxTextBytes, std::string_view what);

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

// The most members one object may hold, duplicate keys counted as written. The largest record
// the client reads has 26 keys and the largest answer object (the open-app report) about fifteen;
// 1,024 is forty times the largest record. An object of millions of members, which no record or
// screen could use (2.8 million members of 15-byte keys are 400 MB once parsed), is refused
// before anything is made of it.
inline constexpr std::size_t kMaxJsonMembers = 1024;

// The longest single token (a text, a key or a number) that parseJson accepts, in bytes as
// written: 1 MiB. The longest text the client keeps of an answer is an address of 8 KiB, and a
// stored preference holds 1 KiB; a text of megabytes is no real value. The reader's buffers and a
// refusal's copies of the longest token (eleven times its length) stay below 12 MB.
inline constexpr std::size_t kMaxJsonTokenBytes = 1'048'576;

// The most memory, in bytes, that parseJson lets a text become, counted before anything is
// parsed by what each kind of value costs once parsed (with the C++ library and the allocator
// the client is built with): an object's member 96 (its tree node, which holds a key of up to
// 15 bytes and the value's slot) and its key's text, an object 64, an array 32 and 48 per
// element (its slot, the room it grows into and the move while it grows), a text 48, and a
// text longer than 15 bytes its bytes and 32 more; numbers, true, false and null cost only
// their slot; the reader's own state 1,024. The longest stretch the reader holds as one token
// (a text or a number, with the brackets, commas, spaces and words true/false/null after it up
// to the next text or number; before the first one, the text's start) adds eleven times its
// length, a line feed or a tab in it eight times as much: the reader's buffers hold it, and when
// the text is refused there the library's message copies it several times, writing such a byte
// as "<U+000A>" (60 MiB of line feeds where a value should be took 2 GB to refuse). The value
// budget alone does not keep memory down: 2,990 objects of 1,000 members with keys of 17 bytes
// would take 434 MB of members, and longer texts add to it. With all the bounds, whatever shape
// an admitted text has, parsing or refusing it peaks below 500 MB (bench/json_bench.cc measures
// the worst shapes), while the largest task list the client keeps (100,000 tasks with their
// texts) costs about 350 MB and parses. tests/platform/base/json_cost_test.cc measures what a
// parse of each kind of value takes against what the budget counts.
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
                std::size_t maxValues = kMaxJsonValues, std::size_t maxBytes = kMaxJsonBytes,
                std::size_t maxMembers = kMaxJsonMembers, std::size_t maxTokenBytes = kMaxJsonTokenBytes);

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
