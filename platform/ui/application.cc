/*
 * Holds the process-wide application state in one lazily built instance, whose constructor and
 * reset() set the same launch values. URL checks parse the scheme with schemeOf and look it up in
 * a set copied from the fixed system schemes. Background tasks are an id-ordered map of expiration
 * handlers.
 */
#include "platform/ui/application.h"

#include <algorithm>
#include <cctype>

namespace ui {

namespace {

const std::set<std::string>& systemSchemes() {
  static const std::set<std::string> s = {"http",          "https", "itms",   "itms-apps",
                                          "itms-services", "tel",   "mailto", "sms"};
  return s;
}

// The lower-cased scheme of a well-formed absolute URL, or "" when it is not one.
std::string schemeOf(const std::string& url) {
  // Empty input or input over 8192 characters is rejected before any scan, as is a space, control
  // character or DEL anywhere in it.
  if (url.empty() || url.size() > 8192) return {};
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return {};
  auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(url[i]);
    // The first character must be a letter; digits, "+", "-" and "." are allowed only after it, so
    // "2x:y" gives "" and "Tel+1:5" gives "tel+1".
    bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
    if (!ok) return {};
    scheme.push_back(static_cast<char>(std::tolower(c)));
  }
  // A scheme with nothing after the colon, such as "tel:", is not taken as a URL.
  if (colon + 1 >= url.size()) return {};
  return scheme;
}

}  // namespace

Application::Application() { reset(); }

Application& Application::shared() {
  static Application app;
  return app;
}

void Application::reset() {
  networkActivity_ = false;
  badge_ = 0;
  statusBarStyle_ = StatusBarStyle::Default;
  statusBarHidden_ = false;
  openedURLs_.clear();
  schemes_ = systemSchemes();
  nextTask_ = 1;
  tasks_.clear();
  notifications_.clear();
  keyWindow_.reset();
}

bool Application::canOpenURL(const std::string& url) const {
  auto scheme = schemeOf(url);
  return !scheme.empty() && schemes_.count(scheme) > 0;
}

bool Application::openURL(const std::string& url) {
  if (!canOpenURL(url)) return false;
  openedURLs_.push_back(url);
  return true;
}

void Application::addOpenableScheme(const std::string& scheme) {
  std::string s = scheme;
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (!s.empty()) schemes_.insert(s);
}

// Unlike addOpenableScheme this does not lower-case its argument, so only the lower-case name
// removes a stored scheme.
void Application::removeOpenableScheme(const std::string& scheme) { schemes_.erase(scheme); }

BackgroundTaskId Application::beginBackgroundTask(std::function<void()> expirationHandler) {
  BackgroundTaskId id = nextTask_++;
  tasks_[id] = std::move(expirationHandler);
  return id;
}

void Application::endBackgroundTask(BackgroundTaskId id) { tasks_.erase(id); }

std::vector<BackgroundTaskId> Application::backgroundTasks() const {
  std::vector<BackgroundTaskId> ids;
  for (const auto& [id, h] : tasks_) ids.push_back(id);
  return ids;
}

void Application::expireBackgroundTasks() {
  // Handlers usually end their own task; run each open one once, on a copy.
  auto open = tasks_;
  // The loop walks the copy, so a handler that ends tasks does not disturb it; the count check
  // skips tasks an earlier handler already ended.
  for (auto& [id, handler] : open)
    if (tasks_.count(id) && handler) handler();
}

}  // namespace ui
