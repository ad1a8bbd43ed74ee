// The favourites screen: the list request, the grid, enlarging and deleting.

#include "account/my_favorite_view_ctrl.h"

#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "platform/base/log.h"
#include "platform/ui/activity_indicator.h"
#include "tests/account/favfeed_fixture.h"

namespace {

// Only init() makes the screen (and sends its list request).
static_assert(!std::is_default_constructible_v<MyFavoriteViewCtrl>);

using favfeedtest::FavFeedTest;
using service::Script;

class FavoriteTest : public FavFeedTest {
 protected:
  void open() {
    screen_ = MyFavoriteViewCtrl::init();
    show(screen_);
  }
  std::shared_ptr<ui::ProgressHUD> hud() { return screen_->HUD(); }
  bool hudShowing() { return hud() && hud()->isShowing(); }
  std::shared_ptr<MyFavoriteCell> cell(int row) {
    screen_->collectionView()->layoutIfNeeded();
    return std::dynamic_pointer_cast<MyFavoriteCell>(
        screen_->collectionView()->cellForItemAtIndexPath(ui::IndexPath(0, row)));
  }
  std::vector<std::int64_t> ids() {
    std::vector<std::int64_t> out;
    for (const auto& e : screen_->adArray()) out.push_back(base::integerValue(e["id"]));
    return out;
  }
  // Taps the delete button of `row` and answers the question with `button`.
  void deleteRow(int row, const std::string& button) {
    ASSERT_EQ(ui::tapView(*cell(row)->deleteBut), ui::TapResult::Control);
    auto alert = ui::AlertQueue::shared().current();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title().value_or(""), "删除收藏广告");
    EXPECT_FALSE(alert->message());
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"取消", "确定"}));
    ASSERT_TRUE(ui::AlertQueue::shared().tapButton(button));
  }

  std::shared_ptr<MyFavoriteViewCtrl> screen_;
};

TEST_F(FavoriteTest, ListRequestFillsTheGridInOneRow) {
  Tool::SaveUID(base::Json(favfeedtest::kUid));
  open();
  // Sent at creation; the title is back to "我的收藏" while the answer is awaited.
  EXPECT_EQ(screen_->title(), "我的收藏");
  EXPECT_TRUE(screen_->hidesBottomBarWhenPushed);
  EXPECT_TRUE(screen_->view()->backgroundColor() == ui::Color::white());
  EXPECT_TRUE(hudShowing());
  EXPECT_EQ(hud()->labelText(), "");
  loop().runUntilIdle();

  auto sent = front_->requestsTo("viewfavorite.action");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].signChecked && sent[0].signValid);
  EXPECT_EQ(sent[0].field("uid"), favfeedtest::kUid);
  EXPECT_EQ(sent[0].field("deviceId"), coretest::kIdfa);
  EXPECT_TRUE(sent[0].has("tstamp"));

  EXPECT_EQ(ids(), (std::vector<std::int64_t>{31, 32, 33}));
  ASSERT_EQ(screen_->collectionView()->numberOfItemsInSection(0), 3);
  // 96-point items with 5-point side insets: all three in the first row of a 320-point screen.
  double y = screen_->collectionView()->frameForItemAtIndexPath(ui::IndexPath(0, 0)).y();
  for (int i = 0; i < 3; ++i) {
    auto f = screen_->collectionView()->frameForItemAtIndexPath(ui::IndexPath(0, i));
    EXPECT_EQ(f.y(), y);
    EXPECT_EQ(f.size, ui::Size(96, 190));
  }
  EXPECT_EQ(screen_->collectionView()->frameForItemAtIndexPath(ui::IndexPath(0, 0)).x(), 5);
  auto c = cell(0);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->image->frame(), ui::Rect(0, 5, 96, 155));
  EXPECT_EQ(c->deleteBut->frame(), ui::Rect(0, 160, 96, 25));
  EXPECT_EQ(c->deleteBut->currentTitle().value_or(""), "删除收藏");
  EXPECT_EQ(c->adModel()->idNumValue(), 31);

  // The HUD goes 1.5 s after the answer.
  loop().fastForwardBy(1.4);
  EXPECT_TRUE(hudShowing());
  loop().fastForwardBy(2.0);
  EXPECT_FALSE(hud());
  // Fetched once per screen.
  EXPECT_EQ(front_->requestsTo("viewfavorite.action").size(), 1u);
}

TEST_F(FavoriteTest, ListAnswersThatFillNothing) {
  struct Case {
    const char* name;
    Script script;
    std::string errorLabel;  // empty: no error HUD
    bool hudStays;
  };
  const Case cases[] = {
      {"errMsg", Script::json({{"errMsg", "请先登录"}, {"ad", {{{"id", 1}}}}}), "请先登录", false},
      {"no list", Script::json({{"errMsg", ""}}), "", false},
      {"list of wrong type", Script::json({{"errMsg", nullptr}, {"ad", "x"}}), "", false},
      {"not JSON", Script::raw(200, "text/html", "<html>"), "", true},
      {"transfer fails", Script::fail("offline"), "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    front_->scriptOnce("viewfavorite.action", c.script);
    open();
    loop().runUntilIdle();
    EXPECT_TRUE(screen_->adArray().empty());
    EXPECT_EQ(screen_->collectionView()->numberOfItemsInSection(0), 0);
    ASSERT_TRUE(hudShowing());
    if (!c.errorLabel.empty()) {
      EXPECT_EQ(hud()->mode(), ui::HUDMode::CustomView);
      EXPECT_EQ(hud()->labelText(), c.errorLabel);
    }
    loop().fastForwardBy(10.0);
    EXPECT_EQ(hudShowing(), c.hudStays);
    screen_.reset();
    window_.reset();
  }
  // No retry after a failure.
  EXPECT_EQ(front_->requestsTo("viewfavorite.action").size(), 5u);
}

// An "ad" list keeps its first 10,000 entries, whatever its length; the rest is logged and
// dropped, and the screen goes on with what it kept.
TEST_F(FavoriteTest, AFavouritesListKeepsItsFirst10000Entries) {
  Tool::SaveUID(base::Json(favfeedtest::kUid));
  const struct {
    int entries;
    const char* dropped;  // the log line; null: none
  } cases[] = {
      {10000, nullptr},
      {10001, "COLLECTED_LIST_URL - 1 favourites beyond the first 10000 are not kept"},
      {1000000, "COLLECTED_LIST_URL - 990000 favourites beyond the first 10000 are not kept"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    // The first entries have ids 1, 2, ...; past the bound, empty dictionaries (a small text).
    std::string text = R"({"errMsg":"","ad":[)";
    for (int i = 1; i <= c.entries; ++i) {
      if (i > 1) text += ',';
      text += i <= 10001 ? R"({"id":)" + std::to_string(i) + "}" : "{}";
    }
    text += "]}";
    front_->scriptOnce("viewfavorite.action", Script::raw(200, "application/json", std::move(text)));
    base::LogCapture log;
    open();
    loop().fastForwardBy(2.0);
    ASSERT_EQ(screen_->adArray().size(), 10000u);
    EXPECT_EQ(base::integerValue(screen_->adArray().back()["id"]), 10000);
    EXPECT_EQ(screen_->collectionView()->numberOfItemsInSection(0), 10000);
    EXPECT_EQ(log.contains("beyond the first"), c.dropped != nullptr);
    if (c.dropped) {
      EXPECT_TRUE(log.contains(c.dropped));
    }

    deleteRow(0, "确定");
    loop().runUntilIdle();
    auto sent = front_->lastRequest("delfavorite.action");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->field("aid"), "1");
    screen_.reset();
    window_.reset();
    front_->service().clearRequests();
  }
}

TEST_F(FavoriteTest, NoStoredUserStillSendsWithEmptyUid) {
  open();
  loop().runUntilIdle();
  auto sent = front_->lastRequest("viewfavorite.action");
  ASSERT_TRUE(sent);
  EXPECT_TRUE(sent->has("uid"));
  EXPECT_EQ(sent->field("uid"), "");
  EXPECT_TRUE(sent->signValid);
  EXPECT_EQ(hud()->labelText(), "用户不存在");
}

TEST_F(FavoriteTest, DeletingAsksThenRemovesTheEntry) {
  Tool::SaveUID(base::Json(favfeedtest::kUid));
  open();
  loop().fastForwardBy(2.0);

  deleteRow(1, "取消");
  loop().runUntilIdle();
  EXPECT_TRUE(front_->requestsTo("delfavorite.action").empty());

  deleteRow(1, "确定");
  EXPECT_EQ(screen_->deleteIndex(), 1);
  EXPECT_FALSE(hud());  // no HUD while the deletion runs
  loop().runUntilIdle();
  auto sent = front_->requestsTo("delfavorite.action");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("aid"), "32");
  EXPECT_TRUE(sent[0].signChecked && sent[0].signValid);
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{31, 33}));
  EXPECT_EQ(screen_->collectionView()->numberOfItemsInSection(0), 2);
  ASSERT_TRUE(hudShowing());
  EXPECT_EQ(hud()->labelText(), "删除成功");
  loop().fastForwardBy(2.5);
  EXPECT_FALSE(hud());

  // Down to the last entry, then an empty grid (the HUD takes touches while it shows).
  deleteRow(0, "确定");
  loop().fastForwardBy(2.5);
  deleteRow(0, "确定");
  loop().runUntilIdle();
  EXPECT_TRUE(screen_->adArray().empty());
  EXPECT_EQ(screen_->collectionView()->numberOfItemsInSection(0), 0);
  EXPECT_EQ(hud()->labelText(), "删除成功");
  EXPECT_TRUE(service_->state()["favorites"][favfeedtest::kUid].empty());
}

// The deletion question takes every touch until it is answered: a second delete button behind
// it asks nothing and chooses nothing, so "确定" deletes the entry chosen first, and only it.
TEST_F(FavoriteTest, TheDeletionQuestionHoldsTheGridBehindIt) {
  Tool::SaveUID(base::Json(favfeedtest::kUid));
  open();
  loop().fastForwardBy(2.0);

  ASSERT_EQ(ui::tapView(*cell(0)->deleteBut), ui::TapResult::Control);
  EXPECT_EQ(ui::tapView(*cell(2)->deleteBut), ui::TapResult::Held);
  EXPECT_EQ(ui::AlertQueue::shared().history().size(), 1u);
  EXPECT_EQ(screen_->deleteIndex(), 0);
  ASSERT_TRUE(ui::AlertQueue::shared().tapButton("确定"));
  loop().runUntilIdle();
  EXPECT_FALSE(ui::AlertQueue::shared().current());
  auto sent = front_->requestsTo("delfavorite.action");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("aid"), "31");
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{32, 33}));
}

TEST_F(FavoriteTest, FailedDeletionKeepsTheEntry) {
  Tool::SaveUID(base::Json(favfeedtest::kUid));
  open();
  loop().fastForwardBy(2.0);

  front_->scriptOnce("delfavorite.action", Script::json({{"errMsg", "收藏不存在"}}));
  deleteRow(0, "确定");
  loop().runUntilIdle();
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{31, 32, 33}));
  ASSERT_TRUE(hudShowing());
  EXPECT_EQ(hud()->labelText(), "收藏不存在");
  loop().fastForwardBy(2.5);
  EXPECT_FALSE(hud());

  front_->scriptOnce("delfavorite.action", Script::fail("offline"));
  deleteRow(0, "确定");
  loop().runUntilIdle();
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{31, 32, 33}));
  EXPECT_FALSE(hud());
}

// Two deletions confirmed before the first answer, and one asked while an answer shifts the
// rows: each answer removes the entry it deleted, never its neighbour.
TEST_F(FavoriteTest, OverlappingDeletionsRemoveTheirOwnEntries) {
  Tool::SaveUID(base::Json(favfeedtest::kUid));
  service_->state()["favorites"][favfeedtest::kUid].push_back({{"id", 34}, {"img", "dl/fav34.png"}});
  open();
  loop().fastForwardBy(2.0);

  front_->scriptOnce("delfavorite.action", Script::serve(1.0));
  front_->scriptOnce("delfavorite.action", Script::serve(0.5));
  deleteRow(0, "确定");
  deleteRow(2, "确定");
  loop().fastForwardBy(0.6);  // the second answer comes first
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{31, 32, 34}));
  loop().fastForwardBy(0.5);
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{32, 34}));
  loop().fastForwardBy(2.5);

  // Row 1 (id 34) is chosen while the deletion of row 0 runs; its answer shifts the rows
  // before "确定".
  front_->scriptOnce("delfavorite.action", Script::serve(1.0));
  deleteRow(0, "确定");
  ASSERT_EQ(ui::tapView(*cell(1)->deleteBut), ui::TapResult::Control);
  loop().fastForwardBy(1.1);
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{34}));
  ASSERT_TRUE(ui::AlertQueue::shared().tapButton("确定"));
  loop().runUntilIdle();
  auto sent = front_->requestsTo("delfavorite.action");
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[3].field("aid"), "34");
  EXPECT_TRUE(screen_->adArray().empty());
}

// Both requests' handlers keep the screen until they have run: an answer that arrives after
// the user popped the screen still lands in its list, and nothing keeps the screen afterwards.
TEST_F(FavoriteTest, AnswersArrivingAfterThePopAreHandledByTheScreen) {
  Tool::SaveUID(base::Json(favfeedtest::kUid));
  struct Case {
    const char* name;
    const char* endpoint;  // the request whose answer comes after the pop
    Script script;
    std::vector<std::int64_t> ids;  // the list once that answer was handled
  };
  const Case cases[] = {
      {"list answer", "viewfavorite.action", Script::serve(1.0), {31, 32, 33}},
      {"list transfer fails", "viewfavorite.action", Script::fail("offline", 1.0), {}},
      {"delete answer", "delfavorite.action", Script::serve(1.0), {31, 33}},
      {"delete transfer fails", "delfavorite.action", Script::fail("offline", 1.0), {31, 32, 33}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool deleting = std::string(c.endpoint) == "delfavorite.action";
    service_->state()["favorites"] = favfeedtest::fixture()["favorites"];
    auto nav = BaseNavCtrl::make(std::make_shared<ui::ViewController>());
    window_ = ui::Window::make();
    window_->setRootViewController(nav);
    window_->makeKeyAndVisible();
    if (!deleting) front_->scriptOnce(c.endpoint, c.script);
    screen_ = MyFavoriteViewCtrl::init();
    nav->pushViewController(screen_, false);
    if (deleting) {
      loop().fastForwardBy(2.0);
      front_->scriptOnce(c.endpoint, c.script);
      deleteRow(1, "确定");
    }
    std::weak_ptr<MyFavoriteViewCtrl> weak = screen_;
    nav->popViewControllerAnimated(false);
    screen_.reset();
    loop().fastForwardBy(0.5);
    EXPECT_FALSE(weak.expired()) << "the pending handler must hold the screen";
    if (weak.expired()) continue;
    screen_ = weak.lock();
    loop().fastForwardBy(1.0);
    EXPECT_EQ(ids(), c.ids);
    screen_.reset();
    loop().fastForwardBy(5.0);
    EXPECT_TRUE(weak.expired());
    window_.reset();
  }
}

// Of each entry the screen keeps the members its ad record reads, as the answer gave them: a
// real entry whole, one with more members without the others, and an entry that is no
// dictionary as it came. The cells' records, the deletion and the list's log line are those of
// the entries as the answer gave them.
TEST_F(FavoriteTest, EachEntryKeepsWhatItsRecordReads) {
  Tool::SaveUID(base::Json(favfeedtest::kUid));
  const base::Json real = {{"adType", 1},
                           {"id", 31},
                           {"status", 0},
                           {"taskIn", 2},
                           {"taskOut", 3},
                           {"answer", "A"},
                           {"img", "dl/fav31.png"},
                           {"options", "a|b"},
                           {"question", "Q"},
                           {"title", "T"},
                           {"endTime", "2014-01-02"},
                           {"startTime", "2014-01-01"},
                           {"url", "http://ad.test/31"},
                           {"hasReward", "1"},
                           {"pageLink", "http://ad.test/p"}};
  base::Json wide = {{"id", 32}, {"img", "dl/fav32.png"}, {"title", "B"}, {"stype", 2}, {"advId", 9}};
  for (int m = 0; m < 20; ++m) wide["m" + std::to_string(m)] = base::Json::array({m});
  const base::Json answer = {{"errMsg", ""}, {"ad", {real, wide, 7, "x"}}};
  front_->scriptOnce("viewfavorite.action", Script::json(answer));
  open();
  loop().fastForwardBy(2.0);

  ASSERT_EQ(screen_->adArray().size(), 4u);
  EXPECT_EQ(screen_->adArray()[0], real);
  EXPECT_EQ(screen_->adArray()[1], (base::Json{{"id", 32}, {"img", "dl/fav32.png"}, {"title", "B"}}));
  // An entry that is no dictionary makes the same empty record as null, and is kept as null.
  EXPECT_EQ(screen_->adArray()[2], nullptr);
  EXPECT_EQ(screen_->adArray()[3], nullptr);
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    const auto shown = cell(row)->adModel();
    ASSERT_TRUE(shown);
    const auto fromAnswer = BaseModel::initWithContent<ADModel>(answer["ad"][static_cast<std::size_t>(row)]);
    for (const auto& property : ADModel::properties()) {
      if (property.member) {
        EXPECT_EQ((*shown).*property.member, (*fromAnswer).*property.member) << property.name;
      }
    }
  }

  base::LogCapture log;
  deleteRow(1, "确定");
  loop().runUntilIdle();
  const auto sent = front_->lastRequest("delfavorite.action");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->field("aid"), "32");
  EXPECT_TRUE(log.contains("array   [" + real.dump() + R"(,null,null] )"));
}

TEST_F(FavoriteTest, TappingAnItemEnlargesItsCurrentImage) {
  Tool::SaveUID(base::Json(favfeedtest::kUid));
  open();
  loop().fastForwardBy(2.0);

  // The images cannot load here (nothing serves them): each cell stays dark grey, its
  // spinner stopped.
  auto c = cell(0);
  EXPECT_FALSE(c->image->image());
  for (const auto& sub : c->image->subviews()) {
    if (auto spinner = std::dynamic_pointer_cast<ui::ActivityIndicatorView>(sub)) {
      EXPECT_FALSE(spinner->isAnimating());
    }
  }

  // Not loaded: the layer shows without an image, over the whole window.
  EXPECT_TRUE(screen_->collectionView()->userSelectItem(ui::IndexPath(0, 0)));
  ASSERT_TRUE(screen_->bigView());
  EXPECT_TRUE(ui::isVisible(*screen_->bigView()));
  EXPECT_EQ(screen_->bigView()->superview(), window_.get());
  EXPECT_EQ(screen_->bigImageView()->frame(), ui::Rect(0, 20, 320, 568));
  EXPECT_FALSE(screen_->bigImageView()->image());
  // A tap anywhere hides it.
  EXPECT_EQ(ui::tap(*window_, ui::Point(160, 300)), ui::TapResult::Gesture);
  EXPECT_FALSE(ui::isVisible(*screen_->bigView()));

  // The same layer again, with what the cell shows now.
  auto layer = screen_->bigView();
  cell(1)->image->setImage(ui::Image::named("loaded"));
  EXPECT_TRUE(screen_->collectionView()->userSelectItem(ui::IndexPath(0, 1)));
  EXPECT_EQ(screen_->bigView(), layer);
  EXPECT_TRUE(ui::isVisible(*layer));
  ASSERT_TRUE(screen_->bigImageView()->image());
  EXPECT_EQ(screen_->bigImageView()->image()->name(), "loaded");

  // The layer goes with the screen instead of covering the window for good.
  window_->setRootViewController(std::make_shared<ui::ViewController>());
  screen_.reset();
  loop().runUntilIdle();
  EXPECT_EQ(layer->superview(), nullptr);
}

TEST_F(FavoriteTest, CellImageFromDiskOrDownloadLogsOnceItIsThere) {
  const std::string url = "http://img.test/fav/ad.png";
  front_->scriptAlways("ad.png", Script::raw(200, "image/png", "PNG-BYTES"));
  base::LogCapture log;
  auto lines = [&log] {
    std::vector<std::string> out;
    for (const auto& l : log.lines()) {
      if (l.find("读") != std::string::npos || l.find("finished2") != std::string::npos) out.push_back(l);
    }
    return out;
  };

  // Downloaded: nothing is logged until the answer, then the image and "读下载" after it.
  auto first = MyFavoriteCell::initWithFrame();
  first->loadImage(url);
  EXPECT_TRUE(lines().empty());
  loop().runUntilIdle();
  EXPECT_EQ(first->image->image(), ui::Image::fromURL(url));
  EXPECT_EQ(lines(), (std::vector<std::string>{"finished2  image2 : " + url, "读下载"}));

  // Now on disk: read from there, "读缓存" once it has been read.
  log.clear();
  auto second = MyFavoriteCell::initWithFrame();
  second->loadImage(url);
  EXPECT_TRUE(lines().empty());
  loop().runUntilIdle();
  EXPECT_EQ(second->image->image(), ui::Image::fromURL(url));
  EXPECT_EQ(lines(), std::vector<std::string>{"读缓存"});
  EXPECT_EQ(front_->requestsTo("ad.png").size(), 1u);

  // A failed download shows no image and still logs both lines.
  log.clear();
  front_->scriptOnce("gone.png", Script::raw(404, "text/plain", "no"));
  auto third = MyFavoriteCell::initWithFrame();
  third->loadImage("http://img.test/gone.png");
  loop().runUntilIdle();
  EXPECT_FALSE(third->image->image());
  EXPECT_EQ(lines(), (std::vector<std::string>{"finished2  image2 : (null)", "读下载"}));
}

}  // namespace

namespace {

// Fixture values of the wrong type read as no favourites; the server keeps answering.
TEST_F(FavoriteTest, ServerToleratesMalformedFavorites) {
  Tool::SaveUID(base::Json(favfeedtest::kUid));
  for (const char* favorites : {R"("x")", R"({"100001": 5})", R"({"100001": [7, null, {"id": "31", "img": 3}]})"}) {
    SCOPED_TRACE(favorites);
    service_->state()["favorites"] = base::Json::parse(favorites);
    open();
    loop().fastForwardBy(2.0);
    const std::size_t expected = std::string(favorites).find("\"id\"") != std::string::npos ? 1u : 0u;
    EXPECT_EQ(screen_->adArray().size(), expected);
    if (expected == 1u) {
      deleteRow(0, "确定");  // "id" given as a text still matches aid 31
      loop().runUntilIdle();
      EXPECT_TRUE(screen_->adArray().empty());
    }
  }
}

}  // namespace
