#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/ui/activity_indicator.h"
#include "platform/ui/geometry.h"

// The spinner a screen shows in the middle of an image view while its image loads.
struct SpinnerLook {
  ui::ActivityIndicatorStyle style = ui::ActivityIndicatorStyle::Gray;
  std::optional<ui::Size> size;  // the style's own size when absent
  std::string name;              // for tests and the driver to find it by
};

// Ends a load's spinner: stops it and takes it away, when it is still there. Called with
// whatever the loader reports.
struct SpinnerEnd {
  std::weak_ptr<ui::ActivityIndicatorView> spinner;
  template <class... A>
  void operator()(A&&...) const {
    if (auto s = spinner.lock()) {
      s->stopAnimating();
      s->removeFromSuperview();
    }
  }
};

// Puts a spinner of `look` in the middle of `host`, spinning; the call returned ends it.
SpinnerEnd spinOver(ui::View& host, const SpinnerLook& look);

// The image loads of one image view of a screen or cell (a member of it). The latest load
// wins: start() forgets the load before it (its answer never reaches the owner) and takes its
// spinner away. The owner is held weakly: an answer that comes after it has gone does nothing.
//
//   loadTaskIcon(url, iconLoad_.start(weakSelf(), [](KVTCell& cell, std::optional<ui::Image> image, bool) {
//     cell.icon->setImage(std::move(image));
//   }));
//
// start() returns the call to hand to the loader (the image cache, setImageWithURL,
// loadTaskIcon): it ends the load's spinner, then, when the load is still the latest and its
// owner lives, calls `done` with the owner and the loader's report.
class ImageLoad {
 public:
  template <class Owner, class Done>
  struct Answer {
    std::weak_ptr<const char> load;  // gone once a later load has started or the ImageLoad has gone
    std::weak_ptr<Owner> owner;
    SpinnerEnd spinnerEnd;
    Done done;
    template <class... A>
    void operator()(A&&... args) const {
      spinnerEnd();
      auto o = owner.lock();
      if (!o || load.expired()) return;
      std::invoke(done, *o, std::forward<A>(args)...);
    }
  };

  ImageLoad() = default;
  ImageLoad(const ImageLoad&) = delete;
  ImageLoad& operator=(const ImageLoad&) = delete;

  // A new load without a spinner.
  template <class Owner, class Done>
  Answer<Owner, Done> start(std::weak_ptr<Owner> owner, Done done) {
    stop();
    current_ = std::make_shared<const char>();
    return {current_, std::move(owner), {}, std::move(done)};
  }
  // A new load with a spinner of `look` over `host` until the answer.
  template <class Owner, class Done>
  Answer<Owner, Done> start(std::weak_ptr<Owner> owner, Done done, ui::View& host, const SpinnerLook& look) {
    auto answer = start(std::move(owner), std::move(done));
    answer.spinnerEnd = spinOver(host, look);
    spinner_ = answer.spinnerEnd.spinner;
    return answer;
  }
  // Forgets the running load: it never reaches the owner, and its spinner goes.
  void stop();

 private:
  std::shared_ptr<const char> current_;
  std::weak_ptr<ui::ActivityIndicatorView> spinner_;
};
