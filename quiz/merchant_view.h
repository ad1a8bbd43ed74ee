#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/factory_made.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"
#include "quiz/merchant_model.h"

// The sponsor popup of the daily quiz: a white card with the sponsor's name, phone number and
// address and the product web site. It springs in with a scale-and-fade, and is only ever made
// transparent, never removed, by its close button.
//
//   auto popup = MerchantView::initWithFrame(ui::Rect(0, H / 2 - 100, W, 200));  // pops in
//   popup->setMerchantModel(model);  // the labels take it at the next layout pass
//   window->addSubview(popup);
class MerchantView : public ui::View, public FactoryMade<MerchantView> {
 public:
  // Tag of the full address view, made on the first tap of the address value.
  static constexpr int kAddressViewTag = 99;

  // Builds the views and starts the pop-in.
  static std::shared_ptr<MerchantView> initWithFrame(ui::Rect frame);
  MerchantView(PassKey, ui::Rect frame);

  const std::shared_ptr<MerchantModel>& merchantModel() const { return merchantModel_; }
  void setMerchantModel(std::shared_ptr<MerchantModel> model);

  // Name, phone and address from the record (a property that is not a string leaves its label
  // empty); the site value is always the product web site.
  void layoutSubviews() override;

  // The pop-in: scale 1.1 / alpha 0.5 in 0.2 s, then 0.9 / 0.8 in 0.1 s, then 1.0 / 1.0 in 0.1 s.
  void showAnimation();
  void bounceOutAnimationStoped();
  void bounceInAnimationStoped();

  // Tap handlers.
  void close(ui::View* sender);  // transparent, address view hidden
  void phoneCall();              // "tel:" of the shown number, handed to the system
  void findAddress();            // shows the full address over the card
  void hideTextField();          // hides the full address
  void openURL();                // the product web site in the system browser

  // The "tel:" address of a phone number, or absent when the text is not a phone number:
  // digits with an optional leading "+", separated by spaces, "-" or parentheses. The answer
  // holds only digits, "+" and "-", so a number from the service cannot become another kind
  // of address.
  static std::optional<std::string> telURLForPhone(const std::string& phone);

  // Parts, for the quiz and tests.
  const std::shared_ptr<ui::Label>& titleLabel() const { return title_; }
  const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }
  const std::shared_ptr<ui::Label>& merchantStrLab() const { return merchantStrLab_; }
  const std::shared_ptr<ui::Label>& phoneLab() const { return phoneLab_; }
  const std::shared_ptr<ui::Label>& addressLab() const { return addressLab_; }
  const std::shared_ptr<ui::Label>& urlLab() const { return urlLab_; }
  const std::shared_ptr<ui::Label>& phoneStrLab() const { return phoneStrLab_; }
  const std::shared_ptr<ui::Label>& addrStrLab() const { return addrStrLab_; }
  const std::shared_ptr<ui::Label>& urlStrtLab() const { return urlStrtLab_; }

  // Copied texts that nothing reads or writes (kept with the popup's other properties).
  std::optional<std::string> merChantStr, phoneStr, addressStr, urlStr;

  std::string renderLine() const override { return "[merchant]"; }

 private:
  void initSubViews();
  // A tap recogniser that calls the handler while the popup exists.
  std::shared_ptr<ui::TapGestureRecognizer> onTap(void (MerchantView::*action)());
  std::shared_ptr<ui::Label> makeCaption(ui::Rect frame, const std::string& text);
  std::shared_ptr<ui::Label> makeValue(ui::Rect frame, ui::Color color, void (MerchantView::*action)());
  // One stage of the pop-in, then `next` when it completes.
  void animateStage(double duration, double scale, double alpha, void (MerchantView::*next)());

  std::shared_ptr<MerchantModel> merchantModel_;
  std::shared_ptr<ui::Label> title_, merchantStrLab_, phoneLab_, addressLab_, urlLab_;
  std::shared_ptr<ui::Label> phoneStrLab_, addrStrLab_, urlStrtLab_;
  std::shared_ptr<ui::Button> closeButton_;
};
