/*
 * Builds the screen as text: a status-bar line, then every shown window subview from the top view
 * controller's view onward, then a note when the window itself is not shown, then the current
 * alert.
 */
#include "platform/ui/screen_render.h"

#include <algorithm>

#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/render.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace ui {

std::string renderScreen(const Window& window) {
  auto& app = Application::shared();
  std::string out;
  if (app.isStatusBarHidden())
    out = "[status bar hidden]";
  else
    out = app.statusBarStyle() == StatusBarStyle::LightContent ? "[status bar light]" : "[status bar]";
  if (app.isNetworkActivityIndicatorVisible()) out += " [network]";
  out += "\n";

  const auto& subs = window.subviews();
  std::size_t from = 0;
  // Subviews before the top controller's loaded view are skipped; if that view is not among them,
  // from stays 0 and every subview is rendered.
  if (auto top = window.topViewController(); top && top->isViewLoaded()) {
    auto v = top->view();
    auto it = std::find(subs.begin(), subs.end(), v);
    if (it != subs.end()) from = static_cast<std::size_t>(it - subs.begin());
  }
  for (std::size_t i = from; i < subs.size(); ++i) {
    if (!subs[i]->isShown()) continue;
    std::string part = renderView(*subs[i]);
    if (part.empty()) continue;
    out += part;
    if (out.back() != '\n') out += "\n";
  }
  if (window.alpha() < 0.01 || window.isHidden()) out += "(window not shown)\n";
  if (auto alert = AlertQueue::shared().current()) out += renderAlert(*alert) + "\n";
  return out;
}

}  // namespace ui
