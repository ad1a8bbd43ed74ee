#pragma once

#include <optional>
#include <string>

#include "platform/ui/view.h"

namespace ui {

// Shows an image (by name, or one loaded from a URL). User interaction is off by default.
class ImageView : public View {
 public:
  ImageView() { setUserInteractionEnabled(false); }
  explicit ImageView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }
  explicit ImageView(std::optional<Image> image) : image_(std::move(image)) {
    setUserInteractionEnabled(false);
    if (image_) setFrame(Rect(Point(), image_->size()));
  }

  const std::optional<Image>& image() const { return image_; }
  void setImage(std::optional<Image> i) { image_ = std::move(i); }
  const std::optional<Image>& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(std::optional<Image> i) { highlightedImage_ = std::move(i); }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h) { highlighted_ = h; }
  // The image drawn now (the highlighted one while highlighted, when set).
  const std::optional<Image>& currentImage() const {
    return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
  }

  // The image's size (zero when unknown or none).
  Size sizeThatFits(Size limit) const override {
    (void)limit;
    return image_ ? image_->size() : Size();
  }
  // "[image name]" (or the URL), nothing without an image.
  std::string renderLine() const override {
    const auto& i = currentImage();
    if (!i || i->empty()) return {};
    return "[image " + i->description() + "]";
  }

 private:
  std::optional<Image> image_, highlightedImage_;
  bool highlighted_ = false;
};

}  // namespace ui
