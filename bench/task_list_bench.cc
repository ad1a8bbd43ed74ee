// The task list's whole path against its floor, at 1,000, 10,000 and 50,000 tasks.
//
//   path:  the real TaskListViewCtrl pushed onto a navigation stack in a window, on the manual
//          clock, asking the in-process service front for its list (answered with a prepared
//          text), until its first screen of cells is laid out: the request, the JSON reading,
//          the records, the cache replaced and read back, the table and its visible cells.
//   floor: the same answer text read by nlohmann::json, its rows replaced in one SQLite
//          transaction in a file of the same table, and read back into plain rows.
//   scroll: the list scrolled to its end one row at a time, a layout pass and a loop turn per
//          step; the figure is the cost of one step.
//
// Path and floor run in turns, several times each; the figures are the least time of each
// (a shared machine only ever adds time). After the runs it prints, per size, path/floor, the
// cost per task, the scroll step, the
// peak memory of path and floor, and the icon requests per distinct icon URL; then the peak
// of the path with each flood answer and the tasks it kept; then the preference writes that
// one open-app answer of the home screen causes.
//
// Peak memory: each of path and floor runs once in a fresh process (this program run again
// with --measure=path|floor:N); the figure is the growth of ru_maxrss over the run, after the
// answer text is made (the text itself is the input of both and is not counted). A fresh
// process is needed: a forked or reused one would hand the run memory that earlier runs freed,
// which hides peaks. The same is measured for the path with flood answers (--measure=flood:N):
// N empty tasks "{}" (a few kB of gzip): a million, as many as the value budget admits, and as
// many as the answer cap holds (22 million).
//
// Preference writes: counted with inotify on the documents folder (the store is written by an
// atomic rename onto "UserDefaults.json"), from the moment the answer is due until it has
// been handled.
//
// Run: build/bench/task_list_bench   (a Release build; the sizes run a few seconds each)
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/peak.h"
#include "core/tool.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/run_loop.h"
#include "platform/base/settings.h"
#include "platform/device/device.h"
#include "platform/net/transport.h"
#include "platform/ui/drawer_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "service/endpoints_tasklist.h"
#include "service/in_process_transport.h"
#include "shell/main_center_view_ctrl.h"
#include "tasks/task_cache.h"
#include "tasks/task_list_view_ctrl.h"
#include "tests/support/test_env.h"

namespace {

constexpr const char* kSignKey = "5A3C9E1F7B2D4086AC1E";
constexpr const char* kIdfa = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
constexpr const char* kUid = "100001";
constexpr const char* kBase = "http://service.test";
constexpr int kIcons = 64;  // distinct icon URLs among the tasks, each on two rows in a row
const int kSizes[] = {1000, 10000, 50000};
const int kFloods[] = {1000000, 2999997, 22000000};  // the middle one: as many values as parseJson admits

const char* const kTextKeys[] = {"title", "payCon", "memo", "icoImg", "detailsUrl", "summary", "packageName"};
const char* const kNumberKeys[] = {"status",    "taskType",  "sort",      "recommend", "priceOut5",
                                   "priceOut4", "priceOut3", "priceOut2", "priceOut1", "priceIn5",
                                   "priceIn4",  "priceIn3",  "priceIn2",  "priceIn1",  "isSteps",
                                   "difficulty", "deviceIdType", "appByte"};

// ---- the answer ----

// A tasklist.action answer of `count` tasks, every key of a task record filled the way the
// service fills them: Chinese texts, absolute URLs, numbers. Made as text directly, so that
// making it holds nothing but the text.
std::string makeAnswer(int count) {
  static const char* const kTitles[] = {"下载并试玩《星河战记》", "注册拓币会员领积分", "每日签到送好礼",
                                        "体验理财应用新手任务", "关注公众号领取红包", "试玩三分钟即得奖励"};
  static const char* const kSummaries[] = {"安装后打开并注册账号，保持三分钟", "完成首次登录即可获得全部积分",
                                           "按步骤完成任务，积分实时到账", "仅限新用户，每台设备一次"};
  std::mt19937 random(7);
  std::string out;
  out.reserve(static_cast<std::size_t>(count) * 900 + 64);
  out += R"({"errMsg":"","tasks":[)";
  for (int i = 0; i < count; ++i) {
    const int id = 1000 + i;
    const std::string n = std::to_string(id);
    if (i > 0) out += ',';
    out += R"({"id":)" + n;
    out += R"(,"title":")" + std::string(kTitles[random() % 6]) + " " + n + '"';
    out += R"(,"payCon":"首次安装并打开应用，注册后保持在线三分钟，次日再次打开可获得追加奖励")";
    out += R"(,"memo":"渠道)" + std::to_string(random() % 40) + R"( 批次 2014-06")";
    out += R"(,"icoImg":")" + std::string(kBase) + "/dl/icons/i" + std::to_string((i / 2) % kIcons) + R"(.png")";
    out += R"(,"detailsUrl":")" + std::string(kBase) + "/task/detail.html?tid=" + n + R"(&from=list")";
    out += R"(,"summary":")" + std::string(kSummaries[random() % 4]) + '"';
    out += R"(,"packageName":"com.example.app)" + n + '"';
    out += R"(,"status":)" + std::to_string(i % 17 == 0 ? 2 : 1);
    out += R"(,"taskType":)" + std::to_string(1 + i % 3);
    out += R"(,"sort":)" + std::to_string(count - i);
    out += R"(,"recommend":)" + std::to_string(i % 5 == 0 ? 1 : 0);
    for (int p = 5; p >= 1; --p) out += R"(,"priceOut)" + std::to_string(p) + R"(":)" + std::to_string(random() % 300);
    for (int p = 5; p >= 1; --p) out += R"(,"priceIn)" + std::to_string(p) + R"(":)" + std::to_string(random() % 500);
    out += R"(,"isSteps":)" + std::to_string(i % 2);
    out += R"(,"difficulty":)" + std::to_string(1 + i % 5);
    out += R"(,"deviceIdType":)" + std::to_string(i % 3);
    out += R"(,"appByte":)" + std::to_string(5000000 + random() % 90000000);
    out += '}';
  }
  out += "]}";
  return out;
}

// A tasklist.action answer of `count` empty tasks.
std::string makeFlood(int count) {
  std::string out = R"({"errMsg":"","tasks":[)";
  out.reserve(out.size() + 3 * static_cast<std::size_t>(count) + 2);
  for (int i = 0; i < count; ++i) out += i > 0 ? ",{}" : "{}";
  out += "]}";
  return out;
}

// ---- the client's world ----

// A fresh environment (every global reset, a data folder, the manual clock), the client's
// settings and device facts, the service front with the task
// list's endpoint and static icons, and a window with a navigation stack.
class World {
 public:
  explicit World(const std::string& answer) {
    setUpClient();
    // The icons, served as static files.
    const auto root = env_.dataDir();
    const auto icons = root / "static" / "icons";
    std::filesystem::create_directories(icons);
    for (int k = 0; k < kIcons; ++k) {
      std::filesystem::copy_file(TUOBI_SOURCE_DIR "/service/dl/banner1.png", icons / ("i" + std::to_string(k) + ".png"));
    }
    base::Json state{{"signKey", kSignKey},
                     {"users", {{{"uid", kUid}, {"deviceId", kIdfa}}}},
                     {"tasks", base::Json::array()}};
    service_ = std::make_shared<service::Service>(std::move(state), root / "static");
    service::installTasklistEndpoints(*service_);
    front_ = std::make_shared<service::InProcessTransport>(service_);
    front_->scriptAlways("tasklist.action", service::Script::raw(200, "application/json; charset=utf-8", answer));
    net::setTransport(front_);
    Tool::SaveVersion();
    Tool::SaveUID(base::Json(kUid));

    window_ = ui::Window::make();
    nav_ = ui::NavigationController::make(std::make_shared<ui::ViewController>());
    window_->setRootViewController(nav_);
    window_->makeKeyAndVisible();
    loop().runUntilIdle();
  }
  ~World() {
    nav_.reset();
    window_.reset();
    loop().runUntilIdle();
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The client's settings and device facts, on top of a fresh environment.
  static void setUpClient() {
    base::Settings::set("signKey", kSignKey);
    base::Settings::set("serviceBaseUrl", kBase);
    base::Settings::set("productSite", "http://www.product.test");
    auto& facts = device::Device::facts();
    facts.systemVersion = "7.1";
    facts.advertisingIdentifier = kIdfa;
  }

  static base::RunLoop& loop() { return base::RunLoop::main(); }

  // Pushes a new task list and runs until its answer is handled (a retry after a failure stays
  // due) and its cells are laid out.
  std::shared_ptr<TaskListViewCtrl> pushList() {
    auto list = TaskListViewCtrl::initWithNibName();
    nav_->pushViewController(list, false);
    loop().runUntilIdle();
    window_->layoutIfNeeded();
    return list;
  }
  // The same, for an answer whose first screen of cells must be drawn.
  std::shared_ptr<TaskListViewCtrl> openList() {
    auto list = pushList();
    if (!list->tableView || list->tableView->visibleCells().empty()) {
      std::fprintf(stderr, "task list: no rows drawn\n");
      std::abort();
    }
    return list;
  }
  // Takes the list off the stack and lets its timers run out.
  void closeList() {
    nav_->popViewControllerAnimated(false);
    loop().fastForwardBy(3.0);
  }

  // Icon requests: total, distinct URLs, most requests of one URL.
  struct IconCount {
    std::size_t total = 0, distinct = 0, most = 0;
  };
  IconCount iconRequests() const {
    std::map<std::string, std::size_t> per;
    for (const auto& r : front_->requests()) {
      if (r.endpoint.rfind("icons/", 0) == 0) ++per[r.endpoint];
    }
    IconCount c;
    c.distinct = per.size();
    for (const auto& [url, n] : per) {
      c.total += n;
      c.most = std::max(c.most, n);
    }
    return c;
  }

  ui::Window& window() { return *window_; }

 private:
  testsupport::TestEnvironment env_;  // first made, last gone: every global fresh, a data folder
  std::shared_ptr<service::Service> service_;
  std::shared_ptr<service::InProcessTransport> front_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<ui::NavigationController> nav_;
};

// ---- the floor ----

struct FloorRow {
  std::int64_t idNum = 0;
  std::int64_t numbers[18] = {};
  std::optional<std::string> texts[7];
};

void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "floor: %s: %s\n", what, sqlite3_errmsg(db));
    std::abort();
  }
}

// Reads the answer, replaces the rows in one transaction and reads them back.
std::vector<FloorRow> runFloor(const std::string& text, const std::filesystem::path& file) {
  const auto answer = nlohmann::json::parse(text);
  const auto& tasks = answer.at("tasks");
  sqlite3* db = nullptr;
  check(sqlite3_open(file.c_str(), &db), db, "open");
  check(sqlite3_exec(db, TaskCache::kCreateSql, nullptr, nullptr, nullptr), db, "create");
  check(sqlite3_exec(db, "BEGIN IMMEDIATE; DELETE FROM ListModel", nullptr, nullptr, nullptr), db, "delete");
  std::string names = "idNum", marks = "?";
  for (const char* k : kTextKeys) names += std::string(", ") + k, marks += ", ?";
  for (const char* k : kNumberKeys) names += std::string(", ") + k, marks += ", ?";
  const std::string insertSql = "INSERT INTO ListModel (" + names + ") VALUES (" + marks + ")";
  sqlite3_stmt* insert = nullptr;
  check(sqlite3_prepare_v2(db, insertSql.c_str(), -1, &insert, nullptr), db, "prepare");
  auto integer = [](const nlohmann::json& task, const char* key) -> int {
    auto it = task.find(key);
    return it != task.end() && it->is_number() ? it->get<int>() : 0;
  };
  for (const auto& task : tasks) {
    sqlite3_reset(insert);
    sqlite3_bind_int(insert, 1, integer(task, "id"));
    int index = 2;
    for (const char* k : kTextKeys) {
      auto it = task.find(k);
      if (it != task.end() && it->is_string()) {
        const auto& s = it->get_ref<const std::string&>();
        sqlite3_bind_text64(insert, index++, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
      } else {
        sqlite3_bind_null(insert, index++);
      }
    }
    for (const char* k : kNumberKeys) sqlite3_bind_int(insert, index++, integer(task, k));
    check(sqlite3_step(insert), db, "insert");
  }
  sqlite3_finalize(insert);
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");

  std::vector<FloorRow> rows;
  sqlite3_stmt* query = nullptr;
  const std::string selectSql = "SELECT " + names + " FROM ListModel";
  check(sqlite3_prepare_v2(db, selectSql.c_str(), -1, &query, nullptr), db, "select");
  while (sqlite3_step(query) == SQLITE_ROW) {
    FloorRow& row = rows.emplace_back();
    row.idNum = sqlite3_column_int(query, 0);
    for (int t = 0; t < 7; ++t) {
      if (sqlite3_column_type(query, 1 + t) == SQLITE_NULL) continue;
      row.texts[t].emplace(reinterpret_cast<const char*>(sqlite3_column_text(query, 1 + t)),
                           static_cast<std::size_t>(sqlite3_column_bytes(query, 1 + t)));
    }
    for (int k = 0; k < 18; ++k) row.numbers[k] = sqlite3_column_int(query, 8 + k);
  }
  sqlite3_finalize(query);
  sqlite3_close(db);
  return rows;
}

// ---- results ----

struct Figures {
  double pathMs = 0, floorMs = 0, stepUs = 0;        // wall time
  double pathCpuMs = 0, floorCpuMs = 0, stepCpuUs = 0;  // processor time of this thread
  long pathPeakKb = -1, floorPeakKb = -1;
  World::IconCount icons;
};
std::map<int, Figures>& figures() {
  static std::map<int, Figures> f;
  return f;
}

// A flood answer's path: its peak, the tasks the list kept and the answer's size (-1 when not
// measured).
struct Flood {
  long peakKb = -1, kept = -1, bytes = -1;
};
std::map<int, Flood>& floods() {
  static std::map<int, Flood> f;
  return f;
}

const std::string& answerOf(int count) {
  static std::map<int, std::string> answers;
  auto& a = answers[count];
  if (a.empty()) a = makeAnswer(count);
  return a;
}

double millis(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Processor time of this thread, in milliseconds: the wall time less the waits (the file
// system's syncs of the SQLite commits, which on a shared machine vary the most).
// Wall and processor time of one measured stretch.
struct Stopwatch {
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  double cpu = benchpeak::cpuMs();
  void addTo(double& wallMs, double& cpuTotalMs) const {
    wallMs += millis(std::chrono::steady_clock::now() - wall);
    cpuTotalMs += benchpeak::cpuMs() - cpu;
  }
};

// ---- benchmarks ----

// One iteration runs the floor and the path once each, alternating which goes first; the
// figures are the least time of each over the iterations. Both sides see the same spells of a
// busy machine, and the least time is the one least disturbed by it.
void BM_TaskListPathAndFloor(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string& answer = answerOf(count);
  World world(answer);
  const testsupport::TempDir folder;
  constexpr double kNone = 1e300;
  double pathMs = kNone, pathCpuMs = kNone, floorMs = kNone, floorCpuMs = kNone;
  auto keepLeast = [](double wall, double cpu, double& leastWall, double& leastCpu) {
    leastWall = std::min(leastWall, wall);
    leastCpu = std::min(leastCpu, cpu);
  };
  auto runPath = [&] {
    double wall = 0, cpu = 0;
    const Stopwatch watch;
    auto list = world.openList();
    watch.addTo(wall, cpu);
    keepLeast(wall, cpu, pathMs, pathCpuMs);
    list.reset();
    world.closeList();
  };
  auto runFloorOnce = [&] {
    double wall = 0, cpu = 0;
    const Stopwatch watch;
    auto rows = runFloor(answer, folder.path() / "ListModelRecord.sqlite");
    benchmark::DoNotOptimize(rows.data());
    watch.addTo(wall, cpu);
    keepLeast(wall, cpu, floorMs, floorCpuMs);
  };
  std::int64_t turn = 0;
  for (auto _ : state) {
    if (turn++ % 2 == 0) {
      runFloorOnce();
      runPath();
    } else {
      runPath();
      runFloorOnce();
    }
  }
  Figures& f = figures()[count];
  f.pathMs = pathMs;
  f.pathCpuMs = pathCpuMs;
  f.floorMs = floorMs;
  f.floorCpuMs = floorCpuMs;
  state.counters["path_ms"] = benchmark::Counter(pathMs);
  state.counters["floor_ms"] = benchmark::Counter(floorMs);
  state.counters["ratio"] = benchmark::Counter(pathMs / floorMs);
}

// The list scrolled from its top to its end one row at a time; each step a layout pass and a
// turn of the loop (icons arriving).
void BM_TaskListScroll(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  World world(answerOf(count));
  auto list = world.openList();
  ui::TableView& table = *list->tableView;
  const double top = -TaskListViewCtrl::kRowHeight + 1;  // above the first row: the inset
  const double end = count * TaskListViewCtrl::kRowHeight - table.bounds().height();
  double totalMs = 0, cpu = 0;
  std::int64_t steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    table.setContentOffset(ui::Point(0, top));
    world.window().layoutIfNeeded();
    World::loop().runUntilIdle();
    state.ResumeTiming();
    const Stopwatch watch;
    for (double y = 0; y <= end; y += TaskListViewCtrl::kRowHeight) {
      table.setContentOffset(ui::Point(0, y));
      world.window().layoutIfNeeded();
      World::loop().runUntilIdle();
      ++steps;
    }
    watch.addTo(totalMs, cpu);
  }
  figures()[count].stepUs = 1000.0 * totalMs / static_cast<double>(steps);
  figures()[count].stepCpuUs = 1000.0 * cpu / static_cast<double>(steps);
  figures()[count].icons = world.iconRequests();
  state.counters["us_per_step"] = benchmark::Counter(figures()[count].stepUs);
  list.reset();
  world.closeList();
}

// The path's parts on their own, processor time in ms per run (counters): reading the answer
// text, the log text of the whole answer, the records (taking their values out of its "tasks",
// as the list does), the cache replaced, the cache read back, and freeing the answer and both sets of
// records.
void BM_TaskListParts(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string& text = answerOf(count);
  const testsupport::TestEnvironment env;  // the task cache in a fresh data folder
  std::map<std::string, double> parts;
  for (auto _ : state) {
    double wall = 0;
    Stopwatch w1;
    base::Value answer = base::parseJson(text);
    w1.addTo(wall, parts["parse"]);
    Stopwatch w2;
    benchmark::DoNotOptimize(base::describe(answer).str().size());
    w2.addTo(wall, parts["log_text"]);
    base::Json* tasks = answer ? base::findValue(*answer, "tasks") : nullptr;
    if (tasks == nullptr) std::abort();
    Stopwatch w3;
    std::vector<std::shared_ptr<ListModel>> records;
    records.reserve(tasks->size());
    for (auto& entry : *tasks) records.push_back(BaseModel::initWithContent<ListModel>(std::move(entry)));
    w3.addTo(wall, parts["records"]);
    Stopwatch w4;
    (void)TaskCache::insertListModel(records);
    w4.addTo(wall, parts["cache_replace"]);
    Stopwatch w5;
    auto back = TaskCache::fetchAllListModelFromLocal();
    w5.addTo(wall, parts["cache_read"]);
    if (back.size() != records.size()) std::abort();
    Stopwatch w6;
    answer.reset();
    w6.addTo(wall, parts["free_answer"]);
    Stopwatch w7;
    records.clear();
    back.clear();
    w7.addTo(wall, parts["free_records"]);
  }
  for (const auto& [name, ms] : parts) state.counters[name] = ms / static_cast<double>(state.iterations());
}

void registerBenchmarks() {
  for (int n : kSizes) {
    const int repeats = n >= 50000 ? 1 : n >= 10000 ? 3 : 10;
    benchmark::RegisterBenchmark("TaskList/path_floor", BM_TaskListPathAndFloor)
        ->Arg(n)
        ->Iterations(n >= 50000 ? 5 : n >= 10000 ? 7 : 15)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TaskList/parts", BM_TaskListParts)->Arg(n)->Iterations(repeats);
    benchmark::RegisterBenchmark("TaskList/scroll", BM_TaskListScroll)
        ->Arg(n)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
}

// ---- peak memory, in a fresh process (bench/peak.h) ----

using benchpeak::maxRssKb;
using benchpeak::measureInChild;
using benchpeak::numberAt;

// The child's side: runs the path or the floor once and prints the growth of its peak (for a
// flood, then the tasks the list kept and the answer's size).
int measureChild(const std::string& what, int count) {
  const std::string answer = what == "flood" ? makeFlood(count) : makeAnswer(count);
  if (what == "flood") {
    World world(answer);
    const long before = maxRssKb();
    auto list = world.pushList();
    std::printf("%ld %zu %zu\n", maxRssKb() - before, list->listMutArr().size(), answer.size());
  } else if (what == "path") {
    World world(answer);
    const long before = maxRssKb();
    auto list = world.openList();
    std::printf("%ld\n", maxRssKb() - before);
  } else {
    const testsupport::TempDir folder;
    const long before = maxRssKb();
    auto rows = runFloor(answer, folder.path() / "ListModelRecord.sqlite");
    benchmark::DoNotOptimize(rows.data());
    std::printf("%ld\n", maxRssKb() - before);
  }
  return 0;
}

// ---- preference writes of one open-app answer ----

int openAppPreferenceWrites() {
  const testsupport::TestEnvironment env;
  World::setUpClient();
  auto front = std::make_shared<service::InProcessTransport>();
  net::setTransport(front);
  Tool::SaveVersion();
  Tool::SaveUID(base::Json(kUid));
  const base::Json answer{{"errMsg", ""},      {"uid", kUid},        {"account", "138****0000"},
                          {"ip", "10.1.2.3"},  {"exchange", 120},    {"total", 5600},
                          {"donation", 30},    {"alipay", "a@b.cn"}, {"qq", "12345"},
                          {"qqgroup", "6789"}, {"redbag", 0}};
  front->scriptAlways("openapp.action", service::Script::json(answer, 1.0));
  front->scriptAlways("adlist.action", service::Script::json(base::Json::array()));
  std::filesystem::create_directories(base::Files::documentsDir());

  auto home = MainCenterViewCtrl::make();
  auto nav = ui::NavigationController::make(home);
  auto deck = ui::DrawerController::make(nav, std::make_shared<ui::ViewController>(),
                                         std::make_shared<ui::ViewController>());
  auto window = ui::Window::make();
  window->setRootViewController(deck);
  window->makeKeyAndVisible();
  base::RunLoop::main().runUntilIdle();  // the report is out; its answer is due in 1.0 s

  const int watch = ::inotify_init1(IN_NONBLOCK);
  ::inotify_add_watch(watch, base::Files::documentsDir().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
  base::RunLoop::main().fastForwardBy(1.0);
  int writes = 0;
  alignas(inotify_event) char buf[4096];
  ssize_t n;
  while ((n = ::read(watch, buf, sizeof buf)) > 0) {
    for (char* p = buf; p < buf + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(p);
      if (event->len > 0 && std::strcmp(event->name, "UserDefaults.json") == 0) ++writes;
      p += sizeof(inotify_event) + event->len;
    }
  }
  ::close(watch);

  window.reset();
  deck.reset();
  nav.reset();
  home.reset();
  base::RunLoop::main().runUntilIdle();
  return writes;
}

void printSummary() {
  std::printf("\nLeast time of a run, wall (processor time of the thread); peak = growth of ru_maxrss over one run\n");
  std::printf("%-6s %-19s %-19s %-12s %-10s %-10s %-17s %-10s %-10s %-6s %s\n", "tasks", "path ms", "floor ms",
              "ratio", "path us/t", "floor us/t", "scroll us/step", "path peak", "floor peak", "ratio",
              "icon requests");
  for (int n : kSizes) {
    const Figures& f = figures()[n];
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf(
        "%-6d %8.1f (%7.1f)  %8.1f (%7.1f)  %4.2f (%4.2f)  %-10.1f %-10.1f %7.1f (%6.1f)  %6ld MiB %6ld MiB %-6.2f %zu over %zu "
        "URLs, at most %zu per URL\n",
        n, f.pathMs, f.pathCpuMs, f.floorMs, f.floorCpuMs, ratio(f.pathMs, f.floorMs), ratio(f.pathCpuMs, f.floorCpuMs),
        1000.0 * f.pathMs / n, 1000.0 * f.floorMs / n, f.stepUs, f.stepCpuUs, f.pathPeakKb / 1024, f.floorPeakKb / 1024,
        ratio(double(f.pathPeakKb), double(f.floorPeakKb)), f.icons.total, f.icons.distinct, f.icons.most);
  }
  const Figures& small = figures()[kSizes[0]];
  const Figures& large = figures()[kSizes[2]];
  if (small.stepUs > 0 && large.stepUs > 0) {
    std::printf("scroll step at %d over at %d: %.2f (processor time %.2f)\n", kSizes[2], kSizes[0],
                large.stepUs / small.stepUs, large.stepCpuUs / small.stepCpuUs);
  }
  for (const auto& [n, flood] : floods()) {
    std::printf("flood answer of %d empty tasks (%.1f MiB): path peak %ld MiB, %ld tasks kept\n", n,
                static_cast<double>(flood.bytes) / (1 << 20), flood.peakKb / 1024, flood.kept);
  }
  std::printf("preference writes caused by one open-app answer of the home screen: %d\n", openAppPreferenceWrites());
}

}  // namespace

int main(int argc, char** argv) {
  // Log lines go nowhere: their making is part of the cost, their printing is not.
  base::setLogSink([](const std::string&) {});
  // --no_memory: skip the peak-memory runs (their own flag, taken out before the library's).
  bool memory = true;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (const auto measure = benchpeak::measureArgument(arg)) {
      return measureChild(measure->first, static_cast<int>(measure->second));
    }
    if (arg == "--no_memory") {
      memory = false;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  for (int n : memory ? std::vector<int>(std::begin(kSizes), std::end(kSizes)) : std::vector<int>{}) {
    figures()[n].pathPeakKb = numberAt(measureInChild("path", n), 0);
    figures()[n].floorPeakKb = numberAt(measureInChild("floor", n), 0);
  }
  for (int n : memory ? std::vector<int>(std::begin(kFloods), std::end(kFloods)) : std::vector<int>{}) {
    const std::vector<long> out = measureInChild("flood", n);
    floods()[n] = {numberAt(out, 0), numberAt(out, 1), numberAt(out, 2)};
  }
  registerBenchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printSummary();
  return 0;
}
