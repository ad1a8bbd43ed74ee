// Peak memory of one run, measured in a fresh process. The program runs itself again with
// "--measure=WHAT:N"; the child makes its input, notes its resident size (startPeak), runs once
// and prints the growth of its peak over it (peakSince) (and whatever else it counts) as numbers on standard output. A fresh
// process is needed: a forked or reused one would hand the run memory that earlier runs freed,
// which hides peaks.
#pragma once

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "platform/base/log.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace benchpeak {

// The peak resident size of this process so far, in KiB.
inline long maxRssKb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); 0 when it cannot be read.
inline long statusKb(const char* field) {
  long kb = 0;
  if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f) != nullptr) {
      if (std::strncmp(line, field, n) == 0 && line[n] == ':') kb = std::strtol(line + n + 1, nullptr, 10);
    }
    std::fclose(f);
  }
  return kb;
}

// Starts a run's measure: the allocator gives back what it holds free (memory freed while the
// input was made would otherwise be reused by the run unseen) and the peak is reset to the
// resident size (making the input had its own peak). Answers that resident size, in KiB.
inline long startPeak() {
  ::malloc_trim(0);
  if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
  return statusKb("VmRSS");
}

// The growth of the peak since startPeak() answered `start`, in KiB.
inline long peakSince(long start) { return statusKb("VmHWM") - start; }

// The CPU time this thread has used, in milliseconds: what a run costs the main thread.
inline double cpuMs() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return 1000.0 * static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e6;
}

// WHAT and N of a "--measure=WHAT:N" argument; none for any other argument.
inline std::optional<std::pair<std::string, long>> measureArgument(const std::string& arg) {
  if (arg.rfind("--measure=", 0) != 0) return std::nullopt;
  const auto colon = arg.find(':');
  if (colon == std::string::npos) return std::nullopt;
  return std::pair<std::string, long>(arg.substr(10, colon - 10), std::stol(arg.substr(colon + 1)));
}

// Runs this program again with "--measure=WHAT:N"; the numbers it printed, none when it failed.
inline std::vector<long> measureInChild(const std::string& what, long count) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  const pid_t child = ::fork();
  if (child < 0) return {};
  if (child == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    const std::string arg = "--measure=" + what + ":" + std::to_string(count);
    ::execl("/proc/self/exe", "bench", arg.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  std::string out;
  char buf[64];
  ssize_t n;
  while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  std::vector<long> numbers;
  for (const char* at = out.c_str(); *at != '\0';) {
    char* end = nullptr;
    const long number = std::strtol(at, &end, 10);
    if (end == at) break;
    numbers.push_back(number);
    at = end;
  }
  return numbers;
}

// The i-th number, -1 when there is none.
inline long numberAt(const std::vector<long>& numbers, std::size_t i) { return i < numbers.size() ? numbers[i] : -1; }

// The main of a bench with peaks measured in fresh processes. Run as a child ("--measure=WHAT:N")
// it answers `child(WHAT, N)`; otherwise it measures each of `runs` in a child, runs the
// benchmarks, then hands each run's numbers to `report`.
inline int benchMain(int argc, char** argv, const std::function<int(const std::string&, long)>& child,
                     const std::vector<std::pair<std::string, long>>& runs,
                     const std::function<void(const std::string&, long, const std::vector<long>&)>& report) {
  for (int i = 1; i < argc; ++i) {
    if (const auto measure = measureArgument(argv[i])) return child(measure->first, measure->second);
  }
  std::vector<std::vector<long>> results;
  for (const auto& [what, count] : runs) results.push_back(measureInChild(what, count));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (std::size_t i = 0; i < runs.size(); ++i) report(runs[i].first, runs[i].second, results[i]);
  return 0;
}

// benchMain for a bench whose fresh-process runs are its bombs: `bomb(N)` for each N of
// `counts` ("--measure=bomb:N"), each run's numbers printed by `report(N, numbers)`. Log lines
// are made but not printed.
inline int bombMain(int argc, char** argv, const std::vector<long>& counts, const std::function<int(long)>& bomb,
                    const std::function<void(long, const std::vector<long>&)>& report) {
  base::setLogSink([](const std::string&) {});
  std::vector<std::pair<std::string, long>> runs;
  for (long n : counts) runs.emplace_back("bomb", n);
  return benchMain(
      argc, argv, [&bomb](const std::string& what, long n) { return what == "bomb" ? bomb(n) : 2; }, runs,
      [&report](const std::string&, long n, const std::vector<long>& out) { report(n, out); });
}

}  // namespace benchpeak
