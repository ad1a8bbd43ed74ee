#pragma once

#include <memory>

#include "app/app_delegate.h"
#include "platform/base/json.h"

// The entry point for embedders and the driver: makes the application's delegate, registers
// it as the shared application state and launches it. Answers the delegate.
std::shared_ptr<AppDelegate> launchApplication(const base::Json& launchOptions = nullptr);
