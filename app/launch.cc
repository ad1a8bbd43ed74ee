/*
 * The delegate is registered as the shared application state before it launches.
 */
#include "app/launch.h"

std::shared_ptr<AppDelegate> launchApplication(const base::Json& launchOptions) {
  auto delegate = std::make_shared<AppDelegate>();
  AppDelegateBase::setShared(delegate);
  delegate->didFinishLaunchingWithOptions(launchOptions);
  return delegate;
}
