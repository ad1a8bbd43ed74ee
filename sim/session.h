#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace sim {

// The driver's command line:
//   tuobi-sim --base-url URL [--data DIR] [--bundle DIR] [--script FILE] [--settle SECONDS] [--log FILE]
struct Options {
  std::string baseUrl;                           // http(s)://host[:port][/path], no trailing "/"
  std::filesystem::path data = ".tuobi-data";    // preferences, caches and documents, kept between runs
  std::filesystem::path bundle;                  // resources copied into <data>/Bundle at start
  std::optional<std::filesystem::path> script;   // commands from a file instead of the terminal
  double settle = 0.5;                           // loop time after each command (screen transitions take 0.35 s)
  std::optional<std::filesystem::path> logFile;  // the client's log lines (default: standard error)
  bool help = false;
};

// The bundle folder of the source tree the driver was built from.
std::filesystem::path defaultBundleDir();

// Parses the arguments (argv[0] is the program); absent with `error` saying why.
std::optional<Options> parseOptions(int argc, const char* const* argv, std::string* error);
std::string usage();

// Whether `url` is a base URL the client may talk to: http or https, a host, no
// spaces, quotes or control characters, no query or fragment. Answers it without a
// trailing "/".
std::optional<std::string> normaliseBaseUrl(const std::string& url);

// Copies the regular files of `from` (recursively; links and special files are
// skipped) into `to`, replacing what is there. False with `error` on a failure.
bool copyBundle(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error);

// Prepares the data folder, the settings, the curl transport and the device,
// launches the client and runs commands: from the script when one is given, else
// from `in` (a terminal: the loop keeps running while the person types). Prints
// each command's outcome and the screen to `out`. Answers the process status: the
// application's exit status, 0 after quit or the end of the input, 1 when the
// session could not start or when a command of a script (not typed at a terminal) was
// refused (the script still runs to its end).
int runSession(const Options& options, std::istream& in, bool interactive, std::ostream& out, std::ostream& err);

}  // namespace sim
