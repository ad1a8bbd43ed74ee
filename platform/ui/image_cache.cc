/*
 * Every load passes through load. A hit in memory or on disk is answered through answerLater on
 * the loop. Otherwise the load becomes a waiter on its URL's Download, and each new URL is queued
 * by an increasing id and started by startQueued while fewer than kMaxDownloads run.
 * finishDownload removes the entry, frees the slot, moves the partial file into place, records the
 * picture in the disk index and the memory store, and answers each waiter still live. waiting_
 * holds every live token, so a token erased from it is never answered. The disk index is rebuilt
 * lazily from the file times, which stamp rewrites on each use.
 */
#include "platform/ui/image_cache.h"

#include <algorithm>
#include <cctype>

#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/md5.h"
#include "platform/base/run_loop.h"
#include "platform/net/http_client.h"
#include "platform/ui/image_view.h"

namespace ui {

namespace fs = std::filesystem;

ImageCache& ImageCache::shared() {
  static ImageCache c;
  return c;
}

std::string ImageCache::keyForURL(const std::string& url) { return base::md5Hex(url); }

bool ImageCache::isLoadableURL(const std::string& url) {
  // URLs longer than 8192 characters are rejected before any other work.
  if (url.size() > 8192) return false;
  std::string head = url.substr(0, 8);
  std::transform(head.begin(), head.end(), head.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (head.rfind("http://", 0) != 0 && head.rfind("https://", 0) != 0) return false;
  std::size_t hostStart = head.rfind("https://", 0) == 0 ? 8 : 7;
  if (url.size() <= hostStart || url[hostStart] == '/') return false;
  // A space, a control character or DEL anywhere in the URL rejects it.
  return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

// Looking up an image touches the disk only to look: the folder is made when a download
// starts.
fs::path ImageCache::diskFolder() const { return base::Files::cachesDir() / "images"; }

fs::path ImageCache::pathForURL(const std::string& url) const { return diskFolder() / keyForURL(url); }

fs::path ImageCache::partialPathFor(const fs::path& target) {
  fs::path partial = target;
  partial += ".download";
  return partial;
}

bool ImageCache::diskImageExists(const std::string& url) const {
  const fs::path path = pathForURL(url);
  std::error_code ec;
  // A zero-length file counts as absent, and the error_code overloads turn a missing folder into
  // false.
  return fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0;
}

void ImageCache::queryDiskCache(const std::string& url, std::function<void(std::optional<Image>)> done) {
  // The file is checked at call time; the read and the bookkeeping happen on the loop. done always
  // runs later, even on a miss.
  bool there = diskImageExists(url);
  base::post([this, url, there, done = std::move(done)] {
    std::optional<Image> img;
    if (there) {
      img = Image::fromURL(url);
      remember(url, *img);
      usedOnDisk(url);
    }
    if (done) done(img);
  });
}

void ImageCache::remember(const std::string& url, const Image& image) {
  memory_.put(url, image);
  trimMemory();
}

// Drops the least recently used URLs until the store is within memoryEntries; a bound of 0 empties
// it.
void ImageCache::trimMemory() {
  while (memory_.size() > limits_.memoryEntries) memory_.takeOldest();
}

ImageCache::Recency<std::uintmax_t>& ImageCache::diskIndex() {
  const fs::path folder = diskFolder();
  // The first call always rescans, because diskFolder_ starts empty and so never equals a path.
  if (diskFolder_ == folder) return disk_;
  disk_.clear();
  diskBytes_ = 0;
  diskFolder_ = folder;
  // The pictures' files (named by the MD5 of their URL), least recently used first.
  struct Found {
    fs::file_time_type used;
    std::string name;
    std::uintmax_t bytes;
  };
  std::vector<Found> found;
  std::error_code ec;
  // A missing folder sets ec, the loop is skipped, and the index starts empty.
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code entryError;
    std::string name = it->path().filename().string();
    // Only names of 32 lower-case hex digits count, so ".download" partial files and other files
    // are ignored.
    if (name.size() != 32 || name.find_first_not_of("0123456789abcdef") != std::string::npos) continue;
    if (!it->is_regular_file(entryError)) continue;
    const std::uintmax_t bytes = it->file_size(entryError);
    const fs::file_time_type used = it->last_write_time(entryError);
    // An entry whose size or time cannot be read is skipped.
    if (!entryError) found.push_back({used, std::move(name), bytes});
  }
  // Files are sorted oldest first, with ties broken by name. Because each put goes to the front,
  // the newest file ends up as the most recently used.
  std::sort(found.begin(), found.end(),
            [](const Found& a, const Found& b) { return a.used != b.used ? a.used < b.used : a.name < b.name; });
  for (Found& f : found) {
    // For example, a 5000-byte file counts as 2 blocks, which is 8192 bytes.
    const std::uintmax_t counted = countedBytes(f.bytes);
    disk_.put(f.name, counted);
    diskBytes_ += counted;
  }
  trimDisk();
  return disk_;
}

void ImageCache::usedOnDisk(const std::string& url) {
  const std::string name = keyForURL(url);
  // Only files the index knows are stamped; a URL with no file changes nothing.
  if (diskIndex().use(name)) stamp(name);
}

// The file's time is set from one clock for every use (the system's own stamps of written files
// are coarser), so that the next process reads the order back as it was.
void ImageCache::stamp(const std::string& name) const {
  std::error_code ec;
  // diskFolder_ is set by diskIndex before any stamp, and a failure to set the time is ignored.
  fs::last_write_time(*diskFolder_ / name, fs::file_time_type::clock::now(), ec);
}

void ImageCache::storedOnDisk(const std::string& url, std::uintmax_t bytes) {
  const std::string name = keyForURL(url);
  auto& index = diskIndex();
  // A replaced file's old counted size is subtracted first, so diskBytes_ stays the sum of the
  // index.
  if (const std::uintmax_t* held = index.use(name)) diskBytes_ -= *held;
  const std::uintmax_t counted = countedBytes(bytes);
  index.put(name, counted);
  diskBytes_ += counted;
  stamp(name);
  trimDisk();
}

void ImageCache::trimDisk() {
  // The picture stored last stays, even alone past a bound smaller than itself.
  while (diskBytes_ > limits_.diskBytes && disk_.size() > 1) {
    const auto [name, counted] = disk_.takeOldest();
    diskBytes_ -= counted;
    std::error_code ec;
    // The index forgets the file even when its removal fails.
    fs::remove(*diskFolder_ / name, ec);
  }
}

std::uintmax_t ImageCache::countedBytes(std::uintmax_t bytes) {
  // 0 bytes counts as 1 block (4096), 4096 bytes as 1 block, and 4097 bytes as 2 blocks (8192).
  const std::uintmax_t blocks = std::max<std::uintmax_t>(1, (bytes + kDiskBlockBytes - 1) / kDiskBlockBytes);
  return blocks * kDiskBlockBytes;
}

void ImageCache::setLimits(const Limits& limits) {
  limits_ = limits;
  trimMemory();
  // The disk is trimmed only once its index is loaded; otherwise diskIndex trims it when it reads
  // the folder.
  if (diskFolder_) trimDisk();
}

ImageCache::LoadToken ImageCache::answerLater(std::optional<Image> image, std::string error, Completed completed) {
  const LoadToken token = nextToken_++;
  // The token is registered with an empty URL, so cancel can forget it without touching any
  // download.
  waiting_[token] = std::string();
  base::post([this, token, image = std::move(image), error = std::move(error), completed = std::move(completed)] {
    // erase returns 0 when cancel removed the token first.
    if (waiting_.erase(token) == 0) return;  // cancelled meanwhile
    if (completed) completed(image, error);
  });
  return token;
}

ImageCache::LoadToken ImageCache::downloadImage(const std::string& url, bool refreshCached, Progress progress,
                                                Completed completed) {
  return load(url, refreshCached, std::move(progress), std::move(completed));
}

ImageCache::LoadToken ImageCache::load(const std::string& url, bool refreshCached, Progress progress,
                                       Completed completed, const ImageView* viewKey, std::weak_ptr<ImageView> view) {
  // The URL is rejected before any lookup, so nothing is sent.
  if (!isLoadableURL(url)) return answerLater(std::nullopt, "unsupported image URL", std::move(completed));
  if (!refreshCached) {
    if (const Image* held = memory_.use(url)) {
      const Image img = *held;
      // A memory hit also refreshes the disk order and the file's time.
      usedOnDisk(url);
      return answerLater(img, "", std::move(completed));
    }
    if (diskImageExists(url)) {
      const Image img = Image::fromURL(url);
      remember(url, img);
      usedOnDisk(url);
      return answerLater(img, "", std::move(completed));
    }
  }
  const LoadToken token = nextToken_++;
  // Storing the URL lets cancel find the Download this waiter belongs to.
  waiting_[token] = url;
  if (progress) progress(0, -1);
  // fresh is true only for the first waiter on a URL that has no entry.
  auto [it, fresh] = downloads_.try_emplace(url);
  it->second.waiters.push_back(Waiter{token, std::move(progress), std::move(completed), viewKey, std::move(view)});
  if (!fresh) return token;  // one transfer per URL: this waiter joins the one under way or waiting
  it->second.id = nextDownload_++;
  // Ids only increase, so the map order of queue_ is the order in which URLs were first asked for.
  queue_.emplace(it->second.id, url);
  startQueued();
  return token;
}

bool ImageCache::dropGoneViews(Download& download) {
  // Waiters with no image view never count as gone.
  auto gone = [](const Waiter& w) { return w.viewKey && w.view.expired(); };
  for (const Waiter& w : download.waiters) {
    if (!gone(w)) continue;
    waiting_.erase(w.token);
    // The view's entry is removed only while it still names this token, so a newer load on the
    // same view stays.
    if (auto v = viewLoads_.find(w.viewKey); v != viewLoads_.end() && v->second.token == w.token) viewLoads_.erase(v);
  }
  std::erase_if(download.waiters, gone);
  return !download.waiters.empty();
}

bool ImageCache::isForAViewOnScreen(const Download& download) {
  for (const Waiter& w : download.waiters) {
    const auto view = w.view.lock();
    if (!view || view->window() == nullptr) continue;
    bool shown = true;
    // The view is not shown if it or any of its superviews is hidden.
    for (const View* v = view.get(); v && shown; v = v->superview()) shown = !v->isHidden();
    if (shown) return true;
  }
  return false;
}

void ImageCache::startQueued() {
  // Running transfers are the entries minus the queued ones; with 6 running, the loop stops and
  // the queue waits.
  while (!queue_.empty() && downloads_.size() - queue_.size() < kMaxDownloads) {
    // Pictures on screen go first, in the order asked for; then the others, in that order.
    auto next = std::find_if(queue_.begin(), queue_.end(),
                             [this](const auto& entry) { return isForAViewOnScreen(downloads_.at(entry.second)); });
    // When no queued URL is on screen, the oldest (the lowest id) starts.
    if (next == queue_.end()) next = queue_.begin();
    const std::uint64_t id = next->first;
    const std::string url = std::move(next->second);
    queue_.erase(next);
    auto it = downloads_.find(url);
    // Waiters of image views that have gone are pruned only when their URL's turn comes.
    if (!dropGoneViews(it->second)) {
      downloads_.erase(it);  // no one wants it any more: it is never sent
      continue;
    }
    std::error_code ec;
    // Creation errors are ignored here.
    fs::create_directories(diskFolder(), ec);
    // The transport answers on the loop, never inside the call, so the entry is still there.
    it->second.handle = net::download(
        url, partialPathFor(pathForURL(url)).string(), kTimeout,
        [this, url, id](const net::Response& r) { finishDownload(url, id, r); }, kMaxImageBytes, limits_.stallSeconds);
  }
}

void ImageCache::finishDownload(const std::string& url, std::uint64_t id, const net::Response& r) {
  auto it = downloads_.find(url);
  // An answer for an entry that was cancelled and then asked for again (with a new id) is ignored.
  if (it == downloads_.end() || it->second.id != id) return;
  Download download = std::move(it->second);
  downloads_.erase(it);
  dropHandle(std::move(download.handle));  // the transport is still inside this call
  // The slot is freed before the file work, so the next URL starts at once.
  startQueued();

  const fs::path target = pathForURL(url), partial = partialPathFor(target);
  std::error_code ec;
  std::string error = r.error;
  // A transport success with a non-2xx status fails; for example, 404 becomes "HTTP status 404".
  if (error.empty() && (r.status < 200 || r.status > 299)) error = "HTTP status " + std::to_string(r.status);
  // The size is read only on success; a missing partial file sets ec and becomes "empty image".
  std::uintmax_t size = error.empty() ? fs::file_size(partial, ec) : 0;
  if (error.empty() && (ec || size == 0)) error = "empty image";
  if (error.empty()) {
    // The standard rename replaces an existing image file at the target.
    fs::rename(partial, target, ec);
    if (ec) error = "cannot store the image";
  }
  if (!error.empty()) {
    fs::remove(partial, ec);
    base::logf("ImageCache - %@ not loaded: %@", url, error);
  }
  std::optional<Image> img;
  if (error.empty()) {
    img = Image::fromURL(url);
    // The index counts the stored size in whole blocks and trims the oldest files past the bound.
    storedOnDisk(url, size);
    remember(url, *img);
  }
  // Every waiter still waiting hears the outcome, in the order they came; one waiter's
  // completion may cancel another's.
  for (auto& w : download.waiters) {
    // A zero result means this waiter was cancelled, possibly by an earlier waiter's completion.
    if (waiting_.erase(w.token) == 0) continue;
    // On success, progress gets a final report with the full size as both values.
    if (img && w.progress) w.progress(static_cast<std::int64_t>(size), static_cast<std::int64_t>(size));
    if (w.completed) w.completed(img, error);
  }
}

void ImageCache::dropHandle(net::Handle handle) {
  if (!handle) return;
  // The handle moves into a posted task, so it is destroyed when that task runs, after the
  // transport has returned.
  base::post([keep = std::shared_ptr<net::RequestHandle>(std::move(handle))] {});
}

void ImageCache::cancel(LoadToken token) {
  auto w = waiting_.find(token);
  if (w == waiting_.end()) return;
  // Tokens from answerLater carry an empty URL.
  const std::string url = w->second;
  waiting_.erase(w);
  auto it = downloads_.find(url);
  if (url.empty() || it == downloads_.end()) return;
  auto& waiters = it->second.waiters;
  waiters.erase(std::remove_if(waiters.begin(), waiters.end(), [token](const Waiter& x) { return x.token == token; }),
                waiters.end());
  if (!waiters.empty()) return;
  // No one waits any more: a waiting URL is never sent; a running transfer stops, leaves
  // nothing behind and makes room for the next.
  net::Handle handle = std::move(it->second.handle);
  // Erasing nothing from queue_ means the id was no longer queued: the transfer is running.
  const bool running = queue_.erase(it->second.id) == 0;
  downloads_.erase(it);
  if (!running) return;
  // The handle is released before its partial file is removed.
  handle.reset();
  std::error_code ec;
  fs::remove(partialPathFor(pathForURL(url)), ec);
  startQueued();
}

void ImageCache::clearDisk() {
  std::error_code ec;
  const fs::path dir = diskFolder();
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  disk_.clear();
  diskBytes_ = 0;
  // The index is set to the empty, current folder, so the next use does not rescan.
  diskFolder_ = dir;
}

std::size_t ImageCache::diskCount() const {
  std::error_code ec;
  std::size_t n = 0;
  for (auto it = fs::directory_iterator(diskFolder(), ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && it->path().extension() != ".download") ++n;
  return n;
}

std::uintmax_t ImageCache::diskSize() const {
  std::error_code ec;
  std::uintmax_t total = 0;
  for (auto it = fs::directory_iterator(diskFolder(), ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (it->is_regular_file()) total += it->file_size(ec);
  return total;
}

void ImageCache::reset() {
  downloads_.clear();
  queue_.clear();
  waiting_.clear();
  viewLoads_.clear();
  memory_.clear();
  disk_.clear();
  diskBytes_ = 0;
  // Clearing the folder record makes the next disk use read the folder again.
  diskFolder_.reset();
  limits_ = Limits();
}

void setImageWithURL(ImageView& view, const std::optional<std::string>& url, std::optional<Image> placeholder,
                     ImageCache::Completed completed) {
  auto& cache = ImageCache::shared();
  const ImageView* key = &view;
  // The view's earlier load is replaced: it never reports back. An entry left by an image
  // view that has gone (and whose address this one now has) is only dropped.
  if (auto old = cache.viewLoads_.find(key); old != cache.viewLoads_.end()) {
    if (!old->second.view.expired()) cache.cancel(old->second.token);
    cache.viewLoads_.erase(old);
  }
  view.setImage(std::move(placeholder));
  std::weak_ptr<ImageView> weak = std::static_pointer_cast<ImageView>(view.shared_from_this());
  // The completion is built before load returns a token, so the token is shared; since completions
  // always run later, it holds the real value by then.
  auto token = std::make_shared<ImageCache::LoadToken>(0);
  auto done = [weak, key, token, completed = std::move(completed)](std::optional<Image> img, const std::string& error) {
    auto& loads = ImageCache::shared().viewLoads_;
    // The view's entry is removed only while it still names this load.
    if (auto it = loads.find(key); it != loads.end() && it->second.token == *token) loads.erase(it);
    // The image is set only on success and while the view is alive; a failure leaves the
    // placeholder.
    if (auto v = weak.lock(); v && img) v->setImage(img);
    if (completed) completed(img, error);
  };
  *token = url ? cache.load(*url, false, {}, std::move(done), key, weak)
               : cache.answerLater(std::nullopt, "no image URL", std::move(done));
  // The entry is recorded after the load, so it names the token just returned.
  cache.viewLoads_[key] = ImageCache::ViewLoad{weak, *token};
}

}  // namespace ui
