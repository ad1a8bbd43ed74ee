#include "platform/base/json.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/log.h"
#include "platform/base/utf8.h"

namespace base {

const Json* findValue(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto& members = object.get_ref<const Json::object_t&>();
  auto it = members.find(key);
  return it == members.end() ? nullptr : &it->second;
}

Json* findValue(Json& object, std::string_view key) {
  return const_cast<Json*>(findValue(std::as_const(object), key));
}

Value valueAt(const Json& object, std::string_view key) {
  const Json* v = findValue(object, key);
  if (!v) return std::nullopt;
  return *v;
}

Value valueAt(const Value& object, std::string_view key) {
  if (!object) return std::nullopt;
  return valueAt(*object, key);
}

bool isEmptyValue(const Json& v) {
  if (v.is_null()) return true;
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    return s.empty() || s == "(null)";
  }
  return false;
}

bool isEmptyValue(ValueRef v) { return !v || isEmptyValue(*v); }

std::int64_t readInteger(std::string_view text) {
  const std::string s(text);  // strtoll needs a terminated text
  const long long n = std::strtoll(s.c_str(), nullptr, 10);
  return static_cast<std::int64_t>(n);  // strtoll saturates at LLONG_MIN/MAX
}

std::int64_t integerAt(const Json& object, std::string_view key) {
  const Json* v = findValue(object, key);
  return v ? integerValue(*v) : 0;
}

std::int64_t integerValue(const Json& v) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned()) {
      const auto u = v.get<std::uint64_t>();
      return u > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(u);
    }
    return v.get<std::int64_t>();
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::isnan(d)) return 0;
    if (d >= 9.2233720368547758e18) return INT64_MAX;
    if (d <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<std::int64_t>(d);
  }
  if (v.is_string()) return readInteger(v.get_ref<const std::string&>());
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  return 0;
}

std::int64_t integerValue(const Value& v) { return v ? integerValue(*v) : 0; }

std::int32_t clampToInt32(std::int64_t n) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(n, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int32_t int32Value(const Value& v) { return clampToInt32(integerValue(v)); }

std::string textValue(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "";
  if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
      return std::to_string(static_cast<long long>(d));
    }
    return v.dump();
  }
  return v.dump();
}

std::string textValue(const Value& v) { return v ? textValue(*v) : std::string(); }

std::optional<std::string> stringValue(const Value& v) {
  if (v && v->is_string()) return v->get<std::string>();
  return std::nullopt;
}

std::string describe(const Value& v) {
  if (!v) return "(null)";
  return describe(*v);
}

namespace {

// Writes compact JSON exactly as the library's dump(-1, ' ', false, replace) does, in about a
// third less time on a large answer: a text is checked and copied in runs, not decoded
// character by character, into room made for it beforehand. What it has no fast form for
// (fractions, binary values, texts that are not valid UTF-8) it leaves to the library.
class CompactWriter {
 public:
  // Appends to `out`.
  explicit CompactWriter(std::string& out) : out_(out), used_(out.size()) {}
  ~CompactWriter() { out_.resize(used_); }
  CompactWriter(const CompactWriter&) = delete;
  CompactWriter& operator=(const CompactWriter&) = delete;

  void list(std::span<const Json> elements) {
    put('[');
    bool first = true;
    for (const auto& element : elements) {
      if (!first) put(',');
      first = false;
      value(element);
    }
    put(']');
  }

  void value(const Json& v) {
    switch (v.type()) {
      case Json::value_t::object: {
        put('{');
        bool first = true;
        for (const auto& [key, member] : v.get_ref<const Json::object_t&>()) {
          if (!first) put(',');
          first = false;
          text(key);
          put(':');
          value(member);
        }
        put('}');
        return;
      }
      case Json::value_t::array:
        list(v.get_ref<const Json::array_t&>());
        return;
      case Json::value_t::string:
        text(v.get_ref<const std::string&>());
        return;
      case Json::value_t::number_integer:
        integer(v.get<std::int64_t>());
        return;
      case Json::value_t::number_unsigned:
        integer(v.get<std::uint64_t>());
        return;
      case Json::value_t::boolean:
        v.get<bool>() ? put("true") : put("false");
        return;
      case Json::value_t::null:
        put("null");
        return;
      default:
        put(v.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
  }

 private:
  // Room for `n` more bytes at the end; the text grows at least twofold.
  char* room(std::size_t n) {
    if (out_.size() - used_ < n) out_.resize(std::max(2 * out_.size(), used_ + n));
    return out_.data() + used_;
  }
  void put(char c) {
    *room(1) = c;
    ++used_;
  }
  void put(std::string_view s) {
    std::memcpy(room(s.size()), s.data(), s.size());
    used_ += s.size();
  }

  template <typename N>
  void integer(N n) {
    char* at = room(24);
    used_ += static_cast<std::size_t>(std::to_chars(at, at + 24, n).ptr - at);
  }

  void text(std::string_view s) {
    const std::size_t start = used_;
    // Room for the text as it is and its quotes; each escape makes room for itself and the rest.
    char* out = room(2 + s.size());
    *out++ = '"';
    std::size_t run = 0;  // the first byte not yet written
    std::size_t i = 0;
    auto flush = [&] {
      std::memcpy(out, s.data() + run, i - run);
      out += i - run;
    };
    while (i < s.size()) {
      const auto c = static_cast<unsigned char>(s[i]);
      if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
        ++i;
        continue;
      }
      if (c >= 0x80) {
        const std::size_t n = utf8SequenceLength(s, i);
        if (n == 0) {  // not UTF-8: the library replaces what is wrong
          used_ = start;
          put(Json(std::string(s)).dump(-1, ' ', false, Json::error_handler_t::replace));
          return;
        }
        i += n;
        continue;
      }
      flush();
      used_ = static_cast<std::size_t>(out - out_.data());
      out = room(6 + (s.size() - i - 1) + 1);
      *out++ = '\\';
      switch (c) {
        case '"': *out++ = '"'; break;
        case '\\': *out++ = '\\'; break;
        case '\b': *out++ = 'b'; break;
        case '\t': *out++ = 't'; break;
        case '\n': *out++ = 'n'; break;
        case '\f': *out++ = 'f'; break;
        case '\r': *out++ = 'r'; break;
        default: {
          static constexpr char kHex[] = "0123456789abcdef";
          *out++ = 'u';
          *out++ = '0';
          *out++ = '0';
          *out++ = kHex[c >> 4];
          *out++ = kHex[c & 0xF];
        }
      }
      run = ++i;
    }
    flush();
    *out++ = '"';
    used_ = static_cast<std::size_t>(out - out_.data());
  }

  std::string& out_;
  std::size_t used_;  // bytes of out_ written; the rest is room
};

}  // namespace

std::string describe(const Json& v) {
  std::string out;
  CompactWriter(out).value(v);
  return out;
}

std::string describeList(std::span<const Json> list) {
  std::string out;
  CompactWriter(out).list(list);
  return out;
}

std::string describeAt(const Json& object, std::string_view key) {
  const Json* v = findValue(object, key);
  return v ? describe(*v) : describe(Value());
}

namespace {

// What each kind of value costs once parsed, in bytes (the allocator's blocks included); see
// kMaxJsonBytes.
constexpr std::size_t kMemberBytes = 96;   // an object's member: its tree node, key and value
constexpr std::size_t kObjectBytes = 64;   // an object's tree
constexpr std::size_t kArrayBytes = 32;    // an array's vector
constexpr std::size_t kElementBytes = 48;  // an array's element: its slot, room to grow, the move
constexpr std::size_t kStringBytes = 48;   // a text value's string
constexpr std::size_t kShortText = 15;     // a text up to this long lives inside its string
constexpr std::size_t kTextBlockBytes = 32;  // a longer one's block beyond its bytes, at most
// The reader's buffers per byte of the longest token, and the copies of it that the library's
// message makes when the text is refused on that token (measured: up to nine times its length).
constexpr std::size_t kTokenCopies = 9;

std::size_t textBytes(std::size_t length) { return length > kShortText ? length + kTextBlockBytes : 0; }

// Why the text would pass a bound of parseJson once parsed; empty when it would not. Counted
// outside strings, read the way the parser reads them (a string ends at the first quote that
// no odd run of backslashes escapes): the nesting of brackets; the values, which are the whole
// text's own value, one more after each comma, and one more in each array or object that is
// not empty; and the bytes they take, by the cost of each kind (a string right after "{" or
// a comma in an object is a key). On a text the parser accepts these are its nesting, its
// values and their cost; on any other text they are never less than what the parser makes
// before it fails. Stops at the first bound passed.
std::string boundFault(std::string_view text, int maxDepth, std::size_t maxValues, std::size_t maxBytes) {
  std::string objects;  // per open container, innermost last: 'o' an object, 'a' an array
  std::size_t values = 1;
  std::size_t bytes = 0;
  std::size_t longest = 0;  // the longest text or other token so far
  std::size_t token = 0;    // the length of the token being read outside strings
  bool opened = false;      // the last byte outside strings and whitespace opened an array or object
  bool key = false;         // a string here is an object's key
  auto inArray = [&objects] { return !objects.empty() && objects.back() == 'a'; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      token = 0;
      continue;
    }
    if (opened && c != ']' && c != '}') {
      ++values;
      if (inArray()) bytes += kElementBytes;
    }
    opened = false;
    switch (c) {
      case '"': {
        // To the closing quote, found a run at a time (most of an answer's bytes are text).
        const std::size_t open = i;
        for (;;) {
          const void* quote = std::memchr(text.data() + i + 1, '"', text.size() - i - 1);
          // Never closed: refused here, before the parser copies the rest of the text into its
          // buffers and its message.
          if (quote == nullptr) return "JSON text ends inside a text that opens at offset " + std::to_string(open);
          i = static_cast<std::size_t>(static_cast<const char*>(quote) - text.data());
          std::size_t slashes = 0;  // the opening quote ends the run at the latest
          while (text[i - 1 - slashes] == '\\') ++slashes;
          if (slashes % 2 == 0) break;
        }
        const std::size_t length = i - open - 1;  // escapes only shorten it
        bytes += (key ? kMemberBytes : kStringBytes) + textBytes(length);
        longest = std::max(longest, length);
        key = false;
        token = 0;
        break;
      }
      case '[':
      case '{':
        if (static_cast<int>(objects.size()) >= maxDepth) {
          return "JSON nested deeper than " + std::to_string(maxDepth) + " levels";
        }
        objects.push_back(c == '{' ? 'o' : 'a');
        bytes += c == '{' ? kObjectBytes : kArrayBytes;
        opened = true;
        key = c == '{';
        token = 0;
        break;
      case ']':
      case '}':
        if (!objects.empty()) objects.pop_back();
        key = false;
        token = 0;
        break;
      case ',':
        ++values;
        if (inArray()) bytes += kElementBytes;
        key = !objects.empty() && !inArray();
        token = 0;
        break;
      case ':':
        key = false;
        token = 0;
        break;
      default:
        longest = std::max(longest, ++token);
        break;
    }
    if (values > maxValues) return "JSON holds more than " + std::to_string(maxValues) + " values";
    if (bytes + kTokenCopies * longest > maxBytes) {
      return "JSON would take more than " + std::to_string(maxBytes) + " bytes once parsed";
    }
  }
  return {};
}

// The JSON library's message with the token it names cut to its excerpt. The message ends with
// the token the library read last, whole and in quotes ("...; last read: '<token>'", "number
// overflow parsing '<token>'"): a refused number of 44 MB would be an error text, and a log line
// at each attempt, of 44 MB.
std::string withTokenExcerpt(std::string_view message) {
  for (const std::string_view before : {std::string_view("last read: '"), std::string_view("parsing '")}) {
    if (const auto at = message.find(before); at != std::string_view::npos) {
      const std::size_t token = at + before.size();
      return std::string(message.substr(0, token)) + excerpt(message.substr(token));
    }
  }
  return std::string(message);  // names nothing that came from the text
}

}  // namespace

Value parseJson(std::string_view text, std::string* error, int maxDepth, std::size_t maxValues,
                std::size_t maxBytes) {
  auto fail = [error](std::string why) -> Value {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // JSON text never holds a raw NUL (inside strings it must be escaped); the parser would take
  // one as the end of the text and accept whatever follows it.
  if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
    return fail("JSON text holds a NUL byte at offset " + std::to_string(nul));
  }
  // Refused before anything is made of it.
  if (std::string why = boundFault(text, maxDepth, maxValues, maxBytes); !why.empty()) return fail(std::move(why));
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    // Every error of the JSON library: syntax, numbers out of range, invalid text.
    return fail(withTokenExcerpt(e.what()));
  } catch (const std::length_error& e) {
    return fail(std::string("JSON text too large: ") + e.what());
  }
}

namespace {

template <typename J>
std::span<J> firstEntries(J& list, std::size_t maxEntries, std::string_view logTag, std::string_view what) {
  if (!list.is_array()) return {};
  auto& entries = list.template get_ref<std::conditional_t<std::is_const_v<J>, const Json::array_t&, Json::array_t&>>();
  const std::size_t kept = std::min(entries.size(), maxEntries);
  if (kept < entries.size()) {
    logf("%@ - %@ %@ beyond the first %@ are not kept", logTag, std::to_string(entries.size() - kept), what,
         std::to_string(kept));
  }
  return std::span<J>(entries.data(), kept);
}

}  // namespace

std::span<const Json> keptEntries(const Json& list, std::size_t maxEntries, std::string_view logTag,
                                  std::string_view what) {
  return firstEntries(list, maxEntries, logTag, what);
}

std::span<Json> keptEntries(Json& list, std::size_t maxEntries, std::string_view logTag, std::string_view what) {
  return firstEntries(list, maxEntries, logTag, what);
}

int jsonDepth(const Json& value) {
  int deepest = 0;
  std::vector<std::pair<const Json*, int>> pending{{&value, 0}};
  while (!pending.empty()) {
    auto [v, depth] = pending.back();
    pending.pop_back();
    if (!v->is_structured()) continue;
    deepest = std::max(deepest, depth + 1);
    for (const auto& child : *v) pending.emplace_back(&child, depth + 1);
  }
  return deepest;
}

}  // namespace base
