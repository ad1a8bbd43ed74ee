// End to end: the real tuobi-service on a loopback port, the real tuobi-sim
// running a script against it with a fresh data folder.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A child process we started; stopped (SIGTERM, then SIGKILL) and reaped when it goes.
class Child {
 public:
  // Runs `argv` with standard input from /dev/null and standard output into
  // `stdoutFile`, or into a pipe (readLine) when it is empty; standard error into
  // `stderrFile` when one is given.
  Child(const std::vector<std::string>& argv, const fs::path& stdoutFile, const fs::path& stderrFile = {}) {
    int fds[2] = {-1, -1};
    if (stdoutFile.empty() && ::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      const int null = ::open("/dev/null", O_RDONLY);
      if (null >= 0) ::dup2(null, STDIN_FILENO);
      if (stdoutFile.empty()) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
      } else {
        const int out = ::open(stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) ::dup2(out, STDOUT_FILENO);
      }
      if (!stderrFile.empty()) {
        const int err = ::open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err >= 0) ::dup2(err, STDERR_FILENO);
      }
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    if (stdoutFile.empty()) {
      ::close(fds[1]);
      out_ = fds[0];
    }
  }
  ~Child() {
    if (out_ >= 0) ::close(out_);
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGTERM);
      if (!waitFor(std::chrono::seconds(5))) {
        ::kill(pid_, SIGKILL);
        waitFor(std::chrono::seconds(5));
      }
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }

  // A line of the piped output, or absent at its end or after `limit`.
  std::optional<std::string> readLine(std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    for (;;) {
      if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0 || out_ < 0) return std::nullopt;
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char chunk[512];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // Waits for the exit; absent when it did not end within `limit`.
  std::optional<int> waitFor(std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!status_) {
      int raw = 0;
      const pid_t r = ::waitpid(pid_, &raw, WNOHANG);
      if (r == pid_) {
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        break;
      }
      if (r < 0 || Clock::now() >= end) return std::nullopt;
      ::usleep(20000);
    }
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
  std::optional<int> status_;
};

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SimEndToEndTest, FirstLaunchStartButtonOpensTheHomeScreenAndItFills) {
  testsupport::TempDir tmp;
  // The service may write its state back: it gets its own copy of the fixture.
  const fs::path fixture = tmp.path() / "service.json";
  fs::copy_file(TUOBI_DEMO_FIXTURE, fixture);
  fs::copy(fs::path(TUOBI_DEMO_FIXTURE).parent_path() / "dl", tmp.path() / "dl", fs::copy_options::recursive);

  Child service({TUOBI_SERVICE_EXE, "--port", "0", "--data", fixture.string()}, {});
  ASSERT_TRUE(service.started());
  std::string port;
  while (auto line = service.readLine(std::chrono::seconds(15))) {
    const std::string prefix = "listening on 127.0.0.1:";
    if (line->rfind(prefix, 0) == 0) {
      port = line->substr(prefix.size());
      break;
    }
  }
  ASSERT_FALSE(port.empty()) << "the service did not say where it listens";

  const fs::path script = tmp.path() / "first-launch.script";
  std::ofstream(script) << "# first launch: the start button opens the deck\n"
                           "show\n"
                           "tap <<开始拓瑞\n"
                           "wait 3\n"
                           "frobnicate\n"
                           "quit\n";
  const fs::path output = tmp.path() / "sim.out";
  const fs::path log = tmp.path() / "sim.log";
  Child sim({TUOBI_SIM_EXE, "--base-url", "http://127.0.0.1:" + port, "--data", (tmp.path() / "data").string(),
             "--script", script.string(), "--log", log.string()},
            output);
  ASSERT_TRUE(sim.started());
  const auto status = sim.waitFor(std::chrono::seconds(20));
  const std::string out = readFile(output);
  ASSERT_TRUE(status.has_value()) << "tuobi-sim did not finish:\n" << out;
  // The unknown command fails the script (see below).
  EXPECT_EQ(*status, 1) << out << "\nlog:\n" << readFile(log);

  // The first-launch screen, before the tap.
  const auto tapAt = out.find("> tap <<开始拓瑞");
  ASSERT_NE(tapAt, std::string::npos) << out;
  const std::string before = out.substr(0, tapAt);
  EXPECT_NE(before.find("<<开始拓瑞"), std::string::npos) << out;
  EXPECT_NE(before.find("老用户登录>>"), std::string::npos) << out;
  // After it, the home screen under its title; the first-launch screen is gone.
  const std::string after = out.substr(tapAt + std::string("> tap <<开始拓瑞").size());
  const auto nextCommand = after.find("\n> ");
  const std::string home = after.substr(0, nextCommand);
  EXPECT_TRUE(home.find("沐岚") != std::string::npos || home.find("拓瑞ID:") != std::string::npos) << out;
  EXPECT_EQ(home.find("<<开始拓瑞"), std::string::npos) << out;
  // After the start-up requests: the user identifier in the title, the three banners' page
  // control, the three rows, the spinner gone, and the text dictionary saved.
  const auto waitAt = out.find("> wait 3");
  ASSERT_NE(waitAt, std::string::npos) << out;
  const std::string filled = out.substr(waitAt, out.find("\n> ", waitAt + 1) - waitAt);
  EXPECT_NE(filled.find("拓瑞ID:"), std::string::npos) << out;
  EXPECT_NE(filled.find("[page 1/3]"), std::string::npos) << out;
  for (const char* row : {"做任务赚大钱", "兑换与赠送", "推广有奖"}) EXPECT_NE(filled.find(row), std::string::npos) << row;
  EXPECT_EQ(filled.find("[HUD spinner]"), std::string::npos) << out;
  EXPECT_TRUE(fs::exists(tmp.path() / "data" / "Documents" / "Text.strings")) << readFile(log);
  // An unknown command is reported and the run goes on to quit, then ends with status 1.
  EXPECT_NE(out.find("unknown command \"frobnicate\""), std::string::npos) << out;
  EXPECT_NE(out.find("(the application ended with status 0)"), std::string::npos) << out;
  // The data folder keeps the bundle's resources and the preferences.
  EXPECT_TRUE(fs::exists(tmp.path() / "data" / "Bundle" / "settings.json"));
  // The signing constant never reaches the screen or the log.
  EXPECT_EQ(out.find("5A3C9E1F7B2D4086AC1E"), std::string::npos);
  EXPECT_EQ(readFile(log).find("5A3C9E1F7B2D4086AC1E"), std::string::npos);
}

// The service's command line: --help prints the usage alone and succeeds; a wrong argument is
// named before the usage, on standard error, and fails.
TEST(ServiceCommandLineTest, HelpPrintsTheUsageOnly) {
  testsupport::TempDir tmp;
  const std::string usage = "usage: tuobi-service --port N --data FILE [--sign-key K] [--test-routes]\n";
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string out, err;
  } cases[] = {
      {{"--help"}, 0, usage, ""},
      {{"-h"}, 0, usage, ""},
      {{"--frobnicate"}, 2, "", "tuobi-service: unknown argument --frobnicate\n" + usage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    std::vector<std::string> argv = {TUOBI_SERVICE_EXE};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const fs::path out = tmp.path() / "out", err = tmp.path() / "err";
    Child service(argv, out, err);
    ASSERT_TRUE(service.started());
    const auto status = service.waitFor(std::chrono::seconds(10));
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, c.status);
    EXPECT_EQ(readFile(out), c.out);
    EXPECT_EQ(readFile(err), c.err);
  }
}

}  // namespace
