#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/transport.h"
#include "platform/ui/geometry.h"

namespace ui {

class ImageView;

// The remote-image cache of image views: a memory store and a disk store under
// "<caches>/images", one file per image named by the lower-case hexadecimal MD5 of
// its URL (never the URL itself). Only http and https URLs are loaded; anything else
// fails cleanly with an error and sends nothing. Completions always run later on the
// main loop, never inside the call.
class ImageCache {
 public:
  using Progress = std::function<void(std::int64_t receivedSize, std::int64_t expectedSize)>;
  // The image (absent on failure) and the error text (empty on success).
  using Completed = std::function<void(std::optional<Image> image, const std::string& error)>;
  static constexpr double kTimeout = 60.0;

  static ImageCache& shared();

  // The disk folder (created when needed) and the file an URL's image is kept in.
  std::filesystem::path diskFolder() const;
  std::filesystem::path pathForURL(const std::string& url) const;
  static std::string keyForURL(const std::string& url);  // MD5 of the URL, hex
  static bool isLoadableURL(const std::string& url);

  bool diskImageExists(const std::string& url) const;
  // Reads the disk store for `url`; the answer (absent when not there) comes on the loop.
  void queryDiskCache(const std::string& url, std::function<void(std::optional<Image>)> done);
  // Loads an image: memory, else disk, else the network (refreshCached: skip memory and
  // disk and download again). The answer comes on the loop.
  void downloadImage(const std::string& url, bool refreshCached, Progress progress, Completed completed);

  void clearMemory() { memory_.clear(); }
  void clearDisk();
  std::size_t memoryCount() const { return memory_.size(); }
  std::size_t diskCount() const;
  std::uintmax_t diskSize() const;  // bytes
  bool inMemory(const std::string& url) const { return memory_.count(url) > 0; }

  // Drops every transfer and the memory store (tests).
  void reset();

 private:
  std::map<std::string, Image> memory_;
  std::map<std::uint64_t, net::Handle> transfers_;
  std::uint64_t nextTransfer_ = 1;
};

// Shows `placeholder` at once, then the image of `url` when it has loaded (the
// image view's earlier load, if any, is forgotten). A failure leaves the placeholder.
void setImageWithURL(ImageView& view, const std::string& url, std::optional<Image> placeholder = std::nullopt,
                     ImageCache::Completed completed = {});

}  // namespace ui
