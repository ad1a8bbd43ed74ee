#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/net/transport.h"
#include "platform/ui/geometry.h"

namespace ui {

class ImageView;

// The remote-image cache of image views: a memory store and a disk store under
// "<caches>/images", one file per image named by the lower-case hexadecimal MD5 of
// its URL (never the URL itself). Only http and https URLs are loaded; anything else
// fails cleanly with an error and sends nothing. Completions always run later on the
// main loop, never inside the call.
//
// Every load is a waiter with a token. Waiters for a URL that is already being
// downloaded (or waits to be) share that one transfer: each still gets its own progress
// and completion (a failure reaches them all). A cancelled waiter never hears back; the
// transfer stops when its last waiter is cancelled.
//
// A picture larger than kMaxImageBytes (counted as it arrives, after decompression) is
// neither kept nor shown: its transfer stops there, leaves no file, and fails as any failed
// load does. Every failed transfer is logged with its URL and why.
//
// At most kMaxDownloads transfers run at a time; the other URLs wait and start as running
// ones end: first those an image view on screen waits for (in a window, nothing above it
// hidden), then the rest, each in the order first asked for. So pictures of a screen that was
// left (its views out of the window) never keep the one shown from loading. A waiting URL whose every waiter
// has been cancelled, or whose every waiter is an image view that has gone, is dropped
// without a transfer. A transfer that receives nothing for kStallSeconds fails there and
// gives its slot to the next URL.
//
// Both stores are bounded and drop the least recently used pictures first (a picture is used
// when it is stored, found in memory or read from the disk): the memory store keeps at most
// kMaxMemoryEntries URLs, the disk store at most kMaxDiskBytes, each file counted as the whole
// kDiskBlockBytes blocks it takes. The disk store's order outlives the process in its files'
// modification times: it is read back, and the store trimmed to its bound, when the store is
// first used (or its folder changed). Partial downloads (at most kMaxDownloads of at most
// kMaxImageBytes) are not counted.
class ImageCache {
 public:
  using Progress = std::function<void(std::int64_t receivedSize, std::int64_t expectedSize)>;
  // The image (absent on failure) and the error text (empty on success).
  using Completed = std::function<void(std::optional<Image> image, const std::string& error)>;
  using LoadToken = std::uint64_t;  // never 0
  static constexpr double kTimeout = 60.0;
  // A transfer that receives nothing for this long gives its slot up and fails: the download
  // time-out of SDWebImage's downloader (15 s, a time without data), whose six downloads at a
  // time kMaxDownloads follows too.
  static constexpr double kStallSeconds = 15.0;
  static constexpr std::size_t kMaxDownloads = 6;
  // The largest picture kept: far above any real banner, icon or ad (tens to a few hundred
  // kB), above a full-screen picture even uncompressed (640 x 1136 pixels of 4 bytes,
  // 2.9 MB), far below what would fill the cache folder.
  static constexpr std::size_t kMaxImageBytes = std::size_t{4} << 20;
  // The disk store's bound: the size of Glide's default disk cache (250 MiB), a thousand
  // pictures of a few hundred kB. Counted in whole blocks, it holds at most 64,000 files, and
  // its index as many entries.
  static constexpr std::uintmax_t kMaxDiskBytes = std::uintmax_t{250} << 20;
  static constexpr std::uintmax_t kDiskBlockBytes = 4096;
  // The memory store's bound, in URLs: the entry bound of Fresco's memory cache of decoded
  // pictures (256), more than a screen's pictures and the home screen's 100 banners.
  static constexpr std::size_t kMaxMemoryEntries = 256;

  struct Limits {
    std::uintmax_t diskBytes = kMaxDiskBytes;
    std::size_t memoryEntries = kMaxMemoryEntries;
    double stallSeconds = kStallSeconds;
  };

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
  // disk and download again), joining a download of the same URL already under way.
  // The answer comes on the loop unless the returned token is cancelled first.
  LoadToken downloadImage(const std::string& url, bool refreshCached, Progress progress, Completed completed);
  // Forgets a waiter (unknown or finished tokens are ignored): its completion never runs.
  void cancel(LoadToken token);
  // URLs being downloaded now, and URLs waiting for their turn.
  std::size_t downloadsInFlight() const { return downloads_.size() - queue_.size(); }
  std::size_t downloadsQueued() const { return queue_.size(); }

  void clearMemory() { memory_.clear(); }
  void clearDisk();
  std::size_t memoryCount() const { return memory_.size(); }
  std::size_t diskCount() const;
  std::uintmax_t diskSize() const;  // bytes
  bool inMemory(const std::string& url) const { return memory_.contains(url); }

  // Other bounds (tests, with smaller ones); the stores are trimmed to them at once. reset()
  // restores the defaults.
  void setLimits(const Limits& limits);
  const Limits& limits() const { return limits_; }

  // Drops every transfer, every waiter, the memory store and what is known of the disk store
  // (read again from the folder at its next use), and restores the default limits (tests).
  void reset();

 private:
  friend void setImageWithURL(ImageView&, const std::optional<std::string>&, std::optional<Image>, Completed);
  struct Waiter {
    LoadToken token;
    Progress progress;
    Completed completed;
    const ImageView* viewKey = nullptr;  // the image view the load is for, if any
    std::weak_ptr<ImageView> view;
  };
  struct Download {
    std::uint64_t id = 0;
    net::Handle handle;  // none while the URL waits for its turn
    std::vector<Waiter> waiters;
  };
  struct ViewLoad {
    std::weak_ptr<ImageView> view;
    LoadToken token = 0;
  };
  // Keys with a value each, in the order of their last use.
  template <class Value>
  class Recency {
   public:
    bool contains(const std::string& key) const { return at_.count(key) > 0; }
    std::size_t size() const { return at_.size(); }
    // The value of `key`, now the most recently used; null when absent.
    Value* use(const std::string& key) {
      auto it = at_.find(key);
      if (it == at_.end()) return nullptr;
      order_.splice(order_.begin(), order_, it->second);
      return &it->second->second;
    }
    // Puts `key` with `value` as the most recently used (replacing what it held).
    void put(const std::string& key, Value value) {
      if (Value* held = use(key)) {
        *held = std::move(value);
        return;
      }
      order_.emplace_front(key, std::move(value));
      at_.emplace(order_.front().first, order_.begin());
    }
    // Takes the least recently used key out, with its value.
    std::pair<std::string, Value> takeOldest() {
      at_.erase(order_.back().first);
      auto oldest = std::move(order_.back());
      order_.pop_back();
      return oldest;
    }
    void clear() {
      at_.clear();
      order_.clear();
    }

   private:
    using Order = std::list<std::pair<std::string, Value>>;
    Order order_;                                                        // the most recently used first
    std::unordered_map<std::string_view, typename Order::iterator> at_;  // views of the keys in order_
  };
  // Answers a new waiter on the loop (unless cancelled before).
  LoadToken answerLater(std::optional<Image> image, std::string error, Completed completed);
  LoadToken load(const std::string& url, bool refreshCached, Progress progress, Completed completed,
                 const ImageView* viewKey = nullptr, std::weak_ptr<ImageView> view = {});
  // Whether an image view in a window, shown (no hidden view above it), waits for the download.
  static bool isForAViewOnScreen(const Download& download);
  // Starts waiting URLs while fewer than kMaxDownloads transfers run.
  void startQueued();
  // Forgets the waiters of a waiting URL whose image view has gone; true when some remain.
  bool dropGoneViews(Download& download);
  void finishDownload(const std::string& url, std::uint64_t id, const net::Response& r);
  // The memory store: `url` kept (or used) as the most recent, the oldest dropped past the bound.
  void remember(const std::string& url, const Image& image);
  void trimMemory();
  // The disk store's index, read from the folder when it describes no folder or another one.
  Recency<std::uintmax_t>& diskIndex();
  // The picture of `url` on disk was used (its file's time too) or has just been stored there
  // with `bytes`; the oldest files go while the store is past its bound.
  void usedOnDisk(const std::string& url);
  void storedOnDisk(const std::string& url, std::uintmax_t bytes);
  void trimDisk();
  void stamp(const std::string& name) const;  // the file's time: now
  // What a file of `bytes` takes on disk: whole blocks, at least one.
  static std::uintmax_t countedBytes(std::uintmax_t bytes);
  static void dropHandle(net::Handle handle);
  // Where a download of the image kept at `target` is written until it is complete.
  static std::filesystem::path partialPathFor(const std::filesystem::path& target);

  Recency<Image> memory_;                            // by URL
  Recency<std::uintmax_t> disk_;                     // the files of the disk store, by name: counted bytes
  std::uintmax_t diskBytes_ = 0;                     // their sum
  std::optional<std::filesystem::path> diskFolder_;  // the folder disk_ describes
  Limits limits_;
  std::map<std::string, Download> downloads_;       // by URL, running or waiting
  std::map<std::uint64_t, std::string> queue_;      // waiting URLs by download id: first asked, first started
  std::map<LoadToken, std::string> waiting_;        // live waiters: the URL each waits for
  std::map<const ImageView*, ViewLoad> viewLoads_;  // the load each image view waits for
  LoadToken nextToken_ = 1;
  std::uint64_t nextDownload_ = 1;
};

// The image-view setter. Cancels the image view's earlier load (its completion never
// runs), shows `placeholder` at once (no image when absent), then the image of `url`
// when it has loaded; a failure leaves the placeholder. `completed` gets the outcome
// unless a later call on the same image view replaced this load first. An absent `url`
// loads nothing and reports the failure "no image URL".
void setImageWithURL(ImageView& view, const std::optional<std::string>& url,
                     std::optional<Image> placeholder = std::nullopt, ImageCache::Completed completed = {});

}  // namespace ui
