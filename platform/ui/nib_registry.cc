/*
 * Keeps a process-wide map from interface-file name to builder. Load runs a registered builder on
 * a controller, and registering a name again replaces its builder.
 */
#include "platform/ui/nib_registry.h"

#include <map>

namespace ui {

namespace {
std::map<std::string, Nib::Builder>& builders() {
  static std::map<std::string, Nib::Builder> b;
  return b;
}
}  // namespace

void Nib::registerBuilder(const std::string& name, Builder builder) { builders()[name] = std::move(builder); }

bool Nib::exists(const std::string& name) { return builders().count(name) > 0; }

bool Nib::load(const std::string& name, ViewController& vc) {
  auto it = builders().find(name);
  // An empty builder counts as absent, so load answers false.
  if (it == builders().end() || !it->second) return false;
  auto builder = it->second;  // a builder may register others while it runs
  builder(vc);
  return true;
}

void Nib::unregister(const std::string& name) { builders().erase(name); }

}  // namespace ui
