#pragma once

#include <memory>
#include <string>

#include "core/factory_made.h"
#include "core/hud_helpers.h"
#include "platform/base/json.h"
#include "platform/base/run_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view.h"

// The red-packet popup the home screen lays over its window once per process, when the stored
// red-packet flag says one is due. It opens on an invitation card whose one button asks the
// service for the red packet ("redenvelope.action"); the answer turns it into the result card
// (the amount and the rules) with a close button. The popup stores nothing itself.
//
// It carries the progress-HUD helpers; its HUD is made for and added to the popup itself.
class RedPacketView : public ui::View, public HudCarrier, public FactoryMade<RedPacketView> {
 public:
  // The opening animation: each step starts when the previous one has completed.
  static constexpr double kShowDuration = 0.2;
  static constexpr double kBounceOutDuration = 0.1;
  static constexpr double kBounceInDuration = 0.1;
  // How long a refusal's message stays readable before the popup closes.
  static constexpr double kErrorHideDelay = 3.0;

  // Builds both cards (the result card invisible), shrinks the invitation card to 60 % and
  // starts the opening animation.
  static std::shared_ptr<RedPacketView> make(ui::Rect frame);
  RedPacketView(PassKey, ui::Rect frame);

  std::shared_ptr<ui::Label> getMoney;  // the amount label of the result card

  // The invitation card's button: asks for the red packet.
  void getRedPacket();
  // Sends "redenvelope.action" with the HUD up.
  void loadData();
  // The close button: the popup turns transparent and takes no more touches.
  void close();

  // The three steps of the opening animation.
  void showAnimation();
  void bounceOutAnimationStoped();
  void bounceInAnimationStoped();

  // Whether the popup has been closed (transparent, taking no touches).
  bool isClosed() const { return closed_; }

  // Its parts, for the screen's tests and the driver.
  const std::shared_ptr<ui::ImageView>& requestView() const { return requestView_; }
  const std::shared_ptr<ui::ImageView>& resultView() const { return resultView_; }
  const std::shared_ptr<ui::Button>& requestButton() const { return requestButton_; }
  const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }
  const std::shared_ptr<ui::Label>& amountCaption() const { return amountCaption_; }
  const std::shared_ptr<ui::Label>& rulesTitle() const { return rulesTitle_; }
  const std::shared_ptr<ui::TextView>& rule1() const { return rule1_; }
  const std::shared_ptr<ui::Label>& rule2() const { return rule2_; }
  const std::shared_ptr<ui::TextView>& rule3() const { return rule3_; }

  std::string renderLine() const override { return "[red packet]"; }

 private:
  void initSubViews();
  void initRequestCard();
  void initResultCard();
  void onAnswer(const base::Json& answer);
  void onFailure(const std::string& error);
  // One step of the opening bounce: the request card scales and fades to the values over
  // `duration`, then `next` runs (none after the last step).
  void animateRequestCard(double duration, ui::Transform transform, double alpha, void (RedPacketView::*next)());

  std::shared_ptr<ui::ImageView> requestView_;
  std::shared_ptr<ui::Button> requestButton_;
  std::shared_ptr<ui::ImageView> resultView_;
  std::shared_ptr<ui::Label> amountCaption_;
  std::shared_ptr<ui::Label> rulesTitle_;
  std::shared_ptr<ui::TextView> rule1_;
  std::shared_ptr<ui::Label> rule2_;
  std::shared_ptr<ui::TextView> rule3_;
  std::shared_ptr<ui::Button> closeButton_;
  bool closed_ = false;
  base::DelayedCalls hideLater_;
};
