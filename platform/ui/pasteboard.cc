/*
 * The shared pasteboard is a function-local static, made on first use.
 */
#include "platform/ui/pasteboard.h"

namespace ui {

Pasteboard& Pasteboard::general() {
  static Pasteboard p;
  return p;
}

}  // namespace ui
