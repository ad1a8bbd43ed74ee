#pragma once

#include "tests/support/test_env.h"

namespace webtest {

// The web screens' tests: a fresh environment (data folder, settings, device facts, screen,
// application, alerts and sheets) on the manual clock; the derived fixture adds its settings.
class WebTest : public testsupport::ManualClockTest {};

}  // namespace webtest
