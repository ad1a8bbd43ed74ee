#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/image_cache.h"

// Loads a task's icon the way the task cell and the task detail screen do: from the image
// cache's disk store when it is there (logs "读缓存"), else downloaded into it (logs "读下载").
// `done` gets the image (nothing when the download failed) and whether it came from the disk.
void loadTaskIcon(const std::string& url, std::function<void(std::optional<ui::Image>, bool fromDisk)> done,
                  ui::ImageCache::Progress progress = nullptr);
