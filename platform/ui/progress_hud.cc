/*
 * Shows and hides a full-size overlay that starts hidden at alpha 0. Show and both hide overloads
 * first cancel whatever pending_ still holds, so the latest call wins. Every hide ends in done,
 * which clears showing_, hides the view, detaches it if asked and tells the delegate. renderLine
 * turns the mode, the image and the texts into one text line.
 */
#include "platform/ui/progress_hud.h"

#include "platform/ui/image_view.h"

namespace ui {

std::shared_ptr<ProgressHUD> ProgressHUD::make(View& forView) {
  Rect b = forView.bounds();
  return std::make_shared<ProgressHUD>(Rect(0, 0, b.width(), b.height()));
}

ProgressHUD::ProgressHUD(Rect frame) : View(frame) {
  setHidden(true);
  setAlpha(0);
}

void ProgressHUD::setCustomView(std::shared_ptr<View> v) {
  // The old view is detached only while it is still this HUD's child, so a view already moved
  // elsewhere stays where it is.
  if (customView_ && customView_->superview() == this) customView_->removeFromSuperview();
  customView_ = std::move(v);
  if (customView_) addSubview(customView_);
}

void ProgressHUD::show(bool /*animated*/) {
  pending_.cancelAll();
  showing_ = true;
  setHidden(false);
  setAlpha(1);
}

void ProgressHUD::hide(bool animated) {
  pending_.cancelAll();
  if (!showing_) return;
  if (!animated) {
    done();
    return;
  }
  // The box fades; it keeps covering its view until the fade ends.
  pending_.after(kHideDuration, [this] { done(); });
}

void ProgressHUD::hide(bool animated, double afterDelay) {
  pending_.cancelAll();
  if (!showing_) return;
  // A negative delay counts as zero; the delayed call re-enters hide(animated), which cancels
  // again and checks showing_ again.
  pending_.after(afterDelay > 0 ? afterDelay : 0, [this, animated] { hide(animated); });
}

void ProgressHUD::done() {
  auto self = std::static_pointer_cast<ProgressHUD>(shared_from_this());  // alive through the callback
  showing_ = false;
  setAlpha(0);
  setHidden(true);
  if (removeOnHide_) removeFromSuperview();
  if (auto d = delegate()) d->hudWasHidden(*this);
}

std::string ProgressHUD::renderLine() const {
  std::string head = "[HUD spinner]";
  if (mode_ == HUDMode::CustomView) {
    head = "[HUD custom]";
    if (auto* iv = dynamic_cast<const ImageView*>(customView_.get()); iv && iv->image())
      head = "[HUD image " + iv->image()->description() + "]";
  }
  std::string line = head;
  if (!label_.empty()) line += " " + label_;
  if (!details_.empty()) line += " / " + details_;
  return line;
}

}  // namespace ui
