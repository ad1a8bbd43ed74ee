// The answers both transports refuse for their size, and the words they refuse them with: the cap
// is the setting "maxAnswerBytes", or a download's own maxBytes when that is smaller (AnswerCap).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/base/settings.h"
#include "platform/net/http_client.h"
#include "platform/net/transport.h"

namespace nettest {

struct AnswerCapCase {
  const char* name;
  const char* setting;    // "maxAnswerBytes"
  bool download;          // a GET saved to a file; else a POST whose answer is kept
  std::size_t maxBytes;   // the download's own cap (0: none)
  std::size_t bodyBytes;  // what the server answers
  const char* error;      // "" for a completed transfer
};

inline const AnswerCapCase kAnswerCapCases[] = {
    {"a POST answer at the setting", "1000", false, 0, 1000, ""},
    {"a POST answer past the setting", "1000", false, 0, 1001, "answer larger than 1000 bytes"},
    {"a download past the setting", "1000", true, 0, 1001, "answer larger than 1000 bytes"},
    {"a download at its own cap below the setting", "1000", true, 500, 500, ""},
    {"a download past its own cap below the setting", "1000", true, 500, 501, "answer larger than 500 bytes"},
    {"a download past the setting below its own cap", "400", true, 500, 401, "answer larger than 400 bytes"},
};

// Sends the case's request to `url` on the installed transport (whose server answers
// c.bodyBytes bytes) and checks the outcome: the error, and the body kept (a POST) or the file
// saved in `folder` (a download; none unless it completed).
inline void expectAnswerCap(const AnswerCapCase& c, const std::string& url, const std::filesystem::path& folder) {
  SCOPED_TRACE(c.name);
  namespace fs = std::filesystem;
  base::Settings::set("maxAnswerBytes", c.setting);
  const fs::path target = folder / "answer";
  fs::remove(target);
  net::Request request;
  if (c.download) {
    net::GetRequest get;
    get.url = url;
    get.saveToFile = target.string();
    get.maxBytes = c.maxBytes;
    request = get;
  } else {
    net::PostRequest post;
    post.url = url;
    post.contentType = net::kFormContentType;
    post.body = "a=1";
    request = post;
  }
  std::optional<net::Response> got;
  auto handle = net::transport().send(request, [&got](net::Response r) { got = std::move(r); });
  ASSERT_TRUE(base::RunLoop::main().runUntil([&got] { return got.has_value(); }, 10));
  EXPECT_EQ(got->error, c.error);
  const std::size_t kept = *c.error ? 0 : c.bodyBytes;
  if (c.download) {
    EXPECT_EQ(fs::exists(target) ? fs::file_size(target) : 0u, kept);
  } else {
    EXPECT_EQ(got->body.size(), kept);
  }
  base::Settings::reset();
}

}  // namespace nettest
