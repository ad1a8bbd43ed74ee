#include "platform/base/log.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/base/utf8.h"

namespace base {

namespace {

LogSink& sink() {
  // Never destroyed: stores that write their last changes while the process exits still log.
  static auto* s = new LogSink;
  return *s;
}

// One line to standard error in a single write: the text up to any NUL, then a line feed.
void writeLine(std::string_view line) {
  const std::size_t n = std::min(line.find('\0'), line.size());
  std::fflush(stderr);
  char newline = '\n';
  iovec parts[2] = {{const_cast<char*>(line.data()), n}, {&newline, 1}};
  int count = 2;
  iovec* next = parts;
  while (count > 0) {
    const ssize_t written = ::writev(STDERR_FILENO, next, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    auto left = static_cast<std::size_t>(written);
    while (count > 0 && left >= next->iov_len) {
      left -= next->iov_len;
      ++next;
      --count;
    }
    if (count > 0) {
      next->iov_base = static_cast<char*>(next->iov_base) + left;
      next->iov_len -= left;
    }
  }
}

void deliver(const std::string& line) {
  if (sink()) {
    sink()(line);
  } else {
    writeLine(line);
  }
}

// Writes `pattern` into `out` (put(std::string_view)), each directive replaced by the next
// argument (putArg(index)), or "(null)" when there are no more.
template <typename Out, typename PutArg>
void formatInto(std::string_view pattern, std::size_t count, Out& out, PutArg putArg) {
  std::size_t next = 0;
  std::size_t run = 0;  // the first byte of the pattern not yet written
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%' || i + 1 >= pattern.size()) continue;
    if (pattern[i + 1] == '%') {
      out.put(pattern.substr(run, i + 1 - run));  // the text before it and one percent sign
      ++i;
      run = i + 1;
      continue;
    }
    // Skip flags, width, precision and length modifiers up to the conversion.
    std::size_t j = i + 1;
    while (j < pattern.size() && std::string_view("-+ #0123456789.lhqzjt").find(pattern[j]) != std::string_view::npos)
      ++j;
    if (j >= pattern.size() || std::string_view("@disuxXfgecp").find(pattern[j]) == std::string_view::npos) continue;
    out.put(pattern.substr(run, i - run));
    if (next < count) {
      putArg(next);
    } else {
      out.put("(null)");
    }
    ++next;
    i = j;
    run = j + 1;
  }
  out.put(pattern.substr(run));
}

struct TextOut {
  std::string& text;
  void put(std::string_view s) { text += s; }
};

struct LineOut {
  LogLine& line;
  void put(std::string_view s) { line.append(s); }
};

}  // namespace

void LogLine::append(std::string_view text) {
  if (leftOut_ > 0) {
    leftOut_ += text.size();
    return;
  }
  const std::size_t room = maxBytes_ - text_.size();
  if (text.size() <= room) {
    text_ += text;
    return;
  }
  const std::size_t kept = utf8PrefixLength(text, room);
  text_ += text.substr(0, kept);
  leftOut_ = text.size() - kept;
}

std::string LogLine::take() {
  if (leftOut_ > 0) text_ += "… (" + std::to_string(leftOut_) + " bytes left out)";
  leftOut_ = 0;
  return std::move(text_);
}

void log(std::string_view line) {
  LogLine bounded;
  bounded.append(line);
  deliver(bounded.take());
}

std::string format(std::string_view pattern, const std::vector<std::string>& args) {
  std::string out;
  TextOut to{out};
  formatInto(pattern, args.size(), to, [&](std::size_t k) { out += args[k]; });
  return out;
}

namespace detail {

void logFormatted(std::string_view pattern, std::initializer_list<LogArg> args) {
  LogLine line;
  LineOut to{line};
  formatInto(pattern, args.size(), to, [&](std::size_t k) { args.begin()[k].writeTo(line); });
  deliver(line.take());
}

}  // namespace detail

std::string excerpt(std::string_view text) {
  if (text.size() <= kExcerptBytes) return std::string(text);
  return std::string(text.substr(0, utf8PrefixLength(text, kExcerptBytes))) + "…";
}

std::string redacted(const std::string& secret) {
  if (secret.empty()) return "";
  return "<hidden, " + std::to_string(secret.size()) + " characters>";
}

void setLogSink(LogSink s) { sink() = std::move(s); }

LogCapture::LogCapture() {
  setLogSink([this](const std::string& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() { setLogSink(nullptr); }

bool LogCapture::contains(std::string_view fragment) const {
  for (const auto& l : lines_)
    if (l.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace base
