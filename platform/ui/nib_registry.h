#pragma once

#include <functional>
#include <string>

namespace ui {

class ViewController;

// "Interface files": builder functions registered by name. A builder gets the
// controller whose view is loading (its root view already made) and creates its
// outlets and wires their actions.
class Nib {
 public:
  using Builder = std::function<void(ViewController&)>;
  // Registers (or replaces) the builder of an interface file.
  static void registerBuilder(const std::string& name, Builder builder);
  static bool exists(const std::string& name);
  // Runs the builder for `vc`; false (and nothing done) when none is registered.
  static bool load(const std::string& name, ViewController& vc);
  static void unregister(const std::string& name);
};

}  // namespace ui
