/*
 * Keeps a button's title, title colour, image and background image in per-state maps. refresh()
 * pushes the current state's values into the label and image subviews; it runs after every setter
 * and every state change. layoutSubviews centres the image and title side by side inside the
 * content insets. Rendering shows the button as one line and hides those two subviews.
 */
#include "platform/ui/button.h"

#include <algorithm>

namespace ui {

namespace {
template <class T>
void store(std::map<unsigned, T>& m, std::optional<T> v, unsigned state) {
  // An empty optional removes the state's entry, so that state falls back to the normal value
  // again.
  if (v) {
    m[state] = std::move(*v);
  } else {
    m.erase(state);
  }
}
}  // namespace

Button::Button(ButtonType type, Rect frame)
    : Control(frame), type_(type), titleLabel_(std::make_shared<Label>()), imageView_(std::make_shared<ImageView>()) {
  titleLabel_->setFont(Font(type == ButtonType::System ? 15 : 18));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  // The normal title colour is seeded here, so lookups find a colour until the normal entry is
  // cleared with setTitleColor(nullopt).
  if (type == ButtonType::System)
    titleColors_[ControlStateNormal] = Color(0, 122 / 255.0, 1);
  else
    titleColors_[ControlStateNormal] = Color::white();
  addSubview(imageView_);
  addSubview(titleLabel_);
  refresh();
}

template <class T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& m, unsigned state) {
  if (auto it = m.find(state); it != m.end()) return it->second;
  // A combined state without its own value shows the normal one, as on the phone.
  if (auto it = m.find(ControlStateNormal); it != m.end()) return it->second;
  return std::nullopt;
}

void Button::setTitle(std::optional<std::string> title, unsigned state) {
  store(titles_, std::move(title), state);
  refresh();
}
std::optional<std::string> Button::titleForState(unsigned state) const { return lookup(titles_, state); }

void Button::setTitleColor(std::optional<Color> color, unsigned state) {
  store(titleColors_, color, state);
  refresh();
}
std::optional<Color> Button::titleColorForState(unsigned state) const { return lookup(titleColors_, state); }

void Button::setImage(std::optional<Image> image, unsigned state) {
  store(images_, std::move(image), state);
  refresh();
}
std::optional<Image> Button::imageForState(unsigned state) const { return lookup(images_, state); }

void Button::setBackgroundImage(std::optional<Image> image, unsigned state) {
  store(backgroundImages_, std::move(image), state);
  refresh();
}
std::optional<Image> Button::backgroundImageForState(unsigned state) const { return lookup(backgroundImages_, state); }

void Button::stateDidChange() { refresh(); }

void Button::refresh() {
  titleLabel_->setText(currentTitle());
  // When neither the state nor the normal state has a colour, the label keeps the colour it
  // already had.
  if (auto c = currentTitleColor()) titleLabel_->setTextColor(*c);
  imageView_->setImage(currentImage());
  setNeedsLayout();
}

void Button::layoutSubviews() {
  Rect content = insetRect(bounds(), contentEdgeInsets_);
  Size img = imageView_->image() ? imageView_->image()->size() : Size();
  // An image of zero size fills the content area when there is no title, and takes no room beside
  // a title.
  if (imageView_->image() && img == Size()) img = currentTitle() ? Size() : content.size;  // unknown size: fill
  Size text = titleLabel_->sizeThatFits(content.size);
  // The title gets only what the image leaves: with content 100 wide, image 30 and text 90, the
  // title is 70 wide and the pair starts at content.x.
  text.width = std::min(text.width, std::max(0.0, content.width() - img.width));
  double total = img.width + text.width;
  double x = content.x() + (content.width() - total) / 2;
  imageView_->setFrame(Rect(x, content.midY() - img.height / 2, img.width, img.height));
  titleLabel_->setFrame(Rect(x + img.width, content.midY() - text.height / 2, text.width, text.height));
}

Size Button::sizeThatFits(Size limit) const {
  (void)limit;
  Size img = imageView_->image() ? imageView_->image()->size() : Size();
  // The limit is ignored: the answer is the title's unconstrained size beside the image, plus the
  // insets.
  Size text = titleLabel_->sizeThatFits(Size());
  return Size(img.width + text.width + contentEdgeInsets_.left + contentEdgeInsets_.right,
              std::max(img.height, text.height) + contentEdgeInsets_.top + contentEdgeInsets_.bottom);
}

std::string Button::renderLine() const {
  auto title = currentTitle();
  if (title && !title->empty()) return "[button] " + *title;
  if (auto i = currentImage(); i && !i->empty()) return "[button " + i->description() + "]";
  if (auto i = currentBackgroundImage(); i && !i->empty()) return "[button " + i->description() + "]";
  return {};
}

bool Button::rendersSubview(const View& child) const {
  return &child != titleLabel_.get() && &child != imageView_.get();
}

}  // namespace ui
