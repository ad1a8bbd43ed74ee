/*
 * Builds and shows action sheets and keeps a process-wide list of visible sheets, ordered by when
 * each was last shown. make fills a sheet and lays out its buttons through setButtons. showInView
 * sizes the sheet, attaches it at the bottom of the host and pushes it to the end of the list.
 * Dismissal removes it from the list and from its superview before notifying the delegate and then
 * the click callback. Sheets must be owned by a shared_ptr, because showing and dismissing call
 * shared_from_this.
 */
#include "platform/ui/action_sheet.h"

#include <algorithm>

namespace ui {

namespace {
// Holds strong references, so a shown sheet stays alive until it is dismissed or resetAll runs.
std::vector<std::shared_ptr<ActionSheet>>& shown() {
  static std::vector<std::shared_ptr<ActionSheet>> s;
  return s;
}
}  // namespace

std::shared_ptr<ActionSheet> ActionSheet::make(std::optional<std::string> title,
                                               std::weak_ptr<ActionSheetDelegate> delegate,
                                               std::optional<std::string> cancelButtonTitle,
                                               std::optional<std::string> destructiveButtonTitle,
                                               std::vector<std::string> otherButtonTitles) {
  auto s = std::make_shared<ActionSheet>();
  s->title_ = std::move(title);
  s->delegate_ = std::move(delegate);
  s->setButtons(std::move(cancelButtonTitle), std::move(destructiveButtonTitle), std::move(otherButtonTitles));
  return s;
}

void ActionSheet::setButtons(std::optional<std::string> cancel, std::optional<std::string> destructive,
                             std::vector<std::string> others) {
  buttons_.clear();
  destructive_ = destructive.has_value();
  if (destructive) buttons_.push_back(std::move(*destructive));
  for (auto& o : others) buttons_.push_back(std::move(o));
  // Example: destructive "Delete", others {"A"} and cancel "Cancel" give 0 Delete, 1 A and 2
  // Cancel, so cancelIndex_ is 2.
  cancelIndex_ = -1;
  if (cancel) {
    cancelIndex_ = static_cast<int>(buttons_.size());
    buttons_.push_back(std::move(*cancel));
  }
}

std::string ActionSheet::buttonTitleAtIndex(int index) const {
  if (index < 0 || index >= numberOfButtons()) return {};
  return buttons_[static_cast<std::size_t>(index)];
}

double ActionSheet::sheetHeight() const {
  double height = kMargin;
  if (title_ && !title_->empty()) {
    const auto breaks = std::count(title_->begin(), title_->end(), '\n');
    // A trailing break adds no line: "a\nb" is 2 lines, "\n\n" is 2 lines and "a\n" is 1.
    const auto lines = breaks + (title_->back() == '\n' ? 0 : 1);
    height += static_cast<double>(lines) * kTitleLineHeight + kMargin;
  }
  // Title "Hi" with two buttons: 10 + 17.5 + 10 + 88 + 10 = 135.5.
  return height + numberOfButtons() * kButtonHeight + kMargin;
}

void ActionSheet::showInView(View& view) {
  View* host = view.window() ? view.window() : &view;
  const Rect area = host->bounds();
  // Capped at the host's height, so the sheet never extends above the host's top edge.
  const double height = std::min(sheetHeight(), area.height());
  setFrame(Rect(area.minX(), area.maxY() - height, area.width(), height));
  host->addSubview(std::static_pointer_cast<View>(shared_from_this()));
  auto self = std::static_pointer_cast<ActionSheet>(shared_from_this());
  auto& s = shown();
  // Removing before appending keeps the list free of duplicates and moves a re-shown sheet to the
  // front.
  s.erase(std::remove(s.begin(), s.end(), self), s.end());
  s.push_back(self);
  visible_ = true;
}

void ActionSheet::dismissWithClickedButtonIndex(int index, bool /*animated*/) {
  auto self = std::static_pointer_cast<ActionSheet>(shared_from_this());  // alive through the callbacks
  visible_ = false;
  auto& s = shown();
  s.erase(std::remove(s.begin(), s.end(), self), s.end());
  removeFromSuperview();
  // The delegate hears before onClick_, and both run after the sheet has left the list, so
  // frontmost already reflects the dismissal.
  if (auto d = delegate_.lock()) d->clickedButtonAtIndex(*this, index);
  if (onClick_) onClick_(index);
}

bool ActionSheet::tapButton(const std::string& title) {
  if (!visible_) return false;
  auto it = std::find(buttons_.begin(), buttons_.end(), title);
  if (it == buttons_.end()) return false;
  dismissWithClickedButtonIndex(static_cast<int>(it - buttons_.begin()));
  return true;
}

bool ActionSheet::pointInside(Point p) const {
  // Tests the point in the superview's coordinates, so any point inside the host counts, which
  // covers the dimmed area.
  if (const View* host = superview()) return host->pointInside(convertPointTo(p, host));
  return View::pointInside(p);
}

std::string ActionSheet::shownTitle() const {
  // A title made only of spaces and line breaks shows as empty.
  if (!title_ || std::all_of(title_->begin(), title_->end(), [](char c) { return c == '\n' || c == ' '; })) return {};
  return *title_;
}

std::string ActionSheet::renderLine() const {
  std::string line = "[sheet]";
  if (const std::string title = shownTitle(); !title.empty()) line += " " + title;
  for (int i = 0; i < numberOfButtons(); ++i)
    line += " [" + std::to_string(i) + ": " + buttons_[static_cast<std::size_t>(i)] + "]";
  return line;
}

std::shared_ptr<ActionSheet> ActionSheet::frontmost() {
  auto& s = shown();
  return s.empty() ? nullptr : s.back();
}

void ActionSheet::resetAll() { shown().clear(); }

}  // namespace ui
