#include "core/task_icon.h"

#include <utility>

#include "platform/base/log.h"

void loadTaskIcon(const std::string& url, std::function<void(std::optional<ui::Image>, bool fromDisk)> done,
                  ui::ImageCache::Progress progress) {
  auto& cache = ui::ImageCache::shared();
  if (cache.diskImageExists(url)) {
    base::log("读缓存");
    cache.queryDiskCache(url,
                         [done = std::move(done)](std::optional<ui::Image> image) { done(std::move(image), true); });
    return;
  }
  base::log("读下载");
  cache.downloadImage(
      url, true, std::move(progress),
      [done = std::move(done)](std::optional<ui::Image> image, const std::string&) { done(std::move(image), false); });
}
