#include "sim/session.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/app_delegate.h"
#include "app/launch.h"
#include "core/app_delegate_base.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/run_loop.h"
#include "platform/base/settings.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device.h"
#include "platform/net/curl_transport.h"
#include "platform/net/transport.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "sim/driver.h"

namespace fs = std::filesystem;

namespace sim {

namespace {

// Where the commands come from: a script or a file read line by line, or a
// terminal, polled between slices of loop time so that timers keep firing and
// answers keep arriving while the person types.
class LineSource {
 public:
  LineSource(std::istream& in, bool interactive, Driver& driver)
      : in_(in), interactive_(interactive), driver_(driver) {}

  // The next line; absent at the end of the input or once the driver has finished.
  std::optional<std::string> next() {
    if (!interactive_) {
      std::string line;
      if (!std::getline(in_, line)) return std::nullopt;
      return line;
    }
    for (;;) {
      if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      if (eof_) {
        if (buffer_.empty()) return std::nullopt;
        std::string line;
        line.swap(buffer_);
        return line;
      }
      if (driver_.finished()) return std::nullopt;
      pollfd p{STDIN_FILENO, POLLIN, 0};
      const int ready = ::poll(&p, 1, 0);
      if (ready > 0) {
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n > 0) {
          buffer_.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
          eof_ = true;
        }
        continue;
      }
      if (ready < 0 && errno != EINTR) {
        eof_ = true;
        continue;
      }
      driver_.runFor(0.05);
    }
  }

 private:
  std::istream& in_;
  bool interactive_;
  Driver& driver_;
  std::string buffer_;
  bool eof_ = false;
};

}  // namespace

int runSession(const Options& options, std::istream& in, bool interactive, std::ostream& out, std::ostream& err) {
  // Where the client's log lines go.
  std::unique_ptr<std::ofstream> logStream;
  if (options.logFile) {
    logStream = std::make_unique<std::ofstream>(*options.logFile, std::ios::app);
    if (!*logStream) {
      err << "tuobi-sim: cannot open the log file " << options.logFile->string() << "\n";
      return 1;
    }
    base::setLogSink([s = logStream.get()](const std::string& line) { *s << line << '\n' << std::flush; });
  }
  struct RestoreLog {
    ~RestoreLog() { base::setLogSink({}); }
  } restoreLog;

  std::ifstream scriptFile;
  std::istream* input = &in;
  if (options.script) {
    scriptFile.open(*options.script);
    if (!scriptFile) {
      err << "tuobi-sim: cannot read the script " << options.script->string() << "\n";
      return 1;
    }
    input = &scriptFile;
    interactive = false;
  }

  // The data folder and the bundle's resources in it.
  std::error_code ec;
  fs::create_directories(options.data, ec);
  if (ec) {
    err << "tuobi-sim: cannot make the data folder " << options.data.string() << ": " << ec.message() << "\n";
    return 1;
  }
  base::Files::setDataRoot(fs::absolute(options.data, ec));
  std::string error;
  if (!copyBundle(options.bundle, base::Files::bundleDir(), &error)) {
    err << "tuobi-sim: " << error << "\n";
    return 1;
  }
  base::Settings::reset();
  base::Settings::set("serviceBaseUrl", options.baseUrl);
  base::UserDefaults::resetStandard();

  // The real clock and the real transport.
  base::RunLoop::resetMain(std::make_shared<base::RealClock>());
  auto transport = std::make_shared<net::CurlTransport>();
  net::setTransport(transport);
  device::Device::load();
  ui::Screen::setSize(ui::Size(device::Device::facts().screenWidth, device::Device::facts().screenHeight));

  Driver* driverPtr = nullptr;
  AppDelegate::setExitHook([&driverPtr](int status) {
    if (driverPtr) driverPtr->requestExit(status);
  });
  std::shared_ptr<AppDelegate> app = launchApplication();

  AppHooks hooks;
  hooks.enterBackground = [app] {
    app->applicationWillResignActive();
    app->applicationDidEnterBackground();
  };
  hooks.enterForeground = [app] {
    app->applicationWillEnterForeground();
    app->applicationDidBecomeActive();
  };
  hooks.openURL = [app](const std::string& url) { return app->handleOpenURL(url); };
  Driver driver([app] { return app->window; }, hooks, options.settle);
  driverPtr = &driver;

  driver.settle();
  out << driver.screen() << std::flush;
  LineSource lines(*input, interactive, driver);
  int refusals = 0;  // of a script's commands
  while (!driver.finished()) {
    if (interactive) out << "> " << std::flush;
    auto line = lines.next();
    if (!line) break;
    if (!parseCommand(*line)) continue;
    if (!interactive) out << "> " << driver.echo(*line) << "\n";
    const Outcome outcome = driver.execute(*line);
    if (!outcome.ok && !interactive) ++refusals;
    if (!outcome.message.empty()) out << outcome.message << (outcome.message.back() == '\n' ? "" : "\n");
    if (outcome.ok && !driver.finished()) out << driver.screen();
    out << std::flush;
  }
  int status = driver.finished() ? driver.exitStatus() : 0;
  if (driver.finished()) out << "(the application ended with status " << status << ")\n" << std::flush;
  // A script is a check: one refused command fails the run.
  if (refusals > 0) {
    err << "tuobi-sim: " << refusals << (refusals == 1 ? " command" : " commands") << " of the script refused\n";
    if (status == 0) status = 1;
  }

  // Tear down while the process's shared services still live: the application (its
  // screens may hold requests in flight) before the loop's tasks and the transport.
  AppDelegate::setExitHook({});
  driverPtr = nullptr;
  AppDelegateBase::setShared(nullptr);
  ui::Application::shared().setKeyWindow(nullptr);
  base::RunLoop::resetMain(std::make_shared<base::RealClock>());
  net::setTransport(nullptr);
  return status;
}

}  // namespace sim
