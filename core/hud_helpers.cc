/*
 * Drives one progress HUD over a screen's root view. Every public helper funnels into show(),
 * which makes the HUD on first use, fills its labels and picture, attaches it and makes this
 * object its delegate. hideHud starts the animated hide, and hudWasHidden, the HUD's callback,
 * detaches and drops it, so the next show builds a fresh one.
 */
#include "core/hud_helpers.h"

#include "core/tool.h"
#include "platform/ui/image_view.h"

std::shared_ptr<HudHelpers> HudHelpers::make(RootView rootView, HudStyle style) {
  return std::make_shared<HudHelpers>(std::move(rootView), std::move(style));
}

void HudHelpers::show(const std::optional<std::string>& text, const std::optional<std::string>* detail,
                      Picture picture) {
  // With no root-view getter, or one that returns null, nothing is shown and no HUD is made.
  std::shared_ptr<ui::View> root = rootView_ ? rootView_() : nullptr;
  if (!root) return;  // nothing to show it over
  if (!HUD_) HUD_ = ui::ProgressHUD::make(*root);
  if (text) HUD_->setLabelText(*text);
  if (detail && detail->has_value()) HUD_->setDetailsLabelText(**detail);
  root->addSubview(HUD_);
  if (picture != Picture::None) {
    const std::string& name = picture == Picture::Success ? style_.successImage : style_.errorImage;
    HUD_->setCustomView(ui::make<ui::ImageView>(std::optional<ui::Image>(ui::Image::named(name))));
    HUD_->setMode(ui::HUDMode::CustomView);
  }
  // Handed over weakly, so the HUD does not keep the helpers alive.
  HUD_->setDelegate(weak_from_this());
  HUD_->show(true);
}

void HudHelpers::showHudWithText(const std::optional<std::string>& text) {
  show(text, nullptr, Picture::None);
  Tool::showNetWorkIndiator(true);
}

void HudHelpers::showSuccessHUDWithText(const std::optional<std::string>& text) {
  show(text, nullptr, Picture::Success);
}

void HudHelpers::showSuccessHUDWithText(const std::optional<std::string>& text,
                                        const std::optional<std::string>& detail) {
  show(text, &detail, Picture::Success);
}

void HudHelpers::showErrorHUDWithText(const std::optional<std::string>& text) { show(text, nullptr, Picture::Error); }

void HudHelpers::showErrorHUDWithText(const std::optional<std::string>& text,
                                      const std::optional<std::string>& detail) {
  show(text, &detail, Picture::Error);
}

void HudHelpers::hideHud() {
  if (HUD_) HUD_->hide(true);
  Tool::showNetWorkIndiator(false);
}

void HudHelpers::hideHudAfter(double seconds) {
  hides_.after(seconds, [this] { hideHud(); });
}

void HudHelpers::hudWasHidden(ui::ProgressHUD& hud) {
  Tool::showNetWorkIndiator(false);
  hud.removeFromSuperview();
  // Only the current HUD is dropped; a report from an older HUD still detaches that one.
  if (HUD_.get() == &hud) HUD_.reset();
}
