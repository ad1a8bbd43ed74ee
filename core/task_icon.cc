/*
 * Chooses between the image cache's disk store and a download, and tags each answer with where it
 * came from. The choice is reported at once, so loadTaskIcon can log it before either later answer
 * arrives.
 */
#include "core/task_icon.h"

#include <utility>

#include "platform/base/log.h"

bool loadFromDiskOrDownload(const std::string& url, std::function<void(std::optional<ui::Image>, bool fromDisk)> done,
                            ui::ImageCache::Progress progress) {
  auto& cache = ui::ImageCache::shared();
  if (cache.diskImageExists(url)) {
    cache.queryDiskCache(url,
                         [done = std::move(done)](std::optional<ui::Image> image) { done(std::move(image), true); });
    return true;
  }
  // The text argument of the download's answer is ignored; only the image reaches done.
  cache.downloadImage(
      url, true, std::move(progress),
      [done = std::move(done)](std::optional<ui::Image> image, const std::string&) { done(std::move(image), false); });
  return false;
}

void loadTaskIcon(const std::string& url, std::function<void(std::optional<ui::Image>, bool fromDisk)> done,
                  ui::ImageCache::Progress progress) {
  // Both answers come on the loop: the line is logged before either of them, as the load starts.
  base::log(loadFromDiskOrDownload(url, std::move(done), std::move(progress)) ? "读缓存" : "读下载");
}
