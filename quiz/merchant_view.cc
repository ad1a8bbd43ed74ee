/*
 * Builds and drives the sponsor popup. initWithFrame makes the view through its factory, lays out
 * the caption and value labels, then starts a three-stage pop-in whose stages chain through
 * animation completions. setMerchantModel only stores the record; layoutSubviews copies its string
 * properties into the value labels. Taps on the value labels reach phoneCall, findAddress or
 * openURL through weakly bound recognisers, and close fades the card and the address view instead
 * of removing them.
 */
#include "quiz/merchant_view.h"

#include <cctype>

#include "core/bind.h"
#include "platform/base/log.h"
#include "platform/base/settings.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/text_view.h"
#include "platform/ui/window.h"

namespace {

// Read again at each use, so a changed setting shows at the next layout pass or tap.
std::string productSite() { return base::Settings::get("productSite", ""); }

}  // namespace

std::shared_ptr<MerchantView> MerchantView::initWithFrame(ui::Rect frame) {
  // The subviews are built only after create, so the weak self their tap handlers bind to already
  // refers to the owned popup.
  auto view = create(frame);
  view->initSubViews();
  view->showAnimation();
  return view;
}

MerchantView::MerchantView(PassKey, ui::Rect frame) : ui::View(frame) {
  setName("MerchantView");
  setBackgroundColor(ui::Color::white());
}

void MerchantView::initSubViews() {
  // The close button and the value widths go by the screen width W, the other labels by the
  // popup's own width; on a 320-point screen the close button sits at x 290.
  const double W = ui::Screen::bounds().width();
  const double width = frame().width();
  const double h = frame().height();

  title_ = ui::make<ui::Label>(ui::Rect(0, 0, width, h * 0.25));
  title_->setBackgroundColor(ui::Color::rgb255(6, 75, 77));
  title_->setTextColor(ui::Color::white());
  title_->setFont(ui::Font::boldSystemFont(22));
  title_->setTextAlignment(ui::TextAlignment::Center);
  title_->setText("商家信息");
  addSubview(title_);

  closeButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  closeButton_->setFrame(ui::Rect(W - 30, 10, 30, 30));
  closeButton_->setBackgroundImage(ui::Image::named("GetRedClose"));
  closeButton_->setName("GetRedClose");
  closeButton_->addTarget(ui::ControlEventTouchUpInside,
                          bindWeak(weakSelf(), [raw = closeButton_.get()](MerchantView& popup) { popup.close(raw); }));
  addSubview(closeButton_);

  // With a frame 200 high, the title is 50 high and this label starts at y 60.
  merchantStrLab_ = ui::make<ui::Label>(ui::Rect(0, title_->frame().maxY() + 10, width, 30));
  merchantStrLab_->setTextColor(ui::Color::black());
  merchantStrLab_->setFont(ui::Font::boldSystemFont(20));
  merchantStrLab_->setTextAlignment(ui::TextAlignment::Center);
  addSubview(merchantStrLab_);

  phoneLab_ = makeCaption(ui::Rect(20, merchantStrLab_->frame().maxY() + 15, 100, 30), "联系电话:");
  // makeCaption has already fitted the caption to its text, so the rows below and the value column
  // are placed from fitted frames, not from the requested 100 x 30.
  const ui::Rect phone = phoneLab_->frame();
  addressLab_ = makeCaption(ui::Rect(phone.x(), phone.maxY() + 5, phone.width(), phone.height()), "联系地址:");
  urlLab_ =
      makeCaption(ui::Rect(phone.x(), addressLab_->frame().maxY() + 5, phone.width(), phone.height()), "官网地址:");

  const ui::Rect address = addressLab_->frame();
  // The value column takes what is left of the screen after the address caption, e.g. 320 - 20 -
  // 80 = 220 for an 80-point caption.
  const double valueWidth = W - address.x() - address.width();
  phoneStrLab_ = makeValue(ui::Rect(phone.maxX() + 5, phone.y(), valueWidth, phone.height()), ui::Color::black(),
                           &MerchantView::phoneCall);
  const ui::Rect phoneValue = phoneStrLab_->frame();
  addrStrLab_ = makeValue(ui::Rect(phoneValue.x(), address.y(), phoneValue.width(), phoneValue.height()),
                          ui::Color::black(), &MerchantView::findAddress);
  urlStrtLab_ = makeValue(ui::Rect(phoneValue.x(), urlLab_->frame().y(), phoneValue.width(), phone.height()),
                          ui::Color(0, 0, 1), &MerchantView::openURL);
}

std::shared_ptr<ui::Label> MerchantView::makeCaption(ui::Rect frame, const std::string& text) {
  auto label = ui::make<ui::Label>(frame);
  label->setTextColor(ui::Color::lightGray());
  label->setFont(ui::Font::boldSystemFont(18));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setText(text);
  label->sizeToFit();
  addSubview(label);
  return label;
}

std::shared_ptr<ui::Label> MerchantView::makeValue(ui::Rect frame, ui::Color color, void (MerchantView::*action)()) {
  auto label = ui::make<ui::Label>(frame);
  label->setTextColor(color);
  label->setFont(ui::Font::systemFont(16));
  label->setTextAlignment(ui::TextAlignment::Left);
  // Switched on so the label receives the touches its tap recogniser acts on.
  label->setUserInteractionEnabled(true);
  label->addGestureRecognizer(onTap(action));
  addSubview(label);
  return label;
}

std::shared_ptr<ui::TapGestureRecognizer> MerchantView::onTap(void (MerchantView::*action)()) {
  return std::make_shared<ui::TapGestureRecognizer>(
      bindWeak(weakSelf(), [action](MerchantView& popup, ui::GestureRecognizer&) { (popup.*action)(); }));
}

void MerchantView::setMerchantModel(std::shared_ptr<MerchantModel> model) {
  // The labels are not touched here; the new record shows at the next layout pass.
  merchantModel_ = std::move(model);
  setNeedsLayout();
}

void MerchantView::layoutSubviews() {
  // Layout may run before initSubViews has made the labels; until then there is nothing to fill.
  if (!merchantStrLab_) return;
  // Empty when there is no record or the property is not a string, so a numeric mobile such as 5
  // leaves the phone label blank.
  auto text = [&](base::Value MerchantModel::*member) -> std::string {
    if (!merchantModel_) return {};
    return MerchantModel::shownText((*merchantModel_).*member).value_or("");
  };
  merchantStrLab_->setText(text(&MerchantModel::title));
  phoneStrLab_->setText(text(&MerchantModel::mobile));
  addrStrLab_->setText(text(&MerchantModel::address));
  // The model's url is never shown; this label always holds the product site.
  urlStrtLab_->setText(productSite());
}

void MerchantView::animateStage(double duration, double scale, double alpha, void (MerchantView::*next)()) {
  ui::animate(duration,
              bindWeak(weakSelf(),
                       [scale, alpha](MerchantView& popup) {
                         popup.setTransform(ui::Transform::scale(scale, scale));
                         popup.setAlpha(alpha);
                       }),
              bindWeak(weakSelf(), [next](MerchantView& popup, bool) {
                // The completion ignores whether the stage finished; a null next ends the chain.
                if (next != nullptr) (popup.*next)();
              }));
}

void MerchantView::showAnimation() { animateStage(0.2, 1.1, 0.5, &MerchantView::bounceOutAnimationStoped); }

void MerchantView::bounceOutAnimationStoped() { animateStage(0.1, 0.9, 0.8, &MerchantView::bounceInAnimationStoped); }

void MerchantView::bounceInAnimationStoped() { animateStage(0.1, 1.0, 1.0, nullptr); }

void MerchantView::close(ui::View* sender) {
  (void)sender;
  // Only faded: the popup stays on its superview, and showMerchantView brings it back by restoring
  // alpha.
  setAlpha(0);
  // Also hides the full address, so the card reopens with its labels in view.
  hideTextField();
}

std::optional<std::string> MerchantView::telURLForPhone(const std::string& phone) {
  std::string number;
  bool digits = false;
  // Traced: "+1 (2) 3-4" gives "tel:+123-4"; spaces and parentheses are dropped.
  for (std::size_t i = 0; i < phone.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(phone[i]);
    if (std::isdigit(c)) {
      number.push_back(static_cast<char>(c));
      digits = true;
    } else if (c == '+') {
      // So "1+2" and "++1" are refused.
      if (!number.empty()) return std::nullopt;  // only as the first sign of the number
      number.push_back('+');
    } else if (c == '-') {
      // A hyphen before the first digit is dropped: "-12" gives "tel:12".
      if (digits) number.push_back('-');
    } else if (c != ' ' && c != '(' && c != ')') {
      // Any other character, a letter, ":" or "/" included, refuses the whole text.
      return std::nullopt;
    }
  }
  // Text made only of signs, such as "+ -", is refused.
  if (!digits) return std::nullopt;
  return "tel:" + number;
}

void MerchantView::phoneCall() {
  // The shown label text is dialled, not the record's value, so the call matches what the user
  // tapped.
  const std::string phone = phoneStrLab_->textOrEmpty();
  auto url = telURLForPhone(phone);
  if (!url) {
    base::logf("MerchantView - not a phone number, no call: %@", phone);
    return;
  }
  ui::Application::shared().openURL(*url);
}

void MerchantView::findAddress() {
  // A second tap brings back the view already made instead of stacking another.
  if (auto existing = viewWithTag(kAddressViewTag)) {
    existing->setAlpha(1.0);
    return;
  }
  const double W = ui::Screen::bounds().width();
  const double top = title_->frame().maxY();
  // Covers the card from the title's bottom down: with a 200-point card and a 50-point title it
  // spans y 50 to 200.
  auto text = ui::make<ui::TextView>(ui::Rect(0, top, W, frame().height() - title_->frame().height()));
  text->setEditable(false);
  text->setScrollEnabled(false);
  text->setBackgroundColor(ui::Color::white());
  text->setTextColor(ui::Color::black());
  text->setFont(ui::Font::systemFont(20));
  // Justified text is drawn left-aligned by this layer.
  text->setTextAlignment(ui::TextAlignment::Left);
  // Read from the record, not from the label, so the full address shows even before a layout pass.
  text->setText(merchantModel_ ? MerchantModel::shownText(merchantModel_->address).value_or("") : "");
  text->setTag(kAddressViewTag);
  text->setName("merchantAddress");
  // Tapping the address fades it out again through hideTextField.
  text->addGestureRecognizer(onTap(&MerchantView::hideTextField));
  addSubview(text);
}

void MerchantView::hideTextField() {
  if (auto existing = viewWithTag(kAddressViewTag)) existing->setAlpha(0);
}

void MerchantView::openURL() {
  const std::string site = productSite();
  // An empty site is never handed to the system; both cases only log.
  if (site.empty() || !ui::Application::shared().openURL(site)) {
    base::logf("MerchantView - the product web site could not be opened: %@", site);
  }
}
