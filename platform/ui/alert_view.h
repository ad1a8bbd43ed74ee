#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class AlertView;

class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void clickedButtonAtIndex(AlertView& alert, int buttonIndex) = 0;
};

// A modal alert: title, message, a cancel button and other buttons. Button
// indices follow the phone's rule: the cancel button, when there is one, is
// index 0 and the other buttons follow in order; without one the others start
// at 0. Alerts are shown one at a time on the application's alert queue.
class AlertView : public std::enable_shared_from_this<AlertView> {
 public:
  static std::shared_ptr<AlertView> make(std::optional<std::string> title, std::optional<std::string> message,
                                         std::weak_ptr<AlertViewDelegate> delegate,
                                         std::optional<std::string> cancelButtonTitle,
                                         std::vector<std::string> otherButtonTitles = {});

  const std::optional<std::string>& title() const { return title_; }
  const std::optional<std::string>& message() const { return message_; }
  void setTitle(std::optional<std::string> t) { title_ = std::move(t); }
  void setMessage(std::optional<std::string> m) { message_ = std::move(m); }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  int cancelButtonIndex() const { return hasCancel_ ? 0 : -1; }
  int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
  const std::vector<std::string>& buttonTitles() const { return buttons_; }
  std::string buttonTitleAtIndex(int index) const;
  std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<AlertViewDelegate> d) { delegate_ = std::move(d); }
  // Extra handler for callers without a delegate object; runs after the delegate.
  void setOnClick(std::function<void(int)> f) { onClick_ = std::move(f); }

  // Puts the alert on the queue; it is visible when no earlier alert is.
  void show();
  bool isVisible() const;
  // Taps the button at `index` (the user's answer): dismisses, then tells the delegate.
  void dismissWithClickedButtonIndex(int index, bool animated = true);

 private:
  AlertView() = default;
  std::optional<std::string> title_, message_;
  std::vector<std::string> buttons_;
  bool hasCancel_ = false;
  int tag_ = 0;
  std::weak_ptr<AlertViewDelegate> delegate_;
  std::function<void(int)> onClick_;
};

// The application's alert queue: one alert visible at a time, the next shown
// when the first is dismissed; every alert ever shown is kept in the history.
class AlertQueue {
 public:
  static AlertQueue& shared();
  void reset();  // tests: forget every alert

  std::shared_ptr<AlertView> current() const;  // the visible alert, or null
  const std::deque<std::shared_ptr<AlertView>>& pending() const { return queue_; }
  const std::vector<std::shared_ptr<AlertView>>& history() const { return history_; }

  // Taps the visible alert's button with that title; false when there is none.
  bool tapButton(const std::string& title);

  void enqueue(std::shared_ptr<AlertView> alert);
  void remove(const AlertView* alert);

 private:
  std::deque<std::shared_ptr<AlertView>> queue_;  // front is visible
  std::vector<std::shared_ptr<AlertView>> history_;
};

// The alert as a rendering shows it: "[alert] title / message [0: button] [1: button]".
std::string renderAlert(const AlertView& alert);

// Shorthand for the common one-button alert: title, message, one cancel button.
std::shared_ptr<AlertView> showAlert(std::optional<std::string> title, std::optional<std::string> message,
                                     const std::string& button);

}  // namespace ui
