#include "sim/driver.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/base/run_loop.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/drawer_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/render.h"
#include "platform/ui/screen_render.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/touch.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace sim {

namespace {

std::string_view trim(std::string_view s) {
  const char* ws = " \t\r\n";
  const auto first = s.find_first_not_of(ws);
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(ws);
  return s.substr(first, last - first + 1);
}

bool parseNumber(std::string_view text, double* out) {
  text = trim(text);
  if (text.empty()) return false;
  // std::from_chars for double is not everywhere; strtod on a bounded copy.
  std::string copy(text);
  char* end = nullptr;
  const double v = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool parseIndex(std::string_view text, std::size_t* out) {
  if (text.empty()) return false;
  const auto* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, *out);
  return ec == std::errc() && p == end;
}

Outcome refused(std::string message) { return {false, std::move(message)}; }

// The refusal of input aimed at `target` while an alert or a sheet holds it: what is up, its
// buttons, and how to answer it. Absent when `target` takes input.
std::optional<Outcome> held(const ui::View& target) {
  const ui::InputHolder holder = ui::inputHolder(target);
  if (!holder) return std::nullopt;
  std::string what;
  const std::vector<std::string>* buttons = nullptr;
  if (holder.alert) {
    what = "an alert is up:";
    std::string text = holder.alert->title().value_or("");
    if (const auto& message = holder.alert->message(); message && !message->empty())
      text += (text.empty() ? "" : " / ") + *message;
    if (!text.empty()) what += " " + text;
    buttons = &holder.alert->buttonTitles();
  } else {
    what = "a sheet is up:";
    if (const std::string title = holder.sheet->shownTitle(); !title.empty()) what += " " + title;
    buttons = &holder.sheet->buttonTitles();
  }
  for (const auto& b : *buttons) what += " [" + b + "]";
  return refused(what + "; answer it with `alert BUTTON`");
}

// The frame of `view` in its root's (window) coordinates.
ui::Rect windowRect(const ui::View& view) { return view.convertRectTo(view.bounds(), nullptr); }


// A tap aimed at a view lands in the middle of the part a person sees (ui::visiblePart).
ui::Point centerOf(ui::Rect r) { return ui::Point(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2); }

bool showsText(const ui::View& view, const std::string& text) {
  if (view.name() == text) return true;
  for (const auto& t : shownTexts(view))
    if (t == text) return true;
  return false;
}

// The views under `view` showing `text` (or named so) that `where` accepts; what lies inside a
// match (a button's own label) is the same target.
template <class Where>
void collect(ui::View& view, const std::string& text, const Where& where, std::vector<std::shared_ptr<ui::View>>* out) {
  if (!view.isShown()) return;
  if (view.superview() && showsText(view, text) && where(view)) {
    out->push_back(view.shared_from_this());
    return;
  }
  for (const auto& sub : view.subviews()) collect(*sub, text, where, out);
}

template <class T>
void collectOfType(ui::View& view, std::vector<std::shared_ptr<T>>* out) {
  if (!view.isShown()) return;
  if (auto t = std::dynamic_pointer_cast<T>(view.shared_from_this()); t && isOnScreen(view)) out->push_back(t);
  for (const auto& sub : view.subviews()) collectOfType(*sub, out);
}

// The navigation stack a person is looking at: under the presented chain's top,
// through drawers' centres.
std::shared_ptr<ui::NavigationController> visibleNavigation(std::shared_ptr<ui::ViewController> vc) {
  while (vc) {
    if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(vc)) return nav;
    if (auto drawer = std::dynamic_pointer_cast<ui::DrawerController>(vc)) {
      vc = drawer->centerController();
      continue;
    }
    return nullptr;
  }
  return nullptr;
}

std::shared_ptr<ui::DrawerController> findDrawer(const std::shared_ptr<ui::ViewController>& vc) {
  if (!vc) return nullptr;
  if (auto d = std::dynamic_pointer_cast<ui::DrawerController>(vc)) return d;
  for (const auto& child : vc->childViewControllers())
    if (auto d = findDrawer(child)) return d;
  return nullptr;
}

// A bar item's texts as a person reads them in the bar's line.
bool itemMatches(const std::shared_ptr<ui::BarButtonItem>& item, bool back, const std::string& text) {
  if (!item) return false;
  if (back) return text == "< " + item->title() || text == item->title() || text == "<";
  if (!item->title().empty() && item->title() == text) return true;
  if (item->describe() == text) return true;
  if (const auto& v = item->customView()) {
    if (v->name() == text) return true;
    for (const auto& t : shownTexts(*v))
      if (t == text) return true;
  }
  return false;
}

std::string describeView(const ui::View& v) {
  std::string line = v.renderLine();
  if (line.empty()) line = v.name().empty() ? "(view)" : "#" + v.name();
  const ui::Rect r = windowRect(v);
  std::ostringstream s;
  s << "  #" << pathOf(v) << "  " << line << "  @" << r.origin.x + r.size.width / 2 << ","
    << r.origin.y + r.size.height / 2;
  return s.str();
}

// The overlay a tap at `p` (root coordinates) lands on: the nearest view at or above the hit
// one that lies over the content (a HUD, a sheet) or that was laid over the window's screens
// (a popup such as the red packet); null when the tap lands on no overlay.
std::shared_ptr<ui::View> overlayAt(ui::View& root, ui::Point p) {
  const auto hit = root.hitTest(root.convertPointFrom(p, nullptr));
  for (ui::View* v = hit.get(); v && v != &root; v = v->superview())
    if (v->rendersOnTop() || (v->superview() == &root && !v->viewController())) return v->shared_from_this();
  return nullptr;
}

// The view that takes a tap at `p` (root coordinates) aimed at `target`: of the views on the
// way up from the hit one, the outermost that does not hold the target — a panel, popup or HUD
// laid over it. Null when the tap lands on the target, inside it or on a view that holds it.
std::shared_ptr<ui::View> coverOf(ui::View& root, ui::Point p, const ui::View& target) {
  const auto hit = root.hitTest(root.convertPointFrom(p, nullptr));
  if (!hit || hit->isDescendantOfView(&target) || target.isDescendantOfView(hit.get()))
    return nullptr;
  ui::View* cover = hit.get();
  while (cover->superview() && cover->superview() != &root && !target.isDescendantOfView(cover->superview()))
    cover = cover->superview();
  return cover->shared_from_this();
}

// What keeps a finger aimed at `target` from it: the view that would take a tap at the middle
// of what shows of it (coverOf), or, when nothing of it shows, the opaque view that hides it.
// Null when the target takes the tap, and for a view that is not on screen for another reason
// (under the bars, hidden, clipped away).
std::shared_ptr<ui::View> coverOver(ui::View& root, const ui::View& target) {
  const ui::Rect shown = ui::visiblePart(target);
  if (!shown.isEmpty()) return coverOf(root, centerOf(shown), target);
  auto hider = ui::coveringView(target);
  if (hider && dynamic_cast<ui::NavigationBar*>(hider.get())) return nullptr;
  return hider;
}

// A cover as the refusals name it: its line in the screen text, else its name, else its place
// and the first lines it holds (a dimming view under a popup).
std::string coverName(ui::View& cover) {
  if (std::string line = cover.renderLine(); !line.empty()) return line;
  if (!cover.name().empty()) return "#" + cover.name();
  std::string name = "#" + pathOf(cover);
  const auto lines = ui::renderLines(cover);
  for (std::size_t i = 0; i < lines.size() && i < 3; ++i) name += (i == 0 ? " (holding " : ", ") + lines[i];
  if (!lines.empty()) name += lines.size() > 3 ? ", ...)" : ")";
  return name;
}

Outcome coveredRefusal(ui::View& cover, const std::string& label) {
  return refused(coverName(cover) + " lies over " + label + " and takes the tap");
}

}  // namespace

// --- parsing ---

std::optional<Command> parseCommand(std::string_view line) {
  line = trim(line);
  if (line.empty() || line.front() == '#') return std::nullopt;
  const auto space = line.find_first_of(" \t");
  Command c;
  c.verb = std::string(line.substr(0, space));
  if (space != std::string_view::npos) c.argument = std::string(trim(line.substr(space)));
  return c;
}

// --- finding ---

std::vector<std::string> shownTexts(const ui::View& view) {
  std::vector<std::string> texts;
  const std::string line = view.renderLine();
  if (line.empty() || line.front() != '[') return texts;
  const auto close = line.find(']');
  if (close == std::string::npos) return texts;
  // "[image name]" / "[button name]": the name inside the brackets.
  const std::string head = line.substr(1, close - 1);
  if (const auto sp = head.find(' '); sp != std::string::npos) {
    const std::string kind = head.substr(0, sp);
    if (kind == "image" || kind == "button") texts.push_back(head.substr(sp + 1));
  }
  // "[label] text", "[field] (placeholder)", "[row 0.1] title | detail".
  if (close + 2 <= line.size() && line[close + 1] == ' ') {
    const std::string rest = line.substr(close + 2);
    texts.push_back(rest);
    if (const std::string sel = " (selected)"; rest.size() > sel.size() && rest.ends_with(sel))
      texts.push_back(rest.substr(0, rest.size() - sel.size()));
    if (rest.size() > 2 && rest.front() == '(' && rest.back() == ')') texts.push_back(rest.substr(1, rest.size() - 2));
    if (const auto bar = rest.find(" | "); bar != std::string::npos) texts.push_back(rest.substr(0, bar));
  }
  return texts;
}

bool isOnScreen(const ui::View& view) { return view.window() && ui::isVisible(view); }

std::vector<std::shared_ptr<ui::View>> visibleViewsWithText(ui::View& root, const std::string& text) {
  std::vector<std::shared_ptr<ui::View>> out;
  root.layoutIfNeeded();
  collect(
      root, text, [](const ui::View& v) { return isOnScreen(v); }, &out);
  return out;
}

std::string pathOf(const ui::View& view) {
  std::vector<std::size_t> indices;
  for (const ui::View* v = &view; v->superview(); v = v->superview()) {
    const auto& subs = v->superview()->subviews();
    for (std::size_t i = 0; i < subs.size(); ++i)
      if (subs[i].get() == v) indices.push_back(i);
  }
  std::string path;
  for (auto it = indices.rbegin(); it != indices.rend(); ++it) path += (path.empty() ? "" : "/") + std::to_string(*it);
  return path;
}

// --- the driver ---

Driver::Driver(WindowProvider window, AppHooks hooks, double settleSeconds, double busyGraceSeconds)
    : window_(std::move(window)), hooks_(std::move(hooks)), settle_(settleSeconds), busyGrace_(busyGraceSeconds) {}

std::string Driver::help() {
  return "commands:\n"
         "  show                        print the screen\n"
         "  tap TEXT                    tap the visible view showing TEXT (or a bar item)\n"
         "  tap #NAME | tap #I/J/K      tap a view by its name or its subview path\n"
         "  tap @X,Y                    tap a point of the window\n"
         "  type TEXT                   type into the field being edited\n"
         "  type FIELD = TEXT           type into the field showing FIELD (text, placeholder or name)\n"
         "  type FIELD =                empty that field\n"
         "  return                      press Return in the field being edited\n"
         "  wait SECONDS                let time pass (answers arrive, timers fire)\n"
         "  back                        go back in the visible navigation stack\n"
         "  drawer left|right|close     open or close the side drawer\n"
         "  alert BUTTON                answer the frontmost alert or sheet\n"
         "  swipe left|right|up|down [NAME]  swipe what scrolls under the screen centre (or the scroll\n"
         "                              view named so); swipe up brings a long form's last controls\n"
         "                              into view on a short screen\n"
         "  background | foreground     send the application to the background and back\n"
         "  url URL                     hand the application an incoming URL\n"
         "  help | quit\n";
}

std::string Driver::screen() const {
  auto w = window_ ? window_() : nullptr;
  if (!w) return "(no window)\n";
  w->layoutIfNeeded();
  std::string s = ui::renderScreen(*w);
  if (!s.empty() && s.back() != '\n') s += "\n";
  return s;
}

void Driver::runFor(double seconds) {
  if (finished_ || seconds <= 0) return;
  base::RunLoop::main().runUntil([this] { return finished_; }, seconds);
}

void Driver::settle() {
  runFor(settle_);
  if (finished_) return;
  auto& loop = base::RunLoop::main();
  loop.runUntil([this, &loop] { return finished_ || !loop.ioBusy(); }, busyGrace_);
}

void Driver::requestExit(int status) {
  if (finished_) return;
  finished_ = true;
  exitStatus_ = status;
}

Outcome Driver::execute(std::string_view line) {
  auto command = parseCommand(line);
  if (!command) return {};
  if (finished_) return refused("the application has ended");
  const std::string& verb = command->verb;
  const std::string& arg = command->argument;
  auto noArgument = [&](Outcome o) { return arg.empty() ? o : refused(verb + " takes no argument"); };

  if (verb == "show") return noArgument({});
  if (verb == "help") return noArgument({true, help()});
  if (verb == "quit" || verb == "exit") {
    if (!arg.empty()) return refused(verb + " takes no argument");
    requestExit(0);
    return {};
  }
  if (verb == "tap") return tap(arg);
  if (verb == "type") return type(arg);
  if (verb == "return") return noArgument(pressReturn());
  if (verb == "wait") return wait(arg);
  if (verb == "back") return arg.empty() ? back() : refused("back takes no argument");
  if (verb == "drawer") return drawer(arg);
  if (verb == "alert") return alert(arg);
  if (verb == "swipe") return swipe(arg);
  if (verb == "background" || verb == "foreground") {
    if (!arg.empty()) return refused(verb + " takes no argument");
    auto& hook = verb == "background" ? hooks_.enterBackground : hooks_.enterForeground;
    if (!hook) return refused("the application takes no " + verb + " events here");
    hook();
    settle();
    return {};
  }
  if (verb == "url") {
    if (arg.empty()) return refused("url needs a URL");
    if (!hooks_.openURL) return refused("the application takes no incoming URLs here");
    const bool taken = hooks_.openURL(arg);
    settle();
    return {true, taken ? "the application took the URL" : "the application refused the URL"};
  }
  return refused("unknown command \"" + verb + "\" (type help for the list)");
}

Outcome Driver::tapAt(ui::View& root, ui::Point p, const std::string& label, const ui::View* target) {
  const auto result = ui::tap(root, p);
  if (result == ui::TapResult::Held)
    return held(root).value_or(refused("an alert or a sheet holds the tap at " + label));
  if (result == ui::TapResult::Nothing) {
    // Something laid over the target (or over the point) took the tap.
    if (auto overlay = target ? coverOf(root, p, *target) : overlayAt(root, p)) {
      if (auto refusal = held(root)) return *refusal;  // a sheet: how to answer it
      return coveredRefusal(*overlay, label);
    }
    return refused("nothing takes a tap at " + label);
  }
  if (result == ui::TapResult::Disabled) return refused("the control at " + label + " is disabled");
  settle();
  return {};
}

Outcome Driver::tap(const std::string& what) {
  if (what.empty()) return refused("tap needs a text, #NAME, #PATH or @X,Y");
  auto w = window_ ? window_() : nullptr;
  if (!w) return refused("there is no window on screen");
  w->layoutIfNeeded();

  if (what.size() > 1 && what.front() == '@') {
    const auto comma = what.find(',');
    double x = 0, y = 0;
    if (comma == std::string::npos || !parseNumber(std::string_view(what).substr(1, comma - 1), &x) ||
        !parseNumber(std::string_view(what).substr(comma + 1), &y))
      return refused("tap @X,Y needs two numbers, as in tap @160,300");
    if (!w->pointInside(ui::Point(x, y))) return refused("the point " + what + " is outside the screen");
    return tapAt(*w, ui::Point(x, y), what, nullptr);
  }

  if (what.size() > 1 && what.front() == '#') {
    const std::string path = what.substr(1);
    std::shared_ptr<ui::View> target;
    if (path.find_first_not_of("0123456789/") == std::string::npos) {
      std::shared_ptr<ui::View> v = w;
      std::string_view rest = path;
      while (v && !rest.empty()) {
        const auto slash = rest.find('/');
        std::size_t index = 0;
        if (!parseIndex(rest.substr(0, slash), &index) || index >= v->subviews().size()) {
          v = nullptr;
          break;
        }
        v = v->subviews()[index];
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
      }
      target = v;
    } else {
      target = w->viewWithName(path);
    }
    if (!target || target == w) return refused("no view at " + what);
    if (auto refusal = held(*target)) return *refusal;
    if (auto cover = coverOver(*w, *target)) return coveredRefusal(*cover, what);
    if (!isOnScreen(*target)) return refused("the view at " + what + " is not visible");
    return tapAt(*w, centerOf(ui::visiblePart(*target)), what, target.get());
  }

  auto found = visibleViewsWithText(*w, what);
  // Items of the visible navigation bars (title items have no view of their own).
  std::vector<std::shared_ptr<ui::NavigationBar>> bars;
  collectOfType(*w, &bars);
  struct BarItem {
    std::shared_ptr<ui::NavigationBar> bar;
    bool left;
  };
  std::vector<BarItem> items;
  for (const auto& bar : bars) {
    if (itemMatches(bar->leftItem(), bar->showsBackItem(), what)) items.push_back({bar, true});
    if (itemMatches(bar->rightItem(), false, what)) items.push_back({bar, false});
  }
  // A custom bar item's view may also have been found among the views: one target.
  if (!items.empty()) {
    found.erase(std::remove_if(found.begin(), found.end(),
                               [&](const std::shared_ptr<ui::View>& v) {
                                 for (const auto& bar : bars)
                                   if (v->isDescendantOfView(bar.get())) return true;
                                 return false;
                               }),
                found.end());
  }
  const std::size_t count = found.size() + items.size();
  if (count == 0) {
    // Shown, but wholly under an opaque view: the refusal names what hides it.
    std::vector<std::shared_ptr<ui::View>> hidden;
    collect(
        *w, what, [](const ui::View& v) { return !isOnScreen(v) && v.window(); }, &hidden);
    for (const auto& v : hidden) {
      if (auto cover = coverOver(*w, *v)) return coveredRefusal(*cover, "\"" + what + "\"");
    }
    return refused("no visible view with text \"" + what + "\"");
  }
  if (count > 1) {
    std::string msg =
        std::to_string(count) + " visible views show \"" + what + "\"; name one with tap #PATH or tap @X,Y:";
    for (const auto& v : found) msg += "\n" + describeView(*v);
    if (!items.empty()) msg += "\n  (and " + std::to_string(items.size()) + " navigation bar item(s))";
    return refused(msg);
  }
  if (!items.empty()) {
    const BarItem& item = items.front();
    if (auto refusal = held(*item.bar)) return *refusal;
    const auto itemView = item.left ? item.bar->leftItemView() : item.bar->rightItemView();
    if (auto cover = coverOver(*w, itemView ? *itemView : *item.bar)) return coveredRefusal(*cover, "\"" + what + "\"");
    if (!(item.left ? item.bar->tapLeftItem() : item.bar->tapRightItem()))
      return refused("the bar item \"" + what + "\" takes no tap");
    settle();
    return {};
  }
  if (auto refusal = held(*found.front())) return *refusal;
  const std::string label = "\"" + what + "\"";
  if (auto cover = coverOver(*w, *found.front())) return coveredRefusal(*cover, label);
  return tapAt(*w, centerOf(ui::visiblePart(*found.front())), label, found.front().get());
}

// Where `type WHAT` goes: the named field ("FIELD = TEXT") or the one being edited.
Driver::TypeTarget Driver::typeTarget(const std::string& what) const {
  TypeTarget target;
  auto w = window_ ? window_() : nullptr;
  if (!w) {
    target.error = "there is no window on screen";
    return target;
  }
  w->layoutIfNeeded();
  target.text = what;
  // "FIELD = TEXT", or "FIELD =" with nothing after it (the command's argument comes trimmed).
  auto eq = what.find(" = ");
  if (eq == std::string::npos && what.size() > 2 && what.ends_with(" =")) eq = what.size() - 2;
  if (eq != std::string::npos) {
    const std::string name(trim(std::string_view(what).substr(0, eq)));
    target.named = true;
    target.textStart = std::min(eq + 3, what.size());
    target.text = what.substr(target.textStart);
    std::vector<std::shared_ptr<ui::TextField>> fields, matches;
    collectOfType(*w, &fields);
    for (const auto& f : fields) {
      const bool byName = f->name() == name || f->text() == name || (f->placeholder() && *f->placeholder() == name);
      if (byName) matches.push_back(f);
    }
    if (matches.empty()) {
      target.error = "no visible text field \"" + name + "\"";
    } else if (matches.size() > 1) {
      target.error = std::to_string(matches.size()) + " visible text fields match \"" + name + "\"";
    } else {
      target.field = matches.front();
    }
    return target;
  }
  auto responder = w->currentFirstResponder();
  target.field = std::dynamic_pointer_cast<ui::TextField>(responder);
  // A text view being edited takes a text; with nothing to type it is no target.
  if (!target.text.empty()) target.textView = std::dynamic_pointer_cast<ui::TextView>(responder);
  if (!target.field && !target.textView)
    target.error = "no text field is being edited; tap one first or use type FIELD = TEXT";
  return target;
}

Outcome Driver::type(const std::string& what) {
  const TypeTarget target = typeTarget(what);
  if (const ui::View* aimed = target.textView ? static_cast<ui::View*>(target.textView.get()) : target.field.get()) {
    if (auto refusal = held(*aimed)) return *refusal;
  }
  if (target.textView) {
    const bool all = target.textView->typeText(target.text);
    settle();
    return {true, all ? "" : "the text view did not take all of the text"};
  }
  if (!target.error.empty()) return refused(target.error);
  if (target.named && target.text.empty()) {
    // Nothing after "FIELD =": the field is emptied, as a person does with the delete key.
    if (!target.field->becomeFirstResponder()) return refused("the field takes no input");
    for (std::size_t left = target.field->text().size(); left > 0 && !target.field->text().empty(); --left) {
      if (!target.field->deleteBackward()) break;
    }
    settle();
    return {true, target.field->text().empty() ? "" : "the field did not give up all of its text"};
  }
  if (target.text.empty()) return refused("type needs a text");
  if (!target.field->typeText(target.text)) {
    settle();
    return {true, "the field did not take all of the text"};
  }
  settle();
  return {};
}

std::string Driver::echo(std::string_view line) const {
  const auto command = parseCommand(line);
  if (!command || command->verb != "type") return std::string(line);
  const TypeTarget target = typeTarget(command->argument);
  // Only text for a field that shows it is echoed as it is. Text for a secure field, or for a
  // field that is not found (the text may be a secret), is echoed as a secure field shows it:
  // one dot a character.
  const bool shown = (target.field && !target.field->isSecureTextEntry()) ||
                     (target.textView && !target.textView->isSecureTextEntry());
  if (shown || target.text.empty()) return std::string(line);
  std::string dots;
  for (std::size_t i = 0, n = ui::splitCharacters(target.text).size(); i < n; ++i) dots += "\u2022";
  return command->verb + " " + command->argument.substr(0, target.textStart) + dots;
}

Outcome Driver::pressReturn() {
  auto w = window_ ? window_() : nullptr;
  if (!w) return refused("there is no window on screen");
  auto responder = w->currentFirstResponder();
  if (responder) {
    if (auto refusal = held(*responder)) return *refusal;
  }
  if (auto textView = std::dynamic_pointer_cast<ui::TextView>(responder)) {
    textView->pressReturn();
  } else if (auto field = std::dynamic_pointer_cast<ui::TextField>(responder)) {
    field->pressReturn();
  } else {
    return refused("no text field is being edited");
  }
  settle();
  return {};
}

Outcome Driver::wait(const std::string& what) {
  double seconds = 0;
  if (!parseNumber(what, &seconds) || seconds < 0 || seconds > 3600)
    return refused("wait needs a number of seconds from 0 to 3600");
  runFor(seconds);
  return {};
}

Outcome Driver::back() {
  auto w = window_ ? window_() : nullptr;
  if (!w) return refused("there is no window on screen");
  auto nav = visibleNavigation(w->topViewController());
  if (!nav) return refused("no navigation stack on screen");
  auto& bar = nav->navigationBar();
  if (auto refusal = held(bar)) return *refusal;
  // A person goes back by the bar's left item (or, without one, a swipe on the bar's side).
  const auto leftView = bar.leftItemView();
  if (auto cover = coverOver(*w, leftView ? *leftView : static_cast<ui::View&>(bar)))
    return coveredRefusal(*cover, leftView ? "the bar's left item" : "the navigation bar");
  if (bar.showsBackItem()) {
    bar.tapLeftItem();
  } else if (nav->viewControllers().size() > 1) {
    // A pushed screen with its own back button in the left item.
    if (!bar.leftItem()) {
      nav->popViewControllerAnimated(true);
    } else if (!bar.tapLeftItem()) {
      return refused("the bar's left item takes no tap");
    }
  } else {
    return refused("nothing to go back to on this screen");
  }
  settle();
  return {};
}

Outcome Driver::drawer(const std::string& what) {
  auto w = window_ ? window_() : nullptr;
  if (!w) return refused("there is no window on screen");
  auto d = findDrawer(w->rootViewController());
  if (!d) return refused("no side drawer on screen");
  if (auto refusal = held(*d->view())) return *refusal;
  if (what != "left" && what != "right" && what != "close") return refused("drawer needs left, right or close");
  if (auto cover = coverOver(*w, *d->view())) return coveredRefusal(*cover, "the side drawer");
  bool done = false;
  if (what == "left")
    done = d->state() == ui::DrawerState::LeftOpen || d->openLeft(true);
  else if (what == "right")
    done = d->state() == ui::DrawerState::RightOpen || d->openRight(true);
  else
    done = d->state() == ui::DrawerState::Closed || d->close(true);
  if (!done) return refused("the drawer has no " + what + " menu");
  settle();
  return {};
}

Outcome Driver::alert(const std::string& button) {
  if (button.empty()) return refused("alert needs a button's text");
  auto& alerts = ui::AlertQueue::shared();
  if (auto current = alerts.current()) {
    if (!alerts.tapButton(button)) {
      std::string titles;
      for (const auto& t : current->buttonTitles()) titles += (titles.empty() ? "" : ", ") + ("\"" + t + "\"");
      return refused("the alert has no button \"" + button + "\" (it has " + titles + ")");
    }
    settle();
    return {};
  }
  if (auto sheet = ui::ActionSheet::frontmost()) {
    if (!sheet->tapButton(button)) return refused("the sheet has no button \"" + button + "\"");
    settle();
    return {};
  }
  return refused("no alert or sheet on screen");
}

Outcome Driver::swipe(const std::string& what) {
  auto cmd = parseCommand(what);
  if (!cmd) return refused("swipe needs left, right, up or down");
  const std::string& dir = cmd->verb;
  if (dir != "left" && dir != "right" && dir != "up" && dir != "down")
    return refused("swipe needs left, right, up or down");
  auto w = window_ ? window_() : nullptr;
  if (!w) return refused("there is no window on screen");
  w->layoutIfNeeded();

  // Whether the content can still move the way the finger pushes it (a finger going up brings
  // what lies below into view).
  auto movesThatWay = [&dir](const ui::ScrollView& s) {
    if (!s.isScrollEnabled()) return false;
    const ui::Point at = s.contentOffset(), lo = s.minContentOffset(), hi = s.maxContentOffset();
    if (dir == "up") return at.y < hi.y;
    if (dir == "down") return at.y > lo.y;
    if (dir == "left") return at.x < hi.x;
    return at.x > lo.x;
  };
  std::shared_ptr<ui::ScrollView> scroll;
  if (!cmd->argument.empty()) {
    const std::string& name = cmd->argument;
    std::vector<std::shared_ptr<ui::ScrollView>> all;
    collectOfType(*w, &all);
    for (const auto& s : all)
      if (s->name() == name) scroll = s;
    if (!scroll) return refused("no visible scroll view named \"" + name + "\"");
    if (auto refusal = held(*scroll)) return *refusal;
    if (auto cover = coverOver(*w, *scroll)) return coveredRefusal(*cover, "\"" + name + "\"");
    if (!movesThatWay(*scroll)) return refused("\"" + name + "\" scrolls no further " + dir);
  } else {
    // The finger on the screen's middle moves the innermost scroll view there that can still
    // scroll that way, as a scroll view passes on a swipe it has no room for (a form around an
    // explanation that shows all of its text).
    const auto hit = w->hitTest(centerOf(w->bounds()));
    if (!hit) return refused("no scroll view under the screen centre");
    if (auto refusal = held(*hit)) return *refusal;
    bool any = false;
    for (auto v = hit; v; v = v->superview() ? v->superview()->shared_from_this() : nullptr) {
      auto s = std::dynamic_pointer_cast<ui::ScrollView>(v);
      if (!s) continue;
      any = true;
      if (movesThatWay(*s)) {
        scroll = s;
        break;
      }
    }
    if (!any) return refused("no scroll view under the screen centre");
    if (!scroll) return refused("nothing under the screen centre scrolls further " + dir);
  }
  const ui::Size size = scroll->bounds().size;
  double dx = 0, dy = 0;
  if (dir == "left") dx = -size.width / 3;
  if (dir == "right") dx = size.width / 3;
  if (dir == "up") dy = -size.height / 3;
  if (dir == "down") dy = size.height / 3;
  if (!scroll->fling(dx, dy)) return refused("the scroll view does not scroll");
  settle();
  return {};
}

}  // namespace sim
