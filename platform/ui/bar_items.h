#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image_view.h"

namespace ui {

// The custom views the client's screens put into their navigation bars.

// A square image view showing (and named after) the image `name` that runs `action` on a
// tap; image views ignore touches unless told otherwise, so this one is told.
std::shared_ptr<ImageView> tappableBarImage(const std::string& name, std::function<void()> action, double side = 30);

// A custom button of `size` with the background image `name` (and named after it) that runs
// `action` with itself on touch-up-inside: the screens' "navback" back buttons.
std::shared_ptr<Button> imageBarButton(const std::string& name, Size size, std::function<void(View*)> action);

}  // namespace ui
