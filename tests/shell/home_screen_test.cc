// The home screen: carousel, rows, drawers, red-packet popup, location lookup, back-swipe.

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "account/main_exchange_view_ctrl.h"
#include "platform/ui/touch.h"
#include "shell/kvt_cell.h"
#include "shell/red_packet_view.h"
#include "tasks/task_list_view_ctrl.h"
#include "tests/shell/home_fixture.h"
#include "web/base_web_view_ctrl.h"

namespace {

using hometest::HomeTest;
using service::Script;

// Screen width that every expectation here assumes: page frames, offsets and the page control's
// centre are all multiples or halves of it, so offset 1 × kW = 320 is the first real banner.
constexpr double kW = 320;

// Carousel checks read the scroll offset, the current dot and the navigation stack's top after
// each advance of the manual clock.
class CarouselTest : public HomeTest {
 protected:
  // Shows the home screen and lets the banner answer arrive (at 2.0 s).
  void showWithBanners(const base::Json& list) {
    // scriptAlways replaces the fixture's empty default, so later reloads in the same test get
    // this list as well.
    transport_->scriptAlways("adlist.action", Script::json(list));
    showHome();
    // Waiting 2.0 s lets the banner answer arrive before any check, and the banner timer's 10 s
    // schedule counts from that arrival.
    loop().fastForwardBy(2.0);
  }
  double offset() const { return home_->carousel()->contentOffset().x; }
  int page() const { return home_->pageControl()->currentPage(); }
  std::shared_ptr<ui::ViewController> top() const { return nav_->topViewController(); }
};

// Without banners, only the placeholder image sits in the carousel and the page control stays
// detached. The table starts under the 150-point header and is 568 − 64 − 150 = 354 points high.
TEST_F(CarouselTest, BuiltOnFirstAppearance) {
  showHome();
  EXPECT_EQ(home_->headerView()->frame(), ui::Rect(0, 0, kW, 150));
  EXPECT_EQ(home_->carousel()->frame(), ui::Rect(0, 0, kW, 150));
  EXPECT_TRUE(home_->carousel()->isPagingEnabled());
  EXPECT_EQ(home_->placeholder()->image(), ui::Image::named("popularize"));
  EXPECT_EQ(home_->placeholder()->superview(), home_->carousel().get());
  EXPECT_EQ(home_->pageControl()->frame(), ui::Rect(kW / 2 - 30, 125, 60, 30));
  EXPECT_EQ(home_->pageControl()->superview(), nullptr);
  const auto& table = home_->tableView();
  EXPECT_EQ(table->frame(), ui::Rect(0, 150, kW, 568 - 64 - 150));
  EXPECT_EQ(table->style(), ui::TableViewStyle::Grouped);
  EXPECT_EQ(table->rowHeight(), 65);
  EXPECT_EQ(table->separatorColor(), ui::Color::rgb255(6, 75, 77, 1));
  // The table is the last subview, so it is drawn over the header when it later moves up.
  EXPECT_EQ(home_->view()->subviews().back(), table) << "the table lies above the header";
  EXPECT_EQ(home_->view()->backgroundColor(), ui::Color::white());
}

// Three banners give 5 pages. A copy of banner 3 sits at x 0, the real banners (tags 200–202) sit
// at 320, 640 and 960, and a copy of banner 1 sits at 1280. So contentSize is 5 × 320 = 1600 and
// the start offset is 320.
TEST_F(CarouselTest, ThreeBannersWrapAround) {
  showWithBanners(hometest::banners(3));
  const auto& carousel = home_->carousel();
  EXPECT_EQ(home_->placeholder()->superview(), nullptr);
  ASSERT_EQ(carousel->subviews().size(), 5u);
  for (int i = 0; i < 3; ++i) {
    auto page = carousel->viewWithTag(200 + i);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->frame(), ui::Rect((i + 1) * kW, 0, kW, 150));
  }
  EXPECT_EQ(carousel->contentSize(), ui::Size(5 * kW, 150));
  EXPECT_EQ(offset(), kW);
  EXPECT_EQ(home_->pageControl()->numberOfPages(), 3);
  EXPECT_EQ(home_->pageControl()->superview(), home_->headerView().get());
  EXPECT_EQ(home_->tableView()->frame().y(), 150);

  // Every 10 s from the list's arrival the timer moves on a page and runs back from the last
  // to the first.
  int shownPage = 0;
  // The check at 9.99 s proves nothing moves before a tick is due, so these track what should
  // still be showing then.
  double shownOffset = kW;
  // Each tick's dot and offset: page 1 at 640, page 2 at 960, then page 0 back at 320 rather than
  // the copy at 1280.
  for (auto [wantPage, wantOffset] : {std::pair{1, 2 * kW}, {2, 3 * kW}, {0, kW}}) {
    loop().fastForwardBy(9.99);
    EXPECT_EQ(page(), shownPage);
    EXPECT_EQ(offset(), shownOffset);
    loop().fastForwardBy(0.01);
    EXPECT_EQ(page(), wantPage);
    shownPage = wantPage;
    shownOffset = wantOffset;
  }
  // One more second shows the wrap to banner 1 has settled.
  loop().fastForwardBy(1.0);
  EXPECT_EQ(offset(), kW);
  // Back from banner 1 lands on the copy of banner 3 and jumps to banner 3.
  ASSERT_TRUE(carousel->fling(kW / 2, 0));
  loop().fastForwardBy(1.0);
  EXPECT_EQ(offset(), 3 * kW);
  EXPECT_EQ(page(), 2);
  // On from banner 3 lands on the copy of banner 1 and jumps to banner 1.
  ASSERT_TRUE(carousel->fling(-kW / 2, 0));
  loop().fastForwardBy(1.0);
  EXPECT_EQ(offset(), kW);
  EXPECT_EQ(page(), 0);
}

// A second non-empty list arrives 7 s after the first: 5 s waited plus the 2 s answer delay. It
// replaces the timer, so the due time moves 7 s later, and it rebuilds the pages, so there are
// still 5 subviews.
TEST_F(CarouselTest, TimerIsReplacedByEveryNonEmptyList) {
  showWithBanners(hometest::banners(3));
  const double firstDue = home_->bannerTimer().fireDate();
  loop().fastForwardBy(5.0);
  // The flag is set again before each viewWillAppear. The sent count of 2 shows the reappearance
  // made a new adlist request.
  Tool::appDlg()->canRequestOpenApp = true;
  home_->viewWillAppear(false);
  loop().fastForwardBy(2.0);
  EXPECT_EQ(sent("adlist.action"), 2u);
  EXPECT_DOUBLE_EQ(home_->bannerTimer().fireDate(), firstDue + 7.0);
  EXPECT_EQ(home_->carousel()->subviews().size(), 5u) << "the earlier pages are replaced, not piled up";
  // An empty list later only moves the table over the banner area.
  transport_->scriptAlways("adlist.action", Script::json(base::Json::array()));
  Tool::appDlg()->canRequestOpenApp = true;
  home_->viewWillAppear(false);
  loop().fastForwardBy(2.0);
  EXPECT_TRUE(home_->bannerTimer().isValid());
  EXPECT_EQ(home_->carousel()->subviews().size(), 5u);
  EXPECT_EQ(home_->tableView()->frame().y(), 0);
  home_->goToWeb();
  EXPECT_EQ(top(), home_) << "no banner left to open";
}

// One banner gives 3 pages (copy, banner, copy), so contentSize is 960 and there is no page
// control. Across 25 s of a valid timer, the offset stays at 320.
TEST_F(CarouselTest, OneBanner) {
  showWithBanners(base::Json::array({hometest::banner(7, "http://ad.test/7")}));
  EXPECT_EQ(home_->pageControl()->superview(), nullptr);
  EXPECT_EQ(home_->tableView()->frame().y(), 150);
  EXPECT_EQ(home_->carousel()->contentSize(), ui::Size(3 * kW, 150));
  EXPECT_TRUE(home_->bannerTimer().isValid());
  loop().fastForwardBy(25.0);
  EXPECT_EQ(offset(), kW);
  // A single checkversion request shows the chain went on past the banner step.
  EXPECT_EQ(sent("checkversion.action"), 1u) << "the post-banner step ran";
  // Tapping the only banner (tag 200) pushes a web screen titled with the banner's title and
  // loading its page link.
  ASSERT_EQ(ui::tapView(*home_->carousel()->viewWithTag(200)), ui::TapResult::Gesture);
  auto web = std::dynamic_pointer_cast<BaseWebViewCtrl>(top());
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->title(), "B7");
  EXPECT_EQ(web->url(), "http://ad.test/7");
}

// Banner 2 has no page link (no key, "" or "(null)"): its tap opens nothing.
TEST_F(CarouselTest, BannerTapFollowsThePageControl) {
  // Each case sets banner 2's pageLink differently. A discarded Json leaves the key out, and the
  // others set "", "(null)" or JSON null.
  const struct {
    const char* name;
    base::Json pageLink;  // discarded: no key
  } cases[] = {
      {"no key", base::Json(base::Json::value_t::discarded)},
      {"empty", ""},
      {"(null)", "(null)"},
      {"null", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new data folder, transport and screen, so no push or timer from an earlier
    // case carries over.
    restart();
    base::Json list = hometest::banners(3);
    // banners() gives every banner a link, so it is erased first and only the "no key" case leaves
    // it absent.
    list[1].erase("pageLink");
    if (!c.pageLink.is_discarded()) list[1]["pageLink"] = c.pageLink;
    showWithBanners(list);
    // The page control's tap moves a dot on and the carousel follows.
    auto& pc = *home_->pageControl();
    // The point (55, 15) lies right of the 60-point control's centre. It is converted to window
    // coordinates because the tap is delivered through the window. The test expects dot 1 and the
    // carousel at 640.
    ui::tap(*window_, pc.convertPointTo(ui::Point(55, 15), nullptr));
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(offset(), 2 * kW);
    // The tap on banner 2 is still taken by its gesture. A second later, the stack holds only the
    // home screen, for every link value.
    EXPECT_EQ(ui::tapView(*home_->carousel()->viewWithTag(201)), ui::TapResult::Gesture);
    loop().fastForwardBy(1.0);
    EXPECT_EQ(top(), home_);
    EXPECT_EQ(nav_->viewControllers().size(), 1u);
    loop().fastForwardBy(9.0);
    // Banner 3 (tag 202) keeps its link and opens it.
    ASSERT_EQ(ui::tapView(*home_->carousel()->viewWithTag(202)), ui::TapResult::Gesture);
    auto web = std::dynamic_pointer_cast<BaseWebViewCtrl>(top());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->url(), "http://ad.test/3");
  }
}

// The table shares the scroll-delegate methods with the carousel. A fling and a drag on the table
// must leave the carousel on dot 1 at 640.
TEST_F(CarouselTest, FlickingTheTableLeavesTheCarousel) {
  showWithBanners(hometest::banners(3));
  loop().fastForwardBy(10.0);
  ASSERT_EQ(page(), 1);
  home_->tableView()->fling(0, -200);
  home_->tableView()->drag(0, 120);
  EXPECT_EQ(page(), 1);
  EXPECT_EQ(offset(), 2 * kW);
}

// Stands between a scroll view and the home screen and keeps the finger down for `held`
// seconds of loop time once a drag begins, as a person's drag spans many turns of the loop.
class SlowFinger : public ui::TableViewDelegate {
 public:
  // Holds the home screen strongly, so the screen lives as long as this delegate. The scroll views
  // keep only a weak pointer to it.
  SlowFinger(std::shared_ptr<MainCenterViewCtrl> home, double held) : home_(std::move(home)), held_(held) {}
  // Forwarding first lets the home screen react to the drag starting. Time then runs on while the
  // finger is still down, so timer ticks fall inside the drag.
  void scrollViewWillBeginDragging(ui::ScrollView& s) override {
    home_->scrollViewWillBeginDragging(s);
    // Time only advances when the scroll view reports a live drag.
    if (s.isDragging()) base::RunLoop::main().fastForwardBy(held_);
  }
  void scrollViewDidScroll(ui::ScrollView& s) override { home_->scrollViewDidScroll(s); }
  void scrollViewDidEndDragging(ui::ScrollView& s, bool decelerate) override {
    home_->scrollViewDidEndDragging(s, decelerate);
  }
  void scrollViewWillBeginDecelerating(ui::ScrollView& s) override { home_->scrollViewWillBeginDecelerating(s); }
  void scrollViewDidEndDecelerating(ui::ScrollView& s) override { home_->scrollViewDidEndDecelerating(s); }
  void scrollViewDidEndScrollingAnimation(ui::ScrollView& s) override { home_->scrollViewDidEndScrollingAnimation(s); }
  // The table-layout and selection calls are forwarded too, so the table still sizes and selects
  // rows while this object is its delegate.
  double heightForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override {
    return home_->heightForRowAtIndexPath(t, ip);
  }
  double heightForHeaderInSection(ui::TableView& t, int section) override {
    return home_->heightForHeaderInSection(t, section);
  }
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& t, int section) override {
    return home_->viewForHeaderInSection(t, section);
  }
  void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override {
    home_->didSelectRowAtIndexPath(t, ip);
  }

 private:
  std::shared_ptr<MainCenterViewCtrl> home_;
  double held_;
};

// The timer pauses while the user drags the carousel or the table: a tick that falls during the
// drag comes as soon as the drag ends (one, however many fell), and the ticks after it keep
// their 10 s schedule.
TEST_F(CarouselTest, TickDuringADragComesWhenTheDragEnds) {
  // The drag starts 5 s before the first tick. Held 8 s, it spans one due time; held 25 s, it
  // spans three (due, +10, +20), yet only one tick may show.
  struct Case {
    bool carousel;
    double held;  // seconds the finger stays down
  };
  for (const Case& c : {Case{true, 8.0}, Case{true, 25.0}, Case{false, 8.0}, Case{false, 25.0}}) {
    SCOPED_TRACE(std::string(c.carousel ? "carousel" : "table") + " held " + std::to_string(c.held));
    restart();
    showWithBanners(hometest::banners(3));
    const double firstDue = home_->bannerTimer().fireDate();
    // Advances to 5 s before the first due time, measured from the current loop time.
    loop().fastForwardBy(firstDue - loop().now() - 5.0);  // 5 s before the first tick
    ASSERT_EQ(page(), 0);
    ASSERT_EQ(offset(), kW);

    // The local shared pointer keeps the delegate alive through the drag, because each scroll view
    // holds it weakly.
    auto finger = std::make_shared<SlowFinger>(home_, c.held);
    if (c.carousel) {
      home_->carousel()->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(finger));
      // 20 points is far less than half of 320, so the drag alone does not turn the page.
      ASSERT_TRUE(home_->carousel()->drag(-20, 0));  // too short to turn the page
    } else {
      home_->tableView()->setDelegate(std::weak_ptr<ui::TableViewDelegate>(finger));
      ASSERT_TRUE(home_->tableView()->drag(0, 40));
    }
    const double dragEnded = loop().now();
    // drag returns only after SlowFinger's fast-forward. The loop then stands at the start plus
    // the held seconds.
    EXPECT_EQ(dragEnded, firstDue - 5.0 + c.held);
    // Running until idle without moving time must deliver the held tick: page 1, even when three
    // due times fell inside a 25 s drag.
    loop().runUntilIdle();
    EXPECT_EQ(loop().now(), dragEnded);
    EXPECT_EQ(page(), 1) << "the held tick came at once";
    EXPECT_EQ(offset(), 2 * kW);

    // The next tick keeps the timer's own schedule.
    double nextDue = firstDue;
    while (nextDue <= dragEnded) nextDue += 10.0;
    // The next tick is the first firstDue + 10k after the drag. Held 8 s ends at firstDue + 3, so
    // the tick is at firstDue + 10. Held 25 s ends at firstDue + 20, so the tick is at firstDue +
    // 30. Half a second before it, the page is still 1.
    loop().fastForwardBy(nextDue - dragEnded - 0.5);
    EXPECT_EQ(page(), 1);
    loop().fastForwardBy(0.5);
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(offset(), 3 * kW);
  }
}

TEST_F(CarouselTest, RowsOpenTheirScreens) {
  showHome();
  struct Row {
    const char* bTitle;
    const char* sTitle;
    const char* icon;
  };
  // The three rows' big titles, subtitles and icon names, in table order.
  const Row rows[] = {{"做任务赚大钱", "各种给力收入渠道,天天都能撸", "task"},
                      {"兑换与赠送", "拓币兑换或赠给基友一键操作", "gift"},
                      {"推广有奖", "招揽小弟,啥都不干仍可月入数千", "expand"}};
  auto& table = *home_->tableView();
  table.layoutIfNeeded();
  ASSERT_EQ(table.numberOfRowsInSection(0), 3);
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    auto cell = std::dynamic_pointer_cast<KVTCell>(table.cellForRowAtIndexPath(ui::IndexPath(0, r)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->bTitle->text(), rows[r].bTitle);
    EXPECT_EQ(cell->sTitle->text(), rows[r].sTitle);
    EXPECT_EQ(cell->icon->image(), ui::Image::named(rows[r].icon));
    ASSERT_NE(cell->selectedBackgroundView(), nullptr);
    EXPECT_EQ(cell->selectedBackgroundView()->backgroundColor(), ui::Color::rgb255(6, 75, 77, 0.3));

    // userSelectRow goes through the same selection path as a finger. The row must be deselected
    // once the screen is pushed.
    ASSERT_TRUE(table.userSelectRow(ui::IndexPath(0, r)));
    auto pushed = nav_->topViewController();
    EXPECT_EQ(table.indexPathForSelectedRow(), std::nullopt) << "deselected after the push";
    if (r == 0) {
      EXPECT_NE(std::dynamic_pointer_cast<TaskListViewCtrl>(pushed), nullptr);
    } else if (r == 1) {
      // The exchange screen is built from the nib of the same name.
      ASSERT_NE(std::dynamic_pointer_cast<MainExchangeViewCtrl>(pushed), nullptr);
      EXPECT_EQ(pushed->nibName(), "MainExchangeViewCtrl");
    } else {
      auto web = std::dynamic_pointer_cast<BaseWebViewCtrl>(pushed);
      ASSERT_NE(web, nullptr);
      EXPECT_EQ(web->title(), "推广有奖");
      EXPECT_EQ(web->url(), Tool::GetExpandUrlString());
      // Only the web screen opened for this row carries a share button.
      EXPECT_NE(web->shareButton(), nullptr) << "promotion mode";
    }
    // Letting the push settle before the unanimated pop returns the stack to the home screen for
    // the next row.
    loop().fastForwardBy(1.0);
    nav_->popViewControllerAnimated(false);
  }
}

TEST_F(CarouselTest, BarButtonsToggleTheDrawersAndBackSwipeNeedsAStack) {
  showHome();
  // The left bar item opens the left drawer, and calling openLeftView again closes it. The right
  // side is checked the same way.
  ASSERT_TRUE(nav_->navigationBar().tapLeftItem());
  loop().fastForwardBy(1.0);
  EXPECT_EQ(deck_->state(), ui::DrawerState::LeftOpen);
  home_->openLeftView();
  loop().fastForwardBy(1.0);
  EXPECT_EQ(deck_->state(), ui::DrawerState::Closed);
  ASSERT_TRUE(nav_->navigationBar().tapRightItem());
  loop().fastForwardBy(1.0);
  EXPECT_EQ(deck_->state(), ui::DrawerState::RightOpen);
  home_->openRightView();
  loop().fastForwardBy(1.0);

  auto& swipe = nav_->interactivePopGestureRecognizer();
  // The back-swipe's delegate is the home screen. It refuses the swipe while the stack holds only
  // itself and allows it once another screen is pushed.
  EXPECT_EQ(swipe.delegate().get(), static_cast<ui::GestureRecognizerDelegate*>(home_.get()));
  EXPECT_FALSE(home_->gestureRecognizerShouldBegin(swipe));
  nav_->pushViewController(std::make_shared<ui::ViewController>(), false);
  EXPECT_TRUE(home_->gestureRecognizerShouldBegin(swipe));
}

TEST_F(CarouselTest, RedPacketPopupAtMostOncePerProcess) {
  struct Case {
    int redbag;
    std::size_t popups;
  };
  // An openapp answer with redbag 0 yields exactly one popup, and redbag 1 yields none, however
  // many times the screen reappears.
  for (const auto& c : {Case{0, 1}, Case{1, 0}}) {
    SCOPED_TRACE(c.redbag);
    restart();
    transport_->scriptAlways("openapp.action", Script::json({{"uid", "100001"}, {"redbag", c.redbag}}));
    showWithBanners(hometest::banners(2));
    for (int run = 0; run < 3; ++run) {
      Tool::appDlg()->canRequestOpenApp = true;
      home_->viewWillAppear(false);
      loop().fastForwardBy(5.0);
    }
    // One request from the first showing plus three reappearances gives 4, so the popup count is
    // checked across repeated chains.
    EXPECT_EQ(sent("adlist.action"), 4u);
    std::size_t popups = 0;
    for (const auto& v : window_->subviews()) {
      if (auto popup = std::dynamic_pointer_cast<RedPacketView>(v)) {
        ++popups;
        EXPECT_EQ(popup, home_->redPacketView());
        // The popup covers the whole window with a 45 % black backdrop.
        EXPECT_EQ(popup->frame(), ui::Rect(0, 0, kW, 568));
        EXPECT_EQ(popup->backgroundColor(), ui::Color(0, 0, 0, 0.45));
      }
    }
    EXPECT_EQ(popups, c.popups);
  }
}

// The shared home screen goes with each test's environment, like every other global.
[[maybe_unused]] const bool kSharedHomeScreenResets =
    testsupport::TestEnvironment::addReset(&MainCenterViewCtrl::resetSharedInstance);

using HomeSharedInstance = testsupport::ManualClockTest;

// sharedInstance returns one object until the environment goes. Resetting it runs the registered
// reset and drops the last owner, so the weak pointer expires, and a new environment builds a new
// screen.
TEST_F(HomeSharedInstance, IsOneScreenUntilTheEnvironmentGoes) {
  EXPECT_EQ(MainCenterViewCtrl::sharedInstance(), MainCenterViewCtrl::sharedInstance());
  EXPECT_EQ(MainCenterViewCtrl::sharedInstance()->title(), "沐岚");

  std::weak_ptr<MainCenterViewCtrl> first = MainCenterViewCtrl::sharedInstance();
  env_.reset();
  EXPECT_TRUE(first.expired());
  env_.emplace();
  EXPECT_NE(MainCenterViewCtrl::sharedInstance(), nullptr);
}

// ---- the location lookup ----

class LocationTest : public HomeTest {
 protected:
  // Every location test starts with a current location, so a started lookup has one to report.
  void SetUp() override {
    HomeTest::SetUp();
    device::LocationManager::setCurrentLocation(device::Location{22.5, 114.0});
  }
  // The geocoder's scripted answer carries a locality and an address dictionary with State and
  // City.
  static device::Placemark shenzhen() {
    device::Placemark p;
    p.locality = "深圳市";
    p.addressDictionary = {{"State", "广东省"}, {"City", "深圳市"}};
    return p;
  }
};

// A stored city means the location manager is never started, and the openapp report goes out with
// an empty province field.
TEST_F(LocationTest, StoredCitySkipsTheLookup) {
  Tool::SaveCity(base::Json("深圳市"));
  showHome();
  EXPECT_EQ(home_->locationManager()->startCount(), 0);
  EXPECT_EQ(transport_->requestsTo("openapp.action").front().field("province"), "") << "province missing";
}

// The first geocode fails with a network error, so the lookup waits for the next location. The
// second geocode answers with the placemark, whose State and City are stored under "provice" and
// "city". The openapp report went out before either result.
TEST_F(LocationTest, AuthorisedLookupStoresProvinceAndCity) {
  device::Geocoder::queueError(device::Error{device::kCLErrorDomain, 2, "network"});
  device::Geocoder::queuePlacemarks({shenzhen()});
  base::LogCapture logs;
  showHome();
  EXPECT_EQ(transport_->requestsTo("openapp.action").front().field("city"), "") << "sent before any result";
  EXPECT_EQ(home_->locationManager()->desiredAccuracy, 3000);
  EXPECT_TRUE(logs.contains("用户同意授权该请求"));
  EXPECT_TRUE(logs.contains("An error occurred  无法获取地址信息  = network"));
  EXPECT_EQ(home_->locationStatus(), 3) << "tried again with the next location";
  device::LocationManager::setCurrentLocation(device::Location{22.6, 114.1});
  loop().runUntilIdle();
  EXPECT_EQ(home_->locationStatus(), 4);
  EXPECT_EQ(stored("provice"), "\"广东省\"");
  EXPECT_EQ(stored("city"), "\"深圳市\"");
  EXPECT_TRUE(logs.contains(" 省 dic State = 广东省"));
  EXPECT_TRUE(logs.contains("城市 Locality = 深圳市"));
  // Later updates only replace the location.
  device::LocationManager::setCurrentLocation(device::Location{30.0, 120.0});
  loop().runUntilIdle();
  EXPECT_EQ(device::Geocoder::requests().size(), 2u);
  EXPECT_EQ(home_->location()->latitude, 30.0);
}

// Denied authorisation only logs: there is no geocoding and no city is stored. An unknown status
// code 9 leaves the status at 2.
TEST_F(LocationTest, RefusedAuthorisationOnlyLogs) {
  device::LocationManager::setAuthorizationStatus(device::AuthorizationStatus::Denied);
  base::LogCapture logs;
  showHome();
  EXPECT_EQ(home_->locationStatus(), 2);
  EXPECT_TRUE(logs.contains("用户明确的拒绝该请求"));
  EXPECT_TRUE(logs.contains("授权 Status error ----"));
  EXPECT_TRUE(device::Geocoder::requests().empty());
  // stored() describes a missing key as "(null)".
  EXPECT_EQ(stored("city"), "(null)");
  home_->didChangeAuthorizationStatus(9);
  EXPECT_EQ(home_->locationStatus(), 2) << "unknown statuses are ignored";
}

}  // namespace
