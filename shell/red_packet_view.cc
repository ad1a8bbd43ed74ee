/*
 * Builds and runs a popup with two stacked cards of the same frame: a request card with one
 * button, and a result card that is kept transparent until the service answers. make() builds both
 * cards, then runs a three-step scale-and-fade bounce on the request card; each step starts the
 * next from its completion. The button sends "redenvelope.action" with the HUD up. A readable
 * answer hides the request card and shows the result card, the amount and the close button. A
 * refusal shows its message and closes the popup after kErrorHideDelay.
 */
#include "shell/red_packet_view.h"

#include <optional>

#include "core/base_model.h"
#include "core/bind.h"
#include "core/request.h"
#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/device/device.h"
#include "platform/net/transport.h"
#include "platform/ui/animation.h"
#include "platform/ui/control.h"
#include "platform/ui/window.h"

namespace {

constexpr ui::Color kYellow(1, 1, 0);
constexpr ui::Font kAmountFont = ui::Font::systemFont(18);
constexpr ui::Font kRulesTitleFont = ui::Font::systemFont(14);
constexpr ui::Font kRuleFont = ui::Font::systemFont(11.5);

constexpr const char* kAmountCaption = "恭喜!你获得现金";
constexpr const char* kRulesTitle = "沐岚细则说明:";
constexpr const char* kRule1 = "1. 在沐岚任意任务列表完成下载APP任务即可赚钱,平均每个下载2元，满5元即可兑换到支付宝.";
constexpr const char* kRule2 = "2.  申请提现不需要任何手续费.";
constexpr const char* kRule3 = "3. 下载APP后,玩所下载的APP时间越长任务越多,奖励越丰厚.";

// A text view's inner margin above and below its text.
constexpr double kTextViewInset = 8;

// A read-only, unscrollable rule text on the result card.
std::shared_ptr<ui::TextView> ruleTextView(ui::Rect frame, const char* text) {
  // Because the view can be neither edited nor scrolled, the height that fitTextView sets shows
  // the whole text at once.
  auto view = ui::make<ui::TextView>(frame);
  view->setBackgroundColor(ui::Color::clear());
  view->setTextAlignment(ui::TextAlignment::Left);
  view->setTextColor(ui::Color::white());
  view->setFont(kRuleFont);
  view->setEditable(false);
  view->setScrollEnabled(false);
  view->setText(text);
  return view;
}

// Sizes a text view to its text: its width stays, its height becomes the wrapped text's
// height and the inner margins.
void fitTextView(ui::TextView& view) {
  // Example: a 42-point-high wrapped text gives a frame height of 42 + 2 * 8 = 58.
  const ui::Rect frame = view.frame();
  const ui::Size text = ui::measureText(view.text(), view.font(), frame.width(), 0);
  view.setFrame(ui::Rect(frame.x(), frame.y(), frame.width(), text.height + 2 * kTextViewInset));
}

// Holds the styling the labels share; each caller sets the text and any sizing.
std::shared_ptr<ui::Label> cardLabel(ui::Rect frame, ui::Font font, ui::Color color, ui::TextAlignment alignment) {
  auto label = ui::make<ui::Label>(frame);
  label->setBackgroundColor(ui::Color::clear());
  label->setTextAlignment(alignment);
  label->setTextColor(color);
  label->setFont(font);
  return label;
}

}  // namespace

std::shared_ptr<RedPacketView> RedPacketView::make(ui::Rect frame) {
  // The subviews are built only after create() has made the shared object, because the button
  // targets take weakSelf().
  auto view = create(frame);
  view->initSubViews();
  // The request card starts at 60 % scale, so the first animation step grows it from 0.6 to 1.1.
  view->requestView_->setTransform(ui::Transform::scale(0.6, 0.6));
  view->showAnimation();
  return view;
}

RedPacketView::RedPacketView(PassKey, ui::Rect frame)
    : ui::View(frame), HudCarrier([this] { return self(); }), getMoney(ui::make<ui::Label>()) {
  setName("RedPacketView");
}

// ---- building ----

void RedPacketView::initSubViews() {
  // The order matters: initResultCard reads resultView_'s frame, which initRequestCard sets.
  initRequestCard();
  initResultCard();
}

void RedPacketView::initRequestCard() {
  const ui::Rect bounds = this->bounds();
  // The test uses the screen's height, not the popup's. Example: a 320 by 480 popup on a screen of
  // another height gives a card of (35, 30, 250, 440).
  const bool tallScreen = ui::Screen::bounds().height() == 568;
  const double x = tallScreen ? 22.5 : 35;
  const double width = bounds.width() - (tallScreen ? 45 : 70);
  const ui::Rect card(x, 30, width, bounds.height() - 40);

  requestView_ = ui::make<ui::ImageView>(card);
  requestView_->setName("GetRedBG");
  requestView_->setBackgroundColor(ui::Color::clear());
  requestView_->setImage(ui::Image::named("GetRedBG"));
  requestView_->setUserInteractionEnabled(true);
  addSubview(requestView_);

  // The result card lies exactly over the request card. Alpha 0 keeps it unseen until onAnswer
  // swaps the two cards.
  resultView_ = ui::make<ui::ImageView>(card);
  resultView_->setName("GetRedBG2");
  resultView_->setImage(ui::Image::named("GetRedBG2"));
  resultView_->setAlpha(0);
  resultView_->setUserInteractionEnabled(true);
  addSubview(resultView_);

  requestButton_ = ui::make<ui::Button>();
  requestButton_->setName("GetRedBut");
  requestButton_->setBackgroundImage(ui::Image::named("GetRedBut"));
  // The button is 150 wide and starts 75 left of the card's middle, so it is centred. Example:
  // with a card 250 wide, x = 50.
  requestButton_->setFrame(ui::Rect(card.width() / 2 - 75, card.height() - 65, 150, 40));
  requestButton_->addTarget(ui::ControlEventTouchUpInside, bindWeak(weakSelf(), &RedPacketView::getRedPacket));
  requestView_->addSubview(requestButton_);
}

void RedPacketView::initResultCard() {
  const ui::Rect result = resultView_->frame();
  const double rw = result.width();
  const double rh = result.height();

  // sizeToFit then replaces this 100 by 35 size, and the amount label below copies the fitted
  // frame.
  amountCaption_ =
      cardLabel(ui::Rect(rw / 2 - 60, rh / 2 + 10, 100, 35), kAmountFont, kYellow, ui::TextAlignment::Center);
  amountCaption_->setText(kAmountCaption);
  amountCaption_->sizeToFit();
  resultView_->addSubview(amountCaption_);

  const ui::Rect caption = amountCaption_->frame();
  getMoney->setFrame(ui::Rect(caption.x(), caption.maxY() + 5, caption.width(), caption.height()));
  getMoney->setBackgroundColor(ui::Color::clear());
  getMoney->setTextAlignment(ui::TextAlignment::Center);
  getMoney->setTextColor(kYellow);
  getMoney->setFont(kAmountFont);
  resultView_->addSubview(getMoney);

  // The rules title is placed 20 points below the amount label's bottom, so the amount label must
  // already have its frame.
  rulesTitle_ = cardLabel(ui::Rect(18, getMoney->frame().maxY() + 20, rw - 60, 25), kRulesTitleFont, ui::Color::white(),
                          ui::TextAlignment::Left);
  rulesTitle_->setText(kRulesTitle);
  resultView_->addSubview(rulesTitle_);

  const ui::Rect title = rulesTitle_->frame();
  const double version = device::Device::systemVersionNumber();
  // Example: system version 6.1 gives a shift of 6, and any version outside [6, 7) gives 3. The
  // rule text therefore starts 6 or 3 points left of the title.
  const double shift = version >= 6 && version < 7 ? 6 : 3;
  rule1_ = ruleTextView(ui::Rect(title.x() - shift, title.maxY() - 5, bounds().width() - 100, 100), kRule1);
  // This must come before reading r1: rule2 and rule3 are placed from rule1's fitted frame.
  fitTextView(*rule1_);
  resultView_->addSubview(rule1_);

  const ui::Rect r1 = rule1_->frame();
  // Rule two starts 10 points above rule one's fitted bottom, which is inside the bottom text
  // inset.
  rule2_ = cardLabel(ui::Rect(title.x() + 2, r1.maxY() - 10, r1.width(), title.height()), kRuleFont, ui::Color::white(),
                     ui::TextAlignment::Left);
  rule2_->setText(kRule2);
  resultView_->addSubview(rule2_);

  // Rule three is not fitted. It takes rule one's fitted height and starts 8 points above rule
  // two's bottom.
  rule3_ = ruleTextView(ui::Rect(r1.x(), rule2_->frame().maxY() - 8, r1.width(), r1.height()), kRule3);
  resultView_->addSubview(rule3_);

  // On the popup itself, not on the card, so that it overlaps the card's top-left corner.
  closeButton_ = ui::make<ui::Button>();
  closeButton_->setName("GetRedClose");
  closeButton_->setBackgroundImage(ui::Image::named("GetRedClose"));
  // The 30-point button is centred on the card's top-left corner, 15 points to each side.
  closeButton_->setFrame(ui::Rect(result.x() - 15, result.y() - 15, 30, 30));
  closeButton_->setAlpha(0);
  closeButton_->addTarget(ui::ControlEventTouchUpInside, bindWeak(weakSelf(), &RedPacketView::close));
  addSubview(closeButton_);
}

// ---- the opening animation ----

void RedPacketView::showAnimation() {
  // The bounce runs 0.6 → 1.1 (alpha 0.5) → 0.9 (alpha 0.8) → 1.0 (alpha 1).
  animateRequestCard(kShowDuration, ui::Transform::scale(1.1, 1.1), 0.5, &RedPacketView::bounceOutAnimationStoped);
}

void RedPacketView::bounceOutAnimationStoped() {
  animateRequestCard(kBounceOutDuration, ui::Transform::scale(0.9, 0.9), 0.8, &RedPacketView::bounceInAnimationStoped);
}

void RedPacketView::bounceInAnimationStoped() {
  animateRequestCard(kBounceInDuration, ui::Transform::identity(), 1.0, nullptr);
}

void RedPacketView::animateRequestCard(double duration, ui::Transform transform, double alpha,
                                       void (RedPacketView::*next)()) {
  std::weak_ptr<RedPacketView> weak = weakSelf();
  ui::AnimationCompletion completion;
  // A completion is made only when a next step exists. The completion's bool argument is ignored.
  if (next) completion = bindWeak(weak, [next](RedPacketView& self, bool) { (self.*next)(); });
  ui::animate(duration,
              bindWeak(weak,
                       [transform, alpha](RedPacketView& self) {
                         self.requestView_->setTransform(transform);
                         self.requestView_->setAlpha(alpha);
                       }),
              std::move(completion));
}

// ---- the red-packet request ----

void RedPacketView::getRedPacket() { loadData(); }

void RedPacketView::loadData() {
  // nullopt shows the HUD without a text.
  showHudWithText(std::nullopt);
  const net::Fields fields =
      ServiceRequest::form({"uid", "deviceId", "platType", "tstamp"}, {"uid", "deviceId", "platType", "tstamp"});
  std::weak_ptr<RedPacketView> weak = weakSelf();
  // The answer is not logged.
  ServiceRequest::send("redenvelope.action", fields, bindWeak(weak, &RedPacketView::onAnswer),
                       [weak](const std::string& error) {
                         if (auto self = weak.lock()) {
                           self->onFailure(error);
                         } else {
                           // Once the popup is gone, the failure is only logged.
                           base::logf("red - Error: %@", error);
                         }
                       });
}

void RedPacketView::onAnswer(const base::Json& answer) {
  // An answer that is not a JSON object goes through onFailure, so the HUD is hidden and the
  // button can be tapped again.
  if (!answer.is_object()) {
    // Nothing of it can be read: handled as a failed transfer, the user may try again.
    onFailure("the answer is not a JSON object");
    return;
  }
  if (ServiceRequest::hasErrMsg(answer)) {
    // The refusal stays readable in the popup's HUD, then HUD and popup go together.
    showErrorHUDWithText(ServiceRequest::errMsg(answer));
    // The delayed call goes through hideLater_ and is bound weakly, like the button targets.
    hideLater_.after(kErrorHideDelay, bindWeak(weakSelf(), [](RedPacketView& self) {
                       self.hideHud();
                       self.close();
                     }));
    return;
  }
  hideHud();
  // The cards swap by alpha alone; the request card stays in the view.
  requestView_->setAlpha(0);
  resultView_->setAlpha(1);
  closeButton_->setAlpha(1);
  // The amount as the service sends it, number or text.
  getMoney->setText(
      base::format("%@拓币", {base::keptText(base::findValue(answer, "money"), TextBound::kTitle, "red money")}));
}

void RedPacketView::onFailure(const std::string& error) {
  // The error is logged under the same "red - Error" prefix that loadData uses when the popup is
  // gone.
  base::logf("red - Error: %@", error);
  // No message exists for this case: the HUD goes so that the button can be tapped again.
  hideHud();
}

// ---- closing ----

void RedPacketView::close() {
  // The popup stays in its superview: it becomes transparent and stops taking touches, and
  // isClosed() reports closed_.
  resultView_->setAlpha(0);
  setAlpha(0);
  setUserInteractionEnabled(false);
  closed_ = true;
}
