// tuobi-service: the service's stand-in server on 127.0.0.1.
//   tuobi-service --port N --data FILE [--sign-key K] [--test-routes]    (--help: the usage)
// The signing constant comes from --sign-key, else TUOBI_SIGNKEY, else the
// fixture's "signKey", else the built-in default; it is never printed.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "service/http_front.h"
#include "service/service.h"

namespace {

constexpr const char* kUsage = "usage: tuobi-service --port N --data FILE [--sign-key K] [--test-routes]\n";

int usage(const char* why) {
  std::cerr << "tuobi-service: " << why << "\n" << kUsage;
  return 2;
}

bool parsePort(const std::string& text, int* port) {
  if (text.empty() || text.size() > 5) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  *port = std::stoi(text);
  return *port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::string data;
  std::string signKey;
  bool testRoutes = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--port") {
      const char* v = next();
      if (!v || !parsePort(v, &port)) return usage("--port needs a number from 0 to 65535");
    } else if (arg == "--data") {
      const char* v = next();
      if (!v) return usage("--data needs a file");
      data = v;
    } else if (arg == "--sign-key") {
      const char* v = next();
      if (!v || !*v) return usage("--sign-key needs a value");
      signKey = v;
    } else if (arg == "--test-routes") {
      testRoutes = true;
    } else {
      return usage(("unknown argument " + arg).c_str());
    }
  }
  if (data.empty()) return usage("--data is required");

  std::string error;
  std::shared_ptr<service::Service> core = service::Service::load(data, &error);
  if (!core) {
    std::cerr << "tuobi-service: " << error << "\n";
    return 1;
  }
  if (signKey.empty()) {
    if (const char* env = std::getenv("TUOBI_SIGNKEY"); env && *env) signKey = env;
  }
  if (!signKey.empty()) core->setSignKey(signKey);

  // Block the stop signals before the server's threads start, then wait for one here.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  service::HttpFront front(core, {port, testRoutes});
  if (!front.start(&error)) {
    std::cerr << "tuobi-service: " << error << "\n";
    return 1;
  }
  std::cout << "listening on 127.0.0.1:" << front.port() << std::endl;

  int received = 0;
  sigwait(&signals, &received);
  front.stop();
  return 0;
}
