#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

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

// Every process-wide state of the client, fresh for one test: on construction and again on
// destruction it resets each global — the main loop (a new manual clock), the transport, the
// notification centre, the alert queue and action sheets, settings, user defaults, the image
// cache, the application, screen, keyboard and pasteboard, the bar look, the shared
// application state, device facts, location, reachability and audio, the share clients and
// the offer walls, and whatever was added with addReset() — and points the data folder at a
// fresh temporary one.
class TestEnvironment {
 public:
  enum class LoopClock { Manual, Real };
  // The main loop runs on a new manual clock, or on the real clock for tests that talk to
  // real sockets.
  explicit TestEnvironment(LoopClock loopClock = LoopClock::Manual);
  ~TestEnvironment();
  TestEnvironment(const TestEnvironment&) = delete;
  TestEnvironment& operator=(const TestEnvironment&) = delete;

  const std::shared_ptr<base::ManualClock>& clock() const { return clock_; }  // null on the real clock
  const std::filesystem::path& dataDir() const { return dir_.path(); }

  // Resets every global but the main loop and the data folder.
  static void resetGlobals();
  // Adds a reset of state kept by a layer this support does not link (the home screen's shared
  // instance, say); from then on it runs first, with the screens, whenever the globals are
  // reset. Answers true, so that a test file can register it as it starts:
  //   [[maybe_unused]] const bool registered = TestEnvironment::addReset(&Screen::resetShared);
  static bool addReset(std::function<void()> reset);

 private:
  TempDir dir_;
  std::shared_ptr<base::ManualClock> clock_;
};

// Base fixture for tests on the manual clock: a fresh TestEnvironment for each test.
class ManualClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.emplace();
    clock_ = env_->clock();
  }
  void TearDown() override {
    clock_.reset();
    env_.reset();
  }
  base::RunLoop& loop() { return base::RunLoop::main(); }
  const std::filesystem::path& dataDir() const { return env_->dataDir(); }

  std::optional<TestEnvironment> env_;
  std::shared_ptr<base::ManualClock> clock_;
};

}  // namespace testsupport
