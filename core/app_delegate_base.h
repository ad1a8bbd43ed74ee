#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class DrawerController;
class Window;
class ViewController;
}  // namespace ui

// The shared application state that screens of every feature read and write through
// Tool::appDlg(). The application's delegate (app/) derives from it and registers itself
// with setShared() at launch.
class AppDelegateBase {
 public:
  AppDelegateBase() = default;
  virtual ~AppDelegateBase() = default;
  AppDelegateBase(const AppDelegateBase&) = delete;
  AppDelegateBase& operator=(const AppDelegateBase&) = delete;

  // The registered instance; without one a default instance (made on first use), never null.
  static std::shared_ptr<AppDelegateBase> shared();
  // Registers the application's delegate; null drops the registration (tests).
  static void setShared(std::shared_ptr<AppDelegateBase> delegate);

  // Leaves the first-launch screens for the deck (a successful login sends it). The
  // application's delegate builds the deck; the default instance does nothing.
  virtual void launchEnd() {}
  // Fades the window out and ends the process (the update alert's first button sends it).
  // The default instance has no window and only logs.
  virtual void exitApplication();

  // The deck that holds `screen`, else the application's deck (null before it is built).
  std::shared_ptr<ui::DrawerController> deckOf(const ui::ViewController& screen) const;

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::DrawerController> mainDeckCtrl;  // the side-drawer deck, once built
  std::shared_ptr<ui::ViewController> center;        // the home screen, once the deck is built
  bool isReachable = false;
  std::optional<std::string> wbtoken;  // Weibo access token of the last authorisation answer
  std::int32_t currentSDK = -1;        // share client expecting the next incoming URL: 0 WeChat, 1 Weibo, 2 Tencent
  bool canRequestOpenApp = false;      // balances may have changed: the home screen re-sends its open-app report
  std::shared_ptr<void> wbapi;         // Tencent Weibo client; nothing sets it
  std::int32_t notifiNum = 0;          // badge count of the local-notification chain
  std::int32_t currentWallBack = 0;    // non-zero: the task list reloads when shown again
};
