/*
 * Implements alerts and the single process-wide queue that shows them one at a time. show enqueues
 * an alert. The front of the queue is the visible alert, and dismissing an alert removes it so
 * that the next one becomes current. Each enqueued alert is also appended to a history list that
 * only reset clears. renderAlert and showAlert are helpers for one-line text and for one-button
 * alerts.
 */
#include "platform/ui/alert_view.h"

#include <algorithm>

namespace ui {

std::shared_ptr<AlertView> AlertView::make(std::optional<std::string> title, std::optional<std::string> message,
                                           std::weak_ptr<AlertViewDelegate> delegate,
                                           std::optional<std::string> cancelButtonTitle,
                                           std::vector<std::string> otherButtonTitles) {
  std::shared_ptr<AlertView> a(new AlertView());
  a->title_ = std::move(title);
  a->message_ = std::move(message);
  a->delegate_ = std::move(delegate);
  // The cancel button, when given, is index 0 and the others follow: cancel "OK" with others
  // {"More"} gives 0 OK and 1 More.
  if (cancelButtonTitle) {
    a->hasCancel_ = true;
    a->buttons_.push_back(*cancelButtonTitle);
  }
  for (auto& b : otherButtonTitles) a->buttons_.push_back(std::move(b));
  return a;
}

std::string AlertView::buttonTitleAtIndex(int index) const {
  if (index < 0 || index >= numberOfButtons()) return {};
  return buttons_[static_cast<std::size_t>(index)];
}

void AlertView::show() { AlertQueue::shared().enqueue(shared_from_this()); }

// Only the queue's front counts as visible; an alert queued behind it reports false.
bool AlertView::isVisible() const { return AlertQueue::shared().current().get() == this; }

void AlertView::dismissWithClickedButtonIndex(int index, bool /*animated*/) {
  auto self = shared_from_this();  // stay alive through the callbacks
  // Removed before the callbacks, so a delegate that shows another alert sees a queue without this
  // one.
  AlertQueue::shared().remove(this);
  if (auto d = delegate_.lock()) d->clickedButtonAtIndex(*this, index);
  if (onClick_) onClick_(index);
}

AlertQueue& AlertQueue::shared() {
  // Never destroyed, so alerts owned by objects that die during process exit stay safe.
  static auto* q = new AlertQueue;
  return *q;
}

void AlertQueue::reset() {
  queue_.clear();
  history_.clear();
}

std::shared_ptr<AlertView> AlertQueue::current() const { return queue_.empty() ? nullptr : queue_.front(); }

bool AlertQueue::tapButton(const std::string& title) {
  auto a = current();
  if (!a) return false;
  const auto& b = a->buttonTitles();
  auto it = std::find(b.begin(), b.end(), title);
  if (it == b.end()) return false;
  a->dismissWithClickedButtonIndex(static_cast<int>(it - b.begin()));
  return true;
}

void AlertQueue::enqueue(std::shared_ptr<AlertView> alert) {
  // Showing an alert that is still queued is ignored; one shown again after dismissal is queued
  // and recorded again.
  if (std::find(queue_.begin(), queue_.end(), alert) != queue_.end()) return;
  history_.push_back(alert);
  queue_.push_back(std::move(alert));
}

void AlertQueue::remove(const AlertView* alert) {
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [&](const auto& a) { return a.get() == alert; }),
               queue_.end());
}

std::string renderAlert(const AlertView& alert) {
  std::string line = "[alert]";
  if (alert.title()) line += " " + *alert.title();
  if (alert.message()) line += " / " + *alert.message();
  for (int i = 0; i < alert.numberOfButtons(); ++i)
    line += " [" + std::to_string(i) + ": " + alert.buttonTitleAtIndex(i) + "]";
  return line;
}

std::shared_ptr<AlertView> showAlert(std::optional<std::string> title, std::optional<std::string> message,
                                     const std::string& button) {
  // No delegate is set; the single button is the cancel button, at index 0.
  auto a = AlertView::make(std::move(title), std::move(message), {}, button);
  a->show();
  return a;
}

}  // namespace ui
