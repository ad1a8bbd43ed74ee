// What reading a ".strings" dictionary costs at its bound and past it, each in a fresh process
// (bench/peak.h): the largest dictionary read (base::kMaxStringsBytes) made of as many entries as
// it can hold, and of one long value, read from its file as the exchange and feedback screens
// read "Text.strings" at each opening; and a dictionary at the 64 MiB answer cap (13.4 million
// entries), read from its file the same way and checked as the home screen checks a download
// (the file's bytes, then the reader). Printed per run: the growth of the peak over the reading
// (the file, written before, is not counted), the time it took and the entries read.
//
// Run: build/bench/strings_bench   (a Release build; log lines are made but not printed)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/peak.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/strings_file.h"

namespace {

struct Run {
  const char* name;
  const char* what;
  long bytes;
};

const Run kRuns[] = {
    {"entries", "as many entries as the bound holds, read from its file", 64 * 1024},
    {"value", "one entry with one long value, read from its file", 64 * 1024},
    {"cap", "entries up to the 64 MiB answer cap, read from its file", 64L << 20},
    {"check", "entries up to the 64 MiB answer cap, checked as a download", 64L << 20},
};

// A dictionary of exactly `bytes` bytes: "k=v;" entries with distinct keys of three or more
// letters and digits (the shortest entries a dictionary can hold), or one entry whose value
// fills it; spaces make up the rest.
std::string dictionary(const std::string& shape, long bytes) {
  const auto size = static_cast<std::size_t>(bytes);
  std::string text;
  if (shape == "value") {
    text = "\"k\" = \"" + std::string(size - 10, 'v') + "\";";
  } else {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    text.reserve(size);
    for (long i = 0;; ++i) {
      std::string key;
      for (long n = i; key.size() < 3 || n > 0; n /= 62) key += kDigits[n % 62];
      const std::string entry = key + "=1;";
      if (text.size() + entry.size() > size) break;
      text += entry;
    }
  }
  text.resize(size, ' ');
  return text;
}

long microsecondsSince(std::chrono::steady_clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
}

// The child's side: prints the peak's growth (KiB), the time (µs) and the entries read (-1 when
// the dictionary was refused).
int measure(const std::string& shape, long bytes) {
  const auto folder = std::filesystem::temp_directory_path() / ("tuobi-strings-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto file = folder / "Text.strings";
  if (!base::Files::writeFileAtomic(file, dictionary(shape == "value" ? "value" : "entries", bytes))) return 1;
  const long before = benchpeak::startPeak();
  const auto start = std::chrono::steady_clock::now();
  long entries = -1;
  if (shape == "check") {
    if (const auto text = base::Files::readFile(file)) {
      if (const auto table = base::parseStrings(*text)) entries = static_cast<long>(table->size());
    }
  } else if (const auto table = base::readStringsFile(file)) {
    entries = static_cast<long>(table->size());
  }
  const long micros = microsecondsSince(start);
  std::printf("%ld %ld %ld\n", benchpeak::peakSince(before), micros, entries);
  std::filesystem::remove_all(folder);
  return 0;
}

void BM_ReadLargestDictionary(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / ("tuobi-strings-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto file = folder / "Text.strings";
  base::Files::writeFileAtomic(file, dictionary("entries", static_cast<long>(base::kMaxStringsBytes)));
  for (auto _ : state) benchmark::DoNotOptimize(base::readStringsFile(file));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReadLargestDictionary)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  base::setLogSink([](const std::string&) {});
  std::vector<std::pair<std::string, long>> runs;
  for (const Run& r : kRuns) runs.emplace_back(r.name, r.bytes);
  return benchpeak::benchMain(argc, argv, measure, runs, [](const std::string& name, long bytes,
                                                            const std::vector<long>& out) {
    if (name == kRuns[0].name) {
      std::printf("\nReading a .strings dictionary (bound %zu bytes); peak = growth of the peak resident size\n",
                  base::kMaxStringsBytes);
    }
    const char* what = "";
    for (const Run& r : kRuns) {
      if (name == r.name) what = r.what;
    }
    const long entries = benchpeak::numberAt(out, 2);
    std::printf("%-60s %9ld bytes  peak %6.1f MB  %8.1f ms  ", what, bytes,
                static_cast<double>(benchpeak::numberAt(out, 0)) * 1024 / 1e6,
                static_cast<double>(benchpeak::numberAt(out, 1)) / 1000);
    if (entries < 0) {
      std::printf("refused\n");
    } else {
      std::printf("%ld entries\n", entries);
    }
  });
}
