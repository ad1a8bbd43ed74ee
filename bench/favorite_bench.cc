// The favourites screen with a bomb for its list: a viewfavorite.action answer of N empty
// entries "{}" (a few kB of gzip): a million, and as many as the JSON value budget admits; and
// one of 10,000 wide entries (the most the screen keeps), each a real favourite's "id" and
// "img" among 290 members (30 MB, about 230 kB of gzip). Each runs in a fresh process
// (bench/peak.h): the growth of the peak from the screen's making until its answer is handled
// and its grid laid out (the answer text, made before, is not counted), the entries kept, the
// main thread's processor time, and whether a deletion still goes out.
//
// Run: build/bench/favorite_bench   (a Release build; log lines are made but not printed)
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "account/my_favorite_view_ctrl.h"
#include "app/base_nav_ctrl.h"
#include "bench/peak.h"
#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/base/run_loop.h"
#include "platform/base/settings.h"
#include "platform/device/device.h"
#include "platform/net/transport.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/window.h"
#include "service/in_process_transport.h"
#include "tests/support/test_env.h"

namespace {

const std::vector<long> kBombs = {1000000, 2999997};  // the second: as many values as parseJson admits
constexpr long kWideEntries = 10000;
constexpr int kWideMembers = 290;

base::RunLoop& loop() { return base::RunLoop::main(); }

std::string bombAnswer(long count) {
  std::string text = R"({"errMsg":"","ad":[)";
  text.reserve(text.size() + 3 * static_cast<std::size_t>(count) + 2);
  for (long i = 0; i < count; ++i) text += i > 0 ? ",{}" : "{}";
  return text + "]}";
}

// `count` entries of kWideMembers members each: "id", "img" and the rest small numbers.
std::string wideAnswer(long count) {
  std::string text = R"({"errMsg":"","ad":[)";
  for (long i = 0; i < count; ++i) {
    if (i > 0) text += ',';
    text +=
        R"({"id":)" + std::to_string(i + 1) + R"(,"img":"http://img.test/fav/)" + std::to_string(i + 1) + R"(.png")";
    for (int m = 2; m < kWideMembers; ++m) text += ",\"m" + std::to_string(m) + "\":" + std::to_string(m);
    text += '}';
  }
  return text + "]}";
}

// A fresh environment, the client's settings and a service front answering the list with
// `answer`; then the screen in a window, with its answer handled and its grid laid out.
class World {
 public:
  explicit World(std::string answer) {
    base::Settings::set("signKey", "5A3C9E1F7B2D4086AC1E");
    base::Settings::set("serviceBaseUrl", "http://service.test");
    device::Device::facts().systemVersion = "7.1";
    Tool::SaveUID(base::Json("100001"));
    front_ = std::make_shared<service::InProcessTransport>();
    net::setTransport(front_);
    front_->scriptAlways("viewfavorite.action", service::Script::raw(200, "application/json", std::move(answer)));
    front_->scriptAlways("delfavorite.action", service::Script::json({{"errMsg", ""}}));
  }
  std::shared_ptr<MyFavoriteViewCtrl> openScreen() {
    window_ = ui::Window::make();
    auto screen = MyFavoriteViewCtrl::init();
    window_->setRootViewController(BaseNavCtrl::make(screen));
    window_->makeKeyAndVisible();
    loop().runUntilIdle();
    window_->layoutIfNeeded();
    return screen;
  }
  void closeScreen() {
    window_.reset();
    loop().fastForwardBy(5.0);
  }
  std::size_t sent(const std::string& endpoint) const { return front_->requestsTo(endpoint).size(); }

 private:
  testsupport::TestEnvironment env_;  // first made, last gone
  std::shared_ptr<service::InProcessTransport> front_;
  std::shared_ptr<ui::Window> window_;
};

// The child's side. Prints the peak's growth (KiB), the entries kept, the main thread's
// processor time (ms) and the deletions sent.
int measureBomb(const std::string& what, long count) {
  if (what != "empty" && what != "wide") return 2;
  World world(what == "wide" ? wideAnswer(count) : bombAnswer(count));
  const long before = benchpeak::startPeak();
  const double cpuStart = benchpeak::cpuMs();
  std::size_t kept = 0;
  {
    auto screen = world.openScreen();
    kept = screen->adArray().size();
    if (kept > 0) screen->deleteADWithADID(0);
    loop().runUntilIdle();
  }
  world.closeScreen();
  const double cpu = benchpeak::cpuMs() - cpuStart;
  std::printf("%ld %zu %.0f %zu\n", benchpeak::peakSince(before), kept, cpu, world.sent("delfavorite.action"));
  return 0;
}

// The answer of the first bomb handled on a screen, on the manual clock: the parse, the
// entries kept and the grid.
void BM_FavoriteBomb(benchmark::State& state) {
  const std::string answer = bombAnswer(state.range(0));
  for (auto _ : state) {
    World world(answer);
    benchmark::DoNotOptimize(world.openScreen()->adArray().size());
    world.closeScreen();
  }
}
BENCHMARK(BM_FavoriteBomb)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  base::setLogSink([](const std::string&) {});
  std::vector<std::pair<std::string, long>> runs;
  for (long n : kBombs) runs.emplace_back("empty", n);
  runs.emplace_back("wide", kWideEntries);
  return benchpeak::benchMain(
      argc, argv, measureBomb, runs, [](const std::string& what, long n, const std::vector<long>& out) {
        std::printf(
            "viewfavorite answer of %ld %s entries: peak %ld MiB, %ld entries kept, "
            "main thread %ld ms, %ld deletion sent\n",
            n, what == "wide" ? "290-member" : "empty", benchpeak::numberAt(out, 0) / 1024, benchpeak::numberAt(out, 1),
            benchpeak::numberAt(out, 2), benchpeak::numberAt(out, 3));
      });
}
