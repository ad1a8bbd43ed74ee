/*
 * Holds one process-wide delegate in a function-local static, handing out a default until the
 * application registers its own.
 */
#include "core/app_delegate_base.h"

#include "platform/base/log.h"
#include "platform/ui/drawer_controller.h"

#include <utility>

namespace {
std::shared_ptr<AppDelegateBase>& registered() {
  static std::shared_ptr<AppDelegateBase> instance;
  return instance;
}
}  // namespace

std::shared_ptr<AppDelegateBase> AppDelegateBase::shared() {
  auto& instance = registered();
  // Made on first use, so shared() never returns null; a later setShared replaces it for later
  // callers only.
  if (!instance) instance = std::make_shared<AppDelegateBase>();
  return instance;
}

void AppDelegateBase::setShared(std::shared_ptr<AppDelegateBase> delegate) { registered() = std::move(delegate); }

void AppDelegateBase::exitApplication() { base::log("exitApplication: no application delegate to end the process"); }

std::shared_ptr<ui::DrawerController> AppDelegateBase::deckOf(const ui::ViewController& screen) const {
  // A screen outside any deck falls back to mainDeckCtrl.
  if (auto deck = screen.drawerController()) return deck;
  return mainDeckCtrl;
}
