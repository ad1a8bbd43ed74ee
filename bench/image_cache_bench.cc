// The image cache's disk and memory under a flood of new picture addresses, each flood in a fresh
// process (bench/peak.h), on the manual clock, every picture answered 0.5 s after it is asked for
// by a transport that writes it to the download's file (no sockets, nothing recorded):
//   4 returns home, each with 100 new banner addresses and pictures of exactly 4 MiB;
//   13 returns, each with 100 new addresses of 7 KB and pictures of 512 KiB.
// For each: what the cache folder holds at the end (bytes and files), the URLs in the memory
// store, the growth of the resident size over the flood (the allocator's free memory given back
// first) and of its peak, and the wall time.
//
// Also in a fresh process: the first use of a cache folder, which reads the folder's order of
// use, with 500 pictures (what the second flood leaves) and with 64,000 (the most files the disk
// bound admits, each counted as a 4 KiB block): its time and the resident size it adds.
//
// BM_MemoryHit: an image view given a URL the memory store holds (256 held), until it shows it.
//
// Run: build/bench/image_cache_bench   (a Release build; log lines are made but not printed)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/peak.h"
#include "platform/base/log.h"
#include "platform/base/run_loop.h"
#include "platform/net/transport.h"
#include "platform/ui/image_cache.h"
#include "platform/ui/image_view.h"
#include "tests/support/test_env.h"

namespace {

constexpr double kAnswerDelay = 0.5;

base::RunLoop& loop() { return base::RunLoop::main(); }

// Answers every GET `kAnswerDelay` after it is asked for, `bytes` bytes written to its file.
class PictureTransport final : public net::Transport {
 public:
  explicit PictureTransport(std::size_t bytes) : body_(std::make_shared<std::string>(bytes, 'p')) {}

 protected:
  net::Handle start(net::Request request, net::Completion done) override {
    struct Held final : net::RequestHandle {
      std::shared_ptr<bool> alive = std::make_shared<bool>(true);
      ~Held() override { *alive = false; }
    };
    auto handle = std::make_unique<Held>();
    const auto* get = std::get_if<net::GetRequest>(&request);
    base::postDelayed(kAnswerDelay, [alive = handle->alive, body = body_, file = get ? get->saveToFile : std::string(),
                                     done = std::move(done)] {
      if (!*alive) return;
      std::ofstream(file, std::ios::binary).write(body->data(), static_cast<std::streamsize>(body->size()));
      net::Response r;
      r.status = 200;
      done(r);
    });
    return handle;
  }

 private:
  std::shared_ptr<const std::string> body_;
};

std::string address(std::size_t length, int round, int i) {
  std::string url = "http://ads.test/" + std::to_string(round) + "-" + std::to_string(i) + "/";
  if (url.size() + 10 < length) url += std::string(length - url.size() - 10, 'a');
  return url + "/b.png";
}

// The child's side of a flood: `returns` rounds of 100 new banner pictures of `pictureBytes`
// with addresses of `addressBytes`. Prints the resident size's growth and the peak's (KiB), the
// bytes and files in the cache folder, the URLs in memory, the wall time (ms).
int measureFlood(int returns, std::size_t pictureBytes, std::size_t addressBytes) {
  const testsupport::TestEnvironment env;
  net::setTransport(std::make_shared<PictureTransport>(pictureBytes));
  auto& cache = ui::ImageCache::shared();
  const long before = benchpeak::startPeak();
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < returns; ++round) {
    std::vector<std::shared_ptr<ui::ImageView>> pages;  // the carousel's pages, replaced by each list
    for (int i = 0; i < 100; ++i) {
      pages.push_back(ui::make<ui::ImageView>(ui::Rect(0, 0, 320, 150)));
      ui::setImageWithURL(*pages.back(), address(addressBytes, round, i));
    }
    while (cache.downloadsInFlight() + cache.downloadsQueued() > 0) loop().fastForwardBy(kAnswerDelay);
  }
  const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const long peak = benchpeak::peakSince(before);
  ::malloc_trim(0);
  const long grown = benchpeak::statusKb("VmRSS") - before;
  std::printf("%ld %ld %ju %zu %zu %.0f\n", grown, peak, cache.diskSize(), cache.diskCount(), cache.memoryCount(),
              wallMs);
  net::setTransport(nullptr);
  return 0;
}

// The child's side of the first use of a folder of `files` one-byte pictures. Prints the time of
// that first load (ms) and the resident size's growth over it (KiB).
int measureFirstUse(long files) {
  const testsupport::TestEnvironment env;
  auto& cache = ui::ImageCache::shared();
  const std::filesystem::path folder = cache.diskFolder();
  std::filesystem::create_directories(folder);
  for (long i = 0; i < files; ++i) std::ofstream(cache.pathForURL(address(0, 0, static_cast<int>(i)))) << 'p';
  cache.reset();
  const long before = benchpeak::startPeak();
  const auto start = std::chrono::steady_clock::now();
  bool shown = false;
  cache.downloadImage(address(0, 0, 0), false, {},
                      [&shown](std::optional<ui::Image> image, const std::string&) { shown = image.has_value(); });
  loop().runUntilIdle();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  ::malloc_trim(0);
  std::printf("%.0f %ld %d\n", ms, benchpeak::statusKb("VmRSS") - before, shown ? 1 : 0);
  return 0;
}

void BM_MemoryHit(benchmark::State& state) {
  const testsupport::TestEnvironment env;
  net::setTransport(std::make_shared<PictureTransport>(1));
  auto& cache = ui::ImageCache::shared();
  std::vector<std::shared_ptr<ui::ImageView>> views;
  for (int i = 0; i < 256; ++i) {
    views.push_back(ui::make<ui::ImageView>(ui::Rect(0, 0, 40, 40)));
    ui::setImageWithURL(*views.back(), address(0, 0, i));
  }
  while (cache.downloadsInFlight() + cache.downloadsQueued() > 0) loop().fastForwardBy(kAnswerDelay);
  int i = 0;
  for (auto _ : state) {
    ui::setImageWithURL(*views[static_cast<std::size_t>(i)], address(0, 0, (i + 1) % 256));
    loop().runUntilIdle();
    i = (i + 1) % 256;
  }
  state.counters["in_memory"] = benchmark::Counter(static_cast<double>(cache.memoryCount()));
  net::setTransport(nullptr);
}
BENCHMARK(BM_MemoryHit)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  base::setLogSink([](const std::string&) {});
  const std::vector<std::pair<std::string, long>> runs = {
      {"flood-4MiB", 4}, {"flood-512KiB", 13}, {"first-use", 500}, {"first-use", 64000}};
  return benchpeak::benchMain(
      argc, argv,
      [](const std::string& what, long n) {
        if (what == "flood-4MiB") return measureFlood(static_cast<int>(n), std::size_t{4} << 20, 40);
        if (what == "flood-512KiB") return measureFlood(static_cast<int>(n), std::size_t{512} << 10, 7000);
        if (what == "first-use") return measureFirstUse(n);
        return 2;
      },
      runs,
      [](const std::string& what, long n, const std::vector<long>& out) {
        using benchpeak::numberAt;
        if (what == "first-use") {
          std::printf("first use of a cache folder of %ld one-byte pictures: %ld ms, resident size +%ld KiB\n", n,
                      numberAt(out, 0), numberAt(out, 1));
          return;
        }
        std::printf(
            "%ld returns home of 100 new banners, pictures of %s: %ld MB in %ld files on disk, %ld URLs in memory, "
            "resident size +%ld KiB (peak +%ld KiB), %ld ms\n",
            n, what == "flood-4MiB" ? "4 MiB (addresses of 40 bytes)" : "512 KiB (addresses of 7 KB)",
            numberAt(out, 2) / 1000000, numberAt(out, 3), numberAt(out, 4), numberAt(out, 0), numberAt(out, 1),
            numberAt(out, 5));
      });
}
