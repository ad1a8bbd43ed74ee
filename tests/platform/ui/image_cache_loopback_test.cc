// The image cache over the real transport, against the service's HTTP front on loopback.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/log.h"
#include "platform/base/run_loop.h"
#include "platform/net/curl_transport.h"
#include "platform/net/http_client.h"
#include "platform/ui/image_cache.h"
#include "platform/ui/image_view.h"
#include "service/http_front.h"
#include "service/service.h"
#include "tests/support/test_env.h"

namespace {

// Many images asked for at once under a low limit of open files: they load a few at a time,
// and a download and a form post started meanwhile still get their file and connection.
TEST(ImageCacheLoopback, ManyImagesLeaveOpenFilesForOtherRequests) {
  const testsupport::TestEnvironment env(testsupport::TestEnvironment::LoopClock::Real);
  auto core = std::make_shared<service::Service>(base::Json::object(), TUOBI_SOURCE_DIR "/service/dl");
  service::HttpFront front(core, service::HttpFront::Options{0, true});
  std::string error;
  ASSERT_TRUE(front.start(&error)) << error;
  net::setTransport(std::make_shared<net::CurlTransport>());

  // Every transfer holds a socket and, for a download, a file: far fewer than the images.
  constexpr int kImages = 80;
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);

  auto& cache = ui::ImageCache::shared();
  int images = 0, failures = 0;
  for (int i = 0; i < kImages; ++i) {
    cache.downloadImage(front.baseUrl() + "/dl/banner1.png?b=" + std::to_string(i), false, {},
                        [&](std::optional<ui::Image> img, const std::string&) { ++(img ? images : failures); });
  }
  std::optional<net::Response> text;
  auto download = net::download(front.baseUrl() + "/dl/Text.strings", (env.dataDir() / "Text.strings").string(), 20.0,
                                [&](const net::Response& r) { text = r; });
  std::optional<std::string> posted;
  auto post = net::postForm(
      front.baseUrl() + "/test/echo", {{"tid", "0"}}, [&](base::Json&&) { posted = ""; },
      [&](const std::string& e) { posted = e; });
  const bool finished =
      base::RunLoop::main().runUntil([&] { return images + failures == kImages && text && posted; }, 60);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);

  ASSERT_TRUE(finished);
  EXPECT_EQ(images, kImages);
  EXPECT_TRUE(text->ok()) << text->error;
  EXPECT_EQ(posted, "");
  net::setTransport(nullptr);
}

// A picture of 4 MiB is kept and shown; one of a byte more is neither written to the cache
// folder nor shown, and the refusal is logged.
TEST(ImageCacheLoopback, APictureBeyondTheBoundIsNeitherKeptNorShown) {
  const testsupport::TestEnvironment env(testsupport::TestEnvironment::LoopClock::Real);
  const std::filesystem::path files = env.dataDir() / "served";
  std::filesystem::create_directories(files);
  std::ofstream(files / "at.png", std::ios::binary) << std::string(4194304, 'p');
  std::ofstream(files / "over.png", std::ios::binary) << std::string(4194305, 'p');
  auto core = std::make_shared<service::Service>(base::Json::object(), files);
  service::HttpFront front(core);
  std::string error;
  ASSERT_TRUE(front.start(&error)) << error;
  net::setTransport(std::make_shared<net::CurlTransport>());

  auto& cache = ui::ImageCache::shared();
  const std::string at = front.baseUrl() + "/dl/at.png", over = front.baseUrl() + "/dl/over.png";
  auto atView = ui::make<ui::ImageView>(ui::Rect(0, 0, 10, 10));
  auto overView = ui::make<ui::ImageView>(ui::Rect(0, 0, 10, 10));
  int done = 0;
  std::string overError;
  base::LogCapture log;
  ui::setImageWithURL(*atView, at, std::nullopt, [&](std::optional<ui::Image>, const std::string&) { ++done; });
  ui::setImageWithURL(*overView, over, std::nullopt, [&](std::optional<ui::Image>, const std::string& e) {
    overError = e;
    ++done;
  });
  ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return done == 2; }, 60));

  ASSERT_TRUE(atView->image());
  EXPECT_EQ(atView->image()->url(), at);
  EXPECT_FALSE(overView->image());
  EXPECT_EQ(overError, "answer larger than 4194304 bytes");
  EXPECT_TRUE(log.contains("ImageCache - " + over + " not loaded: answer larger than 4194304 bytes"));
  std::set<std::string> kept;
  for (const auto& entry : std::filesystem::directory_iterator(cache.diskFolder())) {
    kept.insert(entry.path().filename().string());
  }
  EXPECT_EQ(kept, std::set<std::string>{ui::ImageCache::keyForURL(at)});
  EXPECT_EQ(std::filesystem::file_size(cache.pathForURL(at)), 4194304u);
  EXPECT_FALSE(cache.inMemory(over));
  net::setTransport(nullptr);
}

// Over the real transport: pictures from a server that takes the connection and never answers
// hold every slot until their stall time-out (1 s here, 15 s by default), then give the slots to
// a picture that loads.
TEST(ImageCacheLoopback, StalledPicturesGiveTheirSlotsUp) {
  const testsupport::TestEnvironment env(testsupport::TestEnvironment::LoopClock::Real);
  // A socket that listens and never accepts: the connections are made and the requests go out,
  // nothing comes back.
  struct Socket {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ~Socket() { ::close(fd); }
  } socket;
  const int silent = socket.fd;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&addr), len), 0);
  ASSERT_EQ(::listen(silent, 16), 0);
  ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const std::string silentBase = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
  auto core = std::make_shared<service::Service>(base::Json::object(), TUOBI_SOURCE_DIR "/service/dl");
  service::HttpFront front(core);
  std::string error;
  ASSERT_TRUE(front.start(&error)) << error;
  net::setTransport(std::make_shared<net::CurlTransport>());

  auto& cache = ui::ImageCache::shared();
  EXPECT_EQ(cache.limits().stallSeconds, 15.0);
  ui::ImageCache::Limits limits;
  limits.stallSeconds = 1.0;
  cache.setLimits(limits);
  std::vector<std::string> heard;
  auto load = [&](const std::string& url) {
    cache.downloadImage(url, false, {}, [&heard](std::optional<ui::Image> image, const std::string& e) {
      heard.push_back(image ? "image" : e);
    });
  };
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 6; ++i) load(silentBase + "/stalled" + std::to_string(i) + ".png");
  load(front.baseUrl() + "/dl/banner1.png");
  EXPECT_EQ(cache.downloadsQueued(), 1u);
  ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return heard.size() == 7; }, 10));
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::vector<std::string> expected(6, "no data received for 1 s");
  expected.push_back("image");
  EXPECT_EQ(heard, expected);
  EXPECT_GE(took, 0.9);
  EXPECT_LT(took, 5.0);
  net::setTransport(nullptr);
}

}  // namespace
