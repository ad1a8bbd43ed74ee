/*
 * Puts a load's spinner in the centre of its host view, and in stop() drops the current load's
 * token and detaches the spinner that start() recorded.
 */
#include "core/image_load.h"

#include "platform/ui/view.h"

SpinnerEnd spinOver(ui::View& host, const SpinnerLook& look) {
  auto spinner = ui::make<ui::ActivityIndicatorView>(look.style);
  if (look.size) spinner->setFrame(ui::Rect(ui::Point(), *look.size));
  spinner->setCenter(host.bounds().center());
  if (!look.name.empty()) spinner->setName(look.name);
  host.addSubview(spinner);
  spinner->startAnimating();
  return {spinner};
}

void ImageLoad::stop() {
  current_.reset();
  if (auto stale = spinner_.lock()) stale->removeFromSuperview();
  spinner_.reset();
}
