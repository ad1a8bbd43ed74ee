/*
 * Builds two navigation-bar views, each named after its image: a square image view made tappable
 * with a tap recognizer, and a custom button with a background image.
 */
#include "platform/ui/bar_items.h"

#include "platform/ui/gesture_recognizer.h"

namespace ui {

std::shared_ptr<ImageView> tappableBarImage(const std::string& name, std::function<void()> action, double side) {
  auto image = make<ImageView>(Rect(0, 0, side, side));
  image->setImage(Image::named(name));
  image->setName(name);
  image->setUserInteractionEnabled(true);
  image->addGestureRecognizer(
      std::make_shared<TapGestureRecognizer>([action = std::move(action)](GestureRecognizer&) { action(); }));
  return image;
}

std::shared_ptr<Button> imageBarButton(const std::string& name, Size size, std::function<void(View*)> action) {
  auto button = Button::buttonWithType(ButtonType::Custom);
  button->setFrame(Rect(Point(), size));
  button->setBackgroundImage(Image::named(name));
  button->setName(name);
  // The lambda captures a raw pointer rather than the shared button, so the button's own target
  // does not own the button.
  button->addTarget(ControlEventTouchUpInside, [action = std::move(action), raw = button.get()] { action(raw); });
  return button;
}

}  // namespace ui
