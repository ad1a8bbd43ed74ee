#include "platform/base/log.h"

#include <cstdio>

namespace base {

namespace {
LogSink& sink() {
  static LogSink s;
  return s;
}
}  // namespace

void log(std::string_view line) {
  std::string text(line);
  if (sink()) {
    sink()(text);
    return;
  }
  std::fprintf(stderr, "%s\n", text.c_str());
}

std::string format(std::string_view pattern, const std::vector<std::string>& args) {
  std::string out;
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
    out += next < args.size() ? args[next] : std::string("(null)");
    ++next;
    i = j;
  }
  return out;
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
