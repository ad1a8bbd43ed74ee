#include "platform/ui/text_view.h"

#include "platform/base/notification_center.h"

namespace ui {

bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  auto keep = weak_from_this().lock();
  if (auto d = delegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
  return ScrollView::becomeFirstResponder();
}

bool TextView::shouldResignFirstResponder(bool forced) {
  if (forced) return true;
  auto d = delegate();
  return !d || d->textViewShouldEndEditing(*this);
}

void TextView::didBecomeFirstResponder() {
  if (auto d = delegate()) d->textViewDidBeginEditing(*this);
}

void TextView::didResignFirstResponder() {
  if (auto d = delegate()) d->textViewDidEndEditing(*this);
}

void TextView::changed() {
  if (auto d = delegate()) d->textViewDidChange(*this);
  base::NotificationCenter::defaultCenter().post("UITextViewTextDidChangeNotification", this);
}

bool TextView::typeText(const std::string& text) {
  auto keep = weak_from_this().lock();
  if (!becomeFirstResponder()) return false;
  bool all = true;
  for (const auto& ch : splitCharacters(text)) {
    if (!isFirstResponder()) return false;  // a delegate ended the editing
    TextRange range{utf16Length(text_), 0};
    if (auto d = delegate(); d && !d->shouldChangeTextInRange(*this, range, ch)) {
      all = false;
      continue;
    }
    text_ += ch;
    changed();
  }
  return all;
}

bool TextView::deleteBackward() {
  auto chars = splitCharacters(text_);
  if (chars.empty()) return false;
  std::size_t last = chars.back().size() == 4 ? 2 : 1;
  TextRange range{utf16Length(text_) - last, last};
  if (auto d = delegate(); d && !d->shouldChangeTextInRange(*this, range, "")) return false;
  text_.resize(text_.size() - chars.back().size());
  changed();
  return true;
}

std::string TextView::renderLine() const {
  std::string shown;
  for (char c : text_) {
    if (c == '\n') {
      shown += "\\n";
    } else {
      shown += c;
    }
  }
  return shown.empty() ? "[text]" : "[text] " + shown;
}

}  // namespace ui
