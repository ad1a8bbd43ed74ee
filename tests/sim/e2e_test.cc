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

// The real service on a loopback port with its own copy of the demo fixture (it may write its
// state back) and the fixture's downloads, in `dir`.
class DemoService {
 public:
  explicit DemoService(const fs::path& dir) {
    const fs::path fixture = dir / "service.json";
    fs::copy_file(TUOBI_DEMO_FIXTURE, fixture);
    fs::copy(fs::path(TUOBI_DEMO_FIXTURE).parent_path() / "dl", dir / "dl", fs::copy_options::recursive);
    child_.emplace(std::vector<std::string>{TUOBI_SERVICE_EXE, "--port", "0", "--data", fixture.string()}, fs::path());
    if (!child_->started()) return;
    while (auto line = child_->readLine(std::chrono::seconds(15))) {
      const std::string prefix = "listening on 127.0.0.1:";
      if (line->rfind(prefix, 0) == 0) {
        baseUrl_ = "http://127.0.0.1:" + line->substr(prefix.size());
        break;
      }
    }
  }
  // Empty when the service did not start or did not say where it listens.
  const std::string& baseUrl() const { return baseUrl_; }

 private:
  std::optional<Child> child_;
  std::string baseUrl_;
};

TEST(SimEndToEndTest, FirstLaunchStartButtonOpensTheHomeScreenAndItFills) {
  testsupport::TempDir tmp;
  DemoService service(tmp.path());
  ASSERT_FALSE(service.baseUrl().empty()) << "the service did not say where it listens";

  const fs::path script = tmp.path() / "first-launch.script";
  std::ofstream(script) << "# first launch: the start button opens the deck\n"
                           "show\n"
                           "tap <<开始拓瑞\n"
                           "wait 3\n"
                           "frobnicate\n"
                           "quit\n";
  const fs::path output = tmp.path() / "sim.out";
  const fs::path log = tmp.path() / "sim.log";
  Child sim({TUOBI_SIM_EXE, "--base-url", service.baseUrl(), "--data", (tmp.path() / "data").string(),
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

// A copy of the source tree's bundle in `dir` whose device facts name system `version`.
fs::path bundleOnSystem(const fs::path& dir, const std::string& version) {
  fs::copy(fs::path(TUOBI_SOURCE_DIR) / "bundle", dir, fs::copy_options::recursive);
  const fs::path facts = dir / "device.json";
  std::string text = readFile(facts);
  const std::string key = "\"systemVersion\": \"";
  const auto at = text.find(key);
  if (at != std::string::npos)
    text.replace(at + key.size(), text.find('"', at + key.size()) - at - key.size(), version);
  std::ofstream(facts, std::ios::trunc) << text;
  return dir;
}

// The inviter-code and phone-binding tasks done end to end by the driver's script
// sim/invite-and-bind.script, against the service with the demo fixture, on system 7.1 and on
// 7.0 (where the client's bar is translucent): every command is taken (the fields are on screen
// below the bar), the three requests go out and are answered with the service's own texts, the
// countdown's label asks for no second code, and the task list loads again after each success.
TEST(SimEndToEndTest, InviterAndBindingTasksAreDoneThroughTheScreens) {
  for (const char* version : {"7.1", "7.0"}) {
    SCOPED_TRACE(std::string("system ") + version);
    testsupport::TempDir tmp;
    DemoService service(tmp.path());
    ASSERT_FALSE(service.baseUrl().empty()) << "the service did not say where it listens";
    const fs::path bundle = bundleOnSystem(tmp.path() / "bundle", version);
    ASSERT_NE(readFile(bundle / "device.json").find(std::string("\"systemVersion\": \"") + version + "\""),
              std::string::npos);
    const fs::path output = tmp.path() / "sim.out";
    const fs::path log = tmp.path() / "sim.log";
    Child sim({TUOBI_SIM_EXE, "--base-url", service.baseUrl(), "--data", (tmp.path() / "data").string(), "--bundle",
               bundle.string(), "--script", TUOBI_SOURCE_DIR "/sim/invite-and-bind.script", "--log", log.string()},
              output);
    ASSERT_TRUE(sim.started());
    const auto status = sim.waitFor(std::chrono::seconds(60));
    const std::string out = readFile(output), logText = readFile(log);
    ASSERT_TRUE(status.has_value()) << "tuobi-sim did not finish:\n" << out;
    // No command refused: each field was found and typed into, each button tapped, except the
    // tap on the running countdown, which the label takes and ignores.
    EXPECT_EQ(*status, 0) << out << "\nlog:\n" << logText;

    // The screens as the user saw them: each field filled in below its bar.
    for (const char* shown : {"[nav] [button navback] | 填写邀请码 | -", "[field] 100002",
                              "[nav] [button navback] | 手机验证码 | -", "[field] 13800138000", "[field] 123456"})
      EXPECT_NE(out.find(shown), std::string::npos) << shown << "\n" << out;
    EXPECT_NE(out.find("[alert] 请输入邀请码 [0: 确定]"), std::string::npos) << out;
    EXPECT_NE(out.find("[alert] 邀请码填写成功 [0: 确定]"), std::string::npos) << out;
    EXPECT_NE(out.find("[alert] 手机绑定成功 [0: 确定]"), std::string::npos) << out;

    // What went to the service, in order, with its answers: the list, the code, the list again,
    // one code request, the confirmation, the list again.
    const std::vector<std::string> steps = {
        " LIST_URL - JSON: ",
        R"( inviter - JSON: {"errMsg":"","success":"邀请码填写成功"})",
        " LIST_URL - JSON: ",
        R"( bindmobile - JSON: {"errMsg":"","success":"验证码已发送"})",
        R"( mobilecheck - JSON: {"errMsg":"","success":"手机绑定成功"})",
        " LIST_URL - JSON: ",
    };
    std::size_t at = 0;
    for (const auto& step : steps) {
      const std::size_t found = logText.find(step, at);
      ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << step << "\nlog:\n" << logText;
      at = found + step.size();
    }
    std::size_t codeRequests = 0;
    for (std::size_t p = logText.find(" bindmobile - JSON: "); p != std::string::npos;
         p = logText.find(" bindmobile - JSON: ", p + 1))
      ++codeRequests;
    EXPECT_EQ(codeRequests, 1u) << logText;
    EXPECT_EQ(logText.find(" LIST_URL - JSON: ", at), std::string::npos) << "one list load after each success";
  }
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
