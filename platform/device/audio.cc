/*
 * Keeps a process-wide audio session that logs every setter call and can be armed to fail its next
 * setter once, and file players that count how many of them are playing across the process.
 */
#include "platform/device/audio.h"

#include <system_error>

namespace device {

namespace {
// A function-local static, so the count exists before any player first uses it.
int& playingPlayers() {
  static int n = 0;
  return n;
}
}  // namespace

AudioSession& AudioSession::sharedInstance() {
  static AudioSession session;
  return session;
}

bool AudioSession::setCategory(const std::string& category, Error* error) {
  calls_.push_back("setCategory:" + category);
  // An armed error is reported once and then cleared, so the following call succeeds; the call is
  // still logged, and the category stays as it was.
  if (categoryError_) {
    if (error) *error = *categoryError_;
    categoryError_.reset();
    return false;
  }
  category_ = category;
  return true;
}

bool AudioSession::setActive(bool active, Error* error) {
  calls_.push_back(std::string("setActive:") + (active ? "1" : "0"));
  if (activeError_) {
    if (error) *error = *activeError_;
    activeError_.reset();
    return false;
  }
  active_ = active;
  return true;
}

// Assigning a fresh instance restores the Ambient category and inactive state, disarms both errors
// and empties the call log.
void AudioSession::reset() { *this = AudioSession{}; }

std::shared_ptr<AudioPlayer> AudioPlayer::make(const std::filesystem::path& file, Error* error) {
  std::error_code ec;
  // A directory or unreadable path also fails, and the error_code overload turns a failing
  // filesystem query into false rather than an exception.
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) {
    if (error) *error = Error{kAudioErrorDomain, 2003334207, "the sound file cannot be opened"};
    return nullptr;
  }
  return std::shared_ptr<AudioPlayer>(new AudioPlayer(file));
}

AudioPlayer::~AudioPlayer() { stop(); }

bool AudioPlayer::prepareToPlay() { return true; }

// Only a change from stopped to playing counts, so a second play() does not count twice; the
// destructor's stop() takes a destroyed playing player out of the count.
bool AudioPlayer::play() {
  if (!playing_) {
    playing_ = true;
    ++playingPlayers();
  }
  return true;
}

void AudioPlayer::stop() {
  if (playing_) {
    playing_ = false;
    --playingPlayers();
  }
}

int AudioPlayer::playingCount() { return playingPlayers(); }

}  // namespace device
