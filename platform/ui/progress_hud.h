#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/base/run_loop.h"
#include "platform/ui/view.h"

namespace ui {

class ProgressHUD;

class ProgressHUDDelegate {
 public:
  virtual ~ProgressHUDDelegate() = default;
  // The HUD has finished hiding.
  virtual void hudWasHidden(ProgressHUD& hud) = 0;
};

enum class HUDMode { Indeterminate, CustomView };

// A translucent box over a view with a spinner or a picture and one or two lines of
// text. It covers the view it is made for, so the touches beneath it go nowhere.
// Showing cancels a pending hide; an animated hide ends after kHideDuration of loop
// time, then the delegate hears hudWasHidden.
class ProgressHUD : public View {
 public:
  static constexpr double kHideDuration = 0.3;

  // Made with the bounds of `forView`; not added to it (callers add it on top).
  static std::shared_ptr<ProgressHUD> make(View& forView);
  explicit ProgressHUD(Rect frame);

  HUDMode mode() const { return mode_; }
  void setMode(HUDMode m) { mode_ = m; }
  const std::string& labelText() const { return label_; }
  void setLabelText(std::string t) { label_ = std::move(t); }
  const std::string& detailsLabelText() const { return details_; }
  void setDetailsLabelText(std::string t) { details_ = std::move(t); }
  const std::shared_ptr<View>& customView() const { return customView_; }
  void setCustomView(std::shared_ptr<View> v);
  bool removeFromSuperViewOnHide() const { return removeOnHide_; }
  void setRemoveFromSuperViewOnHide(bool on) { removeOnHide_ = on; }
  std::shared_ptr<ProgressHUDDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ProgressHUDDelegate> d) { delegate_ = std::move(d); }

  void show(bool animated);
  void hide(bool animated);
  void hide(bool animated, double afterDelay);
  // Shown, or hiding but not yet done.
  bool isShowing() const { return showing_; }

  std::string renderLine() const override;
  bool rendersOnTop() const override { return true; }
  bool rendersSubview(const View& child) const override { return &child != customView_.get(); }

 private:
  void done();
  HUDMode mode_ = HUDMode::Indeterminate;
  std::string label_, details_;
  std::shared_ptr<View> customView_;
  bool removeOnHide_ = false;
  bool showing_ = false;
  std::weak_ptr<ProgressHUDDelegate> delegate_;
  base::DelayedCalls pending_;
};

}  // namespace ui
