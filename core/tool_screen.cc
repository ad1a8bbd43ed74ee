/*
 * Small helpers over the app delegate and the platform application. They toggle the network
 * indicator and the status bar, and report reachability in an alert or a log line. They also read
 * the process's and the system's memory in megabytes from Linux sources, giving kRefused when a
 * reading fails.
 */
#include <sys/sysinfo.h>
#include <unistd.h>

#include <fstream>

#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"

namespace {
constexpr double kRefused = 2147483647.0;
}  // namespace

std::shared_ptr<AppDelegateBase> Tool::appDlg() { return AppDelegateBase::shared(); }

void Tool::canRequestOpenApp(bool value) { appDlg()->canRequestOpenApp = value; }

void Tool::showNetWorkIndiator(bool visible) { ui::Application::shared().setNetworkActivityIndicatorVisible(visible); }

void Tool::ShowMyScoreWithController(const std::shared_ptr<ui::ViewController>& controller) {
  navShowScore(GetExchange(), controller);
}

void Tool::HideMyScoreWithController(const std::shared_ptr<ui::ViewController>& controller) {
  // Both score methods end in navShowScore, which ignores its arguments, so neither changes the
  // screen.
  navShowScore(-1, controller);
}

void Tool::navShowScore(std::int64_t /*score*/, const std::shared_ptr<ui::ViewController>& /*controller*/) {
  // The score is not shown in the navigation bar.
}

void Tool::ShowStatue(bool show) { ui::Application::shared().setStatusBarHidden(!show); }

void Tool::CheckNetWork() {
  if (!appDlg()->isReachable) {
    ui::showAlert("网络连接异常", "请检查是否有设置网络", "确定");
  } else {
    base::log("网络已连接");
  }
}

double Tool::getUsedMemory() {
  std::ifstream statm("/proc/self/statm");
  long long sizePages = 0, residentPages = 0;
  const long pageSize = sysconf(_SC_PAGESIZE);
  // The second field of statm is the resident set in pages; for example, 2560 pages of 4096 bytes
  // give 10.0 MB.
  if (!(statm >> sizePages >> residentPages) || pageSize <= 0) return kRefused;
  return static_cast<double>(residentPages) * static_cast<double>(pageSize) / 1024.0 / 1024.0;
}

double Tool::getavailableMemory() {
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return kRefused;
  // freeram is counted in units of mem_unit bytes, so the two are multiplied before scaling to
  // megabytes.
  return static_cast<double>(info.freeram) * static_cast<double>(info.mem_unit) / 1024.0 / 1024.0;
}
