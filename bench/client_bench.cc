// Hot paths of the client: building and signing a request, encoding its form, reading
// answers and the .strings dictionary, reading UTF-8, and writing a preference (one atomic file
// write).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/request.h"
#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/settings.h"
#include "platform/base/strings_file.h"
#include "platform/base/user_defaults.h"
#include "platform/base/utf8.h"
#include "platform/net/http_client.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/render.h"

namespace {

net::Fields openAppFields() {
  return {{"uid", "10086"},       {"deviceId", "0F6A2C1E-3B4D-4E5F-8A9B-0C1D2E3F4A5B"},
          {"tstamp", "1700000000"}, {"member", "0"},
          {"channelId", "10000"},   {"province", "%E5%B9%BF%E4%B8%9C%E7%9C%81"},
          {"platType", "2"},        {"version", "1.211"},
          {"city", "%E6%B7%B1%E5%9C%B3%E5%B8%82"},
          {"wifiName", "Office%20WiFi"}, {"wifiMac", "a4%3A56%3A02%3A11%3A22%3A33"},
          {"sign", "0123456789abcdef0123456789abcdef"},
          {"clientId", "21"},       {"os", "ios"},
          {"deviceType", "iPhone"}, {"osVersion", "7.1"}};
}

void BM_EncodeOpenAppForm(benchmark::State& state) {
  const auto fields = openAppFields();
  for (auto _ : state) benchmark::DoNotOptimize(net::encodeForm(fields));
}
BENCHMARK(BM_EncodeOpenAppForm);

void BM_SignRequest(benchmark::State& state) {
  base::Settings::set("signKey", "5A3C9E1F7B2D4086AC1E");
  for (auto _ : state)
    benchmark::DoNotOptimize(ServiceRequest::sign({"10086", "0F6A2C1E-3B4D-4E5F-8A9B-0C1D2E3F4A5B", "0", "10000", "2",
                                                   "1.211", "1700000000"}));
}
BENCHMARK(BM_SignRequest);

void BM_ParseTaskListAnswer(benchmark::State& state) {
  base::Json tasks = base::Json::array();
  for (int i = 0; i < state.range(0); ++i)
    tasks.push_back({{"id", i}, {"title", "任务" + std::to_string(i)}, {"taskType", 1}, {"priceOut1", 100},
                     {"summary", "下载并打开应用"}, {"icoImg", "http://127.0.0.1/dl/icon.png"}});
  const std::string text = base::Json{{"tasks", tasks}}.dump();
  for (auto _ : state) benchmark::DoNotOptimize(base::parseJson(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseTaskListAnswer)->Arg(10)->Arg(200);

void BM_ParseStrings(benchmark::State& state) {
  std::string text = "/* text dictionary */\n";
  for (int i = 0; i < 500; ++i) text += "\"key" + std::to_string(i) + "\" = \"值 " + std::to_string(i) + "\\n\";\n";
  for (auto _ : state) benchmark::DoNotOptimize(base::parseStrings(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseStrings);

void BM_SavePreference(benchmark::State& state) {
  const auto root = std::filesystem::temp_directory_path() / "tuobi-bench-defaults";
  base::Files::setDataRoot(root);
  base::UserDefaults::resetStandard();
  for (int i = 0; i < 20; ++i) base::UserDefaults::standard().setObject("k" + std::to_string(i), base::Json("v"));
  std::int64_t n = 0;
  for (auto _ : state) base::UserDefaults::standard().setInteger("exchange", ++n);
  base::UserDefaults::resetStandard();
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_SavePreference);

}  // namespace

// The UTF-8 unit's walks over a text of 64 KiB: ASCII (a task's addresses and package names),
// mixed (Chinese with ASCII, as a task's title and explanations), and short texts of 40 bytes
// as the task cache checks each text cell it reads.
std::string utf8Text(int kind, std::size_t bytes) {
  const std::string piece = kind == 0 ? "http://img.example.com/icon/0042.png?v=7&" : "完成任务 Get 100 拓币, ";
  std::string text;
  while (text.size() + piece.size() <= bytes) text += piece;
  return text + std::string(bytes - text.size(), 'x');
}

void BM_Utf8IsValid(benchmark::State& state) {
  const std::string text = utf8Text(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(base::isValidUtf8(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Utf8IsValid)
    ->ArgNames({"mixed", "bytes"})
    ->Args({0, 40})
    ->Args({0, 65536})
    ->Args({1, 40})
    ->Args({1, 65536});

void BM_Utf8Lengths(benchmark::State& state) {
  const std::string text = utf8Text(static_cast<int>(state.range(0)), 65536);
  for (auto _ : state) {
    benchmark::DoNotOptimize(base::utf16Length(text));
    benchmark::DoNotOptimize(base::codePointCount(text));
    benchmark::DoNotOptimize(base::utf8PrefixLength(text, text.size() - 1));
  }
  state.SetBytesProcessed(3 * static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Utf8Lengths)->ArgName("mixed")->Arg(0)->Arg(1);

// The screen text the driver prints after every command: a window of N labels in a column
// under a navigation bar, which hides the ones scrolled under it. With `opaque` each label has
// an opaque background, so it also hides the ones drawn before it in its place (80 places, a
// label every 10 points): the lines are cut by the opaque views over them too.
void renderColumn(benchmark::State& state, bool opaque) {
  const auto window = ui::make<ui::View>(ui::Rect(0, 0, 320, 568));
  const auto content = ui::make<ui::View>(ui::Rect(0, 0, 320, 568));
  window->addSubview(content);
  for (int i = 0; i < state.range(0); ++i) {
    auto label = ui::make<ui::Label>(ui::Rect(0, -200 + (i % 80) * 10, 320, 10));
    label->setText("row " + std::to_string(i));
    if (opaque) label->setBackgroundColor(ui::Color::white());
    content->addSubview(label);
  }
  window->addSubview(std::make_shared<ui::NavigationBar>());
  for (auto _ : state) benchmark::DoNotOptimize(ui::renderLines(*window));
  state.SetComplexityN(state.range(0));
}
void BM_RenderLines(benchmark::State& state) { renderColumn(state, false); }
void BM_RenderLinesOpaque(benchmark::State& state) { renderColumn(state, true); }
BENCHMARK(BM_RenderLines)->Arg(100)->Arg(1000)->Arg(4000)->Complexity();
BENCHMARK(BM_RenderLinesOpaque)->Arg(100)->Arg(1000)->Arg(4000)->Complexity();

// N labels in 40 rows, then N opaque views stacked on one place below them: each line is checked
// against the covers drawn after it, and a cover inside one drawn later is left out, so the
// stack costs one cover, not N (without that, 4,000 of each took 119 ms, with it 1.2 ms).
void BM_RenderLinesStacked(benchmark::State& state) {
  const auto window = ui::make<ui::View>(ui::Rect(0, 0, 320, 568));
  for (int i = 0; i < state.range(0); ++i) {
    auto label = ui::make<ui::Label>(ui::Rect(0, 70 + (i % 40) * 5, 320, 5));
    label->setText("row " + std::to_string(i));
    window->addSubview(label);
  }
  for (int i = 0; i < state.range(0); ++i) {
    auto card = ui::make<ui::Label>(ui::Rect(0, 400, 320, 30));
    card->setText("card " + std::to_string(i));
    card->setBackgroundColor(ui::Color::white());
    window->addSubview(card);
  }
  for (auto _ : state) benchmark::DoNotOptimize(ui::renderLines(*window));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RenderLinesStacked)->Arg(100)->Arg(1000)->Arg(4000)->Complexity();

BENCHMARK_MAIN();
