#pragma once

#include <string>

#include "core/app_delegate_base.h"
#include "platform/base/files.h"
#include "platform/base/settings.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device.h"
#include "platform/ui/alert_view.h"
#include "tests/support/test_env.h"

namespace coretest {

inline constexpr const char* kSignKey = "5A3C9E1F7B2D4086AC1E";
inline constexpr const char* kIdfa = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";

// A fresh environment (see testsupport::TestEnvironment) with the service's settings and the
// device facts the core tests rely on.
class CoreTest : public testsupport::ManualClockTest {
 protected:
  void SetUp() override {
    ManualClockTest::SetUp();
    base::Settings::set("signKey", kSignKey);
    base::Settings::set("serviceBaseUrl", "http://service.test");
    base::Settings::set("productSite", "http://www.product.test");
    auto& facts = device::Device::facts();
    facts.systemVersion = "7.1";
    facts.advertisingIdentifier = kIdfa;
  }

  // Title, message and buttons of every alert shown so far, one text per alert.
  static std::vector<std::string> alertTexts() {
    std::vector<std::string> out;
    for (const auto& a : ui::AlertQueue::shared().history()) {
      std::string t = a->title().value_or("<none>") + "|" + a->message().value_or("<none>");
      for (const auto& b : a->buttonTitles()) t += "|" + b;
      out.push_back(t);
    }
    return out;
  }
};

}  // namespace coretest
