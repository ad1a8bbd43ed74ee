// The image cache's bounds on the manual clock, against the in-process front: what its stores
// keep and drop, and how long a transfer that brings nothing holds a download slot.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/log.h"
#include "platform/net/transport.h"
#include "platform/ui/image_cache.h"
#include "platform/ui/image_view.h"
#include "platform/ui/window.h"
#include "service/in_process_transport.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using service::Script;

constexpr std::size_t kMiB = std::size_t{1} << 20;

class ImageCacheTest : public testsupport::ManualClockTest {
 protected:
  void SetUp() override {
    ManualClockTest::SetUp();
    transport_ = std::make_shared<service::InProcessTransport>();
    net::setTransport(transport_);
  }
  void TearDown() override {
    net::setTransport(nullptr);
    ManualClockTest::TearDown();
  }

  ui::ImageCache& cache() { return ui::ImageCache::shared(); }
  // The picture NAME is "http://img.test/NAME/p.png": the front knows all of them as "p.png".
  static std::string url(const std::string& name) { return "http://img.test/" + name + "/p.png"; }
  // Every picture asked for from now on has `bytes` bytes.
  void servePictures(std::size_t bytes, double delay = 0.0) {
    transport_->scriptAlways("p.png", Script::raw(200, "image/png", std::string(bytes, 'p'), delay));
  }
  // Loads a picture through the cache (from memory, disk or the front) until it is answered:
  // "image", or why it failed.
  std::string load(const std::string& name) {
    std::optional<std::string> heard;
    cache().downloadImage(url(name), false, {}, [&heard](std::optional<ui::Image> image, const std::string& error) {
      heard = image ? "image" : error;
    });
    loop().runUntilIdle();
    return heard.value_or("no answer");
  }
  // Which of `names` have their picture in the disk store.
  std::set<std::string> onDisk(const std::vector<std::string>& names) {
    std::set<std::string> kept;
    for (const auto& name : names)
      if (cache().diskImageExists(url(name))) kept.insert(name);
    return kept;
  }
  // The limits with a disk bound of `bytes` and the default others.
  static ui::ImageCache::Limits diskBound(std::uintmax_t bytes) {
    ui::ImageCache::Limits limits;
    limits.diskBytes = bytes;
    return limits;
  }

  std::shared_ptr<service::InProcessTransport> transport_;
};

// The disk store keeps at most its bound and drops the least recently used pictures first: used
// means stored, found in memory or read from the disk. The order outlives the process (it is read
// back from the files' times), and a folder left fuller than the bound is trimmed at first use.
TEST_F(ImageCacheTest, DiskStoreStaysWithinItsBoundLeastRecentlyUsedFirst) {
  EXPECT_EQ(cache().limits().diskBytes, 262144000u);  // 250 MiB, Glide's default disk cache
  const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f"};
  servePictures(kMiB);
  cache().setLimits(diskBound(3 * kMiB));

  for (const char* name : {"a", "b", "c"}) ASSERT_EQ(load(name), "image") << name;
  EXPECT_EQ(onDisk(names), (std::set<std::string>{"a", "b", "c"}));
  EXPECT_EQ(cache().diskSize(), 3 * kMiB);
  EXPECT_EQ(load("a"), "image");  // from memory: now the latest; b is the oldest
  EXPECT_EQ(load("d"), "image");
  EXPECT_EQ(onDisk(names), (std::set<std::string>{"a", "c", "d"}));

  cache().clearMemory();
  std::optional<ui::Image> read;
  cache().queryDiskCache(url("c"), [&read](std::optional<ui::Image> image) { read = image; });  // read: c latest
  loop().runUntilIdle();
  ASSERT_TRUE(read);
  EXPECT_EQ(load("e"), "image");
  EXPECT_EQ(onDisk(names), (std::set<std::string>{"c", "d", "e"}));
  EXPECT_EQ(cache().diskSize(), 3 * kMiB);

  // A new process: the order comes back from the files (d, then c read after it, then e), then e
  // is used.
  cache().reset();
  cache().setLimits(diskBound(3 * kMiB));
  EXPECT_EQ(load("e"), "image");
  EXPECT_EQ(transport_->requestsTo("p.png").size(), 5u) << "e came from the disk";
  EXPECT_EQ(load("f"), "image");
  EXPECT_EQ(onDisk(names), (std::set<std::string>{"c", "e", "f"}));

  // A folder fuller than the bound (kept by a client without one): its oldest pictures go when
  // the store is first used.
  cache().reset();
  cache().clearDisk();
  const std::vector<std::string> old = {"g0", "g1", "g2", "g3", "g4"};
  const auto now = fs::file_time_type::clock::now();
  for (std::size_t i = 0; i < old.size(); ++i) {
    const fs::path file = cache().pathForURL(url(old[i]));
    std::ofstream(file, std::ios::binary) << std::string(kMiB, 'p');
    fs::last_write_time(file, now - std::chrono::hours(old.size() - i));
  }
  cache().reset();
  cache().setLimits(diskBound(3 * kMiB));
  EXPECT_EQ(onDisk(old).size(), 5u) << "nothing is trimmed before the store is used";
  EXPECT_EQ(load("g4"), "image");
  EXPECT_EQ(onDisk(old), (std::set<std::string>{"g2", "g3", "g4"}));
  EXPECT_EQ(cache().diskSize(), 3 * kMiB);

  // Each file counts as the whole 4 KiB blocks it takes: three one-byte pictures fill 12 KiB.
  cache().clearDisk();
  servePictures(1);
  cache().setLimits(diskBound(3 * 4096));
  for (const char* name : {"a", "b", "c", "d"}) ASSERT_EQ(load(name), "image") << name;
  EXPECT_EQ(onDisk(names), (std::set<std::string>{"b", "c", "d"}));
}

// The memory store keeps the 256 latest URLs, whatever the number of new ones: 13 banner lists of
// 100 new addresses of 7 KB each leave 256 of them.
TEST_F(ImageCacheTest, MemoryStoreKeepsThe256LatestURLs) {
  EXPECT_EQ(cache().limits().memoryEntries, 256u);  // Fresco's memory cache of decoded pictures
  servePictures(1);
  auto name = [](int i) { return "m" + std::to_string(i); };
  for (int i = 0; i < 256; ++i) ASSERT_EQ(load(name(i)), "image") << i;
  EXPECT_EQ(cache().memoryCount(), 256u);
  EXPECT_EQ(load(name(0)), "image");  // from memory: now the latest
  EXPECT_EQ(load(name(256)), "image");
  EXPECT_EQ(cache().memoryCount(), 256u);
  EXPECT_TRUE(cache().inMemory(url(name(0))));
  EXPECT_FALSE(cache().inMemory(url(name(1))));
  EXPECT_TRUE(cache().inMemory(url(name(256))));
  EXPECT_TRUE(cache().diskImageExists(url(name(1)))) << "the disk store has a bound of its own";

  // Image views as the carousel's pages, each list of banners replacing the one before.
  const std::string padding(7000, 'x');
  std::vector<std::shared_ptr<ui::ImageView>> pages;
  for (int list = 0; list < 13; ++list) {
    pages.clear();
    for (int i = 0; i < 100; ++i) {
      pages.push_back(ui::make<ui::ImageView>(ui::Rect(0, 0, 320, 150)));
      ui::setImageWithURL(*pages.back(), url(padding + std::to_string(list) + "-" + std::to_string(i)));
    }
    loop().runUntilIdle();
    EXPECT_EQ(cache().memoryCount(), 256u) << "after list " << list;
  }
  for (const auto& page : pages) EXPECT_TRUE(page->image()) << "every page of the last list shows its picture";
}

// A transfer that receives nothing for 15 s fails there, is logged as every failed transfer is,
// and gives its slot to the next URL; an answer that comes before then is shown.
TEST_F(ImageCacheTest, AStalledTransferGivesItsSlotUp) {
  EXPECT_EQ(cache().limits().stallSeconds, 15.0);  // SDWebImage's download time-out
  struct Case {
    const char* name;
    Script answer;
    double heardAt;  // seconds after the load
    const char* heard;
  } cases[] = {
      {"an answer after 14.9 s", Script::raw(200, "image/png", "png", 14.9), 14.9, "image"},
      {"an answer after 15 s", Script::raw(200, "image/png", "png", 15.0), 15.0, "no data received for 15 s"},
      {"no answer ever", Script::never(), 15.0, "no data received for 15 s"},
  };
  int n = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string picture = url("case" + std::to_string(n++));
    transport_->scriptOnce("p.png", c.answer);
    const double start = loop().monotonicNow();
    std::optional<double> at;
    std::string heard;
    base::LogCapture log;
    cache().downloadImage(picture, false, {}, [&](std::optional<ui::Image> image, const std::string& error) {
      at = loop().monotonicNow() - start;
      heard = image ? "image" : error;
    });
    loop().fastForwardBy(60);
    ASSERT_TRUE(at);
    EXPECT_NEAR(*at, c.heardAt, 1e-6);
    EXPECT_EQ(heard, c.heard);
    EXPECT_EQ(log.contains("ImageCache - " + picture + " not loaded: no data received for 15 s"), heard != "image");
    EXPECT_EQ(transport_->inFlight(), 0u);
  }

  // Six stalled banner pictures hold every slot; the task list's icon waits, then is asked for
  // and shown as soon as they give up.
  transport_->scriptAlways("p.png", Script::never());
  transport_->scriptAlways("icon.png", Script::raw(200, "image/png", "png"));
  std::vector<std::string> heard;
  for (int i = 0; i < 6; ++i)
    cache().downloadImage(url("banner" + std::to_string(i)), false, {},
                          [&heard](std::optional<ui::Image> image, const std::string& error) {
                            heard.push_back(image ? "banner:image" : "banner:" + error);
                          });
  auto icon = ui::make<ui::ImageView>(ui::Rect(0, 0, 40, 40));
  ui::setImageWithURL(*icon, std::string("http://img.test/task/icon.png"));
  EXPECT_EQ(cache().downloadsInFlight(), 6u);
  EXPECT_EQ(cache().downloadsQueued(), 1u);
  loop().fastForwardBy(14.9);
  EXPECT_TRUE(heard.empty());
  EXPECT_TRUE(transport_->requestsTo("icon.png").empty());
  loop().fastForwardBy(1);
  EXPECT_EQ(heard, std::vector<std::string>(6, "banner:no data received for 15 s"));
  EXPECT_EQ(transport_->requestsTo("icon.png").size(), 1u);
  ASSERT_TRUE(icon->image());
  EXPECT_EQ(icon->image()->url(), "http://img.test/task/icon.png");
  EXPECT_EQ(cache().downloadsInFlight(), 0u);
}

// A hundred stalled banner pictures of a screen the user has left (its image views out of the
// window) never keep the pictures on screen from loading: as soon as a slot is free, the task
// list's twenty icons go first, then the banners, each in the order asked for.
TEST_F(ImageCacheTest, PicturesOnScreenGoFirst) {
  transport_->scriptAlways("p.png", Script::never());
  transport_->scriptAlways("icon.png", Script::raw(200, "image/png", "png"));
  std::vector<std::shared_ptr<ui::ImageView>> banners, icons;
  for (int i = 0; i < 100; ++i) {
    banners.push_back(ui::make<ui::ImageView>(ui::Rect(0, 0, 320, 150)));
    ui::setImageWithURL(*banners.back(), url("banner" + std::to_string(i)));
  }
  auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 568));
  auto hiddenPanel = ui::make<ui::View>(ui::Rect(0, 0, 320, 568));
  hiddenPanel->setHidden(true);
  window->addSubview(hiddenPanel);
  for (int i = 0; i < 20; ++i) {
    icons.push_back(ui::make<ui::ImageView>(ui::Rect(0, 44.0 * i, 40, 40)));
    window->addSubview(icons.back());
    ui::setImageWithURL(*icons.back(), "http://img.test/task" + std::to_string(i) + "/icon.png");
  }
  // A picture in the window under a hidden view is not on screen.
  auto underHidden = ui::make<ui::ImageView>(ui::Rect(0, 0, 40, 40));
  hiddenPanel->addSubview(underHidden);
  ui::setImageWithURL(*underHidden, url("hidden"));

  EXPECT_EQ(cache().downloadsInFlight(), 6u);  // the first six banners, asked for first
  EXPECT_TRUE(transport_->requestsTo("icon.png").empty());
  loop().fastForwardBy(15);  // they give up: every icon is asked for and shown
  EXPECT_EQ(transport_->requestsTo("icon.png").size(), 20u);
  for (const auto& icon : icons) EXPECT_TRUE(icon->image());
  // The banners come next, in order; the one under the hidden view after them.
  const auto asked = transport_->requestsTo("p.png");
  ASSERT_EQ(asked.size(), 12u);
  for (std::size_t i = 0; i < asked.size(); ++i) EXPECT_EQ(asked[i].path, "/banner" + std::to_string(i) + "/p.png");
}

}  // namespace
