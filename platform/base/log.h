#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// Plain text log, one line per message, to standard error unless a sink is set.
void log(std::string_view line);

// Formats a message the way the client's log texts are written: each "%@",
// "%d", "%ld", "%lld", "%s" or "%f"-style directive takes the next argument's
// text; "%%" is a percent sign. Missing arguments print "(null)".
std::string format(std::string_view pattern, const std::vector<std::string>& args);

namespace detail {
// Formats and logs in one go: the arguments are read in place, the line is built once
// (sized up front) and handed on without another copy.
void logFormatted(std::string_view pattern, std::initializer_list<std::string_view> args);
}  // namespace detail

template <typename... A>
void logf(std::string_view pattern, const A&... args) {
  detail::logFormatted(pattern, {std::string_view(args)...});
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
