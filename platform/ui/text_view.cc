/*
 * Gives the multi-line text view the same editing flow as the text field. The delegate's hooks
 * gate focus changes, and typing and deleting go through the shared helpers with an AllowChange
 * callback that asks shouldChangeTextInRange. Here changed() tells the delegate textViewDidChange
 * instead of sending control actions, and beginning or ending editing sends no actions.
 */
#include "platform/ui/text_view.h"

#include "platform/base/notification_center.h"
#include "platform/ui/touch.h"

namespace ui {

bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  // Keeps the view alive through the delegate call and the focus change below.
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
  // Focuses the view first; fails while an input holder is set or when focus is refused.
  if (inputHolder(*this) || !becomeFirstResponder()) return false;
  return typeCharacters(
      text_, text, [this] { return isFirstResponder(); }, allowChange(), [this] { changed(); });
}

bool TextView::deleteBackward() {
  if (inputHolder(*this)) return false;
  return deleteLastCharacter(text_, allowChange(), [this] { changed(); });
}

AllowChange TextView::allowChange() {
  return [this](TextRange range, const std::string& replacement) {
    auto d = delegate();
    return !d || d->shouldChangeTextInRange(*this, range, replacement);
  };
}

std::string TextView::renderLine() const {
  std::string shown;
  for (char c : text_) {
    // Each newline becomes a backslash and an n so the output stays one line: "a\nb" renders as
    // [text] a\nb.
    if (c == '\n') {
      shown += "\\n";
    } else {
      shown += c;
    }
  }
  return shown.empty() ? "[text]" : "[text] " + shown;
}

}  // namespace ui
