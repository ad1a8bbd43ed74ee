#pragma once

#include <optional>
#include <string>

#include "platform/ui/view.h"

namespace ui {

enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

// A static text. User interaction is off by default.
class Label : public View {
 public:
  Label() { setUserInteractionEnabled(false); }
  explicit Label(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

  const std::optional<std::string>& text() const { return text_; }
  void setText(std::optional<std::string> t) { text_ = std::move(t); }
  // The text, or "" when there is none.
  std::string textOrEmpty() const { return text_.value_or(std::string()); }
  const Font& font() const { return font_; }
  void setFont(Font f) { font_ = f; }
  const Color& textColor() const { return textColor_; }
  void setTextColor(Color c) { textColor_ = c; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  // 0: as many lines as the text needs.
  int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int n) { numberOfLines_ = n < 0 ? 0 : n; }
  LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(LineBreakMode m) { lineBreakMode_ = m; }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h) { highlighted_ = h; }

  // One line: the text's width; several lines: wrapped to the limit's width
  // (when it has one), as many lines as the text needs up to numberOfLines.
  Size sizeThatFits(Size limit) const override;
  std::string renderLine() const override;

 private:
  std::optional<std::string> text_;
  Font font_{17};
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  int numberOfLines_ = 1;
  LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
  bool highlighted_ = false;
};

// The size of `text` in `font`: wrapped to `maxWidth` when it is above zero and
// more than one line is allowed (`maxLines` 0: any number).
Size measureText(const std::string& text, const Font& font, double maxWidth, int maxLines);

}  // namespace ui
