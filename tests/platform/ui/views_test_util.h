#pragma once

#include <memory>

#include "platform/ui/view.h"

namespace viewstest {

// A stand-in window for these tests: the root of a tree, 320 x 568.
class TestWindow : public ui::View {
 public:
  TestWindow() : View(ui::Rect(0, 0, 320, 568)) {}
  bool isWindow() const override { return true; }
};

}  // namespace viewstest
