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

constexpr double kW = 320;

class CarouselTest : public HomeTest {
 protected:
  // Shows the home screen and lets the banner answer arrive (at 2.0 s).
  void showWithBanners(const base::Json& list) {
    transport_->scriptAlways("adlist.action", Script::json(list));
    showHome();
    loop().fastForwardBy(2.0);
  }
  double offset() const { return home_->carousel()->contentOffset().x; }
  int page() const { return home_->pageControl()->currentPage(); }
  std::shared_ptr<ui::ViewController> top() const { return nav_->topViewController(); }
};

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
  EXPECT_EQ(home_->view()->subviews().back(), table) << "the table lies above the header";
  EXPECT_EQ(home_->view()->backgroundColor(), ui::Color::white());
}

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

  // The 10 s timer moves on a page at a time and runs back from the last to the first.
  for (auto [wantPage, wantOffset] : {std::pair{1, 2 * kW}, {2, 3 * kW}, {0, kW}}) {
    loop().fastForwardBy(10.0);
    EXPECT_EQ(page(), wantPage);
    EXPECT_EQ(offset(), wantOffset);
  }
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

TEST_F(CarouselTest, TimerIsReplacedByEveryNonEmptyList) {
  showWithBanners(hometest::banners(3));
  const double firstDue = home_->bannerTimer().fireDate();
  loop().fastForwardBy(5.0);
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

TEST_F(CarouselTest, OneBanner) {
  showWithBanners(base::Json::array({hometest::banner(7, "http://ad.test/7")}));
  EXPECT_EQ(home_->pageControl()->superview(), nullptr);
  EXPECT_EQ(home_->tableView()->frame().y(), 150);
  EXPECT_EQ(home_->carousel()->contentSize(), ui::Size(3 * kW, 150));
  EXPECT_TRUE(home_->bannerTimer().isValid());
  loop().fastForwardBy(25.0);
  EXPECT_EQ(offset(), kW);
  EXPECT_EQ(sent("checkversion.action"), 1u) << "the post-banner step ran";
  ASSERT_EQ(ui::tapView(*home_->carousel()->viewWithTag(200)), ui::TapResult::Gesture);
  auto web = std::dynamic_pointer_cast<BaseWebViewCtrl>(top());
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->title(), "B7");
  EXPECT_EQ(web->url(), "http://ad.test/7");
}

TEST_F(CarouselTest, BannerTapFollowsThePageControl) {
  base::Json list = hometest::banners(3);
  list[1].erase("pageLink");
  showWithBanners(list);
  // The page control's tap moves a dot on and the carousel follows.
  auto& pc = *home_->pageControl();
  ui::tap(*window_, pc.convertPointTo(ui::Point(55, 15), nullptr));
  EXPECT_EQ(page(), 1);
  EXPECT_EQ(offset(), 2 * kW);
  // Banner 2 has no page link: its tap does nothing.
  EXPECT_EQ(ui::tapView(*home_->carousel()->viewWithTag(201)), ui::TapResult::Gesture);
  EXPECT_EQ(top(), home_);
  loop().fastForwardBy(10.0);
  ASSERT_EQ(ui::tapView(*home_->carousel()->viewWithTag(202)), ui::TapResult::Gesture);
  auto web = std::dynamic_pointer_cast<BaseWebViewCtrl>(top());
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->url(), "http://ad.test/3");
}

TEST_F(CarouselTest, FlickingTheTableLeavesTheCarousel) {
  showWithBanners(hometest::banners(3));
  loop().fastForwardBy(10.0);
  ASSERT_EQ(page(), 1);
  home_->tableView()->fling(0, -200);
  home_->tableView()->drag(0, 120);
  EXPECT_EQ(page(), 1);
  EXPECT_EQ(offset(), 2 * kW);
}

TEST_F(CarouselTest, RowsOpenTheirScreens) {
  showHome();
  struct Row {
    const char* bTitle;
    const char* sTitle;
    const char* icon;
  };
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

    ASSERT_TRUE(table.userSelectRow(ui::IndexPath(0, r)));
    auto pushed = nav_->topViewController();
    EXPECT_EQ(table.indexPathForSelectedRow(), std::nullopt) << "deselected after the push";
    if (r == 0) {
      EXPECT_NE(std::dynamic_pointer_cast<TaskListViewCtrl>(pushed), nullptr);
    } else if (r == 1) {
      ASSERT_NE(std::dynamic_pointer_cast<MainExchangeViewCtrl>(pushed), nullptr);
      EXPECT_EQ(pushed->nibName(), "MainExchangeViewCtrl");
    } else {
      auto web = std::dynamic_pointer_cast<BaseWebViewCtrl>(pushed);
      ASSERT_NE(web, nullptr);
      EXPECT_EQ(web->title(), "推广有奖");
      EXPECT_EQ(web->url(), Tool::GetExpandUrlString());
      EXPECT_NE(web->shareButton(), nullptr) << "promotion mode";
    }
    loop().fastForwardBy(1.0);
    nav_->popViewControllerAnimated(false);
  }
}

TEST_F(CarouselTest, BarButtonsToggleTheDrawersAndBackSwipeNeedsAStack) {
  showHome();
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
    EXPECT_EQ(sent("adlist.action"), 4u);
    std::size_t popups = 0;
    for (const auto& v : window_->subviews()) {
      if (auto popup = std::dynamic_pointer_cast<RedPacketView>(v)) {
        ++popups;
        EXPECT_EQ(popup, home_->redPacketView());
        EXPECT_EQ(popup->frame(), ui::Rect(0, 0, kW, 568));
        EXPECT_EQ(popup->backgroundColor(), ui::Color(0, 0, 0, 0.45));
      }
    }
    EXPECT_EQ(popups, c.popups);
  }
}

TEST(HomeSharedInstance, IsOneScreen) {
  EXPECT_EQ(MainCenterViewCtrl::sharedInstance(), MainCenterViewCtrl::sharedInstance());
  EXPECT_EQ(MainCenterViewCtrl::sharedInstance()->title(), "沐岚");
}

// ---- the location lookup ----

class LocationTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    device::LocationManager::setCurrentLocation(device::Location{22.5, 114.0});
  }
  static device::Placemark shenzhen() {
    device::Placemark p;
    p.locality = "深圳市";
    p.addressDictionary = {{"State", "广东省"}, {"City", "深圳市"}};
    return p;
  }
};

TEST_F(LocationTest, StoredCitySkipsTheLookup) {
  Tool::SaveCity(base::Json("深圳市"));
  showHome();
  EXPECT_EQ(home_->locationManager()->startCount(), 0);
  EXPECT_EQ(transport_->requestsTo("openapp.action").front().field("province"), "") << "province missing";
}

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

TEST_F(LocationTest, RefusedAuthorisationOnlyLogs) {
  device::LocationManager::setAuthorizationStatus(device::AuthorizationStatus::Denied);
  base::LogCapture logs;
  showHome();
  EXPECT_EQ(home_->locationStatus(), 2);
  EXPECT_TRUE(logs.contains("用户明确的拒绝该请求"));
  EXPECT_TRUE(logs.contains("授权 Status error ----"));
  EXPECT_TRUE(device::Geocoder::requests().empty());
  EXPECT_EQ(stored("city"), "(null)");
  home_->didChangeAuthorizationStatus(9);
  EXPECT_EQ(home_->locationStatus(), 2) << "unknown statuses are ignored";
}

}  // namespace
