#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/image_cache.h"

// The disk-or-download rule of the client's list images (task icons, favourite ads): from the
// image cache's disk store when it is there, else downloaded into it (refreshing what it holds).
// `done` gets the image (nothing when the read or the download failed) and whether it came from
// the disk, always later on the loop. Answers whether the image comes from the disk, so that
// callers can log the way they load; it logs nothing itself.
bool loadFromDiskOrDownload(const std::string& url, std::function<void(std::optional<ui::Image>, bool fromDisk)> done,
                            ui::ImageCache::Progress progress = nullptr);

// Loads a task's icon the way the task cell and the task detail screen do: by the rule above,
// logging "读缓存" (from the disk) or "读下载" (downloaded) as the load starts.
void loadTaskIcon(const std::string& url, std::function<void(std::optional<ui::Image>, bool fromDisk)> done,
                  ui::ImageCache::Progress progress = nullptr);
