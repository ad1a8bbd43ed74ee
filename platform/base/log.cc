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

std::string formatViews(std::string_view pattern, const std::string_view* args, std::size_t count) {
  std::size_t size = pattern.size();
  for (std::size_t k = 0; k < count; ++k) size += args[k].size();
  std::string out;
  out.reserve(size + 16);  // enough unless arguments are missing ("(null)")
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c != '%' || i + 1 >= pattern.size()) {
      out += c;
      continue;
    }
    if (pattern[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // Skip flags, width, precision and length modifiers up to the conversion.
    std::size_t j = i + 1;
    while (j < pattern.size() && std::string_view("-+ #0123456789.lhqzjt").find(pattern[j]) != std::string_view::npos)
      ++j;
    if (j >= pattern.size() || std::string_view("@disuxXfgecp").find(pattern[j]) == std::string_view::npos) {
      out += c;
      continue;
    }
    out += next < count ? args[next] : std::string_view("(null)");
    ++next;
    i = j;
  }
  return out;
}

}  // namespace

void log(std::string_view line) {
  if (sink()) {
    sink()(std::string(line));
    return;
  }
  writeLine(line);
}

std::string format(std::string_view pattern, const std::vector<std::string>& args) {
  std::vector<std::string_view> views(args.begin(), args.end());
  return formatViews(pattern, views.data(), views.size());
}

namespace detail {

void logFormatted(std::string_view pattern, std::initializer_list<std::string_view> args) {
  deliver(formatViews(pattern, args.begin(), args.size()));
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
