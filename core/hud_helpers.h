#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/run_loop.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/view.h"

// What differs between the screens that carry the progress-HUD helpers: the pictures of the
// success and error HUDs.
struct HudStyle {
  std::string successImage = "37x-Checkmark.png";
  std::string errorImage = "37x-Close";
};

// The progress-HUD helper set a waiting screen carries: one HUD, made on the first show for the
// screen's root view (given by `rootView`), reused by every helper while it exists, dropped when
// it has finished hiding. A screen holds one in a member (see HudCarrier) and forwards to it.
class HudHelpers final : public ui::ProgressHUDDelegate, public std::enable_shared_from_this<HudHelpers> {
 public:
  using RootView = std::function<std::shared_ptr<ui::View>()>;
  static std::shared_ptr<HudHelpers> make(RootView rootView, HudStyle style = {});

  // Spinner HUD with the text (absent: the label stays); the network-activity indicator goes on.
  void showHudWithText(const std::optional<std::string>& text);
  // Check-mark HUD with the text and, in the second form, the details line.
  void showSuccessHUDWithText(const std::optional<std::string>& text);
  void showSuccessHUDWithText(const std::optional<std::string>& text, const std::optional<std::string>& detail);
  // Cross HUD with the text and, in the second form, the details line.
  void showErrorHUDWithText(const std::optional<std::string>& text);
  void showErrorHUDWithText(const std::optional<std::string>& text, const std::optional<std::string>& detail);
  // Hides the HUD with animation (nothing when there is none); the indicator goes off.
  void hideHud();
  // Hides the HUD `seconds` from now (a hide already pending stays pending); dropping the
  // helpers, with their screen, cancels it.
  void hideHudAfter(double seconds);
  // The HUD's report that it has finished hiding: indicator off, HUD removed and dropped.
  void hudWasHidden(ui::ProgressHUD& hud) override;

  // The current HUD, or null.
  const std::shared_ptr<ui::ProgressHUD>& HUD() const { return HUD_; }
  const HudStyle& style() const { return style_; }

  HudHelpers(RootView rootView, HudStyle style) : rootView_(std::move(rootView)), style_(std::move(style)) {}

 private:
  enum class Picture { None, Success, Error };
  void show(const std::optional<std::string>& text, const std::optional<std::string>* detail, Picture picture);

  RootView rootView_;
  HudStyle style_;
  std::shared_ptr<ui::ProgressHUD> HUD_;
  base::DelayedCalls hides_;
};

// Mixin for a screen (or popup view) that carries the helper set: the helpers under their own
// names, forwarding to one HudHelpers. The carrier passes how to reach its root view.
class HudCarrier {
 public:
  void showHudWithText(const std::optional<std::string>& text) { hud_->showHudWithText(text); }
  void showSuccessHUDWithText(const std::optional<std::string>& text) { hud_->showSuccessHUDWithText(text); }
  void showSuccessHUDWithText(const std::optional<std::string>& text, const std::optional<std::string>& detail) {
    hud_->showSuccessHUDWithText(text, detail);
  }
  void showErrorHUDWithText(const std::optional<std::string>& text) { hud_->showErrorHUDWithText(text); }
  void showErrorHUDWithText(const std::optional<std::string>& text, const std::optional<std::string>& detail) {
    hud_->showErrorHUDWithText(text, detail);
  }
  void hideHud() { hud_->hideHud(); }
  void hideHudAfter(double seconds) { hud_->hideHudAfter(seconds); }
  void hudWasHidden(ui::ProgressHUD& hud) { hud_->hudWasHidden(hud); }
  HudHelpers& hudHelpers() { return *hud_; }

 protected:
  HudCarrier(HudHelpers::RootView rootView, HudStyle style = {})
      : hud_(HudHelpers::make(std::move(rootView), std::move(style))) {}
  ~HudCarrier() = default;
  HudCarrier(const HudCarrier&) = delete;
  HudCarrier& operator=(const HudCarrier&) = delete;

 private:
  std::shared_ptr<HudHelpers> hud_;
};
