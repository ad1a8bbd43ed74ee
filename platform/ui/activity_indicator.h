/*
 * Declares a spinner view whose visibility follows its animating state and its hides-when-stopped
 * flag. It starts hidden and ignores touches. startAnimating always shows it, while stopping it,
 * or changing the flag while it is stopped, hides or shows it according to the flag.
 */
#pragma once

#include <string>

#include "platform/ui/view.h"

namespace ui {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

// A spinner. While stopped it is hidden when hidesWhenStopped (the default).
class ActivityIndicatorView : public View {
 public:
  explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White) : style_(style) {
    // WhiteLarge is 37 points square; the other styles are 20.
    double side = style == ActivityIndicatorStyle::WhiteLarge ? 37 : 20;
    setFrame(Rect(0, 0, side, side));
    setUserInteractionEnabled(false);
    setHidden(true);
  }

  ActivityIndicatorStyle activityIndicatorViewStyle() const { return style_; }
  // Changing the style later does not resize the frame, which keeps the size chosen by the
  // constructor's style.
  void setActivityIndicatorViewStyle(ActivityIndicatorStyle s) { style_ = s; }
  const std::optional<Color>& color() const { return color_; }
  void setColor(std::optional<Color> c) { color_ = c; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool on) {
    hidesWhenStopped_ = on;
    // While stopped the flag applies at once, so turning it off shows the idle spinner.
    if (!animating_) setHidden(on);
  }
  void startAnimating() {
    animating_ = true;
    setHidden(false);
  }
  void stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
  }
  bool isAnimating() const { return animating_; }

  // "[spinner]" while spinning; a stopped one that stays visible draws nothing moving.
  std::string renderLine() const override { return animating_ ? "[spinner]" : std::string(); }

 private:
  ActivityIndicatorStyle style_;
  std::optional<Color> color_;
  bool hidesWhenStopped_ = true, animating_ = false;
};

}  // namespace ui
