/*
 * Exercises the libcurl transport end to end against two loopback servers. One is the service's
 * HttpFront, started in each test's SetUp. The other is RawServer, a bare socket server for
 * answers the front cannot give: exact sizes, small gzip bodies that inflate to a megabyte,
 * stalls, resets and redirects. Each test installs a CurlTransport as the process-wide transport,
 * sends through net::postForm or net::download, and spins the main RunLoop until a completion flag
 * is set. The tests cover the wire form, bad answers, time-outs, cancelling, detaching, downloaded
 * files, the answer size cap, stall time-outs, single sends of a POST, and redirect schemes.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/run_loop.h"
#include "platform/base/settings.h"
#include "platform/net/curl_transport.h"
#include "platform/net/http_client.h"
#include "service/http_front.h"
#include "service/service.h"
#include "tests/platform/net/answer_cap_cases.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields an empty string, because the stream copy simply fails.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gzip of `text` (what a server sends with Content-Encoding: gzip).
std::string gzip(const std::string& text) {
  z_stream z{};
  // windowBits 15 + 16 asks zlib for a gzip wrapper instead of a zlib header; memLevel 9 is zlib's
  // largest.
  EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound is the most a single call can produce, so one Z_FINISH call finishes the stream.
  std::string out(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  // Trimmed to the bytes deflate actually wrote.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string httpAnswer(const std::string& headers, const std::string& body) {
  // Content-Length comes from the body's size, so the client finds the answer's end on a
  // kept-alive connection; `headers` must already end in CRLF.
  return "HTTP/1.1 200 OK\r\n" + headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A bare HTTP/1.1 server on a loopback socket, one connection at a time, for
// what the service's front cannot do: it reads each request in full (headers
// and body), counts it, then either writes the bytes `reply` gives for it and
// keeps the connection for the next request, or resets the connection when
// `reply` gives nothing. With a `bodyGap`, what follows the head of an answer
// goes out a byte at a time, that many seconds apart.
class RawServer {
 public:
  using Reply = std::function<std::optional<std::string>(int index, const std::string& requestLine)>;

  // bodyGap is in seconds and kept as whole milliseconds: 0.15 becomes 150. The address is zeroed,
  // so the bind is to port 0, and the port the kernel picked is read back by getsockname.
  explicit RawServer(Reply reply, double bodyGap = 0)
      : reply_(std::move(reply)), bodyGapMs_(static_cast<int>(bodyGap * 1000)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(listen_, 8) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      ADD_FAILURE() << "cannot listen: " << std::strerror(errno);
    }
    port_ = ntohs(addr.sin_port);
    // The pipe's write end is the stop signal; every poll in the server thread also watches its
    // read end.
    if (::pipe(stop_) != 0) ADD_FAILURE() << "no pipe";
    // Started last, once the socket and the pipe exist, because serve() uses both at once.
    thread_ = std::thread([this] { serve(); });
  }
  ~RawServer() {
    const char c = 0;
    // One byte is enough: it is never read, so it wakes every later poll too, including a pause
    // between body bytes, and join can return.
    if (::write(stop_[1], &c, 1) != 1) ADD_FAILURE() << "cannot stop the server";
    thread_.join();
    ::close(listen_);
    ::close(stop_[0]);
    ::close(stop_[1]);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Read without the mutex, since the counter is atomic.
  int requests() const { return requests_; }
  // Returns a copy taken under the lock, because the server thread appends while the test reads.
  std::vector<std::string> requestLines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  // Waits until `fd` is readable; false when the server is told to stop.
  bool waitFor(int fd) {
    // Slot 1 is the stop pipe.
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    // Only EINTR is retried; any other poll failure is treated like a stop.
    while (::poll(fds, 2, -1) < 0) {
      if (errno != EINTR) return false;
    }
    // A stop wins even when fd is readable at the same moment.
    return !(fds[1].revents & POLLIN);
  }
  void serve() {
    // Connections are served one at a time: the next accept waits until this one is closed.
    while (waitFor(listen_)) {
      const int fd = ::accept(listen_, nullptr, nullptr);
      if (fd < 0) continue;
      bool open = true;
      std::string buffer;
      while (open) {
        std::size_t headerEnd;
        // Reads until the blank line that ends the head; a closed peer or a stop ends the
        // connection.
        while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos && (open = readMore(fd, &buffer))) {
        }
        if (!open) break;
        std::string head = buffer.substr(0, headerEnd);
        std::string lowerHead = head;
        for (char& c : lowerHead) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::size_t length = 0;
        if (const auto at = lowerHead.find("content-length:"); at != std::string::npos) {
          // The value is parsed from the original head at the same offset, 15 being the length of
          // "content-length:"; stoul skips the space after the colon.
          length = std::stoul(head.substr(at + 15));
        }
        // Then reads until the whole body is in, so a request is counted only once it has fully
        // arrived.
        while (buffer.size() < headerEnd + 4 + length && (open = readMore(fd, &buffer))) {
        }
        if (!open) break;
        // Bytes beyond this request stay buffered for the next request on the same connection.
        buffer.erase(0, headerEnd + 4 + length);
        // Counted before replying, so a request that is answered with a reset still counts.
        const int index = requests_++;
        const std::string line = head.substr(0, head.find("\r\n"));
        {
          std::lock_guard<std::mutex> lock(mutex_);
          lines_.push_back(line);
        }
        const std::optional<std::string> answer = reply_(index, line);
        if (!answer) {
          // Linger on with a zero time makes the close below send a reset rather than an orderly
          // shutdown.
          const linger reset{1, 0};
          ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
          break;
        }
        // With a gap, the head goes out in one piece and the body one byte per gap: a 6-byte body
        // at 0.15 s takes about 0.9 s after the head. Without a gap, the whole answer is a single
        // piece.
        const std::size_t answerHead =
            bodyGapMs_ > 0 ? std::min(answer->find("\r\n\r\n") + 4, answer->size()) : answer->size();
        for (std::size_t sent = 0; sent < answer->size();) {
          // The pause comes before each body byte; a stop during it abandons the rest.
          if (sent >= answerHead && !pause()) break;
          const std::size_t piece = sent < answerHead ? answerHead - sent : 1;
          // MSG_NOSIGNAL stops a peer that has gone away from raising SIGPIPE in the test process.
          const ssize_t n = ::send(fd, answer->data() + sent, piece, MSG_NOSIGNAL);
          if (n <= 0) break;
          sent += static_cast<std::size_t>(n);
        }
      }
      ::close(fd);
    }
  }
  // Waits bodyGapMs_; false when the server is told to stop meanwhile.
  bool pause() {
    pollfd stop = {stop_[0], POLLIN, 0};
    // The stop pipe is polled alone with the gap as time-out; 0 means the time ran out with no
    // stop.
    return ::poll(&stop, 1, bodyGapMs_) == 0;
  }
  bool readMore(int fd, std::string* buffer) {
    if (!waitFor(fd)) return false;
    char chunk[16384];
    // Up to 16 KiB per read; 0 (peer closed) or an error ends the connection.
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer->append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  Reply reply_;
  int bodyGapMs_;
  int listen_ = -1;
  int stop_[2] = {-1, -1};
  int port_ = 0;
  // Atomic because the server thread increments it while the test thread reads it.
  std::atomic<int> requests_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::thread thread_;
};

// The real transport against the service's HTTP front on an ephemeral loopback port.
class CurlTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is real, since curl's time-outs and the sockets run in wall time.
    env_.emplace(testsupport::TestEnvironment::LoopClock::Real);
    fs::create_directories(dir_.path() / "dl");
    // The served folder holds one file with non-ASCII text, which the download tests compare byte
    // for byte.
    std::ofstream(dir_.path() / "dl" / "Text.strings") << "\"k\" = \"值\";\n";
    core_ = std::make_shared<service::Service>(base::Json::object(), dir_.path() / "dl");
    // URLs are built from baseUrl() after start, never from a fixed port.
    front_ = std::make_unique<service::HttpFront>(core_, service::HttpFront::Options{0, true});
    std::string error;
    ASSERT_TRUE(front_->start(&error)) << error;
    transport_ = std::make_shared<net::CurlTransport>();
    net::setTransport(transport_);
  }
  void TearDown() override {
    // Teardown runs in the reverse of SetUp's order: the transport goes first, then the front,
    // then the environment.
    net::setTransport(nullptr);
    transport_.reset();
    front_->stop();
    env_.reset();
  }
  std::optional<testsupport::TestEnvironment> env_;

  std::string url(const std::string& path) const { return front_->baseUrl() + path; }

  struct Outcome {
    bool done = false;
    base::Json answer;
    std::string error;
  };
  // The callbacks write through the raw pointer, so the Outcome must outlive the transfer or the
  // returned handle. A timeout of 0 is passed on unchanged; the configured-timeout test shows that
  // the setting then applies.
  net::Handle post(const std::string& path, const net::Fields& fields, Outcome* out, double timeout = 0) {
    return net::postForm(
        url(path), fields,
        [out](const base::Json& a) {
          out->done = true;
          out->answer = a;
        },
        [out](const std::string& e) {
          out->done = true;
          out->error = e;
        },
        timeout);
  }
  bool runUntil(const Outcome& o, double seconds = 10) {
    // Returns false when the outcome has not come within `seconds`.
    return base::RunLoop::main().runUntil([&] { return o.done; }, seconds);
  }
  // Unlike post(), it takes an absolute URL and blocks until the outcome comes; the local handle
  // keeps the request alive until then.
  Outcome postTo(const std::string& absoluteUrl, const net::Fields& fields) {
    Outcome out;
    auto handle = net::postForm(
        absoluteUrl, fields,
        [&out](const base::Json& a) {
          out.done = true;
          out.answer = a;
        },
        [&out](const std::string& e) {
          out.done = true;
          out.error = e;
        });
    EXPECT_TRUE(runUntil(out)) << absoluteUrl;
    return out;
  }
  // Downloads with a 20 s total time-out and waits up to 10 s; returns a default Response when
  // nothing came.
  net::Response fetch(const std::string& absoluteUrl, const fs::path& target) {
    bool done = false;
    net::Response got;
    auto handle = net::download(absoluteUrl, target.string(), 20.0, [&](const net::Response& r) {
      done = true;
      got = r;
    });
    EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return done; }, 10)) << absoluteUrl;
    return got;
  }

  testsupport::TempDir dir_;
  std::shared_ptr<service::Service> core_;
  std::unique_ptr<service::HttpFront> front_;
  std::shared_ptr<net::CurlTransport> transport_;
};

// The fields carry spaces, '&', '+', '=', non-ASCII text, brackets, a field with no value and an
// empty one. The echo endpoint returns the raw body, the content type and the fields as it decoded
// them, in name order.
TEST_F(CurlTransportTest, WireFormReachesTheServerAsEncoded) {
  const net::Fields fields = {{"uid", "7"},       {"wifiName", "我的 Wi-Fi&x=1+2"}, {"tstamp", "1700000000"},
                              {"list[0].a", "v"}, {"bare", std::nullopt},           {"empty", ""}};
  Outcome out;
  auto handle = post("/test/echo", fields, &out);
  EXPECT_FALSE(out.done) << "completion must not run inside send()";
  ASSERT_TRUE(runUntil(out));
  ASSERT_EQ(out.error, "");
  EXPECT_EQ(out.answer["body"], net::encodeForm(fields));
  EXPECT_EQ(out.answer["contentType"], net::kFormContentType);
  const base::Json expected =
      base::Json::parse(R"([["bare",null],["empty",""],["list[0].a","v"],["tstamp","1700000000"],["uid","7"],)"
                        R"(["wifiName","我的 Wi-Fi&x=1+2"]])");
  EXPECT_EQ(out.answer["fields"], expected);
}

TEST_F(CurlTransportTest, SignedEndpointAnswersThroughTheCore) {
  // The seven signed values follow the form fields below in order, leaving out sign; the front's
  // record must show the signature checked and valid.
  const std::string sign = core_->signValues({"", "DEV", "0", "10000", "2", "1.211", "1700000000"});
  Outcome out;
  auto handle = post("/openapp.action",
                     {{"uid", ""},
                      {"deviceId", "DEV"},
                      {"tstamp", "1700000000"},
                      {"member", "0"},
                      {"channelId", "10000"},
                      {"platType", "2"},
                      {"version", "1.211"},
                      {"sign", sign}},
                     &out);
  ASSERT_TRUE(runUntil(out));
  ASSERT_EQ(out.error, "");
  EXPECT_EQ(out.answer["errMsg"], "");
  EXPECT_FALSE(out.answer["uid"].get<std::string>().empty());
  const auto recorded = front_->requests();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_TRUE(recorded[0].signChecked);
  EXPECT_TRUE(recorded[0].signValid);
}

TEST_F(CurlTransportTest, BadAnswersAreFailures) {
  struct Case {
    const char* path;
    const char* errorPrefix;
  };
  // An empty prefix matches any error, since rfind of "" at 0 is 0; the check before it still
  // requires some error.
  const Case cases[] = {
      {"/test/status500", "status 500"},   {"/test/html", "unacceptable content type text/html"},
      {"/test/notjson", "invalid JSON: "}, {"/test/drop", ""},  // any transfer error
      {"/nosuch.action", "status 404"},
  };
  for (const auto& c : cases) {
    Outcome out;
    auto handle = post(c.path, {{"a", "1"}}, &out);
    ASSERT_TRUE(runUntil(out)) << c.path;
    EXPECT_FALSE(out.error.empty()) << c.path;
    EXPECT_EQ(out.error.rfind(c.errorPrefix, 0), 0u) << c.path << ": " << out.error;
  }
}

TEST_F(CurlTransportTest, RefusedConnectionFails) {
  // The URL is taken before stopping, so the port is known but nothing listens there any more.
  const std::string closed = front_->baseUrl();
  front_->stop();
  Outcome out;
  auto handle = net::postForm(
      closed + "/openapp.action", {}, [&](const base::Json&) { out.done = true; },
      [&](const std::string& e) {
        out.done = true;
        out.error = e;
      });
  ASSERT_TRUE(runUntil(out));
  EXPECT_NE(out.error, "");
}

TEST_F(CurlTransportTest, ServerThatNeverAnswersTimesOut) {
  Outcome out;
  const auto start = std::chrono::steady_clock::now();
  // A 1 s time-out must end the request in about a second; the bounds allow 0.9 to 5 s.
  auto handle = post("/test/never", {}, &out, 1.0);
  ASSERT_TRUE(runUntil(out, 10));
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_NE(out.error, "");
  EXPECT_GE(took, 0.9);
  EXPECT_LT(took, 5.0);
}

TEST_F(CurlTransportTest, ConfiguredTimeoutAppliesWhenNoneIsGiven) {
  // With no time-out given, the setting applies. Zero, negative, non-numeric and infinite values
  // all fall back to 60 s.
  base::Settings::set("requestTimeout", "1");
  EXPECT_EQ(net::defaultTimeout(), 1.0);
  Outcome out;
  const auto start = std::chrono::steady_clock::now();
  auto handle = post("/test/never", {}, &out);
  ASSERT_TRUE(runUntil(out, 10));
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Reset before the checks, so a failing expectation leaves no short time-out behind for the rest
  // of the test.
  base::Settings::reset();
  EXPECT_NE(out.error, "");
  EXPECT_LT(took, 5.0);
  for (const char* bad : {"0", "-3", "abc", "inf"}) {
    base::Settings::set("requestTimeout", bad);
    EXPECT_EQ(net::defaultTimeout(), 60.0) << bad;
  }
  base::Settings::reset();
}

TEST_F(CurlTransportTest, DroppingTheHandleCancels) {
  Outcome out;
  auto handle = post("/test/never", {}, &out, 30.0);
  base::RunLoop::main().runFor(0.2);
  // busy() is true while a transfer is in curl's hands. Dropping the handle must end it at once,
  // and neither callback may run afterwards.
  EXPECT_TRUE(transport_->busy());
  handle.reset();
  EXPECT_FALSE(transport_->busy());
  base::RunLoop::main().runFor(0.3);
  EXPECT_FALSE(out.done);

  // A finished transfer whose completion is posted but not yet run is cancelled too.
  Outcome late;
  auto second = post("/test/echo", {}, &late);
  // Drive the transfer alone (not the loop), so its completion stays posted.
  for (int i = 0; i < 200 && transport_->busy(); ++i) transport_->wait(0.05);
  ASSERT_FALSE(transport_->busy());
  ASSERT_FALSE(late.done);
  second.reset();
  base::RunLoop::main().runFor(0.1);
  EXPECT_FALSE(late.done);
}

TEST_F(CurlTransportTest, DetachedRequestStillCompletes) {
  Outcome out;
  // The handle is given up at once; the transport keeps the request until it completes, then
  // counts it out.
  net::detach(post("/test/echo", {{"x", "1"}}, &out));
  EXPECT_EQ(transport_->detachedCount(), 1u);
  ASSERT_TRUE(runUntil(out));
  EXPECT_EQ(out.answer["body"], "x=1");
  EXPECT_EQ(transport_->detachedCount(), 0u);
}

TEST_F(CurlTransportTest, DownloadSavesTheFile) {
  const fs::path target = dir_.path() / "out" / "Text.strings";
  fs::create_directories(target.parent_path());
  bool done = false;
  net::Response got;
  auto handle = net::download(url("/dl/Text.strings?1700000000"), target.string(), 20.0, [&](const net::Response& r) {
    done = true;
    got = r;
  });
  ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return done; }, 10));
  EXPECT_EQ(got.error, "");
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(readAll(target), "\"k\" = \"值\";\n");
  // Exactly one entry: nothing besides the target is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(CurlTransportTest, FailedDownloadLeavesNoFile) {
  const fs::path folder = dir_.path() / "out";
  fs::create_directories(folder);
  // A missing file, a path leading out of the served folder, and a dropped connection must each
  // fail and leave the folder empty.
  for (const std::string path : {"/dl/missing.strings", "/dl/../demo.json", "/test/drop"}) {
    bool done = false;
    net::Response got;
    auto handle = net::download(url(path), (folder / "Text.strings").string(), 20.0, [&](const net::Response& r) {
      done = true;
      got = r;
    });
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return done; }, 10)) << path;
    EXPECT_NE(got.error, "") << path;
    EXPECT_TRUE(fs::is_empty(folder)) << path;
  }
  // A folder that does not exist fails at once, later, on the loop.
  bool done = false;
  std::string error;
  auto handle = net::download(url("/dl/Text.strings"), (dir_.path() / "no" / "such" / "x").string(), 20.0,
                              [&](const net::Response& r) {
                                done = true;
                                error = r.error;
                              });
  // Even an error known at once is reported later, on the loop, never inside download().
  EXPECT_FALSE(done);
  ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return done; }, 5));
  EXPECT_NE(error, "");
}

TEST_F(CurlTransportTest, OnlyHttpSchemesAreCarried) {
  bool done = false;
  std::string error;
  // A file: URL must fail without writing anything at the target.
  auto handle = net::download("file:///etc/passwd", (dir_.path() / "x").string(), 5.0, [&](const net::Response& r) {
    done = true;
    error = r.error;
  });
  ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return done; }, 5));
  EXPECT_NE(error, "");
  EXPECT_FALSE(fs::exists(dir_.path() / "x"));
}

// Answers are limited after decompression, for kept bodies and downloads alike:
// one byte over the limit is a failed transfer (and leaves no file).
TEST_F(CurlTransportTest, AnswersOverTheLimitFail) {
  // The cap is 65536. The JSON body is 6 + 65528 + 2 = 65536 bytes, exactly at it, while "[" plus
  // 65535 spaces plus "]" is 65537, one over.
  base::Settings::set("maxAnswerBytes", "65536");
  EXPECT_EQ(net::maxAnswerBytes(), 65536u);
  const std::string exact(65536, 'a');
  const std::string over(65537, 'a');
  const std::string json = "{\"v\":\"" + std::string(65536 - 8, 'x') + "\"}";
  ASSERT_EQ(json.size(), 65536u);
  // A mebibyte of '0' compresses below 4096 bytes; the cap counts inflated bytes, so these answers
  // still fail.
  const std::string zeros(1 << 20, '0');
  const std::string jsonType = "Content-Type: application/json\r\n";
  const std::string gzipped = "Content-Encoding: gzip\r\n";
  // What the raw server answers, by path.
  const std::map<std::string, std::string> answers = {
      {"/json-exact", httpAnswer(jsonType, json)},
      {"/json-gzip-exact", httpAnswer(jsonType + gzipped, gzip(json))},
      {"/json-over", httpAnswer(jsonType, "[" + std::string(65535, ' ') + "]")},
      {"/json-gzip-over", httpAnswer(jsonType + gzipped, gzip("[\"" + zeros + "\"]"))},
      {"/file-exact", httpAnswer("", exact)},
      {"/file-over", httpAnswer("", over)},
      {"/file-gzip-over", httpAnswer(gzipped, gzip(zeros))},
  };
  ASSERT_LT(answers.at("/json-gzip-over").size(), 4096u);  // small on the wire, a megabyte inflated
  RawServer server([&](int, const std::string& line) -> std::optional<std::string> {
    // The path is taken from between the first and the last space of the request line: "POST
    // /json-exact HTTP/1.1" gives "/json-exact".
    const std::string path = line.substr(line.find(' ') + 1, line.rfind(' ') - line.find(' ') - 1);
    return answers.at(path);
  });

  for (const char* path : {"/json-exact", "/json-gzip-exact"}) {
    const Outcome out = postTo(server.url(path), {{"a", "1"}});
    EXPECT_EQ(out.error, "") << path;
    EXPECT_EQ(out.answer["v"].get<std::string>().size(), 65536u - 8) << path;
  }
  for (const char* path : {"/json-over", "/json-gzip-over"}) {
    const Outcome out = postTo(server.url(path), {{"a", "1"}});
    EXPECT_EQ(out.error, "answer larger than 65536 bytes") << path;
  }

  const fs::path folder = dir_.path() / "out";
  fs::create_directories(folder);
  const fs::path target = folder / "Text.strings";
  net::Response got = fetch(server.url("/file-exact"), target);
  EXPECT_EQ(got.error, "");
  EXPECT_EQ(readAll(target), exact);
  // Removed so that the folder is empty for the size checks below.
  fs::remove(target);
  for (const char* path : {"/file-over", "/file-gzip-over"}) {
    got = fetch(server.url(path), target);
    EXPECT_EQ(got.error, "answer larger than 65536 bytes") << path;
    EXPECT_TRUE(fs::is_empty(folder)) << path;
  }

  // The service's own front, which compresses what it sends on its own.
  base::Settings::set("maxAnswerBytes", "1000");
  // 2000 echoed bytes already pass 1000, whatever compression the front uses on the wire.
  EXPECT_EQ(postTo(url("/test/echo"), {{"v", std::string(2000, 'z')}}).error, "answer larger than 1000 bytes");
  std::ofstream(dir_.path() / "dl" / "big.strings") << std::string(5000, 'b');
  EXPECT_EQ(fetch(url("/dl/big.strings"), target).error, "answer larger than 1000 bytes");
  EXPECT_TRUE(fs::is_empty(folder));

  // Zero, negative, suffixed, empty and out-of-range values all fall back to the default.
  for (const char* bad : {"0", "-5", "12k", "", "99999999999999999999999"}) {
    base::Settings::set("maxAnswerBytes", bad);
    EXPECT_EQ(net::maxAnswerBytes(), net::kDefaultMaxAnswerBytes) << bad;
  }
  base::Settings::reset();
  // 64 << 20 = 67108864 bytes.
  EXPECT_EQ(net::kDefaultMaxAnswerBytes, 64u << 20);
}

// Both transports refuse the same answers for their size, with the same words (the in-process
// one: InProcessAnswerCap.CapsAnswersAsTheRealTransportDoes).
TEST_F(CurlTransportTest, BothTransportsCapAnswersAlike) {
  RawServer server([](int, const std::string& line) -> std::optional<std::string> {
    // The size is read from the path: for "/body/100 HTTP/1.1", stoul stops at the space and gives
    // 100, so the body is 100 'a's.
    const std::size_t size = std::stoul(line.substr(line.find("/body/") + 6));
    return httpAnswer("Content-Type: application/json\r\n", std::string(size, 'a'));
  });
  const fs::path folder = dir_.path() / "out";
  fs::create_directories(folder);
  for (const auto& c : nettest::kAnswerCapCases) {
    nettest::expectAnswerCap(c, server.url("/body/" + std::to_string(c.bodyBytes)), folder);
  }
}

// A download with a stall time-out fails once nothing has come for that long, however long its
// total time-out; one whose bytes keep coming goes on past it. The time-out is short here (0.5 s).
TEST_F(CurlTransportTest, ADownloadThatStallsFailsWhileATrickleGoesOn) {
  struct Case {
    const char* name;
    std::string body;  // of the 6 bytes the head announces: a byte every 0.15 s, then nothing
    const char* error;
    double atLeast;  // seconds until the outcome
  };
  // At 0.15 s a byte, six bytes take about 0.9 s. Two bytes are in by 0.3 s, and the 0.5 s stall
  // then ends the download near 0.8 s. With no body, the stall runs from the head, about 0.5 s.
  const Case cases[] = {
      {"a byte every 0.15 s", "abcdef", "", 0.9},
      {"two bytes, then nothing", "ab", "no data received for 0.5 s", 0.8},
      {"nothing after the head", "", "no data received for 0.5 s", 0.5},
  };
  const fs::path target = dir_.path() / "out" / "picture";
  fs::create_directories(target.parent_path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer server(
        [&c](int, const std::string&) -> std::optional<std::string> {
          return "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n" + c.body;
        },
        0.15);
    std::optional<net::Response> got;
    const auto start = std::chrono::steady_clock::now();
    auto handle = net::download(
        server.url("/p.png"), target.string(), 20.0, [&got](const net::Response& r) { got = r; }, 0, 0.5);
    ASSERT_TRUE(base::RunLoop::main().runUntil([&got] { return got.has_value(); }, 10));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(got->error, c.error);
    EXPECT_GE(took, c.atLeast - 0.05);
    EXPECT_LT(took, c.atLeast + 1.5);
    // The file must exist exactly when the case expects success, that is, an empty error.
    EXPECT_EQ(fs::exists(target), *c.error == '\0');
    fs::remove(target);
  }
}

// libcurl re-sends a request by itself when a reused connection dies before
// the answer; for a POST only the caller may decide to send again. The server
// answers the first request on a kept-alive connection, then reads each next
// request in full and resets the connection.
TEST_F(CurlTransportTest, APostGoesOutOncePerSend) {
  // The first request is answered on a kept-alive connection. Each later one is read in full and
  // then reset, so every later send must raise the count by exactly one.
  RawServer server([](int index, const std::string&) -> std::optional<std::string> {
    if (index == 0) return httpAnswer("Content-Type: application/json\r\n", "{}");
    return std::nullopt;
  });
  EXPECT_EQ(postTo(server.url("/tasklist.action"), {{"uid", "1"}}).error, "");
  EXPECT_EQ(server.requests(), 1);
  for (int send = 2; send <= 4; ++send) {
    EXPECT_NE(postTo(server.url("/tasklist.action"), {{"uid", "1"}}).error, "");
    EXPECT_EQ(server.requests(), send) << "requests received after " << send << " sends";
  }
}

TEST_F(CurlTransportTest, RedirectsStayWithinTheAllowedSchemes) {
  struct Case {
    const char* url;
    const char* allowed;
  };
  const Case cases[] = {
      {"https://svc.example.com/dl/Text.strings", "https"},
      {"HTTPS://svc.example.com/dl/Text.strings", "https"},
      {"http://svc.example.com/dl/Text.strings", "http,https"},
      {"httpsx", "http,https"},
  };
  // An https URL, in any case, allows only https redirects; anything else, even "httpsx", allows
  // http and https.
  for (const auto& c : cases) EXPECT_STREQ(net::redirectProtocolsFor(c.url), c.allowed) << c.url;

  // Over the wire: an http download follows a redirect to http, and refuses one to another scheme.
  RawServer server([](int, const std::string& line) -> std::optional<std::string> {
    auto redirect = [](const std::string& to) {
      return "HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\n\r\n";
    };
    if (line.find(" /moved ") != std::string::npos) return redirect("/Text.strings");
    if (line.find(" /to-file ") != std::string::npos) return redirect("file:///etc/hostname");
    if (line.find(" /to-long-file ") != std::string::npos) return redirect("file:///" + std::string(60000, 'x'));
    return httpAnswer("", "\"k\" = \"v\";");
  });
  const fs::path target = dir_.path() / "Text.strings";
  net::Response got = fetch(server.url("/moved"), target);
  EXPECT_EQ(got.error, "");
  EXPECT_EQ(readAll(target), "\"k\" = \"v\";");
  fs::remove(target);
  got = fetch(server.url("/to-file"), target);
  EXPECT_EQ(got.error, "redirect refused to file:///etc/hostname");
  EXPECT_FALSE(fs::exists(target));
  // The error goes into a log line: a long address is named by its first 64 bytes.
  got = fetch(server.url("/to-long-file"), target);
  EXPECT_EQ(got.error, "redirect refused to file:///" + std::string(56, 'x') + "…");
  EXPECT_FALSE(fs::exists(target));
  // /moved counts twice (the redirect and its target), and each refused redirect once: 4 in all.
  EXPECT_EQ(server.requests(), 4);
}

}  // namespace
