/*
 * Turns the command line into Options for a session and copies the bundle folder into place.
 * parseOptions walks the arguments, taking each flag's value from the next argument, checking
 * --base-url through normaliseBaseUrl and --settle through parseSeconds, and stops at the first
 * error with its reason in *error. copyBundle is a separate step that mirrors one folder tree into
 * another, overwriting files of the same name.
 */
#include "sim/session.h"

#include <cmath>
#include <cstdlib>
#include <system_error>

#ifndef TUOBI_BUNDLE_DIR
// Without a build definition the default bundle is a relative path, so it is resolved against the
// working directory.
#define TUOBI_BUNDLE_DIR "bundle"
#endif

namespace fs = std::filesystem;

namespace sim {

namespace {

// Accepts only a whole string that is a number from 0 to 60 inclusive: "0.5" passes, "0.5s" fails
// because strtod stops before the "s", and "inf" or "nan" fail the finiteness check.
bool parseSeconds(const std::string& text, double* out) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v) || v < 0 || v > 60) return false;
  *out = v;
  return true;
}

}  // namespace

fs::path defaultBundleDir() { return fs::path(TUOBI_BUNDLE_DIR); }

std::string usage() {
  return "usage: tuobi-sim --base-url URL [--data DIR] [--bundle DIR] [--script FILE] [--settle SECONDS] [--log FILE]\n"
         "  --base-url URL    the service's base URL (http://127.0.0.1:PORT)\n"
         "  --data DIR        folder for preferences, caches and documents (default .tuobi-data)\n"
         "  --bundle DIR      resources copied into DIR/Bundle at start (default: the source tree's bundle/)\n"
         "  --script FILE     commands from FILE, one a line, \"#\" comments (default: the terminal)\n"
         "  --settle SECONDS  loop time after each command (default 0.5)\n"
         "  --log FILE        append the client's log lines to FILE (default: standard error)\n"
         "The exit status is the application's own when it ends itself, else 0; 1 when the driver\n"
         "cannot start, or when any command of a script (--script, or commands not typed at a\n"
         "terminal) was refused: a script serves as a check.\n";
}

std::optional<Options> parseOptions(int argc, const char* const* argv, std::string* error) {
  Options o;
  o.bundle = defaultBundleDir();
  auto fail = [&](std::string why) -> std::optional<Options> {
    *error = std::move(why);
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Advances i past the value it takes so the loop does not read that value as a flag; after the
    // last argument it answers absent.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    // Help ends parsing at once, so later arguments go unchecked and --base-url is not required.
    if (arg == "--help" || arg == "-h") {
      o.help = true;
      return o;
    }
    if (arg != "--base-url" && arg != "--data" && arg != "--bundle" && arg != "--script" && arg != "--settle" &&
        arg != "--log")
      return fail("unknown argument " + arg);
    auto v = value();
    if (!v || v->empty()) return fail(arg + " needs a value");
    if (arg == "--base-url") {
      auto url = normaliseBaseUrl(*v);
      if (!url) return fail("--base-url needs an http:// or https:// address, as in http://127.0.0.1:8787");
      o.baseUrl = *url;
    } else if (arg == "--data") {
      o.data = *v;
    } else if (arg == "--bundle") {
      o.bundle = *v;
    } else if (arg == "--script") {
      o.script = fs::path(*v);
    } else if (arg == "--settle") {
      if (!parseSeconds(*v, &o.settle)) return fail("--settle needs a number of seconds from 0 to 60");
    } else {
      o.logFile = fs::path(*v);
    }
  }
  // Checked only after the loop because flags may come in any order; a flag given twice keeps its
  // last value.
  if (o.baseUrl.empty()) return fail("--base-url is required");
  return o;
}

std::optional<std::string> normaliseBaseUrl(const std::string& url) {
  std::string rest;
  if (url.rfind("http://", 0) == 0)
    rest = url.substr(7);
  else if (url.rfind("https://", 0) == 0)
    rest = url.substr(8);
  else
    return std::nullopt;
  // Scans the whole url, scheme included, refusing spaces, control characters, DEL, quotes, angle
  // brackets, backslashes, and any query or fragment mark.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\' || c == '?' || c == '#' ||
        c == '`')
      return std::nullopt;
  const auto slash = rest.find('/');
  const std::string host = rest.substr(0, slash);
  if (host.empty() || host.find('@') != std::string::npos) return std::nullopt;
  std::string out = url;
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

bool copyBundle(const fs::path& from, const fs::path& to, std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(from, ec)) {
    *error = "the bundle folder " + from.string() + " does not exist";
    return false;
  }
  fs::create_directories(to, ec);
  if (ec) {
    *error = "cannot make " + to.string() + ": " + ec.message();
    return false;
  }
  fs::recursive_directory_iterator it(from, fs::directory_options::none, ec), end;
  if (ec) {
    *error = "cannot read " + from.string() + ": " + ec.message();
    return false;
  }
  // A failure to advance the iterator stops the copy with an error, while a failure to read one
  // entry's status or relative path only skips that entry.
  for (; it != end; it.increment(ec)) {
    if (ec) {
      *error = "cannot read " + from.string() + ": " + ec.message();
      return false;
    }
    const fs::file_status st = it->symlink_status(ec);
    if (ec) continue;
    const fs::path target = to / fs::relative(it->path(), from, ec);
    if (ec) continue;
    // Symbolic links are neither copied nor descended into, even when they point at a folder.
    if (fs::is_symlink(st)) {
      if (fs::is_directory(it->path(), ec)) it.disable_recursion_pending();
      continue;
    }
    if (fs::is_directory(st)) {
      fs::create_directories(target, ec);
    } else if (fs::is_regular_file(st)) {
      fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec);
    } else {
      // Sockets, pipes and other special files are skipped without an error.
      continue;
    }
    if (ec) {
      *error = "cannot copy " + it->path().string() + ": " + ec.message();
      return false;
    }
  }
  return true;
}

}  // namespace sim
