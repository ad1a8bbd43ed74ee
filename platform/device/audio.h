#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/error.h"

namespace device {

inline constexpr const char* AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr const char* AVAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline constexpr const char* kAudioErrorDomain = "NSOSStatusErrorDomain";

// The shared audio session stand-in: a category and an active flag. Tests can make the next
// setter fail; a failing setter changes nothing and reports the error.
class AudioSession {
 public:
  static AudioSession& sharedInstance();

  bool setCategory(const std::string& category, Error* error = nullptr);
  bool setActive(bool active, Error* error = nullptr);
  const std::string& category() const { return category_; }
  bool isActive() const { return active_; }
  // Every setter call in order, e.g. "setCategory:AVAudioSessionCategoryPlayback", "setActive:1".
  const std::vector<std::string>& calls() const { return calls_; }

  // --- tests ---
  void failNextSetCategory(Error error) { categoryError_ = std::move(error); }
  void failNextSetActive(Error error) { activeError_ = std::move(error); }
  void reset();

 private:
  std::string category_ = AVAudioSessionCategoryAmbient;
  bool active_ = false;
  std::optional<Error> categoryError_, activeError_;
  std::vector<std::string> calls_;
};

// A player of a sound file stand-in: it keeps its settings and whether it is playing.
class AudioPlayer {
 public:
  // Null (with `error` filled) when the file does not exist.
  static std::shared_ptr<AudioPlayer> make(const std::filesystem::path& file, Error* error = nullptr);
  ~AudioPlayer();

  const std::filesystem::path& file() const { return file_; }
  float volume = 1.0f;
  int numberOfLoops = 0;  // -1 loops until stopped

  bool prepareToPlay();
  bool play();
  void stop();
  bool isPlaying() const { return playing_; }

  // Players playing right now, anywhere in the process (tests).
  static int playingCount();

 private:
  explicit AudioPlayer(std::filesystem::path file) : file_(std::move(file)) {}
  std::filesystem::path file_;
  bool playing_ = false;
};

}  // namespace device
