// What JSON texts at the reader's budgets become: for each shape that would take the most
// memory per value, as many values as parseJson admits, parsed once in a fresh process
// (bench/peak.h), and bad tokens as long as the budget admits and past it. Printed per shape:
// the text's size, whether it was admitted (else the length of the error), and the growth of
// the peak over the parse (the text, made before, is not counted). Every shape, admitted or
// refused, must stay below 500 MB (base::kMaxJsonBytes). Also the time to parse the largest
// task list kept and to refuse the costliest shape.
//
// Run: build/bench/json_bench   (a Release build)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/peak.h"
#include "platform/base/json.h"

namespace {

struct Shape {
  const char* name;
  const char* what;
  long count;
};

// At the edge of the budgets: each count is the most that parseJson admits of its shape, but
// the shapes marked refused. The bad tokens are refused by the parser (the longest it is handed)
// or before it (a token past the budget, a text never closed).
const Shape kShapes[] = {
    {"members16", "one object of members with keys of 16 bytes, each 0", 2777776},
    {"short8", "one object of members with keys of 8 bytes, each \"\"", 2777776},
    {"short15", "one object of members with keys of 15 bytes, each \"\"", 2777776},
    {"nested10", "an array of objects of 10 members (keys 3 bytes, \"\")", 2577310},
    {"objects10", "an object of objects of 10 members (keys 3 bytes, \"\")", 2499990},
    {"memberobjects", "one object of members with keys of 8 bytes, each {}", 1499999},
    {"objects", "an array of {}", 2999999},
    {"arrays", "an array of []", 2999999},
    {"texts16", "an array of texts of 16 bytes", 2777776},
    {"zeros", "an array of 0", 2999999},
    {"text", "one text of N bytes", 39999992},
    {"tasks", "a task list of N tasks with every key filled", 100000},
    {"keys17", "one object of members with keys of 17 bytes, each 0 (refused)", 2999999},
    {"badnumber", "a number of N digits past a double (refused)", 44444435},
    {"badtext", "a text of N bytes ending on a control character (refused)", 39999983},
    {"badnumber64", "a number of 64 MiB digits (refused)", 64L << 20},
    {"unclosed64", "a text of 64 MiB never closed (refused)", 64L << 20},
};

// `count` times `item(i)`, separated by commas, between `open` and `close`.
template <typename F>
std::string joined(const char* open, long count, F&& item, const char* close) {
  std::string text = open;
  for (long i = 0; i < count; ++i) {
    if (i > 0) text += ',';
    text += item(i);
  }
  return text + close;
}

std::string task(long i) {
  const std::string text40(40, 't');
  std::string t = R"({"id":)" + std::to_string(1000 + i);
  for (const char* key : {"title", "payCon", "memo", "icoImg", "detailsUrl", "summary", "packageName"}) {
    t += std::string(",\"") + key + "\":\"" + text40 + "\"";
  }
  for (const char* key : {"status", "taskType", "sort", "recommend", "priceOut5", "priceOut4", "priceOut3", "priceOut2",
                          "priceOut1", "priceIn5", "priceIn4", "priceIn3", "priceIn2", "priceIn1", "isSteps",
                          "difficulty", "deviceIdType", "appByte"}) {
    t += std::string(",\"") + key + "\":" + std::to_string(i % 1000);
  }
  return t + "}";
}

std::string makeText(const std::string& shape, long n) {
  auto keyOf = [](long i, long digits) {
    std::string d = std::to_string(i);
    return "\"k" + std::string(static_cast<std::size_t>(digits) - d.size(), '0') + d + "\"";
  };
  if (shape == "members16") return joined("{", n, [&](long i) { return keyOf(i, 15) + ":0"; }, "}");
  if (shape == "memberobjects") return joined("{", n, [&](long i) { return keyOf(i, 7) + ":{}"; }, "}");
  if (shape == "objects") return joined("[", n, [](long) { return std::string("{}"); }, "]");
  if (shape == "arrays") return joined("[", n, [](long) { return std::string("[]"); }, "]");
  if (shape == "texts16") return joined("[", n, [](long) { return std::string("\"0123456789abcdef\""); }, "]");
  if (shape == "zeros") return joined("[", n, [](long) { return std::string("0"); }, "]");
  if (shape == "text") return "\"" + std::string(static_cast<std::size_t>(n), 'x') + "\"";
  if (shape == "tasks") return R"({"errMsg":"","tasks":)" + joined("[", n, task, "]") + "}";
  if (shape == "keys17") return joined("{", n, [&](long i) { return keyOf(i, 16) + ":0"; }, "}");
  if (shape == "short8") return joined("{", n, [&](long i) { return keyOf(i, 7) + ":\"\""; }, "}");
  if (shape == "short15") return joined("{", n, [&](long i) { return keyOf(i, 14) + ":\"\""; }, "}");
  auto tenMembers = [&](long) { return joined("{", 10, [&](long i) { return keyOf(i, 2) + ":\"\""; }, "}"); };
  if (shape == "nested10") return joined("[", n / 10, tenMembers, "]");
  if (shape == "objects10") {
    return joined("{", n / 10, [&](long j) { return keyOf(j, 7) + ":" + tenMembers(j); }, "}");
  }
  const std::string token(static_cast<std::size_t>(n), shape == "badnumber" || shape == "badnumber64" ? '1' : 'a');
  if (shape == "badnumber" || shape == "badnumber64") return "[" + token + "]";
  if (shape == "badtext") return "[\"" + token + "\x01\"]";
  if (shape == "unclosed64") return "[\"" + token;
  return {};
}

// The child's side: prints the peak's growth (KiB), 1 when admitted, the text's size and the
// error's.
int measureShape(const std::string& shape, long n) {
  const std::string text = makeText(shape, n);
  std::string error;
  const long before = benchpeak::startPeak();
  const base::Value value = base::parseJson(text, &error);
  std::printf("%ld %d %zu %zu\n", benchpeak::peakSince(before), value.has_value() ? 1 : 0, text.size(), error.size());
  return 0;
}

void BM_ParseLargestTaskList(benchmark::State& state) {
  const std::string text = makeText("tasks", 100000);
  for (auto _ : state) benchmark::DoNotOptimize(base::parseJson(text).has_value());
}
BENCHMARK(BM_ParseLargestTaskList)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RefuseCostliestShape(benchmark::State& state) {
  const std::string text = makeText("keys17", 2999999);
  for (auto _ : state) benchmark::DoNotOptimize(base::parseJson(text).has_value());
}
BENCHMARK(BM_RefuseCostliestShape)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<std::string, long>> runs;
  for (const Shape& s : kShapes) runs.emplace_back(s.name, s.count);
  return benchpeak::benchMain(argc, argv, measureShape, runs,
                              [](const std::string& name, long n, const std::vector<long>& out) {
                                if (name == kShapes[0].name) {
                                  std::printf("\nparseJson at its budgets (%zu values, %zu bytes); peak = growth of "
                                              "the peak resident size over the parse\n",
                                              base::kMaxJsonValues, base::kMaxJsonBytes);
                                }
                                const char* what = "";
                                for (const Shape& s : kShapes) {
                                  if (name == s.name) what = s.what;
                                }
                                std::printf("%-64s N = %9ld  text %6.1f MB  %-8s  peak %5ld MB", what, n,
                                            static_cast<double>(benchpeak::numberAt(out, 2)) / 1e6,
                                            benchpeak::numberAt(out, 1) == 1 ? "admitted" : "refused",
                                            benchpeak::numberAt(out, 0) * 1024 / 1000000);
                                if (benchpeak::numberAt(out, 1) != 1) {
                                  std::printf("  error %ld bytes", benchpeak::numberAt(out, 3));
                                }
                                std::printf("\n");
                              });
}
