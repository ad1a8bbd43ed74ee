#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/geometry.h"

namespace ui {
class TextField;
class TextView;
class View;
class Window;
}  // namespace ui

namespace sim {

// One line of input split into its verb and the rest ("tap <<开始拓瑞" -> "tap",
// "<<开始拓瑞"). Blank lines and "#" comments are no command.
struct Command {
  std::string verb;
  std::string argument;  // trimmed; may be empty
};
std::optional<Command> parseCommand(std::string_view line);

// What a command did. A refused command (ok false) changed nothing.
struct Outcome {
  bool ok = true;
  std::string message;  // the driver's own word (an error or a note); may be empty
};

// What the driver asks of the running application beyond its window.
struct AppHooks {
  std::function<void()> enterBackground;
  std::function<void()> enterForeground;
  // Hands an incoming URL to the application; answers whether it took it.
  std::function<bool(const std::string&)> openURL;
};

// The terminal driver's command interpreter: finds what a person names on the
// screen and delivers taps, typing, swipes and waits to the client, running the
// main loop so that timers fire and answers arrive. While an alert or a sheet is up
// it holds the input (ui::inputHolder): a command aimed behind it is refused with
// what is up and its buttons. A command a view laid over its target would take (a popup, a HUD,
// an opaque view that hides the target) is refused with that view's name, before anything is
// delivered.
//
//   show | tap TEXT | tap #NAME | tap #I/J/K | tap @X,Y | type TEXT | type FIELD = TEXT
//   (nothing after "FIELD =" empties the field)
//   return | wait SECONDS | back | drawer left|right|close | alert BUTTON
//   swipe left|right|up|down [NAME] | background | foreground | url URL | help | quit
class Driver {
 public:
  using WindowProvider = std::function<std::shared_ptr<ui::Window>()>;

  // `settleSeconds`: how long the loop runs after each command (longer while an
  // HTTP transfer is in flight, up to `busyGraceSeconds` more).
  explicit Driver(WindowProvider window, AppHooks hooks = {}, double settleSeconds = 0.5,
                  double busyGraceSeconds = 5.0);

  // Runs one line. Blank lines and comments do nothing and answer ok.
  Outcome execute(std::string_view line);
  // The line as it may be echoed: text typed into a secure field, or into a field that is
  // not found, is masked as a secure field shows it.
  std::string echo(std::string_view line) const;
  // The screen as text (the window's rendering), or a note when there is no window.
  std::string screen() const;

  // Runs the loop for the settle time (returns early once the driver has finished).
  void settle();
  // Runs the loop for `seconds` (returns early once the driver has finished).
  void runFor(double seconds);

  // The application asked to end (exitApplication), or the person typed quit.
  void requestExit(int status);
  bool finished() const { return finished_; }
  int exitStatus() const { return exitStatus_; }

  static std::string help();

 private:
  struct TypeTarget {
    std::shared_ptr<ui::TextField> field;
    std::shared_ptr<ui::TextView> textView;  // being edited, when there is a text to type
    std::string text;                        // what is to be typed
    bool named = false;                      // the command named the field ("FIELD = TEXT")
    std::size_t textStart = 0;               // where it starts in the command's argument
    std::string error;                       // why there is no target
  };
  TypeTarget typeTarget(const std::string& what) const;
  Outcome tap(const std::string& what);
  Outcome type(const std::string& what);
  Outcome pressReturn();
  Outcome wait(const std::string& what);
  Outcome back();
  Outcome drawer(const std::string& what);
  Outcome alert(const std::string& button);
  Outcome swipe(const std::string& what);
  // A tap at `p` (root coordinates) aimed at `target` (null: at the point itself).
  Outcome tapAt(ui::View& root, ui::Point p, const std::string& label, const ui::View* target);

  WindowProvider window_;
  AppHooks hooks_;
  double settle_;
  double busyGrace_;
  bool finished_ = false;
  int exitStatus_ = 0;
};

// --- finding what a person names (used by the driver; public for tests) ---

// The text a view shows on its own, as its rendering line names it: a label's or
// button's text, a field's text, an image's name; empty when it shows none.
std::vector<std::string> shownTexts(const ui::View& view);
// Whether the view, and every view above it, is shown, and some of it lies
// inside the window and inside every clipping view above it, outside the
// navigation bars drawn over it (ui::visiblePart).
bool isOnScreen(const ui::View& view);
// The on-screen views under `root` whose shown text or name is `text`; a match
// inside another match (a button's own label) is left out.
std::vector<std::shared_ptr<ui::View>> visibleViewsWithText(ui::View& root, const std::string& text);
// A view's place as subview indices from the root ("0/2/1").
std::string pathOf(const ui::View& view);

}  // namespace sim
