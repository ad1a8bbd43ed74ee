/*
 * Builds the pieces the task screens share (the back bar item, image-backed inputs, coloured
 * action buttons, the header block and one-button alerts) plus helpers that keep a screen alive
 * across delayed work. The layout functions read back the frame of each view they just made and
 * place the next one from it, so an input's field follows its image and a header's subtitle and
 * text view follow the title and icon. The lifetime helpers capture a shared pointer to the screen
 * in a posted task or request handler, so the screen is released only after that code has run.
 * confirmationAnswered is the common reply path for confirmation requests: an error shows an
 * alert, a success shows an alert with the caller's delegate and sets the app's currentWallBack to
 * -1.
 */
#include "tasks/task_screen_frame.h"

#include <algorithm>
#include <utility>

#include "core/base_model.h"
#include "core/request.h"
#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/base/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/bar_items.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"

namespace {

// The back bar button is square, 30 points a side.
constexpr double kBackButtonSize = 30;
// The field sits 45 right of its image's left edge and 3 below its top, 25 high, so it ends 28
// below the image's top, inside the 36-high image.
constexpr double kFieldInset = 45;
constexpr double kFieldTop = 3;
constexpr double kFieldHeight = 25;

// The icon's left and size; the big title is placed from the icon's frame, 10 points to its right.
constexpr double kIconX = 20;
constexpr double kIconSize = 55;
constexpr double kBigTitleWidth = 200;
constexpr double kBigTitleHeight = 20;
// A text view keeps 8 points above and below its text.
constexpr double kTextViewInsets = 16;

}  // namespace

void TaskScreenFrame::installBackButton(ui::ViewController& screen, std::function<void()> backToView) {
  auto back = ui::imageBarButton("navback", ui::Size(kBackButtonSize, kBackButtonSize),
                                 [backToView = std::move(backToView)](ui::View*) { backToView(); });
  screen.navigationItem().leftBarButtonItem = ui::BarButtonItem::withCustomView(back);
}

TaskScreenFrame::Input TaskScreenFrame::addInput(ui::View& container, const std::string& imageName, ui::Point origin,
                                                 const std::string& placeholder,
                                                 std::weak_ptr<ui::TextFieldDelegate> delegate,
                                                 std::optional<double> fieldWidth) {
  Input input;
  input.image = ui::make<ui::ImageView>(ui::Rect(origin.x, origin.y, kInputWidth, kInputHeight));
  input.image->setImage(ui::Image::named(imageName));
  input.image->setName(imageName);
  container.addSubview(input.image);

  // The default width makes the field end where the image ends: origin.x + 45 + (280 - 45) =
  // origin.x + 280. A caller passing 130 gets a field spanning only origin.x + 45 to origin.x +
  // 175.
  const double width = fieldWidth ? *fieldWidth : kInputWidth - kFieldInset;
  input.field = ui::make<ui::TextField>(ui::Rect(origin.x + kFieldInset, origin.y + kFieldTop, width, kFieldHeight));
  input.field->setPlaceholder(placeholder);
  input.field->setDelegate(std::move(delegate));
  container.addSubview(input.field);
  return input;
}

std::shared_ptr<ui::Button> TaskScreenFrame::makeActionButton(ui::Rect frame, std::optional<std::string> title,
                                                              std::function<void()> action) {
  auto button = ui::make<ui::Button>(ui::ButtonType::Custom, frame);
  button->setBackgroundColor(kButtonColor);
  // Without a title the button keeps no title and the default title colour; only its background
  // colour marks it.
  if (title) {
    button->setTitle(std::move(title));
    button->setTitleColor(ui::Color::white());
  }
  button->addTarget(ui::ControlEventTouchUpInside, std::move(action));
  return button;
}

std::shared_ptr<ui::Button> TaskScreenFrame::addCommitButton(ui::View& container, const Input& input,
                                                             std::function<void()> action) {
  // Placed from the input's frames: with an input at y 20 the field runs from 23 to 48, so the
  // button lies at y 68, 280 wide and 25 high.
  const ui::Rect frame(input.image->frame().minX(), input.field->frame().maxY() + 20, kInputWidth, kButtonHeight);
  auto commit = makeActionButton(frame, "确认", std::move(action));
  commit->titleLabel()->setFont(ui::Font::systemFont(15));
  commit->setName("commit");
  container.addSubview(commit);
  return commit;
}

void TaskScreenFrame::confirmationAnswered(const base::Json& answer, std::string_view jsonLogPattern,
                                           std::weak_ptr<ui::AlertViewDelegate> delegate) {
  // Logged first, so every answer reaches the log whatever it holds.
  base::logf(jsonLogPattern, base::describe(answer));
  // An error message wins: when the answer also holds "success", only the error alert shows and
  // currentWallBack is left as it was.
  if (ServiceRequest::hasErrMsg(answer)) {
    const std::string message = ServiceRequest::errMsg(answer);
    base::logf(" mobilecheck  errMsg : %@", message);
    alert(message);
    return;
  }
  const base::Json* success = base::findValue(answer, "success");
  // A missing or null "success" ends here silently: no alert, no change to currentWallBack.
  if (!success || success->is_null()) return;
  base::logf("success %@", base::describe(*success));
  // The alert's delegate receives its button tap, which is how the calling screen reacts to "确定".
  ui::AlertView::make(base::keptText(success, TextBound::kDescription, "success"), std::nullopt, std::move(delegate),
                      "确定")
      ->show();
  // Reached only after a success alert; the task list reads this value when it is shown again and
  // then loads again.
  Tool::appDlg()->currentWallBack = -1;
}

TaskScreenFrame::Header TaskScreenFrame::addHeader(ui::View& container, const std::string& iconImage, double iconY,
                                                   const std::string& bigTitle, const std::string& subTitle,
                                                   double subTitleFontSize, double subTitleWidth,
                                                   const std::string& payCon) {
  Header header;
  header.icon = ui::make<ui::ImageView>(ui::Rect(kIconX, iconY, kIconSize, kIconSize));
  header.icon->setImage(ui::Image::named(iconImage));
  header.icon->setBackgroundColor(ui::Color::clear());
  header.icon->setName(iconImage);
  container.addSubview(header.icon);

  // Frames are read back after each view is made, so moving the icon moves every view below it.
  const ui::Rect icon = header.icon->frame();
  // With iconY 20 the icon spans x 20 to 75 and y 20 to 75, so the big title starts at x 85, y 28.
  header.bigTitle = ui::make<ui::Label>(ui::Rect(icon.maxX() + 10, icon.minY() + 8, kBigTitleWidth, kBigTitleHeight));
  header.bigTitle->setBackgroundColor(ui::Color::clear());
  header.bigTitle->setFont(ui::Font::systemFont(16));
  header.bigTitle->setTextColor(ui::Color::black());
  header.bigTitle->setTextAlignment(ui::TextAlignment::Left);
  header.bigTitle->setText(bigTitle);
  container.addSubview(header.bigTitle);

  const ui::Rect big = header.bigTitle->frame();
  // The subtitle takes the big title's height and starts 3 below it: y 28 + 20 + 3 = 51.
  header.subTitle = ui::make<ui::Label>(ui::Rect(big.minX(), big.maxY() + 3, subTitleWidth, big.height()));
  header.subTitle->setBackgroundColor(ui::Color::clear());
  header.subTitle->setFont(ui::Font::systemFont(subTitleFontSize));
  header.subTitle->setTextColor(kButtonColor);
  header.subTitle->setTextAlignment(ui::TextAlignment::Left);
  header.subTitle->setText(subTitle);
  container.addSubview(header.subTitle);

  // The text view starts 5 left of the icon, at x 15; on a 320-wide screen it is 280 wide and ends
  // at x 295.
  const double width = ui::Screen::bounds().width() - 40;
  header.textInfo = ui::make<ui::TextView>(ui::Rect(icon.minX() - 5, icon.maxY() + 10, width, 200));
  header.textInfo->setEditable(false);
  header.textInfo->setScrollEnabled(false);
  header.textInfo->setBackgroundColor(ui::Color::clear());
  header.textInfo->setTextColor(ui::Color::lightGray());
  header.textInfo->setFont(ui::Font::systemFont(15));
  header.textInfo->setTextAlignment(ui::TextAlignment::Left);
  header.textInfo->setText(payCon);
  header.textInfo->setName("textInfo");
  // Fitted to its text: as high as the wrapped text needs.
  const ui::Size text = ui::measureText(payCon, header.textInfo->font(), width - kTextViewInsets, 0);
  // The 200-point starting height is replaced: text measuring 54 high gives a frame 54 + 16 = 70
  // high.
  ui::Rect fitted = header.textInfo->frame();
  fitted.size.height = text.height + kTextViewInsets;
  header.textInfo->setFrame(fitted);
  container.addSubview(header.textInfo);
  return header;
}

void TaskScreenFrame::hideHudHolding(HudCarrier& hud, std::shared_ptr<void> screen, double seconds) {
  hud.hideHudAfter(seconds);
  // Due at the same time as the hide and posted after it: the screen goes after the hide has run.
  base::postDelayed(seconds, [screen = std::move(screen)] {});
}

void TaskScreenFrame::sendOnce(std::string_view endpoint, const net::Fields& fields, std::shared_ptr<void> screen,
                               net::JsonSuccess answered) {
  // Both handlers capture the screen, so it outlives the request until one of them runs; the
  // failure handler drops the message.
  ServiceRequest::send(
      endpoint, fields, [screen, answered = std::move(answered)](base::Json&& answer) { answered(std::move(answer)); },
      [screen](const std::string&) {});
}

void TaskScreenFrame::popToRootAfter(std::shared_ptr<ui::ViewController> screen, double seconds) {
  base::postDelayed(seconds, [screen = std::move(screen)] {
    // A screen no longer in a navigation stack has no controller, and then nothing is popped.
    if (auto nav = screen->navigationController()) nav->popToRootViewControllerAnimated(false);
  });
}

void TaskScreenFrame::alert(const std::string& title, std::optional<std::string> message) {
  ui::showAlert(title, std::move(message), "确定");
}

bool TaskScreenFrame::rectContainsRect(const ui::Rect& outer, const ui::Rect& inner) {
  // The comparisons are inclusive, so a rect equal to `outer`, or touching its edges, counts as
  // inside.
  return inner.minX() >= outer.minX() && inner.minY() >= outer.minY() && inner.maxX() <= outer.maxX() &&
         inner.maxY() <= outer.maxY();
}
