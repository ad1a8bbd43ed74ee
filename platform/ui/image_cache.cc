#include "platform/ui/image_cache.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>

#include "platform/base/files.h"
#include "platform/base/run_loop.h"
#include "platform/net/http_client.h"
#include "platform/ui/image_view.h"

namespace ui {

namespace fs = std::filesystem;

ImageCache& ImageCache::shared() {
  static ImageCache c;
  return c;
}

std::string ImageCache::keyForURL(const std::string& url) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(url.data(), url.size(), digest, &len, EVP_md5(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < len; ++i) {
    out.push_back(hex[digest[i] >> 4]);
    out.push_back(hex[digest[i] & 0xF]);
  }
  return out;
}

bool ImageCache::isLoadableURL(const std::string& url) {
  if (url.size() > 8192) return false;
  std::string head = url.substr(0, 8);
  std::transform(head.begin(), head.end(), head.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (head.rfind("http://", 0) != 0 && head.rfind("https://", 0) != 0) return false;
  std::size_t hostStart = head.rfind("https://", 0) == 0 ? 8 : 7;
  if (url.size() <= hostStart || url[hostStart] == '/') return false;
  return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

fs::path ImageCache::diskFolder() const {
  fs::path dir = base::Files::cachesDir() / "images";
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir;
}

fs::path ImageCache::pathForURL(const std::string& url) const { return diskFolder() / keyForURL(url); }

bool ImageCache::diskImageExists(const std::string& url) const {
  const fs::path path = pathForURL(url);
  std::error_code ec;
  return fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0;
}

void ImageCache::queryDiskCache(const std::string& url, std::function<void(std::optional<Image>)> done) {
  bool there = diskImageExists(url);
  base::post([this, url, there, done = std::move(done)] {
    std::optional<Image> img;
    if (there) {
      img = Image::fromURL(url);
      memory_[url] = *img;
    }
    if (done) done(img);
  });
}

void ImageCache::downloadImage(const std::string& url, bool refreshCached, Progress progress, Completed completed) {
  auto answer = [completed](std::optional<Image> img, std::string error) {
    base::post([completed, img, error] {
      if (completed) completed(img, error);
    });
  };
  if (!isLoadableURL(url)) {
    answer(std::nullopt, "unsupported image URL");
    return;
  }
  if (!refreshCached) {
    if (auto it = memory_.find(url); it != memory_.end()) {
      answer(it->second, "");
      return;
    }
    if (diskImageExists(url)) {
      const Image img = Image::fromURL(url);
      memory_[url] = img;
      answer(img, "");
      return;
    }
  }
  fs::path target = pathForURL(url);
  fs::path partial = target;
  partial += ".download";
  std::uint64_t id = nextTransfer_++;
  if (progress) progress(0, -1);
  auto handle = net::download(url, partial.string(), kTimeout,
                              [this, id, url, target, partial, progress, completed](const net::Response& r) {
                                std::error_code ec;
                                std::string error = r.error;
                                if (error.empty() && (r.status < 200 || r.status > 299))
                                  error = "HTTP status " + std::to_string(r.status);
                                std::uintmax_t size = error.empty() ? fs::file_size(partial, ec) : 0;
                                if (error.empty() && (ec || size == 0)) error = "empty image";
                                if (error.empty()) {
                                  fs::rename(partial, target, ec);
                                  if (ec) error = "cannot store the image";
                                }
                                if (!error.empty()) fs::remove(partial, ec);
                                std::optional<Image> img;
                                if (error.empty()) {
                                  img = Image::fromURL(url);
                                  memory_[url] = *img;
                                  if (progress)
                                    progress(static_cast<std::int64_t>(size), static_cast<std::int64_t>(size));
                                }
                                auto keep = std::move(transfers_[id]);  // the handle goes after this call
                                transfers_.erase(id);
                                base::post([keep = std::shared_ptr<net::RequestHandle>(std::move(keep))] {});
                                if (completed) completed(img, error);
                              });
  transfers_[id] = std::move(handle);
}

void ImageCache::clearDisk() {
  std::error_code ec;
  fs::path dir = base::Files::cachesDir() / "images";
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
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
  transfers_.clear();
  memory_.clear();
}

namespace {
// The load each image view waits for: a newer one replaces it.
std::map<const ImageView*, std::uint64_t>& viewLoads() {
  static std::map<const ImageView*, std::uint64_t> m;
  return m;
}
std::uint64_t nextLoad = 1;
}  // namespace

void setImageWithURL(ImageView& view, const std::string& url, std::optional<Image> placeholder,
                     ImageCache::Completed completed) {
  view.setImage(placeholder);
  std::uint64_t load = nextLoad++;
  viewLoads()[&view] = load;
  std::weak_ptr<ImageView> weak = std::static_pointer_cast<ImageView>(view.shared_from_this());
  const ImageView* key = &view;
  ImageCache::shared().downloadImage(url, false, {},
                                     [weak, key, load, completed](std::optional<Image> img, const std::string& error) {
                                       auto v = weak.lock();
                                       auto& loads = viewLoads();
                                       auto it = loads.find(key);
                                       bool current = v && it != loads.end() && it->second == load;
                                       if (current) loads.erase(it);
                                       if (!v) loads.erase(key);
                                       if (current && img) v->setImage(img);
                                       if (completed) completed(img, error);
                                     });
}

}  // namespace ui
