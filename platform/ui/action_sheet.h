#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace ui {

class ActionSheet;

class ActionSheetDelegate {
 public:
  virtual ~ActionSheetDelegate() = default;
  virtual void clickedButtonAtIndex(ActionSheet& sheet, int buttonIndex) = 0;
};

enum class ActionSheetStyle { Default, BlackTranslucent, BlackOpaque };

// A sheet of choices that slides up over a view. Button indices follow the phone's
// rule for sheets: the destructive button (when any) is 0, the other buttons follow
// in order, and the cancel button comes AFTER them. A sheet is a view, so subclasses
// may carry their own subviews (an icon grid).
//
// Sheets are not queued: showInView puts the sheet at once at the bottom of the window of
// that view, as wide as the window and as tall as its title and buttons (sheetHeight); the
// screen above it is dimmed and the sheet takes every touch anywhere in that window. The
// last one shown is frontmost. Alerts, on their own queue, show above any sheet.
class ActionSheet : public View {
 public:
  static std::shared_ptr<ActionSheet> make(std::optional<std::string> title,
                                           std::weak_ptr<ActionSheetDelegate> delegate,
                                           std::optional<std::string> cancelButtonTitle,
                                           std::optional<std::string> destructiveButtonTitle,
                                           std::vector<std::string> otherButtonTitles = {});
  ActionSheet() = default;
  // Sets the buttons (used by make and by subclasses).
  void setButtons(std::optional<std::string> cancel, std::optional<std::string> destructive,
                  std::vector<std::string> others);

  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> t) { title_ = std::move(t); }
  // The title as a person reads it: "" for none, and for a title of line breaks only, which
  // only reserves room.
  std::string shownTitle() const;
  ActionSheetStyle style() const { return style_; }
  void setStyle(ActionSheetStyle s) { style_ = s; }
  int cancelButtonIndex() const { return cancelIndex_; }
  int destructiveButtonIndex() const { return destructive_ ? 0 : -1; }
  int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
  const std::vector<std::string>& buttonTitles() const { return buttons_; }
  std::string buttonTitleAtIndex(int index) const;
  std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ActionSheetDelegate> d) { delegate_ = std::move(d); }
  void setOnClick(std::function<void(int)> f) { onClick_ = std::move(f); }

  // The sheet's layout, from its top: a margin, the title's lines (each line break starts a
  // line; a title of line breaks only reserves room, as an icon grid's does) and a margin
  // when there is a title, the buttons one under the other, a margin.
  static constexpr double kMargin = 10;
  static constexpr double kTitleLineHeight = 17.5;
  static constexpr double kButtonHeight = 44;
  double sheetHeight() const;

  // Shows the sheet at the bottom of the window of `view` (of `view` itself when it is in no
  // window), no taller than it.
  virtual void showInView(View& view);
  bool isVisible() const { return visible_; }
  // The user's answer: the sheet goes, then the delegate hears the index.
  void dismissWithClickedButtonIndex(int index, bool animated = true);
  // Taps the button with that title; false when there is none.
  bool tapButton(const std::string& title);

  std::string renderLine() const override;
  bool rendersOnTop() const override { return true; }
  // The dimmed screen above the sheet is the sheet's: a point anywhere in the view it is
  // shown in is inside it.
  bool pointInside(Point p) const override;

  // The frontmost visible sheet, or null; every visible sheet in showing order.
  static std::shared_ptr<ActionSheet> frontmost();
  static void resetAll();  // tests: forget every sheet

 private:
  std::optional<std::string> title_;
  std::vector<std::string> buttons_;
  bool destructive_ = false;
  int cancelIndex_ = -1;
  ActionSheetStyle style_ = ActionSheetStyle::Default;
  bool visible_ = false;
  std::weak_ptr<ActionSheetDelegate> delegate_;
  std::function<void(int)> onClick_;
};

}  // namespace ui
