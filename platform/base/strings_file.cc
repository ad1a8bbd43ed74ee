/*
 * Parses .strings property lists into a key-to-value map. parseStrings first refuses a text over
 * kMaxStringsBytes. It then picks the encoding from a byte-order mark: UTF-16 in either byte order
 * is converted to UTF-8, and otherwise an optional UTF-8 mark is stripped and the rest must be
 * valid UTF-8. It rejects raw NUL characters and hands the text to Parser, a cursor that reads
 * `key = value;` entries. readStringsFile checks the file size before reading and logs each
 * refusal.
 */
#include "platform/base/strings_file.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/utf8.h"

namespace base {

namespace {

bool isHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
// The code point of a high and a low surrogate.
char32_t fromSurrogates(std::uint32_t high, std::uint32_t low) {
  // Example: 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x10000 + 0xF400 + 0x200 =
  // 0x1F600.
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// UTF-16 (either byte order) to UTF-8; false on a broken surrogate pair or an odd length.
bool utf16ToUtf8(const std::string& bytes, std::size_t start, bool bigEndian, std::string& out, std::string& error) {
  // Measured after the mark bytes. With start 2, a 5-byte input leaves 3 bytes and fails here, so
  // unit() below never reads a lone trailing byte.
  if ((bytes.size() - start) % 2 != 0) {
    error = "UTF-16 text with an odd number of bytes";
    return false;
  }
  auto unit = [&](std::size_t i) -> std::uint32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    // In little-endian order the low byte comes first: the bytes 41 00 give the unit 0x0041.
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  };
  for (std::size_t i = start; i < bytes.size(); i += 2) {
    std::uint32_t u = unit(i);
    if (isHighSurrogate(u)) {
      // A pair needs the bytes i to i + 3. When i + 3 is not below the size, the low half is
      // missing.
      if (i + 3 >= bytes.size()) {
        error = "UTF-16 text ends inside a surrogate pair";
        return false;
      }
      const std::uint32_t lo = unit(i + 2);
      if (!isLowSurrogate(lo)) {
        error = "broken UTF-16 surrogate pair";
        return false;
      }
      u = fromSurrogates(u, lo);
      // Together with the loop's own step of 2, this passes over both units of the pair.
      i += 2;
    } else if (isLowSurrogate(u)) {
      error = "broken UTF-16 surrogate pair";
      return false;
    }
    appendUtf8(out, u);
  }
  return true;
}

bool isUnquotedChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class Parser {
 public:
  explicit Parser(const std::string& text) : s_(text) {}

  // Reads entries until only space and comments remain, so an empty text yields an empty table. A
  // later duplicate key overwrites the earlier value.
  bool parse(StringsTable& table, std::string& error) {
    for (;;) {
      if (!skipSpace(error)) return false;
      if (i_ >= s_.size()) return true;
      std::string key, value;
      if (!token(key, "a key", error)) return false;
      if (!skipSpace(error)) return false;
      if (i_ < s_.size() && s_[i_] == ';') {  // `"key";` stands for a key mapped to itself
        ++i_;
        table[key] = key;
        continue;
      }
      if (i_ >= s_.size() || s_[i_] != '=') return fail(error, "expected \"=\" after a key");
      ++i_;
      if (!skipSpace(error)) return false;
      if (!token(value, "a value", error)) return false;
      if (!skipSpace(error)) return false;
      if (i_ >= s_.size() || s_[i_] != ';') return fail(error, "expected \";\" after a value");
      ++i_;
      table[key] = std::move(value);
    }
  }

 private:
  bool fail(std::string& error, const std::string& why) {
    std::size_t line = 1;
    for (std::size_t k = 0; k < i_ && k < s_.size(); ++k)
      if (s_[k] == '\n') ++line;
    error = why + " (line " + std::to_string(line) + ")";
    return false;
  }

  bool skipSpace(std::string& error) {
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
        ++i_;
      } else if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '*') {
        const auto end = s_.find("*/", i_ + 2);
        if (end == std::string::npos) return fail(error, "unterminated comment");
        i_ = end + 2;
      } else if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '/') {
        const auto end = s_.find('\n', i_);
        // A // comment on the last line, with no newline after it, runs to the end of the text.
        i_ = end == std::string::npos ? s_.size() : end + 1;
      } else {
        break;
      }
    }
    return true;
  }

  bool token(std::string& out, const char* what, std::string& error) {
    if (i_ >= s_.size()) return fail(error, std::string("expected ") + what + ", found the end");
    if (s_[i_] == '"') return quoted(out, error);
    const std::size_t start = i_;
    while (i_ < s_.size() && isUnquotedChar(s_[i_])) ++i_;
    if (i_ == start) return fail(error, std::string("expected ") + what);
    out = s_.substr(start, i_ - start);
    return true;
  }

  // \U or \u followed by up to four hexadecimal digits.
  bool unicodeEscape(std::uint32_t& unit) {
    unit = 0;
    int digits = 0;
    while (digits < 4 && i_ < s_.size() && hexDigit(s_[i_]) >= 0) {
      unit = unit << 4 | static_cast<std::uint32_t>(hexDigit(s_[i_]));
      ++i_;
      ++digits;
    }
    return digits > 0;
  }

  bool quoted(std::string& out, std::string& error) {
    ++i_;  // opening quote
    // Holds a high-surrogate escape until the next escape supplies its low half. Zero means none
    // is waiting, because no high surrogate is zero. Any other character in between fails.
    std::uint32_t pendingHigh = 0;
    for (;;) {
      if (i_ >= s_.size()) return fail(error, "unterminated quoted string");
      const char c = s_[i_++];
      if (c == '"') {
        if (pendingHigh) return fail(error, "unpaired surrogate escape");
        return true;
      }
      if (c != '\\') {
        if (pendingHigh) return fail(error, "unpaired surrogate escape");
        out += c;
        continue;
      }
      if (i_ >= s_.size()) return fail(error, "unterminated escape");
      const char e = s_[i_++];
      if (e == 'U' || e == 'u') {
        std::uint32_t unit;
        if (!unicodeEscape(unit)) return fail(error, "\\U without hexadecimal digits");
        if (pendingHigh) {
          if (!isLowSurrogate(unit)) return fail(error, "unpaired surrogate escape");
          // Example: "\UD83D\UDE00" appends the single code point U+1F600.
          appendUtf8(out, fromSurrogates(pendingHigh, unit));
          pendingHigh = 0;
        } else if (isHighSurrogate(unit)) {
          pendingHigh = unit;
        } else if (isLowSurrogate(unit)) {
          return fail(error, "unpaired surrogate escape");
        } else {
          appendUtf8(out, unit);
        }
        continue;
      }
      if (pendingHigh) return fail(error, "unpaired surrogate escape");
      switch (e) {
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'a':
          out += '\a';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'v':
          out += '\v';
          break;
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7': {
          // Up to three octal digits.
          std::uint32_t v = static_cast<std::uint32_t>(e - '0');
          // At most three octal digits in all: "\1012" gives 0101 = 65 ('A') and then a literal
          // '2'. The value is appended as UTF-8, like the \U escapes.
          for (int k = 0; k < 2 && i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '7'; ++k)
            v = v * 8 + static_cast<std::uint32_t>(s_[i_++] - '0');
          appendUtf8(out, v);
          break;
        }
        default:
          out += e;
          break;  // \" \\ \' and any other character stand for themselves
      }
    }
  }

  // A reference: the text given to the constructor must outlive the Parser. parseStrings keeps its
  // local text alive for the whole parse.
  const std::string& s_;
  std::size_t i_ = 0;
};

std::string tooLong(std::uintmax_t bytes) {
  return std::to_string(bytes) + " bytes, more than the " + std::to_string(kMaxStringsBytes) +
         " a .strings file may hold";
}

}  // namespace

std::optional<StringsTable> parseStrings(const std::string& bytes, std::string* error) {
  // The limit applies to the stored bytes, before any decoding.
  if (bytes.size() > kMaxStringsBytes) {
    if (error) *error = tooLong(bytes.size());
    return std::nullopt;
  }
  std::string why;
  std::string text;
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // FF FE marks little-endian UTF-16, and FE FF big-endian. Conversion starts after the two mark
  // bytes.
  if (bytes.size() >= 2 && b(0) == 0xFF && b(1) == 0xFE) {
    if (!utf16ToUtf8(bytes, 2, false, text, why)) {
      if (error) *error = why;
      return std::nullopt;
    }
  } else if (bytes.size() >= 2 && b(0) == 0xFE && b(1) == 0xFF) {
    if (!utf16ToUtf8(bytes, 2, true, text, why)) {
      if (error) *error = why;
      return std::nullopt;
    }
  } else {
    text = bytes.substr(bytes.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0);
    if (!isValidUtf8(text)) {
      if (error) *error = "not UTF-8 text and no UTF-16 byte-order mark";
      return std::nullopt;
    }
  }
  // Checked on the decoded text, so a zero UTF-16 unit is caught as well.
  if (text.find('\0') != std::string::npos) {
    if (error) *error = "text holds a NUL character";
    return std::nullopt;
  }
  StringsTable table;
  Parser parser(text);
  if (!parser.parse(table, why)) {
    if (error) *error = why;
    return std::nullopt;
  }
  return table;
}

std::optional<StringsTable> readStringsFile(const std::filesystem::path& path) {
  std::error_code ec;
  // If the size cannot be read, ec is set and the code falls through to the read, whose own
  // failure is logged below.
  if (const auto size = std::filesystem::file_size(path, ec); !ec && size > kMaxStringsBytes) {
    log("Strings file " + path.string() + " is not read: " + tooLong(size));
    return std::nullopt;
  }
  auto bytes = Files::readFile(path);
  if (!bytes) {
    log("Strings file " + path.string() + " cannot be read");
    return std::nullopt;
  }
  std::string error;
  auto table = parseStrings(*bytes, &error);
  // The result is returned as is: a table, or absent after the reason has been logged.
  if (!table) log("Strings file " + path.string() + " is malformed: " + error);
  return table;
}

}  // namespace base
