#pragma once

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "platform/base/clock.h"
#include "platform/base/run_loop.h"

namespace testsupport {

// A fresh temporary folder, removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Base fixture for tests on the manual clock: the main loop gets a fresh
// manual clock before each test and is emptied after it.
class ManualClockTest : public ::testing::Test {
 protected:
  void SetUp() override { clock_ = base::RunLoop::resetMainWithManualClock(); }
  void TearDown() override { base::RunLoop::resetMain(clock_); }
  base::RunLoop& loop() { return base::RunLoop::main(); }
  std::shared_ptr<base::ManualClock> clock_;
};

}  // namespace testsupport
