#pragma once

#include "core/app_delegate_base.h"
#include "platform/base/files.h"
#include "platform/base/settings.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "tests/support/test_env.h"

namespace webtest {

// A fresh data folder, empty settings, default device facts and reset screen, application,
// alert queue and sheets on the manual clock; the derived fixture adds its settings.
class WebTest : public testsupport::ManualClockTest {
 protected:
  void SetUp() override {
    ManualClockTest::SetUp();
    base::Files::setDataRoot(dir_.path());
    base::UserDefaults::resetStandard();
    base::Settings::reset();
    device::Device::facts() = device::DeviceFacts{};
    ui::Screen::reset();
    ui::Application::shared().reset();
    ui::AlertQueue::shared().reset();
    ui::ActionSheet::resetAll();
  }
  void TearDown() override {
    ui::ActionSheet::resetAll();
    ui::AlertQueue::shared().reset();
    ui::Application::shared().reset();
    AppDelegateBase::setShared(nullptr);
    base::Settings::reset();
    base::UserDefaults::resetStandard();
    ManualClockTest::TearDown();
  }

  testsupport::TempDir dir_;
};

}  // namespace webtest
