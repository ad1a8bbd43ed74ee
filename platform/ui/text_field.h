#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/utf8.h"
#include "platform/ui/control.h"

namespace ui {

enum class KeyboardType {
  Default,
  ASCIICapable,
  NumbersAndPunctuation,
  URL,
  NumberPad,
  PhonePad,
  EmailAddress,
  DecimalPad
};
enum class ReturnKeyType { Default, Go, Next, Done, Send, Search, Join };
enum class TextBorderStyle { None, Line, Bezel, RoundedRect };

// A range of a text counted in UTF-16 code units, as the phone counts text.
struct TextRange {
  std::size_t location = 0, length = 0;
  bool operator==(const TextRange&) const = default;
};

// The text's length in UTF-16 code units (base::utf16Length).
using base::utf16Length;
// The text split into characters (code points, each as its UTF-8 bytes). Each ill-formed
// piece becomes one character of its own, its bytes kept as they are (read as base/utf8 reads it).
std::vector<std::string> splitCharacters(const std::string& utf8);

// The typing rules text fields and text views share. `allow` is the delegate's say on a change
// (a UTF-16 range and its replacement); `changed` runs after each change.
using AllowChange = std::function<bool(TextRange, const std::string&)>;
// Appends `typed` one character at a time, each offered to `allow` first; stops when
// `editing` turns false. Answers whether every character went in.
bool typeCharacters(std::string& text, const std::string& typed, const std::function<bool()>& editing,
                    const AllowChange& allow, const std::function<void()>& changed);
// Removes the last character when `allow` agrees; answers whether it did.
bool deleteLastCharacter(std::string& text, const AllowChange& allow, const std::function<void()>& changed);

class TextField;

// Every method is optional: the defaults allow everything.
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField& f) { return (void)f, true; }
  virtual void textFieldDidBeginEditing(TextField& f) { (void)f; }
  virtual bool textFieldShouldEndEditing(TextField& f) { return (void)f, true; }
  virtual void textFieldDidEndEditing(TextField& f) { (void)f; }
  // Typing replaces `range` (UTF-16 units of the current text) with `replacement`; false refuses it.
  virtual bool shouldChangeCharactersInRange(TextField& f, TextRange range, const std::string& replacement) {
    return (void)f, (void)range, (void)replacement, true;
  }
  virtual bool textFieldShouldClear(TextField& f) { return (void)f, true; }
  virtual bool textFieldShouldReturn(TextField& f) { return (void)f, true; }
};

// A one-line text input. Tapping it makes it first responder (the keyboard
// shows); typing goes through the delegate one character at a time.
class TextField : public Control {
 public:
  using Control::Control;

  const std::string& text() const { return text_; }
  // Sets the text without asking the delegate (as code does on the phone).
  void setText(std::string t) { text_ = std::move(t); }
  const std::optional<std::string>& placeholder() const { return placeholder_; }
  void setPlaceholder(std::optional<std::string> p) { placeholder_ = std::move(p); }
  const Font& font() const { return font_; }
  void setFont(Font f) { font_ = f; }
  const Color& textColor() const { return textColor_; }
  void setTextColor(Color c) { textColor_ = c; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool on) { secure_ = on; }
  KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType k) { keyboardType_ = k; }
  ReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType r) { returnKeyType_ = r; }
  TextBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(TextBorderStyle s) { borderStyle_ = s; }
  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }
  bool isEditing() const { return isFirstResponder(); }

  // --- typing (tests and the driver) ---
  // The keys do nothing (false) while an alert or a sheet holds the input (ui::inputHolder).
  // Focuses the field when needed, then types each character: the delegate is
  // asked for each; refused ones are skipped. Answers false when the field could
  // not be focused or a character was refused.
  bool typeText(const std::string& text);
  // Deletes the last character (asking the delegate). False when refused or empty.
  bool deleteBackward();
  // The clear button: asks textFieldShouldClear, then empties the text.
  bool clearText();
  // The Return key: asks textFieldShouldReturn and answers it; when it agrees,
  // the editing-did-end-on-exit actions run and, if there are any, the field resigns.
  bool pressReturn();

  bool canBecomeFirstResponder() const override { return isEnabled(); }
  bool becomeFirstResponder() override;
  bool usesKeyboard() const override { return true; }
  bool touchUpInside(Point p) override;
  Size sizeThatFits(Size limit) const override;
  // "[field] text", "[field] ••" for secure text, "[field] (placeholder)" when empty.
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
  std::optional<std::string> placeholder_;
  Font font_{17};
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  bool secure_ = false;
  KeyboardType keyboardType_ = KeyboardType::Default;
  ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
  TextBorderStyle borderStyle_ = TextBorderStyle::None;
  std::weak_ptr<TextFieldDelegate> delegate_;
};

}  // namespace ui
