/*
 * Carries out a text field's editing. Focus changes pass through the delegate's should- and did-
 * hooks. The typing keys use two shared helpers that offer each change to an AllowChange callback,
 * which asks the delegate. Every accepted change calls changed(), which sends the editing-changed
 * actions and posts a notification. The key methods do nothing while inputHolder reports a holder.
 */
#include "platform/ui/text_field.h"

#include "platform/base/notification_center.h"
#include "platform/ui/label.h"
#include "platform/ui/touch.h"

namespace ui {

std::vector<std::string> splitCharacters(const std::string& s) {
  std::vector<std::string> out;
  // Advances by the byte length decodeUtf8 reports for the code point at i, so "aé" (1 + 2 bytes)
  // yields {"a", "é"}.
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = base::decodeUtf8(s, i).length;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

bool TextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  // Holds a strong reference so the field stays alive through the delegate call and the focus
  // change, even if those drop its last other owner.
  auto keep = weak_from_this().lock();
  if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
  return Control::becomeFirstResponder();
}

bool TextField::shouldResignFirstResponder(bool forced) {
  // A forced resign skips textFieldShouldEndEditing.
  if (forced) return true;
  auto d = delegate();
  return !d || d->textFieldShouldEndEditing(*this);
}

void TextField::didBecomeFirstResponder() {
  if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
  sendActions(ControlEventEditingDidBegin);
}

void TextField::didResignFirstResponder() {
  if (auto d = delegate()) d->textFieldDidEndEditing(*this);
  sendActions(ControlEventEditingDidEnd);
}

void TextField::changed() {
  sendActions(ControlEventEditingChanged);
  base::NotificationCenter::defaultCenter().post("UITextFieldTextDidChangeNotification", this);
}

bool typeCharacters(std::string& text, const std::string& typed, const std::function<bool()>& editing,
                    const AllowChange& allow, const std::function<void()>& changed) {
  // A refused character is skipped and only clears this flag; typing goes on with the next one.
  bool all = true;
  for (const auto& ch : splitCharacters(typed)) {
    if (!editing()) return false;  // a delegate ended the editing
    // Each character is offered as an insertion at the end: for the text "ab" the range is {2, 0}.
    if (!allow(TextRange{utf16Length(text), 0}, ch)) {
      all = false;
      continue;
    }
    text += ch;
    changed();
  }
  return all;
}

bool deleteLastCharacter(std::string& text, const AllowChange& allow, const std::function<void()>& changed) {
  auto chars = splitCharacters(text);
  if (chars.empty()) return false;
  // The last character's size in UTF-16 units is 2 for a code point above U+FFFF, so for "a" plus
  // such a character the range is {1, 2}.
  const std::size_t last = utf16Length(chars.back());
  if (!allow(TextRange{utf16Length(text) - last, last}, "")) return false;
  // Trims the character's UTF-8 bytes, not its UTF-16 count.
  text.resize(text.size() - chars.back().size());
  changed();
  return true;
}

bool TextField::typeText(const std::string& text) {
  auto keep = weak_from_this().lock();
  if (inputHolder(*this) || !becomeFirstResponder()) return false;
  return typeCharacters(
      text_, text, [this] { return isFirstResponder(); }, allowChange(), [this] { changed(); });
}

bool TextField::deleteBackward() {
  if (inputHolder(*this)) return false;
  return deleteLastCharacter(text_, allowChange(), [this] { changed(); });
}

AllowChange TextField::allowChange() {
  return [this](TextRange range, const std::string& replacement) {
    auto d = delegate();
    return !d || d->shouldChangeCharactersInRange(*this, range, replacement);
  };
}

bool TextField::clearText() {
  if (inputHolder(*this)) return false;
  if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return false;
  text_.clear();
  changed();
  return true;
}

bool TextField::pressReturn() {
  if (inputHolder(*this)) return false;
  auto keep = weak_from_this().lock();
  auto d = delegate();
  bool ok = !d || d->textFieldShouldReturn(*this);
  // Without targets for that event the field stays focused, yet the delegate's answer is still
  // returned.
  if (ok && hasTargets(ControlEventEditingDidEndOnExit)) {
    sendActions(ControlEventEditingDidEndOnExit);
    resignFirstResponder();
  }
  return ok;
}

bool TextField::touchUpInside(Point p) {
  (void)p;
  if (!isEnabled()) return false;
  becomeFirstResponder();
  return true;
}

Size TextField::sizeThatFits(Size limit) const {
  (void)limit;
  const std::string& shown = text_.empty() ? placeholder_.value_or(std::string()) : text_;
  return measureText(shown, font_, 0, 1);
}

std::string TextField::renderLine() const {
  if (!text_.empty()) {
    if (!secure_) return "[field] " + text_;
    std::string dots;
    // One bullet per code point, so a two-byte "é" shows a single bullet.
    for (std::size_t i = 0, n = base::codePointCount(text_); i < n; ++i) dots += "\u2022";
    return "[field] " + dots;
  }
  if (placeholder_ && !placeholder_->empty()) return "[field] (" + *placeholder_ + ")";
  return "[field]";
}

}  // namespace ui
