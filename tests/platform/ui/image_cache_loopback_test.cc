// The image cache over the real transport, against the service's HTTP front on loopback.

#include <sys/resource.h>

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/net/curl_transport.h"
#include "platform/net/http_client.h"
#include "platform/ui/image_cache.h"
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

}  // namespace
