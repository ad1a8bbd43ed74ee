#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/hud_helpers.h"
#include "platform/base/json.h"
#include "platform/net/http_client.h"
#include "platform/net/transport.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"

// What the task screens (register, mobile binding, inviter code, daily sign-in) share: the back
// button, the input look, the action button, the header block and the one-button alerts.
class TaskScreenFrame {
 public:
  TaskScreenFrame() = delete;

  // The action buttons' colour (RGB 6/75/77) and the inputs' size.
  static constexpr ui::Color kButtonColor = ui::Color::rgb255(6, 75, 77, 1);
  static constexpr double kInputWidth = 280;
  static constexpr double kInputHeight = 36;
  static constexpr double kButtonHeight = 25;

  // The left bar item: a 30 x 30 custom button with the background image "navback" running
  // `backToView` (the screen pops one level, animated). Named "navback".
  static void installBackButton(ui::ViewController& screen, std::function<void()> backToView);

  // An input: the background image of 280 x 36 at `imageFrame`'s origin and its field, a sibling
  // lying 45 points from the image's left, 3 below its top, as wide as the image less 45 (or
  // `fieldWidth`), 25 high. Both are added to `container`; the field's delegate is `delegate`.
  struct Input {
    std::shared_ptr<ui::ImageView> image;
    std::shared_ptr<ui::TextField> field;
  };
  static Input addInput(ui::View& container, const std::string& imageName, ui::Point origin,
                        const std::string& placeholder, std::weak_ptr<ui::TextFieldDelegate> delegate,
                        std::optional<double> fieldWidth = std::nullopt);

  // A custom button of the frame's colour with a white title (none when absent), running
  // `action` on touch-up-inside.
  static std::shared_ptr<ui::Button> makeActionButton(ui::Rect frame, std::optional<std::string> title,
                                                      std::function<void()> action);

  // The "确认" button under an input (the image's left, 20 below the field, as wide as the
  // input), title font size 15, named "commit", added to `container`.
  static std::shared_ptr<ui::Button> addCommitButton(ui::View& container, const Input& input,
                                                     std::function<void()> action);

  // The answer to a confirmation (the binding check, the inviter code): an "errMsg" is shown in a
  // one-button alert; otherwise a "success" text is shown in an alert with the button "确定" and
  // `delegate`, and the offer-wall return mark is cleared. Nothing happens without either.
  // The answer is logged with `jsonLogPattern` (one "%@").
  static void confirmationAnswered(const base::Json& answer, std::string_view jsonLogPattern,
                                   std::weak_ptr<ui::AlertViewDelegate> delegate);

  // The header block: icon (55 x 55 at x 20, y `iconY`), big title, subtitle (font size and
  // width given; colour of the buttons) and the non-editable text view with `payCon`, shrunk to
  // fit its text. All added to `container`.
  struct Header {
    std::shared_ptr<ui::ImageView> icon;
    std::shared_ptr<ui::Label> bigTitle;
    std::shared_ptr<ui::Label> subTitle;
    std::shared_ptr<ui::TextView> textInfo;
  };
  static Header addHeader(ui::View& container, const std::string& iconImage, double iconY, const std::string& bigTitle,
                          const std::string& subTitle, double subTitleFontSize, double subTitleWidth,
                          const std::string& payCon);

  // Hides the screen's HUD `seconds` from now and keeps the screen until then, so the hide (and
  // with it the network-activity indicator going off) happens also when the user has left.
  static void hideHudHolding(HudCarrier& hud, std::shared_ptr<void> screen, double seconds);

  // One attempt at a request whose failed transfer is ignored (no message, no retry, no log);
  // both handlers hold the screen until they have run.
  static void sendOnce(std::string_view endpoint, const net::Fields& fields, std::shared_ptr<void> screen,
                       net::JsonSuccess answered);

  // Returns to the root screen `seconds` from now (not animated); the screen stays until then.
  static void popToRootAfter(std::shared_ptr<ui::ViewController> screen, double seconds);

  // A system alert with the single button "确定" and no delegate; `message` absent: title only.
  static void alert(const std::string& title, std::optional<std::string> message = std::nullopt);

  // Whether `inner` lies wholly inside `outer` (an empty `inner` at a point inside counts).
  static bool rectContainsRect(const ui::Rect& outer, const ui::Rect& inner);
};
