// The whole client's peak memory for answers that bring one huge value where a record or a
// screen keeps a value, each sent through the handler that receives it, in a fresh process
// (bench/peak.h). The answer comes as gzip from a server on a loopback port, run in a process of
// its own that makes it (so nothing of the server counts), to the real transport; the client's
// peak is its whole resident size at its highest while the answer arrives, is read, logged and
// handled (the body, its parse, its log lines and what the handler keeps), counted from just
// before the request.
//
// The places (where the value goes) and the handler that receives it:
//   quiz.size, quiz.stype, quiz.merchant, quiz.merchant.title   the quiz's question answer
//   banner.title      the home screen's banner list (one banner), by the home chain
//   banner.title*13   the same asked again at each of 13 returns home (each waited for until one
//                     more answer has been handled; a refused answer is also asked again 2 s
//                     later, as any failed banner request is, so more answers may arrive)
//   favourite.title   the favourites' list (one entry)
//   task.title        the task list (one task), kept in the task cache
//   inviter.errMsg    the inviter code's answer
//   openapp.uid       the home screen's open-app report
// The shapes of the value:
//   members2777760  an object of 2,777,760 members with keys of 15 bytes (about 7 MB of gzip)
//   list3000000     a list of 3,000,000 {} (more values than the reader admits)
//   text39MB        a text of 39,000,000 bytes
//   members1024     an object of 1,024 members, the most one object may hold
//   text1MiB        a text of 1,048,576 bytes, the longest token
//   objects1024     a list of 2,900 objects of 1,024 members (the most members the value
//                   budget admits in objects at their bound)
//   emptyObjects    a list of 2,999,980 {} (the value budget)
//   texts16         a list of 2,777,000 texts of 16 bytes (the byte budget)
// Printed per run: the place, the shape, whether the JSON reader refuses the answer or reads it
// (and the handler gets it), the peak of the whole process, its resident size before the request
// and at the end (MiB), the longest log line (bytes), the answer's size as sent (gzip) and as
// read, and how many answers of the place's endpoint were handled.
//
// Run: build/bench/kept_values_bench   (a Release build; log lines are made but not printed)
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "account/my_favorite_view_ctrl.h"
#include "app/base_nav_ctrl.h"
#include "bench/loopback.h"
#include "bench/peak.h"
#include "core/list_model.h"
#include "core/tool.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/run_loop.h"
#include "platform/base/settings.h"
#include "platform/device/device.h"
#include "platform/net/curl_transport.h"
#include "platform/net/transport.h"
#include "platform/ui/drawer_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/touch.h"
#include "platform/ui/window.h"
#include "quiz/question_view_ctrl.h"
#include "shell/main_center_view_ctrl.h"
#include "tasks/invitor_view_ctrl.h"
#include "tasks/task_list_view_ctrl.h"
#include "tests/support/test_env.h"

namespace {

constexpr long kBudgetMiB = 500;
constexpr int kReturnsHome = 13;
constexpr double kWaitSeconds = 300;

base::RunLoop& loop() { return base::RunLoop::main(); }

// ---- the answers ----

// A key of 15 bytes: "k" and 14 digits.
void appendKey(std::string& text, long i) {
  char key[20];
  std::snprintf(key, sizeof key, "\"k%014ld\":", i);
  text += key;
}
void appendMembers(std::string& text, long count) {
  text += '{';
  for (long i = 0; i < count; ++i) {
    if (i > 0) text += ',';
    appendKey(text, i);
    text += '0';
  }
  text += '}';
}

// The value of `shape` as JSON text.
std::string valueText(const std::string& shape) {
  std::string text;
  if (shape == "members2777760") {
    appendMembers(text, 2777760);
  } else if (shape == "members1024") {
    appendMembers(text, 1024);
  } else if (shape == "list3000000" || shape == "emptyObjects") {
    const long count = shape == "list3000000" ? 3000000 : 2999980;
    text += '[';
    for (long i = 0; i < count; ++i) text += i > 0 ? ",{}" : "{}";
    text += ']';
  } else if (shape == "text39MB" || shape == "text1MiB") {
    text = '"' + std::string(shape == "text39MB" ? 39000000 : 1048576, 'x') + '"';
  } else if (shape == "objects1024") {
    text += '[';
    for (long i = 0; i < 2900; ++i) {
      if (i > 0) text += ',';
      appendMembers(text, 1024);
    }
    text += ']';
  } else if (shape == "texts16") {
    text += '[';
    for (long i = 0; i < 2777000; ++i) {
      char entry[24];
      std::snprintf(entry, sizeof entry, "%s\"t%015ld\"", i > 0 ? "," : "", i);
      text += entry;
    }
    text += ']';
  }
  return text;
}

// The endpoint that receives `place`'s answer; empty for no place.
std::string endpointOf(const std::string& place) {
  if (place.rfind("quiz.", 0) == 0) return "question.action";
  if (place.rfind("banner.title", 0) == 0) return "adlist.action";
  if (place == "favourite.title") return "viewfavorite.action";
  if (place == "task.title") return "tasklist.action";
  if (place == "inviter.errMsg") return "inviter.action";
  if (place == "openapp.uid") return "openapp.action";
  return {};
}

// That answer, around the value.
std::string answerOf(const std::string& place, const std::string& shape) {
  const std::string v = valueText(shape);
  const std::string question = R"("id":77,"question":"Q","answer":"b","options":"a|b|c|d")";
  if (place == "quiz.size") return "{" + question + R"(,"stype":10,"size":)" + v + "}";
  if (place == "quiz.stype") return "{" + question + R"(,"size":1,"stype":)" + v + "}";
  if (place == "quiz.merchant") return "{" + question + R"(,"size":1,"stype":10,"merchant":)" + v + "}";
  if (place == "quiz.merchant.title") return "{" + question + R"(,"size":1,"stype":10,"merchant":{"title":)" + v + "}}";
  if (place.rfind("banner.title", 0) == 0) return R"([{"id":1,"title":)" + v + "}]";
  if (place == "favourite.title") return R"({"ad":[{"id":31,"title":)" + v + "}]}";
  if (place == "task.title") return R"({"tasks":[{"id":1,"taskType":1,"title":)" + v + "}]}";
  if (place == "inviter.errMsg") return R"({"errMsg":)" + v + "}";
  if (place == "openapp.uid")
    return R"({"errMsg":"","account":"demo","ip":"1.2.3.4","exchange":5,"total":7,"uid":)" + v + "}";
  return {};
}

std::string gzip(const std::string& text) {
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// ---- the server ----

// Answers each request on a loopback port from a process of its own: the place's endpoint with
// the answer as gzip, the open-app report (when it is not the place) with a plain user, anything
// else with "{}". The answer is made in that process before the constructor returns.
class AnswerServer {
 public:
  AnswerServer(const std::string& place, const std::string& shape) {
    listen_ = benchloop::listenOnLoopback(64, port_);
    int ready[2];
    if (::pipe(ready) != 0) std::exit(1);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      std::freopen("/dev/null", "w", stdout);  // the measuring parent reads the client's output only
      serve(place, shape, ready[1]);
      ::_exit(0);
    }
    ::close(ready[1]);
    char sizes[64] = {};
    if (::read(ready[0], sizes, sizeof sizes - 1) <= 0) std::exit(1);
    ::close(ready[0]);
    int admitted = 0;
    std::sscanf(sizes, "%ld %ld %d", &gzipBytes_, &textBytes_, &admitted);
    admitted_ = admitted == 1;
  }
  ~AnswerServer() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    ::close(listen_);
  }
  AnswerServer(const AnswerServer&) = delete;
  AnswerServer& operator=(const AnswerServer&) = delete;

  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  long gzipBytes() const { return gzipBytes_; }
  long textBytes() const { return textBytes_; }
  // Whether the client's JSON reader admits the answer (judged by the server's process).
  bool admitted() const { return admitted_; }

 private:
  struct Reply {
    std::string type, body;
    bool gzipped = false;
  };

  void serve(const std::string& place, const std::string& shape, int ready) {
    std::map<std::string, Reply> replies;
    const std::string endpoint = endpointOf(place);
    std::string text = answerOf(place, shape);
    replies["openapp.action"] = {"application/json", R"({"uid":"100001","redbag":1})", false};
    replies["Text.strings"] = {"text/plain", "\"about\" = \"x\";", false};
    replies[endpoint] = {"application/json", gzip(text), true};
    const bool admitted = base::parseJson(text).has_value();
    const std::string sizes = std::to_string(replies[endpoint].body.size()) + " " + std::to_string(text.size()) +
                              (admitted ? " 1\n" : " 0\n");
    std::string().swap(text);
    if (::write(ready, sizes.data(), sizes.size()) < 0) ::_exit(1);
    ::close(ready);
    for (;;) {
      const int fd = ::accept(listen_, nullptr, nullptr);
      if (fd < 0) continue;
      const std::string path = benchloop::readRequest(fd);
      const auto slash = path.rfind('/');
      const auto it = replies.find(path.substr(slash == std::string::npos ? 0 : slash + 1));
      const Reply plain{"application/json", "{}", false};
      const Reply& reply = it != replies.end() ? it->second : plain;
      const std::string head =
          "HTTP/1.1 200 OK\r\nContent-Type: " + reply.type + (reply.gzipped ? "\r\nContent-Encoding: gzip" : "") +
          "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
      if (benchloop::sendAll(fd, head)) benchloop::sendAll(fd, reply.body);
      ::close(fd);
    }
  }

  int listen_ = -1;
  int port_ = 0;
  pid_t pid_ = -1;
  long gzipBytes_ = 0, textBytes_ = 0;
  bool admitted_ = false;
};

// ---- the client ----

// The real transport, counting the answers each endpoint's handler has received.
class CountingTransport final : public net::Transport {
 public:
  int answered(const std::string& endpoint) const {
    const auto it = answered_.find(endpoint);
    return it == answered_.end() ? 0 : it->second;
  }

 protected:
  net::Handle start(net::Request request, net::Completion done) override {
    const std::string& url = net::urlOf(request);
    std::string endpoint = url.substr(url.rfind('/') + 1);
    return inner_->send(std::move(request),
                        [this, endpoint = std::move(endpoint), done = std::move(done)](net::Response response) {
                          done(std::move(response));
                          ++answered_[endpoint];
                        });
  }

 private:
  std::shared_ptr<net::CurlTransport> inner_ = std::make_shared<net::CurlTransport>();
  std::map<std::string, int> answered_;
};

void waitFor(const CountingTransport& transport, const std::string& endpoint, int count) {
  if (!loop().runUntil([&] { return transport.answered(endpoint) >= count; }, kWaitSeconds)) {
    std::fprintf(stderr, "%s answered %d times, not %d\n", endpoint.c_str(), transport.answered(endpoint), count);
    std::exit(1);
  }
  loop().runUntilIdle();
}

std::shared_ptr<ui::Window> showInWindow(std::shared_ptr<ui::ViewController> root) {
  auto window = ui::Window::make();
  window->setRootViewController(std::move(root));
  window->makeKeyAndVisible();
  return window;
}

// Sends the request of `place` through its screen and waits until its handler has run.
void sendThroughTheHandler(const std::string& place, const std::string& endpoint, CountingTransport& transport) {
  if (place.rfind("quiz.", 0) == 0) {
    auto nav = BaseNavCtrl::make(std::make_shared<ui::ViewController>());
    auto window = showInWindow(nav);
    auto quiz = QuestionViewCtrl::init();
    quiz->setListModel(BaseModel::initWithContent<ListModel>(base::Json{{"id", 20}}));
    nav->pushViewController(quiz, false);
    waitFor(transport, endpoint, 1);
  } else if (place.rfind("banner.title", 0) == 0 || place == "openapp.uid") {
    auto home = MainCenterViewCtrl::make();
    auto nav = ui::NavigationController::make(home);
    auto window = showInWindow(ui::DrawerController::make(nav, std::make_shared<ui::ViewController>(),
                                                          std::make_shared<ui::ViewController>()));
    waitFor(transport, endpoint, 1);
    const int returns = place == "banner.title*13" ? kReturnsHome : 0;
    for (int i = 1; i <= returns; ++i) {
      // Back home from a screen pushed over it: the chain runs again.
      Tool::appDlg()->canRequestOpenApp = true;
      nav->pushViewController(std::make_shared<ui::ViewController>(), false);
      nav->popViewControllerAnimated(false);
      waitFor(transport, endpoint, transport.answered(endpoint) + 1);
    }
  } else if (place == "favourite.title") {
    auto window = showInWindow(BaseNavCtrl::make(MyFavoriteViewCtrl::init()));
    waitFor(transport, endpoint, 1);
  } else if (place == "task.title") {
    auto nav = BaseNavCtrl::make(std::make_shared<ui::ViewController>());
    auto window = showInWindow(nav);
    nav->pushViewController(TaskListViewCtrl::initWithNibName(), false);
    waitFor(transport, endpoint, 1);
  } else if (place == "inviter.errMsg") {
    auto nav = BaseNavCtrl::make(std::make_shared<ui::ViewController>());
    auto window = showInWindow(nav);
    auto screen = InvitorViewCtrl::initWithNibName();
    screen->setListModel(std::make_shared<ListModel>());
    nav->pushViewController(screen, false);
    loop().runUntilIdle();
    screen->inviteText()->setText("100002");
    auto commit = ui::findViewWithText(*window, "确认");
    if (!commit) std::exit(1);
    ui::tapView(*commit);
    waitFor(transport, endpoint, 1);
  }
}

// The child's side: `what` is "<place>/<shape>". Prints the peak of the whole process and its
// resident size before the request (KiB), whether the reader refuses the answer (1) or not (0),
// the longest log line (bytes), the answer's gzip and text sizes (bytes), the answers handled
// and the resident size at the end (KiB).
int measure(const std::string& what, long) {
  const auto slash = what.find('/');
  if (slash == std::string::npos) return 2;
  const std::string place = what.substr(0, slash);
  const std::string shape = what.substr(slash + 1);
  const std::string endpoint = endpointOf(place);
  if (endpoint.empty()) return 2;
  AnswerServer server(place, shape);
  {
    const testsupport::TestEnvironment env(testsupport::TestEnvironment::LoopClock::Real);
    base::Settings::set("signKey", "5A3C9E1F7B2D4086AC1E");
    base::Settings::set("serviceBaseUrl", server.baseUrl());
    auto& facts = device::Device::facts();
    facts.systemVersion = "7.1";
    facts.advertisingIdentifier = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
    Tool::SaveVersion();
    Tool::SaveUID(base::Json("100001"));
    auto transport = std::make_shared<CountingTransport>();
    net::setTransport(transport);
    std::size_t longestLine = 0;
    base::setLogSink([&](const std::string& line) { longestLine = std::max(longestLine, line.size()); });

    const long before = benchpeak::startPeak();
    sendThroughTheHandler(place, endpoint, *transport);
    const long peak = benchpeak::statusKb("VmHWM");
    ::malloc_trim(0);
    std::printf("%ld %ld %d %zu %ld %ld %d %ld\n", peak, before, server.admitted() ? 0 : 1, longestLine,
                server.gzipBytes(), server.textBytes(), transport->answered(endpoint), benchpeak::statusKb("VmRSS"));
    std::fflush(stdout);
  }
  return 0;
}

// A text of 1 MiB kept as each bound keeps it (a title, a description, an address).
void BM_KeptText(benchmark::State& state) {
  const base::Json text(std::string(1048576, 'x'));
  const auto bound = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(base::keptValue(text, bound, "bench"));
}
BENCHMARK(BM_KeptText)->Arg(1024)->Arg(4096)->Arg(8192);

const std::vector<std::string> kPlaces = {"quiz.size",           "quiz.stype",     "quiz.merchant",
                                          "quiz.merchant.title", "banner.title",   "favourite.title",
                                          "task.title",          "inviter.errMsg", "openapp.uid"};
const std::vector<std::string> kShapes = {"members2777760", "list3000000", "text39MB",     "members1024",
                                          "text1MiB",       "objects1024", "emptyObjects", "texts16"};

}  // namespace

int main(int argc, char** argv) {
  base::setLogSink([](const std::string&) {});
  std::vector<std::pair<std::string, long>> runs;
  for (const auto& place : kPlaces) {
    for (const auto& shape : kShapes) runs.emplace_back(place + "/" + shape, 0);
  }
  for (const char* shape : {"text39MB", "text1MiB", "emptyObjects"})
    runs.emplace_back(std::string("banner.title*13/") + shape, 0);
  return benchpeak::benchMain(
      argc, argv, measure, runs, [](const std::string& what, long, const std::vector<long>& out) {
        using benchpeak::numberAt;
        static bool headed = false;
        if (!headed) {
          std::printf("%-20s %-15s %-8s %8s %8s %8s %8s %10s %10s %7s\n", "where", "shape", "answer", "peak MiB",
                      "base MiB", "end MiB", "log line", "gzip bytes", "text bytes", "answers");
          headed = true;
        }
        const auto slash = what.find('/');
        const long peakMiB = numberAt(out, 0) / 1024;
        std::printf("%-20s %-15s %-8s %8ld %8ld %8ld %8ld %10ld %10ld %7ld%s\n", what.substr(0, slash).c_str(),
                    what.substr(slash + 1).c_str(),
                    out.empty()             ? "FAILED"
                    : numberAt(out, 2) == 1 ? "refused"
                                            : "read",
                    peakMiB, numberAt(out, 1) / 1024, numberAt(out, 7) / 1024, numberAt(out, 3), numberAt(out, 4),
                    numberAt(out, 5), numberAt(out, 6),
                    out.empty() || peakMiB >= kBudgetMiB ? "  OVER THE BUDGET" : "");
      });
}
