#pragma once

#include <memory>
#include <string>

#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"

namespace ui {

class TextView;

// Every method is optional: the defaults allow everything.
class TextViewDelegate : public ScrollViewDelegate {
 public:
  virtual bool textViewShouldBeginEditing(TextView& t) { return (void)t, true; }
  virtual void textViewDidBeginEditing(TextView& t) { (void)t; }
  virtual bool textViewShouldEndEditing(TextView& t) { return (void)t, true; }
  virtual void textViewDidEndEditing(TextView& t) { (void)t; }
  // Typing replaces `range` (UTF-16 units) with `text` ("\n" for the Return key); false refuses it.
  virtual bool shouldChangeTextInRange(TextView& t, TextRange range, const std::string& text) {
    return (void)t, (void)range, (void)text, true;
  }
  virtual void textViewDidChange(TextView& t) { (void)t; }
};

// A multi-line text input (scrolls when its text is longer than itself). Tapping
// an editable one makes it first responder; Return types a line break.
class TextView : public ScrollView {
 public:
  TextView() = default;
  explicit TextView(Rect frame) : ScrollView(frame) {}

  const std::string& text() const { return text_; }
  void setText(std::string t) { text_ = std::move(t); }
  const Font& font() const { return font_; }
  void setFont(Font f) { font_ = f; }
  const Color& textColor() const { return textColor_; }
  void setTextColor(Color c) { textColor_ = c; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  bool isEditable() const { return editable_; }
  void setEditable(bool on) { editable_ = on; }
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool on) { secure_ = on; }
  KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType k) { keyboardType_ = k; }
  ReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType r) { returnKeyType_ = r; }
  std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TextViewDelegate> d) {
    ScrollView::setDelegate(d);
    delegate_ = std::move(d);
  }

  // Focuses the view when needed, then types each character through the
  // delegate; false when it could not be focused or a character was refused. The keys
  // do nothing (false) while an alert or a sheet holds the input (ui::inputHolder).
  bool typeText(const std::string& text);
  bool deleteBackward();
  // The Return key: types "\n" (the delegate may refuse it, and may end editing).
  bool pressReturn() { return typeText("\n"); }

  bool canBecomeFirstResponder() const override { return editable_; }
  bool becomeFirstResponder() override;
  bool usesKeyboard() const override { return true; }
  // "[text] the text" (line breaks shown as "\n").
  std::string renderLine() const override;

 protected:
  bool shouldResignFirstResponder(bool forced) override;
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;

 private:
  void changed();
  // The delegate's say on a change, for the shared typing rules.
  AllowChange allowChange();

  std::string text_;
  Font font_{12};
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  bool editable_ = true, secure_ = false;
  KeyboardType keyboardType_ = KeyboardType::Default;
  ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
  std::weak_ptr<TextViewDelegate> delegate_;
};

}  // namespace ui
