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

Json* findValue(Json& object, std::string_view key) { return const_cast<Json*>(findValue(std::as_const(object), key)); }

Value valueAt(const Json& object, std::string_view key) {
  const Json* v = findValue(object, key);
  if (!v) return std::nullopt;
  return *v;
}

bool isEmptyValue(ValueRef v) {
  if (!v || v->is_null()) return true;
  if (v->is_string()) {
    const auto& s = v->get_ref<const std::string&>();
    return s.empty() || s == "(null)";
  }
  return false;
}

std::int64_t readInteger(std::string_view text) {
  // strtoll's reading, where the text is: C-locale spaces, a sign, then digits, saturating.
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  constexpr std::uint64_t kLimit = static_cast<std::uint64_t>(INT64_MAX) + 1;  // |INT64_MIN|
  std::uint64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const auto digit = static_cast<std::uint64_t>(text[i] - '0');
    magnitude = magnitude > (kLimit - digit) / 10 ? kLimit : magnitude * 10 + digit;
  }
  if (negative) return magnitude >= kLimit ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
  return magnitude >= kLimit ? INT64_MAX : static_cast<std::int64_t>(magnitude);
}

std::int64_t integerValue(ValueRef value) {
  if (!value) return 0;
  const Json& v = *value;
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

std::int32_t clampToInt32(std::int64_t n) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(n, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int32_t int32Value(ValueRef v) { return clampToInt32(integerValue(v)); }

std::string textValue(ValueRef value) {
  if (!value) return "";
  const Json& v = *value;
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

std::optional<std::string> stringValue(ValueRef v) {
  if (v && v->is_string()) return v->get<std::string>();
  return std::nullopt;
}

namespace {

// Writes compact JSON exactly as the library's dump(-1, ' ', false, replace) does, into a log
// line: what the line keeps is written, the rest only counted, so a value of any size costs a
// walk and no more than the line. A text is written in runs of bytes that need no escape; each
// ill-formed piece of UTF-8 is one U+FFFD, as the library's replacement gives it.
class CompactWriter {
 public:
  explicit CompactWriter(LogLine& out) : out_(out) {}

  void list(std::span<const Json> elements) {
    out_.append('[');
    bool first = true;
    for (const auto& element : elements) {
      if (!first) out_.append(',');
      first = false;
      value(element);
    }
    out_.append(']');
  }

  void value(const Json& v) {
    switch (v.type()) {
      case Json::value_t::object: {
        out_.append('{');
        bool first = true;
        for (const auto& [key, member] : v.get_ref<const Json::object_t&>()) {
          if (!first) out_.append(',');
          first = false;
          text(key);
          out_.append(':');
          value(member);
        }
        out_.append('}');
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
        out_.append(v.get<bool>() ? "true" : "false");
        return;
      case Json::value_t::null:
        out_.append("null");
        return;
      case Json::value_t::number_float:
        fraction(v.get<double>());
        return;
      default:  // a binary value, which the reader never makes
        out_.append(v.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
  }

 private:
  template <typename N>
  void integer(N n) {
    char digits[24];
    out_.append(std::string_view(digits, static_cast<std::size_t>(std::to_chars(digits, digits + 24, n).ptr - digits)));
  }

  // The library's shortest form that reads back the same; "null" for what JSON has no number of.
  void fraction(double d) {
    if (!std::isfinite(d)) {
      out_.append("null");
      return;
    }
    char digits[64];
    out_.append(std::string_view(
        digits, static_cast<std::size_t>(nlohmann::detail::to_chars(digits, digits + 64, d) - digits)));
  }

  void text(std::string_view s) {
    out_.append('"');
    std::size_t run = 0;  // the first byte not yet written
    std::size_t i = 0;
    auto flush = [&] { out_.append(s.substr(run, i - run)); };
    while (i < s.size()) {
      const auto c = static_cast<unsigned char>(s[i]);
      if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
        ++i;
        continue;
      }
      if (c >= 0x80) {
        if (const std::size_t n = utf8SequenceLength(s, i); n > 0) {
          i += n;
          continue;
        }
        flush();
        const Utf8Char piece = decodeUtf8(s, i);
        out_.append("\xEF\xBF\xBD");  // U+FFFD
        run = i += piece.length;
        continue;
      }
      flush();
      switch (c) {
        case '"':
          out_.append("\\\"");
          break;
        case '\\':
          out_.append("\\\\");
          break;
        case '\b':
          out_.append("\\b");
          break;
        case '\t':
          out_.append("\\t");
          break;
        case '\n':
          out_.append("\\n");
          break;
        case '\f':
          out_.append("\\f");
          break;
        case '\r':
          out_.append("\\r");
          break;
        default: {
          static constexpr char kHex[] = "0123456789abcdef";
          const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
          out_.append(std::string_view(escape, sizeof escape));
        }
      }
      run = ++i;
    }
    flush();
    out_.append('"');
  }

  LogLine& out_;
};

const char* kindName(const Json& v) {
  switch (v.type()) {
    case Json::value_t::string:
      return "a text";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::boolean:
      return "a truth value";
    case Json::value_t::null:
      return "null";
    default:
      return "a number";
  }
}

}  // namespace

void Description::write(const void* self, LogLine& line) {
  const auto& d = *static_cast<const Description*>(self);
  CompactWriter writer(line);
  if (d.isList_) {
    writer.list(d.list_);
  } else if (d.value_) {
    writer.value(*d.value_);
  } else {
    line.append("(null)");
  }
}

std::string Description::str() const {
  LogLine line;
  write(this, line);
  return line.take();
}

std::string excerptOf(ValueRef v) {
  if (!v) return "nothing";
  LogLine start(kExcerptBytes);
  if (v->is_string()) {
    start.append(v->get_ref<const std::string&>());
  } else {
    CompactWriter(start).value(*v);
  }
  const std::size_t bytes = start.kept().size() + start.leftOut();
  return std::string(kindName(*v)) + " of " + std::to_string(bytes) + " bytes: " + std::string(start.kept()) +
         (start.leftOut() > 0 ? "…" : "");
}

namespace {

// The length a text past `maxTextBytes` is cut to, where a character ends; the cut is logged.
std::size_t cutLength(const Json& text, std::size_t maxTextBytes, std::string_view what) {
  logf("%@ - %@ is kept by its first %@ bytes", what, excerptOf(text), std::to_string(maxTextBytes));
  return utf8PrefixLength(text.get_ref<const std::string&>(), maxTextBytes);
}

}  // namespace

Value keptValue(ValueRef v, std::size_t maxTextBytes, std::string_view what) {
  if (!v) return std::nullopt;
  if (v->is_string()) {
    const std::string& text = v->get_ref<const std::string&>();
    if (text.size() <= maxTextBytes) return *v;
    return Json(text.substr(0, cutLength(*v, maxTextBytes, what)));
  }
  if (v->is_structured()) {
    logf("%@ - %@ is not kept", what, excerptOf(v));
    return Json();
  }
  return *v;
}

Value keptValue(Json&& v, std::size_t maxTextBytes, std::string_view what) {
  if (v.is_string()) {
    if (v.get_ref<std::string&>().size() > maxTextBytes)
      v.get_ref<std::string&>().resize(cutLength(v, maxTextBytes, what));
    return std::move(v);
  }
  if (v.is_structured()) return keptValue(ValueRef(v), maxTextBytes, what);
  return std::move(v);
}

std::string keptText(ValueRef v, std::size_t maxTextBytes, std::string_view what) {
  return textValue(keptValue(v, maxTextBytes, what));
}

namespace {

// What each kind of value costs once parsed, in bytes (the allocator's blocks included); see
// kMaxJsonBytes.
constexpr std::size_t kMemberBytes = 96;     // an object's member: its tree node, key and value
constexpr std::size_t kObjectBytes = 64;     // an object's tree
constexpr std::size_t kArrayBytes = 32;      // an array's vector
constexpr std::size_t kElementBytes = 48;    // an array's element: its slot, room to grow, the move
constexpr std::size_t kStringBytes = 48;     // a text value's string
constexpr std::size_t kShortText = 15;       // a text up to this long lives inside its string
constexpr std::size_t kTextBlockBytes = 32;  // a longer one's block beyond its bytes, at most
constexpr std::size_t kReaderBytes = 1024;   // the reader's own state, whatever the text
// The reader's buffers per byte of the longest stretch it holds as one token, and the copies of
// it that the library's message makes when the text is refused on that token (measured: ten and
// a half times its length for a number of 1 MiB past a double).
constexpr std::size_t kTokenCopies = 11;
// The length a byte takes in the library's message: a control byte (a line feed or tab between
// tokens) is written as "<U+000A>".
constexpr std::size_t kControlInMessage = 8;

std::size_t textBytes(std::size_t length) { return length > kShortText ? length + kTextBlockBytes : 0; }

// Why the text would pass a bound of parseJson once parsed; empty when it would not. Counted
// outside strings, read the way the parser reads them (a string ends at the first quote that
// no odd run of backslashes escapes): the nesting of brackets; the values, which are the whole
// text's own value, one more after each comma, and one more in each array or object that is
// not empty; and the bytes they take, by the cost of each kind (a string right after "{" or
// a comma in an object is a key); the members of each object, as its keys; the length of each
// text or other token; and the stretch the reader holds as one token, from the start of the
// last text, number or word (or of the whole text) through the brackets, commas and spaces
// after it, which the library's message copies when the text is refused there. On a text the
// parser accepts these are its nesting, its values and their cost; on any other text they are
// never less than what the parser makes before it fails. Stops at the first bound passed.
std::string boundFault(std::string_view text, int maxDepth, std::size_t maxValues, std::size_t maxBytes,
                       std::size_t maxMembers, std::size_t maxTokenBytes) {
  std::string objects;               // per open container, innermost last: 'o' an object, 'a' an array
  std::vector<std::size_t> members;  // per open object, innermost last: its keys so far
  std::size_t values = 1;
  std::size_t bytes = kReaderBytes;
  std::size_t longest = 0;   // the costliest stretch held as one token so far, as the message writes it
  std::size_t token = 0;     // the length of the token being read outside strings
  std::size_t held = 0;      // the stretch the reader holds now: since the last token's start
  std::size_t controls = 0;  // the control bytes in it
  bool word = false;         // the token being read outside strings is true, false or null
  bool opened = false;       // the last byte outside strings and whitespace opened an array or object
  bool key = false;          // a string here is an object's key
  auto inArray = [&objects] { return !objects.empty() && objects.back() == 'a'; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      token = 0;
      ++held;
      if (c != ' ') ++controls;
      longest = std::max(longest, held + (kControlInMessage - 1) * controls);
      if (bytes + kTokenCopies * longest > maxBytes) {
        return "JSON would take more than " + std::to_string(maxBytes) + " bytes once parsed";
      }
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
        if (length > maxTokenBytes) {
          return "JSON text at offset " + std::to_string(open) + " is longer than " + std::to_string(maxTokenBytes) +
                 " bytes";
        }
        if (key && ++members.back() > maxMembers) {
          return "JSON object holds more than " + std::to_string(maxMembers) + " members";
        }
        bytes += (key ? kMemberBytes : kStringBytes) + textBytes(length);
        held = length + 2;
        controls = 0;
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
        if (c == '{') members.push_back(0);
        bytes += c == '{' ? kObjectBytes : kArrayBytes;
        opened = true;
        key = c == '{';
        token = 0;
        break;
      case ']':
      case '}':
        if (!objects.empty()) {
          if (objects.back() == 'o') members.pop_back();
          objects.pop_back();
        }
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
        // A number starts a stretch of its own; a word (true, false, null) does not, and counts
        // with the brackets and spaces around it.
        if (token == 0) word = c == 't' || c == 'f' || c == 'n';
        if (token == 0 && !word) {
          held = 0;
          controls = 0;
        }
        ++held;
        if (++token > maxTokenBytes) {
          return "JSON token at offset " + std::to_string(i + 1 - token) + " is longer than " +
                 std::to_string(maxTokenBytes) + " bytes";
        }
        break;
    }
    if (c != '"' && token == 0) ++held;  // a bracket, a comma or a colon
    longest = std::max(longest, held + (kControlInMessage - 1) * controls);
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

Value parseJson(std::string_view text, std::string* error, int maxDepth, std::size_t maxValues, std::size_t maxBytes,
                std::size_t maxMembers, std::size_t maxTokenBytes) {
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
  if (std::string why = boundFault(text, maxDepth, maxValues, maxBytes, maxMembers, maxTokenBytes); !why.empty())
    return fail(std::move(why));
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
