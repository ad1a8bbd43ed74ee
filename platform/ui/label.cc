/*
 * Measures text for sizing labels and renders a label as one line of text.
 */
#include "platform/ui/label.h"

#include <algorithm>
#include <cmath>

namespace ui {

Size measureText(const std::string& text, const Font& font, double maxWidth, int maxLines) {
  if (text.empty()) return Size(0, 0);
  double widest = 0;
  int lines = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    double w = textWidth(para, font);
    int paraLines = 1;
    // A paragraph wider than maxWidth takes ceil(width / maxWidth) lines at maxWidth wide: 250
    // points at 100 gives 3 lines, 100 wide.
    if (maxWidth > 0 && maxLines != 1 && w > maxWidth) {
      paraLines = int(std::ceil(w / maxWidth));
      w = maxWidth;
    }
    widest = std::max(widest, w);
    lines += paraLines;
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  // The line count is capped only after every paragraph is counted, while a one-line label is cut
  // to maxWidth instead.
  if (maxLines > 0) lines = std::min(lines, maxLines);
  if (maxWidth > 0 && maxLines == 1) widest = std::min(widest, maxWidth);
  return Size(widest, textHeight(lines, font));
}

Size Label::sizeThatFits(Size limit) const {
  // A one-line label measures its whole text (sizeToFit makes it as wide as it needs).
  double maxWidth = numberOfLines_ == 1 ? 0 : limit.width;
  return measureText(textOrEmpty(), font_, maxWidth, numberOfLines_);
}

std::string Label::renderLine() const {
  if (!text_ || text_->empty()) return {};
  return "[label] " + *text_;
}

}  // namespace ui
