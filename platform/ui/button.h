#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/control.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace ui {

enum class ButtonType { Custom, System };

// A button: title, title colour, image and background image per state. A
// state without its own value uses the normal state's.
class Button : public Control {
 public:
  explicit Button(ButtonType type = ButtonType::Custom, Rect frame = Rect());
  static std::shared_ptr<Button> buttonWithType(ButtonType type) { return std::make_shared<Button>(type); }

  ButtonType buttonType() const { return type_; }

  void setTitle(std::optional<std::string> title, unsigned state = ControlStateNormal);
  std::optional<std::string> titleForState(unsigned state) const;
  void setTitleColor(std::optional<Color> color, unsigned state = ControlStateNormal);
  std::optional<Color> titleColorForState(unsigned state) const;
  void setImage(std::optional<Image> image, unsigned state = ControlStateNormal);
  std::optional<Image> imageForState(unsigned state) const;
  void setBackgroundImage(std::optional<Image> image, unsigned state = ControlStateNormal);
  std::optional<Image> backgroundImageForState(unsigned state) const;

  // What the button shows in its current state.
  std::optional<std::string> currentTitle() const { return titleForState(state()); }
  std::optional<Color> currentTitleColor() const { return titleColorForState(state()); }
  std::optional<Image> currentImage() const { return imageForState(state()); }
  std::optional<Image> currentBackgroundImage() const { return backgroundImageForState(state()); }

  // The label that draws the title (set its font here) and the view that draws the image.
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }
  const EdgeInsets& contentEdgeInsets() const { return contentEdgeInsets_; }
  void setContentEdgeInsets(EdgeInsets e) {
    contentEdgeInsets_ = e;
    setNeedsLayout();
  }

  void layoutSubviews() override;
  Size sizeThatFits(Size limit) const override;
  // "[button] title", or "[button image-name]" for a button with only an image.
  std::string renderLine() const override;
  bool rendersSubview(const View& child) const override;

 protected:
  void stateDidChange() override;

 private:
  template <class T>
  static std::optional<T> lookup(const std::map<unsigned, T>& m, unsigned state);
  void refresh();

  ButtonType type_;
  std::map<unsigned, std::string> titles_;
  std::map<unsigned, Color> titleColors_;
  std::map<unsigned, Image> images_, backgroundImages_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  EdgeInsets contentEdgeInsets_;
};

}  // namespace ui
