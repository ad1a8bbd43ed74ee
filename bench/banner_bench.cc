// The home screen's banner list at 1,000 and 10,000 banners (of which it keeps the first
// MainCenterViewCtrl::kMaxBanners).
//
// BM_BannerList: the client's own main-thread work, on the manual clock against the in-process
// service front (nothing waits for a socket; each figure is the least of the runs):
//   answer:  the banner answer handled — the records, the carousel's pages and their image
//            loads asked of the image cache — until the loop is idle;
//   images:  every banner image arriving (the front answers each one 1 s after it was asked
//            for) until the last one is shown;
//   again:   a second banner answer of the same size (the chain run again): the earlier pages
//            and their loads replaced by the new ones.
//
// BM_BannerListLoopback: the whole chain against the service's HTTP front on loopback with the
// real transport, until every banner image is on disk: the main thread's processor time (the
// front's threads are not counted) and the wall time.
//
// Bombs: an adlist answer of 1,000,000 banners that all name one picture (about 100 kB as
// gzip), and one of as many as the JSON budgets admit, each handled in a fresh process
// (bench/peak.h): the growth of the peak over the chain (the answer text made before is not
// counted), the banners kept, the main thread's processor time, and whether the chain's later
// requests (the text dictionary, the task status check, the version check) went out.
//
// Run: build/bench/banner_bench   (a Release build; log lines are made but not printed)
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/peak.h"
#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/base/run_loop.h"
#include "platform/base/settings.h"
#include "platform/device/device.h"
#include "platform/net/curl_transport.h"
#include "platform/net/transport.h"
#include "platform/ui/drawer_controller.h"
#include "platform/ui/image_cache.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "service/http_front.h"
#include "service/in_process_transport.h"
#include "shell/main_center_view_ctrl.h"
#include "tests/support/test_env.h"

namespace {

constexpr const char* kIdfa = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
constexpr double kImageDelay = 1.0;  // the in-process front's answer time per image

base::RunLoop& loop() { return base::RunLoop::main(); }

void setUpClient(const std::string& serviceBaseUrl) {
  base::Settings::set("signKey", service::kDefaultSignKey);
  base::Settings::set("serviceBaseUrl", serviceBaseUrl);
  auto& facts = device::Device::facts();
  facts.systemVersion = "7.1";
  facts.advertisingIdentifier = kIdfa;
  Tool::SaveVersion();
}

// The home screen in the deck, in a window; its first load starts the chain.
struct Screen {
  Screen() {
    home = MainCenterViewCtrl::make();
    nav = ui::NavigationController::make(home);
    deck =
        ui::DrawerController::make(nav, std::make_shared<ui::ViewController>(), std::make_shared<ui::ViewController>());
    window = ui::Window::make();
    window->setRootViewController(deck);
    window->makeKeyAndVisible();
    loop().runUntilIdle();
  }
  ~Screen() {
    window.reset();
    deck.reset();
    nav.reset();
    home.reset();
    loop().runUntilIdle();
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  std::shared_ptr<MainCenterViewCtrl> home;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<ui::DrawerController> deck;
  std::shared_ptr<ui::Window> window;
};

// An adlist answer of `count` banners, each with an image URL of its own.
base::Json bannerList(int count) {
  base::Json list = base::Json::array();
  for (int i = 0; i < count; ++i) {
    list.push_back({{"id", i},
                    {"img", "http://service.test/dl/banner1.png?b=" + std::to_string(i)},
                    {"pageLink", "http://ad.test/" + std::to_string(i)},
                    {"title", "B" + std::to_string(i)}});
  }
  return list;
}

double millisSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

template <typename F>
double timed(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return millisSince(start);
}

// Processor time of this thread, in milliseconds.
void BM_BannerList(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  double answerMs = 1e300, imagesMs = 1e300, againMs = 1e300;
  for (auto _ : state) {
    const testsupport::TestEnvironment env;
    setUpClient("http://service.test");
    auto front = std::make_shared<service::InProcessTransport>();
    net::setTransport(front);
    front->scriptAlways("openapp.action", service::Script::json({{"uid", "100001"}, {"redbag", 1}}));
    front->scriptAlways("adlist.action", service::Script::json(bannerList(count)));
    front->scriptAlways("checkversion.action", service::Script::json(base::Json::object()));
    front->scriptAlways("checkstatus.action", service::Script::json(base::Json::object()));
    front->scriptAlways("Text.strings", service::Script::raw(200, "text/plain", "\"about\" = \"x\";"));
    front->scriptAlways("banner1.png", service::Script::raw(200, "image/png", "PNG", kImageDelay));

    Screen screen;
    const double justBefore = MainCenterViewCtrl::kChainDelay - 0.001;
    loop().fastForwardBy(justBefore);
    answerMs = std::min(answerMs, timed([] { loop().fastForwardBy(0.001); }));
    imagesMs = std::min(imagesMs, timed([] {
                          while (ui::ImageCache::shared().downloadsInFlight() > 0) loop().fastForwardBy(kImageDelay);
                        }));
    screen.home->RequestFirstUID();
    loop().fastForwardBy(justBefore);
    againMs = std::min(againMs, timed([] { loop().fastForwardBy(0.001); }));
  }
  state.counters["answer_ms"] = benchmark::Counter(answerMs);
  state.counters["images_ms"] = benchmark::Counter(imagesMs);
  state.counters["again_ms"] = benchmark::Counter(againMs);
}
BENCHMARK(BM_BannerList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BannerListLoopback(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  double cpu = 1e300, wall = 1e300;
  std::size_t loaded = 0;
  for (auto _ : state) {
    const testsupport::TestEnvironment env(testsupport::TestEnvironment::LoopClock::Real);
    base::Json fixture{{"users", {{{"uid", "100001"}, {"deviceId", kIdfa}}}}, {"banners", base::Json::array()}};
    for (int i = 0; i < count; ++i)
      fixture["banners"].push_back({{"id", i}, {"img", "dl/banner1.png?b=" + std::to_string(i)}, {"title", "B"}});
    auto core = std::make_shared<service::Service>(std::move(fixture), TUOBI_SOURCE_DIR "/service/dl");
    service::HttpFront front(core);
    std::string error;
    if (!front.start(&error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    setUpClient(front.baseUrl());
    Tool::SaveUID(base::Json("100001"));
    net::setTransport(std::make_shared<net::CurlTransport>());
    const double cpuStart = benchpeak::cpuMs();
    const auto wallStart = std::chrono::steady_clock::now();
    {
      Screen screen;
      auto& cache = ui::ImageCache::shared();
      loop().runUntil(
          [&] {
            return screen.home->banners().size() == std::min<std::size_t>(count, MainCenterViewCtrl::kMaxBanners) &&
                   cache.downloadsInFlight() == 0;
          },
          600);
      loaded = cache.diskCount();
    }
    cpu = std::min(cpu, benchpeak::cpuMs() - cpuStart);
    wall = std::min(wall, millisSince(wallStart));
    net::setTransport(nullptr);
    front.stop();
  }
  state.counters["main_cpu_ms"] = benchmark::Counter(cpu);
  state.counters["wall_ms"] = benchmark::Counter(wall);
  state.counters["images"] = benchmark::Counter(static_cast<double>(loaded));
}
BENCHMARK(BM_BannerListLoopback)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- bombs, in a fresh process ----

const std::vector<long> kBombs = {1000000, 1242235};  // the second: as many such banners as the JSON budgets admit

// An adlist answer of `count` banners naming one picture, made as text.
std::string bombAnswer(long count) {
  const std::string one = R"({"img":"http://service.test/dl/banner1.png"})";
  std::string text = "[";
  text.reserve(static_cast<std::size_t>(count) * (one.size() + 1) + 1);
  for (long i = 0; i < count; ++i) {
    if (i > 0) text += ',';
    text += one;
  }
  return text + "]";
}

// The child's side: the chain with a bomb for its banner list. Prints the peak's growth (KiB),
// the banners kept, the main thread's processor time (ms) and the later requests sent.
int measureBomb(long count) {
  std::string answer = bombAnswer(count);
  const testsupport::TestEnvironment env;
  setUpClient("http://service.test");
  auto front = std::make_shared<service::InProcessTransport>();
  net::setTransport(front);
  front->scriptAlways("openapp.action", service::Script::json({{"uid", "100001"}, {"redbag", 1}}));
  front->scriptAlways("adlist.action", service::Script::raw(200, "application/json", std::move(answer)));
  front->scriptAlways("checkversion.action", service::Script::json(base::Json::object()));
  front->scriptAlways("checkstatus.action", service::Script::json(base::Json::object()));
  front->scriptAlways("Text.strings", service::Script::raw(200, "text/plain", "\"about\" = \"x\";"));
  front->scriptAlways("banner1.png", service::Script::raw(200, "image/png", "PNG", kImageDelay));
  const long before = benchpeak::startPeak();
  const double cpuStart = benchpeak::cpuMs();
  std::size_t kept = 0;
  {
    Screen screen;
    loop().fastForwardBy(2 * MainCenterViewCtrl::kChainDelay + 1.0);
    kept = screen.home->banners().size();
  }
  const double cpu = benchpeak::cpuMs() - cpuStart;
  const std::size_t later = front->requestsTo("Text.strings").size() + front->requestsTo("checkstatus.action").size() +
                            front->requestsTo("checkversion.action").size();
  std::printf("%ld %zu %.0f %zu\n", benchpeak::peakSince(before), kept, cpu, later);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return benchpeak::bombMain(argc, argv, kBombs, measureBomb, [](long n, const std::vector<long>& out) {
    std::printf("adlist answer of %ld banners naming one picture: peak %ld MiB, %ld banners kept, main thread "
                    "%ld ms, %ld of 3 later requests sent\n",
                n, benchpeak::numberAt(out, 0) / 1024, benchpeak::numberAt(out, 1), benchpeak::numberAt(out, 2),
                benchpeak::numberAt(out, 3));
  });
}
