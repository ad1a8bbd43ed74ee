/*
 * Builds a fresh process state for each test. It makes a uniquely named temporary data folder and
 * restarts the main loop on a manual or a real clock. It also resets the client's globals on both
 * construction and destruction, running the resets added with addReset before the built-in ones.
 */
#include "tests/support/test_env.h"

#include <unistd.h>
#include <atomic>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/base_nav_ctrl.h"
#include "core/app_delegate_base.h"
#include "platform/base/files.h"
#include "platform/base/notification_center.h"
#include "platform/base/settings.h"
#include "platform/base/user_defaults.h"
#include "platform/device/audio.h"
#include "platform/device/device.h"
#include "platform/device/location.h"
#include "platform/device/reachability.h"
#include "platform/net/transport.h"
#include "platform/sdk/offer_wall.h"
#include "platform/sdk/weibo_sdk.h"
#include "platform/sdk/wx_api.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/image_cache.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace testsupport {

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  // The process id, a per-process counter and a random number together keep apart the folders of
  // parallel test processes and of successive environments in one process.
  path_ = std::filesystem::temp_directory_path() /
          ("tuobi-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports a failed removal through ec instead of throwing a
  // filesystem_error out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

namespace {
std::vector<std::function<void()>>& addedResets() {
  // A function-local static is built on first use, so resets registered from other files' static
  // initialisers find the vector ready, whatever order those files are initialised in.
  static std::vector<std::function<void()>> resets;
  return resets;
}
}  // namespace

bool TestEnvironment::addReset(std::function<void()> reset) {
  addedResets().push_back(std::move(reset));
  return true;
}

void TestEnvironment::resetGlobals() {
  // Screens and requests first: they may still reach the globals below while they go.
  for (const auto& reset : addedResets()) reset();
  AppDelegateBase::setShared(nullptr);
  net::setTransport(nullptr);
  ui::AlertQueue::shared().reset();
  ui::ActionSheet::resetAll();
  ui::ImageCache::shared().reset();
  ui::Application::shared().reset();
  ui::Screen::reset();
  ui::resetKeyboard();
  ui::Pasteboard::general().reset();
  NavigationBarAppearance::reset();
  base::NotificationCenter::defaultCenter().reset();
  base::Settings::reset();
  base::UserDefaults::resetStandard();
  device::Device::facts() = device::DeviceFacts{};
  device::LocationManager::reset();
  device::Geocoder::reset();
  device::Reachability::reset();
  device::AudioSession::sharedInstance().reset();
  sdk::WXApi::reset();
  sdk::WeiboSDK::reset();
  sdk::OfferWall::resetAll();
}

TestEnvironment::TestEnvironment(LoopClock loopClock) {
  if (loopClock == LoopClock::Manual) {
    // Only this branch keeps the clock, so clock_ stays null on the real clock and the destructor
    // can tell which clock was chosen.
    clock_ = base::RunLoop::resetMainWithManualClock();
  } else {
    base::RunLoop::resetMain(std::make_shared<base::RealClock>());
  }
  // dir_ is a member, so it is built before this body runs and its folder already exists when the
  // data root moves to it.
  base::Files::setDataRoot(dir_.path());
  resetGlobals();
}

TestEnvironment::~TestEnvironment() {
  // The globals are reset while the test's loop is still in place. Then the loop is started again,
  // on the same manual clock or on a fresh real one.
  resetGlobals();
  if (clock_) {
    base::RunLoop::resetMain(clock_);
  } else {
    base::RunLoop::resetMain(std::make_shared<base::RealClock>());
  }
}

}  // namespace testsupport
