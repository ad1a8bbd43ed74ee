#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// The most bytes a log line holds. A longer line keeps its first bytes, cut where a character
// ends, and ends with how many were left out: "… (N bytes left out)", as system logs cut a long
// message (rsyslog's default largest message is 8 KiB). Every answer of the service stand-in (its
// task list, the largest, is about 3 KB) fits whole; an answer of many megabytes costs a line of
// 8 KiB, however often it comes.
inline constexpr std::size_t kMaxLogLineBytes = 8192;

// A log line being built: its first kMaxLogLineBytes bytes (or another bound's) are kept, the
// rest only counted.
class LogLine {
 public:
  explicit LogLine(std::size_t maxBytes = kMaxLogLineBytes) : maxBytes_(maxBytes) {}
  // Appends `text`; what goes past the bound is counted, never kept.
  void append(std::string_view text);
  void append(char c) { append(std::string_view(&c, 1)); }
  // What is kept so far, and the bytes appended beyond the bound.
  std::string_view kept() const { return text_; }
  std::size_t leftOut() const { return leftOut_; }
  // The line, with " … (N bytes left out)" at its end when it was cut.
  std::string take();

 private:
  std::size_t maxBytes_;
  std::string text_;
  std::size_t leftOut_ = 0;
};

// An argument of logf: a text, or something written into the line as the line is built (a JSON
// value, base::describe), so that no more of it than the line keeps is ever made.
class LogArg {
 public:
  using Writer = void (*)(const void* object, LogLine& line);
  LogArg(std::string_view text) : text_(text) {}
  LogArg(const std::string& text) : text_(text) {}
  LogArg(const char* text) : text_(text) {}
  LogArg(const void* object, Writer write) : object_(object), write_(write) {}
  void writeTo(LogLine& line) const {
    if (write_ != nullptr) {
      write_(object_, line);
    } else {
      line.append(text_);
    }
  }

 private:
  std::string_view text_;
  const void* object_ = nullptr;
  Writer write_ = nullptr;
};

// Plain text log, one line per message, to standard error unless a sink is set. A line is held to
// kMaxLogLineBytes.
void log(std::string_view line);

// Formats a message the way the client's log texts are written: each "%@",
// "%d", "%ld", "%lld", "%s" or "%f"-style directive takes the next argument's
// text; "%%" is a percent sign. Missing arguments print "(null)".
std::string format(std::string_view pattern, const std::vector<std::string>& args);

namespace detail {
// Formats and logs in one go: each argument is written into the line where it is, and the line
// is held to kMaxLogLineBytes as it is built.
void logFormatted(std::string_view pattern, std::initializer_list<LogArg> args);
}  // namespace detail

template <typename... A>
void logf(std::string_view pattern, const A&... args) {
  detail::logFormatted(pattern, {LogArg(args)...});
}

// How much of a text that may be long a log line or an error text shows: its first 64 bytes.
inline constexpr std::size_t kExcerptBytes = 64;
// The start of a text that may be long, as a log line or an error text shows it: the text itself
// when it has at most kExcerptBytes bytes, else its first kExcerptBytes bytes at most, cut where a
// character ends, and "…". Whatever comes from outside and may be long (a refused value, the
// token a refused JSON text ends on) is shown so, never whole.
std::string excerpt(std::string_view text);

// What a log line shows in place of a secret (an access token, a password): never the
// secret itself, only whether there was one and its length.
std::string redacted(const std::string& secret);

using LogSink = std::function<void(const std::string&)>;
// Replaces where lines go; an empty sink restores standard error.
void setLogSink(LogSink sink);

// Collects every line logged while it lives (tests).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(std::string_view fragment) const;
  void clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};

}  // namespace base
