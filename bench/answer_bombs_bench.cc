// Answers whose sizes once became state without bound, each handled in a fresh process
// (bench/peak.h); the growth of the peak is counted from just before the answer is asked for
// (what was made before, the answer's text included, is not counted):
//   options:   a question answer of 64 MiB (the answer cap) whose "options" is "a|b|c|d"
//              followed by N "|": the peak, the option titles set, the main thread's time
//              (the JSON reader refuses it before the quiz sees it);
//   options-read: the same with the most "|" the JSON reader admits, so the quiz splits it;
//   id:        a question answer whose "id" is a text of N bytes, then a right answer and a
//              favourite: the peak, the requests that went back and the largest body sent;
//   messages:  a finish-tips answer whose "messages" is a text of N bytes: the peak and the
//              length of the log line that describes it;
//   pictures:  N image views (the home screen's carousel keeps 100 banners) loading N pictures,
//              each 64 MiB of zeros sent as about 65 kB of gzip by a server on loopback, with
//              the real transport: the peak, the bytes written to files, the pictures kept in
//              the cache folder and the wall time.
//
// BM_OptionParts: the option titles taken from "options" of four parts and N more "|".
//
// Run: build/bench/answer_bombs_bench   (a Release build; log lines are made but not printed)
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/launch.h"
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
#include "platform/ui/image_cache.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "quiz/question_view_ctrl.h"
#include "service/in_process_transport.h"
#include "tests/support/test_env.h"

namespace {

// The longest text the JSON reader admits (base::kMaxJsonTokenBytes), so the handlers see it.
constexpr long kBombBytes = 1L << 20;
constexpr long kPictures = 100;
constexpr std::size_t kPictureBytes = std::size_t{64} << 20;

base::RunLoop& loop() { return base::RunLoop::main(); }

// A field of /proc/self/io ("wchar": bytes handed to write calls); 0 when it cannot be read.
long long ioField(const char* field) {
  std::ifstream in("/proc/self/io");
  std::string name;
  long long value = 0;
  while (in >> name >> value) {
    if (name == std::string(field) + ":") return value;
  }
  return 0;
}

void setUpClient() {
  base::Settings::set("signKey", "5A3C9E1F7B2D4086AC1E");
  base::Settings::set("serviceBaseUrl", "http://service.test");
  auto& facts = device::Device::facts();
  facts.systemVersion = "7.1";
  facts.advertisingIdentifier = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
  Tool::SaveUID(base::Json("100001"));
}

// ---- the quiz ----

const std::string kQuestionHead = R"({"size":1,"stype":10,"question":"Q","answer":"b",)";

// The "|" that fill a question answer with options "a|b|c|d" up to the answer cap.
long optionBarsToTheCap() {
  const std::string rest = R"("id":77,"options":"a|b|c|d"})";
  return static_cast<long>(net::kDefaultMaxAnswerBytes - kQuestionHead.size() - rest.size());
}

// A question answer as text: for "options" (and "options-read") options "a|b|c|d" followed by
// `n` "|", for "id" an id of `n` digits as a text.
std::string questionText(const std::string& what, long n) {
  std::string text = kQuestionHead;
  if (what == "id") {
    text += R"("options":"a|b|c|d","id":")" + std::string(static_cast<std::size_t>(n), '7') + R"("})";
  } else {
    text += R"("id":77,"options":"a|b|c|d)" + std::string(static_cast<std::size_t>(n), '|') + R"("})";
  }
  return text;
}

// The most "|" after "a|b|c|d" whose question answer the JSON reader still admits (its byte
// budget counts the longest text several times, so this is well below the answer cap): the
// longest "options" that reaches the quiz screen.
long optionBarsAdmitted() {
  long admitted = 0;
  long refused = optionBarsToTheCap();
  while (refused - admitted > 1) {
    const long mid = admitted + (refused - admitted) / 2;
    (base::parseJson(questionText("options", mid)) ? admitted : refused) = mid;
  }
  return admitted;
}

// The child's side for "options", "options-read" and "id": the quiz opened on a question answer
// made as text, then (for "id") a right answer and a favourite. Prints the peak's growth (KiB),
// the option titles set, the main thread's time (ms), the answers and favourites sent and the
// largest body among them.
int measureQuiz(const std::string& what, long n) {
  std::string text = questionText(what, n);
  const testsupport::TestEnvironment env;
  setUpClient();
  auto front = std::make_shared<service::InProcessTransport>();
  net::setTransport(front);
  front->scriptOnce("question.action", service::Script::raw(200, "application/json", std::move(text)));
  front->scriptAlways("answer.action", service::Script::json(base::Json::object()));
  front->scriptAlways("addfavorite.action", service::Script::json(base::Json::object()));
  auto nav = ui::NavigationController::make(std::make_shared<ui::ViewController>());
  auto window = ui::Window::make();
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  loop().runUntilIdle();

  const long before = benchpeak::startPeak();
  const double cpuStart = benchpeak::cpuMs();
  auto quiz = QuestionViewCtrl::init();
  quiz->setListModel(BaseModel::initWithContent<ListModel>(base::Json{{"id", 20}}));
  nav->pushViewController(quiz, false);
  loop().runUntilIdle();
  if (what == "id") {
    quiz->rightAnswerTheQuestion("b");
    quiz->collectAD();
    loop().runUntilIdle();
  }
  const double cpu = benchpeak::cpuMs() - cpuStart;
  const long peak = benchpeak::peakSince(before);
  int titled = 0;
  for (int i = 0; i < 4; ++i) titled += quiz->answerButton(i)->titleForState(ui::ControlStateNormal) ? 1 : 0;
  std::size_t requests = 0, largest = 0;
  for (const char* endpoint : {"answer.action", "addfavorite.action"}) {
    for (const auto& r : front->requestsTo(endpoint)) {
      ++requests;
      largest = std::max(largest, r.body.size());
    }
  }
  std::printf("%ld %d %.0f %zu %zu\n", peak, titled, cpu, requests, largest);
  return 0;
}

// The options' titles taken from an "options" of a few parts followed by N "|": the time does
// not grow with N, since nothing past the fourth part is split.
void BM_OptionParts(benchmark::State& state) {
  const std::string options = "a|b|c|d" + std::string(static_cast<std::size_t>(state.range(0)), '|');
  for (auto _ : state) benchmark::DoNotOptimize(QuestionViewCtrl::optionParts(options));
}
BENCHMARK(BM_OptionParts)->Arg(0)->Arg(1 << 10)->Arg(64 << 20);

// ---- the finish-tips answer ----

// The child's side for "messages": the application launched, then a finish-tips answer whose
// "messages" is a text of n bytes. Prints the peak's growth (KiB) and the length of the line
// that describes "messages" (0 when there is none).
int measureMessages(long n) {
  const testsupport::TestEnvironment env;
  setUpClient();
  auto front = std::make_shared<service::InProcessTransport>();
  net::setTransport(front);
  std::string text = R"({"errMsg":"","messages":")" + std::string(static_cast<std::size_t>(n), 'm') + R"("})";
  auto delegate = launchApplication();
  loop().runUntilIdle();
  front->scriptOnce("finishtips.action", service::Script::raw(200, "application/json", std::move(text)));
  std::size_t lineLength = 0;
  base::setLogSink([&lineLength](const std::string& line) {
    if (line.rfind("FinshTipURL - Error: ", 0) == 0) lineLength = line.size();
  });

  const long before = benchpeak::startPeak();
  delegate->requestNotificationTip();
  loop().runUntilIdle();
  std::printf("%ld %zu\n", benchpeak::peakSince(before), lineLength);
  base::setLogSink([](const std::string&) {});
  return 0;
}

// ---- pictures ----

// Gzip of `size` zero bytes, made in pieces.
std::string gzipOfZeros(std::size_t size) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  const std::string zeros(1 << 20, '\0');
  std::string out;
  std::vector<char> buffer(1 << 16);
  for (std::size_t fed = 0; fed < size || z.avail_in > 0;) {
    if (z.avail_in == 0 && fed < size) {
      const std::size_t piece = std::min(zeros.size(), size - fed);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
      z.avail_in = static_cast<uInt>(piece);
      fed += piece;
    }
    z.next_out = reinterpret_cast<Bytef*>(buffer.data());
    z.avail_out = static_cast<uInt>(buffer.size());
    deflate(&z, Z_NO_FLUSH);
    out.append(buffer.data(), buffer.size() - z.avail_out);
  }
  int status;
  do {
    z.next_out = reinterpret_cast<Bytef*>(buffer.data());
    z.avail_out = static_cast<uInt>(buffer.size());
    status = deflate(&z, Z_FINISH);
    out.append(buffer.data(), buffer.size() - z.avail_out);
  } while (status == Z_OK);
  deflateEnd(&z);
  return out;
}

// A server on a loopback port that answers every request with the same gzip-encoded picture,
// one connection after the other, on a thread of its own.
class PictureServer {
 public:
  explicit PictureServer(const std::string& gzipped)
      : answer_("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Encoding: gzip\r\nContent-Length: " +
                std::to_string(gzipped.size()) + "\r\nConnection: close\r\n\r\n" + gzipped) {
    listen_ = benchloop::listenOnLoopback(128, port_);
    thread_ = std::thread([this] { serve(); });
  }
  ~PictureServer() {
    stop_ = true;
    thread_.join();
    ::close(listen_);
  }
  PictureServer(const PictureServer&) = delete;
  PictureServer& operator=(const PictureServer&) = delete;
  std::string url(long i) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/picture" + std::to_string(i) + ".png";
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int fd = ::accept(listen_, nullptr, nullptr);
      if (fd < 0) continue;
      benchloop::readRequest(fd);
      benchloop::sendAll(fd, answer_);  // false when the client stopped reading
      ::close(fd);
    }
  }

  std::string answer_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The child's side for "pictures". Prints the peak's growth (KiB), the bytes handed to write
// calls (files: the log is not written), the pictures kept in the cache folder, the bytes
// there, the loads that failed and the wall time (ms).
int measurePictures(long n) {
  const testsupport::TestEnvironment env(testsupport::TestEnvironment::LoopClock::Real);
  PictureServer server(gzipOfZeros(kPictureBytes));
  net::setTransport(std::make_shared<net::CurlTransport>());
  std::vector<std::shared_ptr<ui::ImageView>> views;
  for (long i = 0; i < n; ++i) views.push_back(ui::make<ui::ImageView>(ui::Rect(0, 0, 320, 150)));
  long done = 0, failed = 0;

  const long before = benchpeak::startPeak();
  const long long writtenBefore = ioField("wchar");
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < n; ++i) {
    ui::setImageWithURL(*views[static_cast<std::size_t>(i)], server.url(i), std::nullopt,
                        [&](std::optional<ui::Image> image, const std::string&) {
                          ++done;
                          failed += image ? 0 : 1;
                        });
  }
  loop().runUntil([&] { return done == n; }, 1200);
  const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const long long written = ioField("wchar") - writtenBefore;
  const long peak = benchpeak::peakSince(before);
  auto& cache = ui::ImageCache::shared();
  std::printf("%ld %lld %zu %ju %ld %.0f\n", peak, written, cache.diskCount(), cache.diskSize(), failed, wallMs);
  net::setTransport(nullptr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  base::setLogSink([](const std::string&) {});
  const std::vector<std::pair<std::string, long>> runs = {{"options", optionBarsToTheCap()},
                                                          {"options-read", optionBarsAdmitted()},
                                                          {"id", kBombBytes},
                                                          {"messages", kBombBytes},
                                                          {"pictures", kPictures}};
  return benchpeak::benchMain(
      argc, argv,
      [](const std::string& what, long n) {
        if (what == "options" || what == "options-read" || what == "id") return measureQuiz(what, n);
        if (what == "messages") return measureMessages(n);
        if (what == "pictures") return measurePictures(n);
        return 2;
      },
      runs,
      [](const std::string& what, long n, const std::vector<long>& out) {
        using benchpeak::numberAt;
        if (what == "options" || what == "options-read") {
          const char* answer = what == "options"
                                   ? "question answer of 64 MiB, \"options\" with"
                                   : "question answer whose \"options\" is the longest the JSON reader admits, "
                                     "\"a|b|c|d\" and";
          std::printf("%s %ld \"|\": peak %ld MiB, %ld options titled, main thread %ld ms\n", answer, n,
                      numberAt(out, 0) / 1024, numberAt(out, 1), numberAt(out, 2));
        } else if (what == "id") {
          std::printf(
              "question answer with an id of %ld bytes, then a right answer and a favourite: peak %ld MiB, %ld "
              "requests sent back, largest body %ld bytes\n",
              n, numberAt(out, 0) / 1024, numberAt(out, 3), numberAt(out, 4));
        } else if (what == "messages") {
          std::printf(
              "finish-tips answer whose \"messages\" is a text of %ld bytes: peak %ld MiB, its log line %ld "
              "bytes\n",
              n, numberAt(out, 0) / 1024, numberAt(out, 1));
        } else {
          std::printf(
              "%ld pictures of 64 MiB (gzip on the wire) over loopback: peak %ld MiB, %ld MB written, %ld "
              "kept (%ld bytes), %ld refused, %ld ms\n",
              n, numberAt(out, 0) / 1024, numberAt(out, 1) / 1000000, numberAt(out, 2), numberAt(out, 3),
              numberAt(out, 4), numberAt(out, 5));
        }
      });
}
