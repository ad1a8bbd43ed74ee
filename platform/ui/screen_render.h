#pragma once

#include <string>

namespace ui {

class Window;

// What is on the screen, as text, top to bottom: the status bar line ("[status bar
// light]", "[status bar hidden]", with " [network]" while the network-activity
// indicator shows), then the frontmost screen's views (a presented screen covers the
// ones below it; navigation bars, HUDs and sheets show where they are in the tree),
// then views added to the window above it, then the frontmost alert with its buttons.
// Deterministic.
std::string renderScreen(const Window& window);

}  // namespace ui
