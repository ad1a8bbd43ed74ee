/*
 * Tests alert and sheet queuing, sheet layout, the progress HUD, animation timing, the image cache
 * and download queue, and the web view, all on a manual clock. Two transports replace the network.
 * FakeTransport answers every request with one canned response. HeldTransport keeps each request
 * until the test answers it by index. Both return a handle whose destruction clears a shared flag,
 * and a posted answer checks that flag when it runs. So a request whose handle was dropped never
 * reaches its completion, which is how the tests see cancellation.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/files.h"
#include "platform/net/transport.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/image_cache.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen_render.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"
#include "tests/support/test_env.h"

namespace {

// A request handle whose dropping clears `alive`, so the answer is not delivered.
net::Handle cancellableHandle(const std::shared_ptr<bool>& alive) {
  // Owns a share of the flag, so destroying the handle is the cancel signal, whoever drops it.
  struct H : net::RequestHandle {
    std::shared_ptr<bool> alive;
    // Writes through the shared flag, so a posted delivery that kept its own copy of the pointer
    // sees false when it runs.
    ~H() override { *alive = false; }
  };
  auto h = std::make_unique<H>();
  h->alive = alive;
  return h;
}

// Answers every request on the loop with a canned response; records the URLs.
class FakeTransport : public net::Transport {
 public:
  // Used for every request. Tests change its status or body mid-test, and only later requests see
  // the change.
  net::Response answer;
  std::vector<net::Request> requests;
  net::Handle start(net::Request request, net::Completion done) override {
    requests.push_back(request);
    net::Response r = answer;
    // For a GET that names a save file and whose response passes ok(), the body goes into the file
    // and is removed from the response. Example: the fixture's "PNGDATA" becomes a 7-byte file,
    // which is the 7 the disk-size check expects.
    if (auto* get = std::get_if<net::GetRequest>(&request); get && !get->saveToFile.empty() && r.ok()) {
      std::ofstream(get->saveToFile, std::ios::binary) << r.body;
      r.body.clear();
    }
    auto alive = std::make_shared<bool>(true);
    // Delivery is always posted rather than made inside start, so completions only run when the
    // test drives the loop.
    base::post([alive, r, done] {
      if (*alive) done(r);
    });
    return cancellableHandle(alive);
  }
};

// Holds every request until the test answers it; dropping a request's handle cancels it.
class HeldTransport : public net::Transport {
 public:
  // Copies of an entry share the flag, so the posted answer and cancelled() both see the same
  // state.
  struct Held {
    net::Request request;
    net::Completion done;
    std::shared_ptr<bool> alive;
  };
  std::vector<Held> held;

 protected:
  // Never answers on its own. A request's index in held is its sending order, which is how tests
  // pick which one to answer.
  net::Handle start(net::Request request, net::Completion done) override {
    auto alive = std::make_shared<bool>(true);
    held.push_back({std::move(request), std::move(done), alive});
    return cancellableHandle(alive);
  }

 public:
  // Answers request i (the body saved as the download) on the loop, if it is still wanted.
  void answer(std::size_t i, int status) {
    // at() throws for an index not yet sent. The copy keeps the completion alive in the posted
    // task even if the test later clears held.
    Held h = held.at(i);
    net::Response r;
    r.status = status;
    const auto* get = std::get_if<net::GetRequest>(&h.request);
    // Only a 200 on a GET writes the download, e.g. "PNG1" for request 1. Any other status leaves
    // no file.
    if (status == 200 && get) std::ofstream(get->saveToFile, std::ios::binary) << "PNG" << i;
    base::post([h, r] {
      if (*h.alive) h.done(r);
    });
  }
  // True once the requester has destroyed the handle start returned.
  bool cancelled(std::size_t i) const { return !*held.at(i).alive; }
};

// Every test starts with a FakeTransport answering 200 with a 7-byte body. Tests that need control
// over ordering install a HeldTransport over it.
class OverlaysTest : public testsupport::ManualClockTest {
 protected:
  void SetUp() override {
    ManualClockTest::SetUp();
    fake = std::make_shared<FakeTransport>();
    fake->answer.status = 200;
    fake->answer.body = "PNGDATA";
    net::setTransport(fake);
  }
  std::shared_ptr<FakeTransport> fake;
};

// Alert and sheet clicks go into one list, so the final check also sees their order across both
// kinds.
struct Clicks : ui::AlertViewDelegate, ui::ActionSheetDelegate {
  std::vector<int> got;
  void clickedButtonAtIndex(ui::AlertView&, int i) override { got.push_back(i); }
  void clickedButtonAtIndex(ui::ActionSheet&, int i) override { got.push_back(i); }
};

TEST_F(OverlaysTest, AlertsQueueOneAtATimeAndSheetsPutCancelAfterTheOthers) {
  auto clicks = std::make_shared<Clicks>();
  auto first = ui::AlertView::make("T1", "M1", clicks, "取消", {"确定"});
  auto second = ui::AlertView::make("T2", std::nullopt, clicks, std::nullopt, {"A", "B"});
  // Both alerts are shown, but only the first becomes visible. The second waits in the shared
  // queue until the first is answered.
  first->show();
  second->show();
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(second->isVisible());
  EXPECT_EQ(ui::renderAlert(*first), "[alert] T1 / M1 [0: 取消] [1: 确定]");
  EXPECT_TRUE(ui::AlertQueue::shared().tapButton("确定"));
  EXPECT_TRUE(second->isVisible());
  // With no cancel title given, the cancel index is -1.
  EXPECT_EQ(second->cancelButtonIndex(), -1);
  EXPECT_TRUE(ui::AlertQueue::shared().tapButton("A"));

  // Each case gives the cancel, destructive and other titles, the expected indexes and the
  // expected order. The destructive title comes first, then the others as given, then cancel last,
  // and an absent one gets -1. Example: Cancel, Delete, {X} gives Delete 0, X 1, Cancel 2.
  struct Case {
    std::optional<std::string> cancel, destructive;
    std::vector<std::string> others;
    int cancelIndex, destructiveIndex;
    std::vector<std::string> order;
  } cases[] = {
      {"取消",
       std::nullopt,
       {"应用运行错误", "其他问题", "意见与建议"},
       3,
       -1,
       {"应用运行错误", "其他问题", "意见与建议", "取消"}},
      {"Cancel", "Delete", {"X"}, 2, 0, {"Delete", "X", "Cancel"}},
      {"Cancel", std::nullopt, {}, 0, -1, {"Cancel"}},
      {std::nullopt, std::nullopt, {"Only"}, -1, -1, {"Only"}},
  };
  for (const auto& c : cases) {
    auto s = ui::ActionSheet::make("t", clicks, c.cancel, c.destructive, c.others);
    EXPECT_EQ(s->cancelButtonIndex(), c.cancelIndex);
    EXPECT_EQ(s->destructiveButtonIndex(), c.destructiveIndex);
    EXPECT_EQ(s->buttonTitles(), c.order);
  }

  auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 568));
  auto sheet = ui::ActionSheet::make("反馈类型", clicks, "取消", std::nullopt, {"应用运行错误", "其他问题"});
  sheet->showInView(*root);
  EXPECT_EQ(ui::ActionSheet::frontmost(), sheet);
  // A point far from the sheet's buttons still hits the sheet itself, so nothing beneath it gets
  // touches.
  EXPECT_EQ(root->hitTest(ui::Point(10, 10)), sheet);  // covers what is beneath
  EXPECT_TRUE(sheet->tapButton("取消"));
  EXPECT_EQ(ui::ActionSheet::frontmost(), nullptr);
  EXPECT_EQ(sheet->superview(), nullptr);
  // 1 comes from the first alert's second button, 0 from the second alert's "A", and 2 from the
  // sheet's cancel, which follows its two other titles.
  EXPECT_EQ(clicks->got, (std::vector<int>{1, 0, 2}));
}

// A sheet rises from the bottom of its window, as tall as its title's lines and its buttons:
// an icon grid under a title of line breaks (at 10 points from the sheet's top, 105 points a
// row) stays inside the sheet and clear of the bar, on a tall and on a short screen. The
// dimmed screen above the sheet is the sheet's: every touch there goes to it.
TEST_F(OverlaysTest, SheetsRiseFromTheBottomOfTheWindow) {
  // height is the expected sheetHeight for each title and button set.
  struct Case {
    std::optional<std::string> title;
    std::vector<std::string> others;
    double height;
  } cases[] = {
      {std::string(12, '\n'), {}, 284},  // 10 + 12 x 17.5 + 10 + 44 + 10: the share sheet's two rows
      {std::string(18, '\n'), {}, 389},  // three rows
      {"反馈类型", {"应用运行错误", "其他问题", "意见与建议"}, 223.5},
      {std::nullopt, {"Only"}, 108},
  };
  // Each case runs on two screen heights. The sheet is pinned to the bottom, e.g. y = 568 − 284 =
  // 284.
  for (double screenHeight : {568.0, 480.0}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(screenHeight) + " " + c.title.value_or("(no title)"));
      auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 320, screenHeight));
      auto sheet = ui::ActionSheet::make(c.title, {}, "取消", std::nullopt, c.others);
      EXPECT_EQ(sheet->sheetHeight(), c.height);
      // A missing title counts as zero breaks, which gives a zero-height grid and skips the grid
      // checks.
      const auto breaks = c.title ? std::count(c.title->begin(), c.title->end(), '\n') : 0;
      // 105 points per six breaks: 12 breaks give a grid 210 high, 18 breaks give 315, starting 10
      // below the sheet's top.
      auto grid = ui::make<ui::View>(ui::Rect(0, 10, 320, 105.0 * static_cast<double>(breaks) / 6));
      sheet->addSubview(grid);
      sheet->showInView(*root);
      EXPECT_EQ(sheet->frame(), ui::Rect(0, screenHeight - c.height, 320, c.height));
      EXPECT_EQ(root->hitTest(ui::Point(10, 10)), sheet) << "the dimmed screen under the bar";
      if (breaks > 0) {
        // Passing nullptr converts to window coordinates. On the 568 screen with 12 breaks, the
        // sheet starts at 284 and the grid spans 294–504. That is exactly the limit 568 − 64 left
        // for the cancel button and its margins.
        const ui::Rect inWindow = grid->convertRectTo(grid->bounds(), nullptr);
        EXPECT_GE(inWindow.minY(), 64);
        EXPECT_LE(inWindow.maxY(), sheet->frame().maxY() - 10 - 44 - 10) << "above the button";
      }
      // Cancelling removes the sheet before the next case reuses a new root.
      sheet->tapButton("取消");
    }
  }
  // A sheet taller than the view it is shown in fills it.
  auto small = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 200));
  auto tall = ui::ActionSheet::make(std::string(18, '\n'), {}, "取消", std::nullopt);
  tall->showInView(*small);
  // The 389-point sheet exceeds the 200-point view, so its frame is clamped to the whole view at y
  // 0.
  EXPECT_EQ(tall->frame(), ui::Rect(0, 0, 320, 200));
  tall->tapButton("取消");
}

// The HUD reports being hidden only after its delay and fade have both passed, and it reports once
// per hide. A new show cancels a pending delayed hide.
TEST_F(OverlaysTest, HudHidesOnTheClockAndReportsOnce) {
  struct Watcher : ui::ProgressHUDDelegate {
    int hidden = 0;
    void hudWasHidden(ui::ProgressHUD&) override { ++hidden; }
  };
  auto watcher = std::make_shared<Watcher>();
  auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 568));
  auto hud = ui::ProgressHUD::make(*root);
  root->addSubview(hud);
  hud->setDelegate(watcher);
  // Because of this, the HUD leaves its superview on hide, and the test must add it back before
  // showing it again.
  hud->setRemoveFromSuperViewOnHide(true);
  hud->setLabelText("加载中");
  hud->show(true);
  EXPECT_EQ(hud->renderLine(), "[HUD spinner] 加载中");
  EXPECT_EQ(root->hitTest(ui::Point(100, 100)), hud);  // it takes the touches beneath it

  hud->setCustomView(std::make_shared<ui::ImageView>(ui::Image::named("37x-Checkmark.png")));
  hud->setMode(ui::HUDMode::CustomView);
  hud->setDetailsLabelText("请稍后再试");
  EXPECT_EQ(hud->renderLine(), "[HUD image 37x-Checkmark] 加载中 / 请稍后再试");

  // A 2-second delay and then the fade. After 2.0 the delegate has not heard yet, and after 2.3 it
  // has.
  hud->hide(true, 2.0);
  loop().fastForwardBy(2.0);
  EXPECT_EQ(watcher->hidden, 0);  // fading
  loop().fastForwardBy(0.3);
  EXPECT_EQ(watcher->hidden, 1);
  EXPECT_EQ(hud->superview(), nullptr);
  hud->hide(true);  // already hidden: nothing more
  loop().fastForwardBy(1);
  EXPECT_EQ(watcher->hidden, 1);

  // Showing again cancels a pending hide.
  root->addSubview(hud);
  hud->show(true);
  hud->hide(true, 1.0);
  hud->show(true);
  loop().fastForwardBy(5);
  EXPECT_TRUE(hud->isShowing());
  // An unanimated hide reports at once, with no loop turn needed.
  hud->hide(false);
  EXPECT_EQ(watcher->hidden, 2);
}

// Animation blocks apply their changes inside animate, but completions only run from the loop.
// Their times are delay plus duration.
TEST_F(OverlaysTest, AnimationChangesAtOnceAndCompletesOnTheClock) {
  auto v = std::make_shared<ui::View>(ui::Rect(0, 0, 10, 10));
  std::vector<double> finishedAt;
  ui::animate(
      1.0, [&] { v->setAlpha(0); },
      [&](bool finished) {
        EXPECT_TRUE(finished);
        finishedAt.push_back(loop().now());
      });
  // Delay 0.1 plus duration 0.2 means this completion runs at start + 0.3.
  ui::animate(
      0.2, 0.1, ui::AnimationOptionCurveEaseOut, [] {}, [&](bool) { finishedAt.push_back(loop().now()); });
  ui::animate(
      0, [] {}, [&](bool) { finishedAt.push_back(loop().now()); });
  EXPECT_EQ(v->alpha(), 0);
  EXPECT_TRUE(finishedAt.empty());  // never inside the call
  EXPECT_EQ(ui::animationsInFlight(), 3);
  double start = loop().now();
  loop().fastForwardBy(1.0);
  ASSERT_EQ(finishedAt.size(), 3u);
  // finishedAt is in completion order. The zero-duration animation finishes first, at start but
  // not inside its call, then the one at 0.3, then the 1.0 one.
  EXPECT_DOUBLE_EQ(finishedAt[0], start);
  EXPECT_NEAR(finishedAt[1], start + 0.3, 1e-9);
  EXPECT_NEAR(finishedAt[2], start + 1.0, 1e-9);
  EXPECT_EQ(ui::animationsInFlight(), 0);
}

TEST_F(OverlaysTest, ImageCacheStoresUnderDigestNamesAndRefusesHostileURLs) {
  auto& cache = ui::ImageCache::shared();
  const std::string url = "http://img.example.com/../../etc/passwd?x=/a b";
  // The file name is a 32-character lowercase hex digest, so the dots, slashes and spaces in the
  // URL cannot reach the path.
  auto path = cache.pathForURL(url);
  EXPECT_EQ(path.parent_path(), base::Files::cachesDir() / "images");
  EXPECT_EQ(path.filename().string().size(), 32u);
  EXPECT_EQ(path.filename().string().find_first_not_of("0123456789abcdef"), std::string::npos);

  // Each address is refused before the transport is reached. The error callback still comes
  // through the loop, so it is only seen after runUntilIdle.
  for (const std::string bad : {"", "file:///etc/passwd", "javascript:x", "http://a b/c", "http:///x", "ftp://h/x"}) {
    std::string error;
    bool called = false;
    cache.downloadImage(bad, false, {}, [&](std::optional<ui::Image> img, const std::string& e) {
      called = true;
      EXPECT_FALSE(img);
      error = e;
    });
    loop().runUntilIdle();
    EXPECT_TRUE(called) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  EXPECT_TRUE(fake->requests.empty());

  auto iv = std::make_shared<ui::ImageView>();
  const std::string good = "https://img.example.com/banner.png";
  // The placeholder is set synchronously, and the downloaded image replaces it once the loop runs.
  ui::setImageWithURL(*iv, good, ui::Image::named("popularize"));
  EXPECT_EQ(iv->image()->name(), "popularize");
  loop().runUntilIdle();
  ASSERT_TRUE(iv->image());
  EXPECT_EQ(iv->image()->url(), good);
  EXPECT_TRUE(cache.diskImageExists(good));
  EXPECT_EQ(cache.diskCount(), 1u);
  EXPECT_EQ(cache.diskSize(), 7u);
  EXPECT_EQ(cache.memoryCount(), 1u);

  cache.clearMemory();
  EXPECT_EQ(cache.memoryCount(), 0u);
  std::optional<ui::Image> fromDisk;
  // The disk lookup is asynchronous too, so fromDisk is only checked after the loop runs.
  cache.queryDiskCache(good, [&](std::optional<ui::Image> img) { fromDisk = img; });
  loop().runUntilIdle();
  EXPECT_TRUE(fromDisk);
  cache.clearDisk();
  EXPECT_FALSE(cache.diskImageExists(good));
  EXPECT_EQ(cache.diskCount(), 0u);

  // A failed transfer keeps the placeholder and leaves no file behind.
  fake->answer.status = 404;
  // With the 404 answer, the placeholder stays and no file is counted on disk.
  ui::setImageWithURL(*iv, "https://img.example.com/missing.png", ui::Image::named("ph"));
  loop().runUntilIdle();
  EXPECT_EQ(iv->image()->name(), "ph");
  EXPECT_EQ(cache.diskCount(), 0u);
}

// A load replaced on the same image view never reports back, even when it ends after
// the newer one: a slow ad image must not land on the question shown after it.
TEST_F(OverlaysTest, ImageViewHearsOnlyFromItsLatestLoad) {
  // Two loads on one view. Only the latest may report, even when the earlier one is answered after
  // it.
  auto held = std::make_shared<HeldTransport>();
  net::setTransport(held);
  auto iv = std::make_shared<ui::ImageView>();
  std::vector<std::string> heard;
  // As the quiz does: the completion itself puts what arrived into the view.
  auto load = [&](std::optional<std::string> url, const std::string& tag) {
    ui::setImageWithURL(*iv, url, ui::Image::named("placeholder"),
                        [&heard, iv, tag](std::optional<ui::Image> img, const std::string& error) {
                          heard.push_back(tag + (img ? ":image" : ":" + error));
                          iv->setImage(img);
                        });
  };
  const std::string slow = "https://img.example.com/q1.png", fast = "https://img.example.com/q2.png";
  load(slow, "q1");
  load(fast, "q2");
  ASSERT_EQ(held->held.size(), 2u);
  // Indexes follow the order of sending: 0 is q1 and 1 is q2.
  held->answer(1, 200);
  loop().runUntilIdle();
  held->answer(0, 200);  // the first question's image comes late
  loop().runUntilIdle();
  ASSERT_TRUE(iv->image());
  EXPECT_EQ(iv->image()->url(), fast);
  EXPECT_EQ(heard, std::vector<std::string>{"q2:image"});
  // Replacing q1 left its transfer with no waiter, so its handle was dropped.
  EXPECT_TRUE(held->cancelled(0));  // no one else waited for it: the transfer was dropped

  // No URL (a question without an image): the pending load goes and nothing is shown.
  load("https://img.example.com/q3.png", "q3");
  // A null URL cancels the pending q3 load. Its completion then reports "no image URL" with no
  // request sent.
  ui::setImageWithURL(*iv, std::nullopt, std::nullopt, [&](std::optional<ui::Image> img, const std::string& error) {
    heard.push_back(std::string("none:") + (img ? "image" : error));
  });
  EXPECT_FALSE(iv->image());
  held->answer(2, 200);
  loop().runUntilIdle();
  EXPECT_FALSE(iv->image());
  EXPECT_TRUE(held->cancelled(2));
  EXPECT_EQ(heard, (std::vector<std::string>{"q2:image", "none:no image URL"}));
  // Nothing was sent for the absent URL.
  EXPECT_EQ(held->held.size(), 3u);
}

// One transfer per URL in flight, whoever waits for it: table rows, the carousel's copies.
TEST_F(OverlaysTest, WaitersForOneURLShareOneDownload) {
  auto held = std::make_shared<HeldTransport>();
  net::setTransport(held);
  auto& cache = ui::ImageCache::shared();
  const std::string url = "https://img.example.com/icon.png", other = "https://img.example.com/other.png";
  struct Case {
    const char* name;
    int status;
    std::vector<bool> cancel;  // per waiter
  } cases[] = {
      {"all succeed", 200, {false, false, false}},
      {"failure reaches every waiter", 404, {false, false, false}},
      {"one cancelled, the others still served", 200, {false, true, false}},
      {"all cancelled stops the transfer", 200, {true, true, true}},
  };
  // Each case issues three waiters for one URL, expects exactly one request, then cancels the
  // waiters the case names.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // reset clears the cache's state between cases, so the single request is always index 0.
    cache.reset();
    cache.clearDisk();
    held->held.clear();
    std::vector<std::string> heard;
    std::vector<ui::ImageCache::LoadToken> tokens;
    for (std::size_t i = 0; i < c.cancel.size(); ++i)
      tokens.push_back(
          cache.downloadImage(url, i == 1, {}, [&heard, i](std::optional<ui::Image> img, const std::string& e) {
            heard.push_back(std::to_string(i) + (img ? ":image" : ":fail " + e));
          }));
    ASSERT_EQ(held->held.size(), 1u);
    EXPECT_EQ(cache.downloadsInFlight(), 1u);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < c.cancel.size(); ++i) {
      if (c.cancel[i])
        cache.cancel(tokens[i]);
      else
        expected.push_back(std::to_string(i) + (c.status == 200 ? ":image" : ":fail HTTP status 404"));
    }
    const bool allCancelled = expected.empty();
    // Checked before answering: the transfer is dropped as soon as the last waiter cancels, and
    // not while any remains.
    EXPECT_EQ(held->cancelled(0), allCancelled);
    held->answer(0, c.status);
    loop().runUntilIdle();
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(cache.downloadsInFlight(), 0u);
    // The answer writes the request's save file even when all waiters cancelled, yet the URL must
    // not count as cached in that case.
    EXPECT_EQ(cache.diskImageExists(url), c.status == 200 && !allCancelled);
  }

  // Image views: the rows showing one icon share its download; a row given another URL
  // meanwhile hears nothing of the first.
  cache.reset();
  cache.clearDisk();
  held->held.clear();
  std::vector<std::shared_ptr<ui::ImageView>> rows;
  std::vector<std::string> heard;
  // Three rows ask for one URL, so there is one request. Row 1 is then given another URL, so there
  // is a second request, and row 1 hears nothing of the first.
  for (int i = 0; i < 3; ++i) {
    rows.push_back(std::make_shared<ui::ImageView>());
    ui::setImageWithURL(*rows.back(), url, std::nullopt, [&heard, i](std::optional<ui::Image> img, const std::string&) {
      heard.push_back(std::to_string(i) + (img ? " " + img->url() : " none"));
    });
  }
  ui::setImageWithURL(*rows[1], other, std::nullopt, [&heard](std::optional<ui::Image> img, const std::string&) {
    heard.push_back("1 " + (img ? img->url() : std::string("none")));
  });
  ASSERT_EQ(held->held.size(), 2u);
  EXPECT_EQ(net::urlOf(held->held[0].request), url);
  held->answer(0, 200);
  loop().runUntilIdle();
  EXPECT_EQ(heard, (std::vector<std::string>{"0 " + url, "2 " + url}));
  EXPECT_FALSE(rows[1]->image());
  held->answer(1, 200);
  loop().runUntilIdle();
  EXPECT_EQ(heard.back(), "1 " + other);
  EXPECT_EQ(rows[0]->image()->url(), url);
  EXPECT_EQ(rows[1]->image()->url(), other);
  EXPECT_EQ(rows[2]->image()->url(), url);
}

// A few transfers at a time; the other URLs wait in the order first asked for. A waiting URL
// that no one wants any more (its waiters cancelled, or their image views gone) is never sent.
TEST_F(OverlaysTest, ImageDownloadsRunAFewAtATimeAndUnwantedOnesNeverStart) {
  auto held = std::make_shared<HeldTransport>();
  net::setTransport(held);
  auto& cache = ui::ImageCache::shared();
  // With ten distinct URLs the checks below need 10 − kMax = 4 queued, so kMax is 6 here.
  constexpr std::size_t kMax = ui::ImageCache::kMaxDownloads;
  auto url = [](int i) { return "https://img.example.com/" + std::to_string(i) + ".png"; };
  auto sentURLs = [&held] {
    std::vector<std::string> out;
    for (const auto& h : held->held) out.push_back(net::urlOf(h.request));
    return out;
  };
  std::vector<std::string> heard;
  auto load = [&](int i) {
    return cache.downloadImage(url(i), false, {}, [&heard, i](std::optional<ui::Image> img, const std::string& e) {
      heard.push_back(std::to_string(i) + (img ? ":image" : ":" + e));
    });
  };

  std::vector<ui::ImageCache::LoadToken> tokens;
  for (int i = 0; i < 10; ++i) tokens.push_back(load(i));
  // A second waiter on the queued URL 8 adds no request, which is why "8:image" is heard twice.
  load(8);  // joins the waiting URL
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < kMax; ++i) expected.push_back(url(static_cast<int>(i)));
  EXPECT_EQ(sentURLs(), expected);
  EXPECT_EQ(cache.downloadsInFlight(), kMax);
  EXPECT_EQ(cache.downloadsQueued(), 4u);

  // URL 9's only waiter leaves the queue, so it is never sent.
  cache.cancel(tokens[9]);  // waiting, no one else wants it: never sent
  held->answer(0, 200);     // a finished transfer makes room for the next, success or not
  held->answer(1, 404);
  loop().runUntilIdle();
  // Cancelling the only waiter of running URL 2 drops its handle. Together with the two answered
  // slots, this sends URLs 6, 7 and 8 in the order first asked.
  cache.cancel(tokens[2]);  // a running transfer given up also makes room
  EXPECT_TRUE(held->cancelled(2));
  expected.insert(expected.end(), {url(6), url(7), url(8)});
  EXPECT_EQ(sentURLs(), expected);
  EXPECT_EQ(cache.downloadsQueued(), 0u);
  // Indexes 3–8 are URLs 3, 4, 5 and then 6, 7, 8. Index 2 stays unanswered because it was
  // cancelled.
  for (std::size_t i = 3; i < held->held.size(); ++i) held->answer(i, 200);
  loop().runUntilIdle();
  EXPECT_EQ(sentURLs().size(), 9u) << "the cancelled waiting URL was never sent";
  EXPECT_EQ(heard, (std::vector<std::string>{"0:image", "1:HTTP status 404", "3:image", "4:image", "5:image", "6:image",
                                             "7:image", "8:image", "8:image"}));

  // Image views: the slots are taken, so each view's load waits.
  cache.reset();
  cache.clearDisk();
  held->held.clear();
  // Fills every slot, so the view loads below must queue.
  for (int i = 0; i < static_cast<int>(kMax); ++i) load(100 + i);
  auto replaced = std::make_shared<ui::ImageView>();
  auto gone = std::make_shared<ui::ImageView>();
  auto left = std::make_shared<ui::ImageView>(), stays = std::make_shared<ui::ImageView>();
  ui::setImageWithURL(*replaced, url(200));
  // Retargeting the view while 200 still waits removes 200 from the queue.
  ui::setImageWithURL(*replaced, url(201));  // the latest URL of a view wins: 200 is not wanted
  ui::setImageWithURL(*gone, url(202));
  ui::setImageWithURL(*left, url(203));
  ui::setImageWithURL(*stays, url(203));
  // 202 loses its only view and is never sent. 203 is still wanted by stays, so it is sent once.
  gone.reset();
  left.reset();
  for (std::size_t i = 0; i < kMax; ++i) held->answer(i, 200);
  loop().runUntilIdle();
  const std::vector<std::string> sent = sentURLs();
  // Once the first slots are answered, only 201 and 203 go out, in the order first asked.
  EXPECT_EQ(std::vector<std::string>(sent.begin() + kMax, sent.end()), (std::vector<std::string>{url(201), url(203)}));
  held->answer(kMax, 200);
  held->answer(kMax + 1, 200);
  loop().runUntilIdle();
  EXPECT_EQ(replaced->image()->url(), url(201));
  EXPECT_EQ(stays->image()->url(), url(203));
  EXPECT_EQ(cache.downloadsInFlight() + cache.downloadsQueued(), 0u);
}

// The page text keeps the decoded title and the visible body text. Style and script content is
// dropped and runs of spaces collapse to one.
TEST_F(OverlaysTest, WebViewKeepsTitleAndVisibleTextAndReportsFailures) {
  struct Events : ui::WebViewDelegate {
    std::vector<std::string> got;
    void webViewDidStartLoad(ui::WebView&) override { got.push_back("start"); }
    void webViewDidFinishLoad(ui::WebView&) override { got.push_back("finish"); }
    void didFailLoadWithError(ui::WebView&, const std::string&) override { got.push_back("fail"); }
  };
  auto events = std::make_shared<Events>();
  auto web = std::make_shared<ui::WebView>(ui::Rect(0, 0, 320, 504));
  web->setDelegate(events);
  fake->answer.body =
      "<html><head><title>汇总 &amp; 记录</title><style>p{}</style></head>"
      "<body><p>拓币:  <b>120</b></p><script>var x=1;</script></body></html>";
  web->loadRequest("http://svc.example.com/gather.action?uid=1");
  // Still loading after the call, because FakeTransport answers only from the loop.
  EXPECT_TRUE(web->isLoading());
  loop().runUntilIdle();
  EXPECT_STREQ(net::methodOf(fake->requests.at(0)), "GET");
  EXPECT_EQ(web->pageTitle(), "汇总 & 记录");
  EXPECT_EQ(web->pageText(), "拓币: 120");
  EXPECT_EQ(web->renderLine(), "[web] 汇总 & 记录 | 拓币: 120");

  fake->answer.status = 500;
  web->reload();
  loop().runUntilIdle();
  // The javascript address still reports start and then fail, but no request is made.
  web->loadRequest("javascript:alert(1)");
  loop().runUntilIdle();
  // The initial load and the reload.
  EXPECT_EQ(fake->requests.size(), 2u);  // the hostile address is never sent
  EXPECT_EQ(events->got, (std::vector<std::string>{"start", "finish", "start", "fail", "start", "fail"}));
}

TEST_F(OverlaysTest, ScreenRenderingShowsBarContentHudAndAlert) {
  auto window = ui::Window::make();
  auto home = std::make_shared<ui::ViewController>();
  home->setTitle("沐岚");
  home->navigationItem().rightBarButtonItem =
      ui::BarButtonItem::withCustomView(std::make_shared<ui::ImageView>(ui::Image::named("more")));
  auto nav = ui::NavigationController::make(home);
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  // Status bar style and the network indicator become the first rendered line.
  ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::LightContent);
  ui::Application::shared().setNetworkActivityIndicatorVisible(true);
  auto banner = std::make_shared<ui::ImageView>(ui::Image::named("popularize"));
  banner->setFrame(ui::Rect(0, 64, 320, 150));
  home->view()->addSubview(banner);
  auto hud = ui::ProgressHUD::make(*home->view());
  home->view()->addSubview(hud);
  hud->setLabelText("稍等");
  hud->show(true);
  // A single button gets index 0 in the rendered alert.
  ui::showAlert("不能提交", "账号不能为空", "确定");
  // Lines run from the status bar, through the nav bar (with "-" for an empty left item), the
  // content and the HUD, to the alert on top.
  EXPECT_EQ(ui::renderScreen(*window),
            "[status bar light] [network]\n"
            "[nav] - | 沐岚 | [image more]\n"
            "[image popularize]\n"
            "[HUD spinner] 稍等\n"
            "[alert] 不能提交 / 账号不能为空 [0: 确定]\n");
}

}  // namespace
