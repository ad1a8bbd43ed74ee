// The open-app answer with a bomb for its "uid", handled by each of its three senders: the home
// screen's start-up report, the exchange screen's report and the short report
// (Tool::RequestFirstUID). Two bombs, each as large as the JSON value budget admits:
//   list:   "uid" a list of 2,999,993 empty dictionaries "{}" (9 MB, 9 kB of gzip);
//   object: "uid" a dictionary of 2,800,000 members "<n>":[] (35 MB, 6.6 MB of gzip; an empty
//           list costs the most of the values the byte budget admits that many of).
// Each run is a fresh process (bench/peak.h): the growth of the peak from just before the
// report is sent until its answer has been handled (the answer text, made before, is not
// counted), whether the stored identifier stayed, and the main thread's processor time.
//
// Run: build/bench/open_app_bench   (a Release build; log lines are made but not printed)
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "account/main_exchange_view_ctrl.h"
#include "bench/peak.h"
#include "core/open_app_report.h"
#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/base/run_loop.h"
#include "platform/base/settings.h"
#include "platform/device/device.h"
#include "platform/net/transport.h"
#include "platform/ui/drawer_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "service/in_process_transport.h"
#include "shell/main_center_view_ctrl.h"
#include "tests/support/test_env.h"

namespace {

constexpr long kListEntries = 2999993;  // with the answer, its six members and the list: the value budget
constexpr long kObjectMembers = 2800000;

base::RunLoop& loop() { return base::RunLoop::main(); }

// An open-app answer whose "uid" is the bomb, with the values a real answer brings.
std::string bombAnswer(const std::string& shape, long count) {
  std::string text = R"({"errMsg":"","account":"demo","ip":"1.2.3.4","exchange":5,"total":7,"uid":)";
  text.reserve(text.size() + 14 * static_cast<std::size_t>(count) + 2);
  if (shape == "list") {
    text += '[';
    for (long i = 0; i < count; ++i) text += i > 0 ? ",{}" : "{}";
    text += ']';
  } else {
    text += '{';
    for (long i = 0; i < count; ++i) {
      if (i > 0) text += ',';
      text += '"' + std::to_string(i) + "\":[]";
    }
    text += '}';
  }
  return text + "}";
}

// Sends the report of `sender` ("home", "exchange", "short") and handles its answer.
void sendAndHandle(const std::string& sender) {
  if (sender == "home") {
    auto home = MainCenterViewCtrl::make();
    auto nav = ui::NavigationController::make(home);
    auto deck =
        ui::DrawerController::make(nav, std::make_shared<ui::ViewController>(), std::make_shared<ui::ViewController>());
    auto window = ui::Window::make();
    window->setRootViewController(deck);
    window->makeKeyAndVisible();  // the first load sends the report
    loop().runUntilIdle();
  } else if (sender == "exchange") {
    auto screen = MainExchangeViewCtrl::initWithNibName();
    screen->view();
    screen->RequestFirstUID();
    loop().runUntilIdle();
  } else {
    Tool::RequestFirstUID();
    loop().runUntilIdle();
  }
}

// The child's side. Prints the peak's growth (KiB), 1 when the answer was handled (its
// "exchange" stored) and the stored identifier stayed, and the main thread's processor time (ms).
int measure(const std::string& what, long count) {
  const auto dash = what.find('-');
  if (dash == std::string::npos) return 2;
  const std::string shape = what.substr(0, dash);
  const std::string sender = what.substr(dash + 1);
  std::string answer = bombAnswer(shape, count);
  const testsupport::TestEnvironment env;
  base::Settings::set("signKey", "5A3C9E1F7B2D4086AC1E");
  base::Settings::set("serviceBaseUrl", "http://service.test");
  device::Device::facts().systemVersion = "7.1";
  Tool::SaveVersion();
  Tool::SaveUID(base::Json("100001"));
  auto front = std::make_shared<service::InProcessTransport>();
  net::setTransport(front);
  front->scriptOnce("openapp.action", service::Script::raw(200, "application/json", std::move(answer)));
  front->scriptAlways("adlist.action", service::Script::json(base::Json::array()));
  const long before = benchpeak::startPeak();
  const double cpuStart = benchpeak::cpuMs();
  sendAndHandle(sender);
  const double cpu = benchpeak::cpuMs() - cpuStart;
  std::printf("%ld %d %.0f\n", benchpeak::peakSince(before),
              Tool::GetUID() == "100001" && Tool::GetExchange() == 5 ? 1 : 0, cpu);
  return 0;
}

// The short report's reading of a small real answer, for the time it takes.
void BM_OpenAppAnswer(benchmark::State& state) {
  const base::Json answer = {{"uid", "100001"},  {"account", "demo"}, {"ip", "1.2.3.4"},    {"exchange", 5},
                             {"total", 7},       {"donation", 3},     {"alipay", "a@b.cn"}, {"qq", "123"},
                             {"qqgroup", "999"}, {"redbag", 1}};
  const testsupport::TestEnvironment env;
  for (auto _ : state) benchmark::DoNotOptimize(OpenAppReport::storeAnswer(answer, OpenAppReport::kHomeScreen));
}
BENCHMARK(BM_OpenAppAnswer)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  base::setLogSink([](const std::string&) {});
  std::vector<std::pair<std::string, long>> runs;
  for (const char* sender : {"home", "exchange", "short"}) {
    runs.emplace_back(std::string("list-") + sender, kListEntries);
    runs.emplace_back(std::string("object-") + sender, kObjectMembers);
  }
  return benchpeak::benchMain(
      argc, argv, measure, runs, [](const std::string& what, long n, const std::vector<long>& out) {
        const bool list = what.rfind("list", 0) == 0;
        std::printf(
            "open-app answer, %s report, \"uid\" a %s of %ld %s: peak %ld MiB, stored "
            "uid %s, main thread %ld ms\n",
            what.substr(what.find('-') + 1).c_str(), list ? "list" : "dictionary", n,
            list ? "empty dictionaries" : "members", benchpeak::numberAt(out, 0) / 1024,
            benchpeak::numberAt(out, 1) == 1 ? "kept, the rest stored" : "CHANGED or nothing stored",
            benchpeak::numberAt(out, 2));
      });
}
