/*
 * Drives the home screen: bar buttons that open the deck's drawers, a header carousel of banners
 * with a page control, a three-row table leading to further screens, a red-packet popup and a
 * one-off city lookup. The carousel holds the banners between two copies, last before first and
 * first after last, so paging off either end can be moved back unseen. A repeating timer advances
 * the page control, and updatePage scrolls to match. Carousel and table share this controller as
 * scroll delegate. Authorised location updates are geocoded, and the province and city are stored
 * through Tool.
 */
#include "shell/main_center_view_ctrl.h"

#include <cmath>
#include <utility>

#include "account/main_exchange_view_ctrl.h"
#include "core/bind.h"
#include "core/image_load.h"
#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/device/device.h"
#include "platform/ui/bar_items.h"
#include "platform/ui/drawer_controller.h"
#include "platform/ui/image_cache.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/nib_registry.h"
#include "platform/ui/window.h"
#include "shell/kvt_cell.h"
#include "shell/red_packet_view.h"
#include "tasks/task_list_view_ctrl.h"
#include "web/base_web_view_ctrl.h"

namespace {

// These are the status bar plus the navigation bar: the table's height leaves these 64 points off
// the screen height.
constexpr double kStatusAndBarHeight = 20 + 44;
constexpr double kRowHeight = 65;
constexpr const char* kCellIdentifier = "cell";

bool atLeastSystem7() { return device::Device::systemVersionNumber() >= 7.0; }

struct HomeRow {
  const char* icon;
  const char* bTitle;
  const char* sTitle;
};
// The fixed rows are in table order. didSelectRowAtIndexPath maps rows 0, 1 and 2 to the task
// list, the exchange screen and the invitation web page.
constexpr HomeRow kRows[] = {
    {"task", "做任务赚大钱", "各种给力收入渠道,天天都能撸"},
    {"gift", "兑换与赠送", "拓币兑换或赠给基友一键操作"},
    {"expand", "推广有奖", "招揽小弟,啥都不干仍可月入数千"},
};

}  // namespace

std::shared_ptr<MainCenterViewCtrl> MainCenterViewCtrl::make(std::string nibName) { return create(std::move(nibName)); }

// The HUD is given a function rather than the view, so view() is only called when the HUD needs
// it. Each request tracker gets an error log format and the call that makes its request. The
// open-app and ad-list trackers also get openAppTimedOut and hideHud.
MainCenterViewCtrl::MainCenterViewCtrl(PassKey, std::string nibName)
    : ui::ViewController(std::move(nibName)),
      HudCarrier([this] { return view(); }),
      requestOpenAppTimes_(
          "OPENAPP_URL - Error: %@", [this] { RequestFirstUID(); }, [this] { openAppTimedOut(); }),
      requestADlistTimes_(
          "ADList_URL - Error: %@", [this] { loadADImage(); }, [this] { hideHud(); }),
      requestCheckVerTimes_("CHECKSVERSION_URL - Error: %@", [this] { CheckVersion(); }),
      locationManager_(device::LocationManager::make()) {
  registerNib();
  setTitle("沐岚");
  // The bar is opaque: the screen's view starts below it.
  setEdgesForExtendedLayout(ui::RectEdgeNone);
}

MainCenterViewCtrl::~MainCenterViewCtrl() = default;

void MainCenterViewCtrl::registerNib() {
  // An empty builder is registered only when none exists, so repeated construction never replaces
  // one. The screen's views come from initHeadView and initSubViews instead.
  if (!ui::Nib::exists(kNibName)) ui::Nib::registerBuilder(kNibName, [](ui::ViewController&) {});
}

namespace {
std::shared_ptr<MainCenterViewCtrl>& sharedHomeScreen() {
  static std::shared_ptr<MainCenterViewCtrl> instance;
  return instance;
}
}  // namespace

std::shared_ptr<MainCenterViewCtrl> MainCenterViewCtrl::sharedInstance() {
  auto& instance = sharedHomeScreen();
  // The instance is made on first use with an empty interface name. resetSharedInstance drops it,
  // so the next call makes a fresh one.
  if (!instance) instance = make(std::string());
  return instance;
}

void MainCenterViewCtrl::resetSharedInstance() { sharedHomeScreen().reset(); }

void MainCenterViewCtrl::setTitle(std::string title) {
  ui::ViewController::setTitle(std::move(title));
  // The bar is refreshed only when this screen is the top of its stack.
  if (auto nav = navigationController(); nav && nav->topViewController().get() == this) nav->updateNavigationBar();
}

// ---- life cycle ----

void MainCenterViewCtrl::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::white());
  if (atLeastSystem7()) installBackSwipe();
  initSubViews();
  // The location lookup starts only while no city is stored; once geocoded saves one, later loads
  // skip it.
  if (base::isEmptyValue(Tool::GetCity())) initCLLocation();
  RequestFirstUID();
}

void MainCenterViewCtrl::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // The view may have been loaded before the screen was put on its stack.
  if (atLeastSystem7()) installBackSwipe();
  // tableView_ marks that the header, carousel and table exist, so they are built only once, on
  // the first appearance.
  if (!tableView_) initHeadView();
  auto app = Tool::appDlg();
  // canRequestOpenApp is a one-shot flag on the app delegate. It is cleared after the request, so
  // later appearances do not repeat the request until the flag is set again.
  if (app->canRequestOpenApp) {
    RequestFirstUID();
    app->canRequestOpenApp = false;
  }
}

void MainCenterViewCtrl::didReceiveMemoryWarning() { ui::ViewController::didReceiveMemoryWarning(); }

void MainCenterViewCtrl::installBackSwipe() {
  // backSwipeInstalled_ is set only once a navigation controller is found, so a call made before
  // the screen is on a stack is retried later.
  if (backSwipeInstalled_) return;
  auto nav = navigationController();
  if (!nav) return;
  auto& gesture = nav->interactivePopGestureRecognizer();
  gesture.setEnabled(true);
  gesture.setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>(self()));
  backSwipeInstalled_ = true;
}

bool MainCenterViewCtrl::gestureRecognizerShouldBegin(ui::GestureRecognizer& /*gesture*/) {
  auto nav = navigationController();
  // The swipe begins only with more than one controller on the stack, so at the root it does
  // nothing.
  return nav && nav->viewControllers().size() > 1;
}

// ---- navigation bar ----

void MainCenterViewCtrl::initSubViews() {
  // Both bar buttons bind weakly, so a tap after this screen is gone does nothing.
  navigationItem().leftBarButtonItem = ui::BarButtonItem::withCustomView(
      ui::tappableBarImage("user", bindWeak(weakSelf(), &MainCenterViewCtrl::openLeftView), 25));
  navigationItem().rightBarButtonItem = ui::BarButtonItem::withCustomView(
      ui::tappableBarImage("more", bindWeak(weakSelf(), &MainCenterViewCtrl::openRightView), 25));
  if (auto nav = navigationController(); nav && nav->topViewController().get() == this) nav->updateNavigationBar();
}

void MainCenterViewCtrl::openLeftView() {
  // The deck is looked up through the app delegate each time; without one the tap is ignored.
  if (auto deck = Tool::appDlg()->deckOf(*this)) deck->toggleLeft(true);
}

void MainCenterViewCtrl::openRightView() {
  if (auto deck = Tool::appDlg()->deckOf(*this)) deck->toggleRight(true);
}

// ---- header, carousel and table ----

void MainCenterViewCtrl::initHeadView() {
  const ui::Rect screen = ui::Screen::bounds();
  const double width = screen.width();

  headerView_ = ui::make<ui::View>(ui::Rect(0, 0, width, kHeaderHeight));
  headerView_->setBackgroundColor(ui::Color::clear());
  headerView_->setName("header");
  view()->addSubview(headerView_);

  carousel_ = ui::make<ui::ScrollView>(headerView_->frame());
  carousel_->setBackgroundColor(ui::Color::clear());
  // The carousel reports to the same controller as the table, so scrollViewDidScroll and the drag
  // callbacks hear from both views.
  carousel_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self()));
  carousel_->setPagingEnabled(true);
  carousel_->setUserInteractionEnabled(true);
  carousel_->setShowsHorizontalScrollIndicator(false);
  carousel_->setDirectionalLockEnabled(true);
  carousel_->setName("carousel");
  headerView_->addSubview(carousel_);

  const ui::Rect page = carousel_->bounds();
  // The placeholder fills the first page until fillBanners removes it for real banners.
  placeholder_ = ui::make<ui::ImageView>(ui::Rect(0, 0, page.width(), page.height()));
  placeholder_->setImage(ui::Image::named("popularize"));
  carousel_->addSubview(placeholder_);

  // The page control is centred near the bottom of the header: for a 320-wide carousel it spans x
  // 130 to 190.
  pageControl_ = ui::make<ui::PageControl>(ui::Rect(page.width() / 2 - 30, page.height() - 25, 60, 30));
  pageControl_->setBackgroundColor(ui::Color::clear());
  pageControl_->setCurrentPageIndicatorTintColor(ui::Color::rgb255(83, 176, 242, 1));
  pageControl_->setPageIndicatorTintColor(ui::Color::lightGray());
  pageControl_->setCurrentPage(0);
  pageControl_->setHidesForSinglePage(true);
  pageControl_->addTarget(ui::ControlEventTouchUpInside, bindWeak(weakSelf(), &MainCenterViewCtrl::updatePage));

  // The table sits under the header and takes the rest of the screen below the bars. On a 568-high
  // screen its height is 504 less kHeaderHeight.
  tableView_ =
      ui::make<ui::TableView>(ui::Rect(0, kHeaderHeight, width, screen.height() - kStatusAndBarHeight - kHeaderHeight),
                              ui::TableViewStyle::Grouped);
  tableView_->setTableHeaderView(ui::make<ui::View>(ui::Rect(0, 0, width, 1)));
  tableView_->setBackgroundColor(ui::Color::clear());
  tableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self()));
  tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self()));
  tableView_->setRowHeight(kRowHeight);
  tableView_->setSeparatorColor(ui::Color::rgb255(6, 75, 77, 1));
  tableView_->setName("homeTable");
  view()->addSubview(tableView_);
}

void MainCenterViewCtrl::tableViewHasHeader(bool hasHeader) {
  if (!tableView_) return;
  const ui::Rect screen = ui::Screen::bounds();
  // With no header the table moves to y 0 and grows by kHeaderHeight.
  if (hasHeader) {
    tableView_->setFrame(
        ui::Rect(0, kHeaderHeight, screen.width(), screen.height() - kStatusAndBarHeight - kHeaderHeight));
  } else {
    tableView_->setFrame(ui::Rect(0, 0, screen.width(), screen.height() - kStatusAndBarHeight));
  }
}

void MainCenterViewCtrl::fillBanners() {
  auto weak = weakSelf();
  // A new list clears any held tick and any pending replay before the timer is restarted.
  bannerTickHeld_ = false;
  heldTick_.cancelAll();
  // The timer starts before the empty check, so it runs even with no banners; scrollBannerImage
  // then keeps choosing page 0.
  bannerTimer_.start(kBannerInterval, true, bindWeak(weak, &MainCenterViewCtrl::scrollBannerImage));
  if (!carousel_ || banners_.empty()) return;

  if (placeholder_) placeholder_->removeFromSuperview();
  // The pages of an earlier list go: the new list replaces them all. Last first, so each
  // leaves from the end of the carousel's subviews however long the list.
  for (auto old = bannerPages_.rbegin(); old != bannerPages_.rend(); ++old) (*old)->removeFromSuperview();
  bannerPages_.clear();

  // Page p sits at x p·w. Banner i goes on page i + 1 with tag kBannerTagBase + i, and pages 0 and
  // count + 1 hold the copies. For 3 banners on a 320-wide carousel the content is 1600 wide, and
  // the view starts at x 320, on the first real banner.
  const double w = carousel_->bounds().width();
  const double h = carousel_->bounds().height();
  const int count = static_cast<int>(banners_.size());
  auto pageAt = [&](int page) {
    auto imageView = ui::make<ui::ImageView>(ui::Rect(page * w, 0, w, h));
    imageView->setBackgroundColor(ui::Color::clear());
    carousel_->addSubview(imageView);
    bannerPages_.push_back(imageView);
    return imageView;
  };
  for (int i = 0; i < count; ++i) {
    const std::string img = banners_[static_cast<std::size_t>(i)]->imgText();
    auto imageView = pageAt(i + 1);
    imageView->setUserInteractionEnabled(true);
    imageView->setTag(kBannerTagBase + i);
    imageView->setName("banner" + std::to_string(i));
    // Each real banner shows a grey spinner while it loads and opens goToWeb on a tap; the two
    // copies get neither.
    ui::setImageWithURL(*imageView, img, std::nullopt, spinOver(*imageView, {ui::ActivityIndicatorStyle::Gray}));
    imageView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        bindWeak(weak, [](MainCenterViewCtrl& s, ui::GestureRecognizer&) { s.goToWeb(); })));
  }
  // The copies around the list: the last banner before the first, the first after the last.
  ui::setImageWithURL(*pageAt(0), banners_.back()->imgText());
  ui::setImageWithURL(*pageAt(count + 1), banners_.front()->imgText());

  carousel_->setContentSize(ui::Size((count + 2) * w, h));
  carousel_->setContentOffset(ui::Point(0, 0));
  carousel_->scrollRectToVisible(ui::Rect(w, 0, w, h), false);
}

void MainCenterViewCtrl::scrollBannerImage() {
  if (!pageControl_) return;
  // The timer waits while the user has a finger on the carousel or the table: a tick that
  // falls then is held (however many fall, one) and comes as soon as the drag ends.
  if (userIsDragging()) {
    bannerTickHeld_ = true;
    return;
  }
  bannerTickHeld_ = false;
  const int count = static_cast<int>(banners_.size());
  // The page control counts real banners from 0 and wraps to 0 past the last. With 3 banners, page
  // 2 gives 3, which is over 2, so the next page is 0 and updatePage scrolls to x w.
  int next = pageControl_->currentPage() + 1;
  if (next > count - 1) next = 0;
  pageControl_->setCurrentPage(next);
  updatePage();
}

bool MainCenterViewCtrl::userIsDragging() const {
  return (carousel_ && carousel_->isDragging()) || (tableView_ && tableView_->isDragging());
}

void MainCenterViewCtrl::scrollViewDidEndDragging(ui::ScrollView& /*scrollView*/, bool /*decelerate*/) {
  // There is nothing to replay unless a tick was held, and nothing is replayed while either view
  // is still being dragged.
  if (!bannerTickHeld_ || userIsDragging()) return;
  // On the next turn of the loop, once the scroll view has settled after the finger.
  heldTick_.cancelAll();
  // The replay checks again that a tick is still held and the timer still valid, since fillBanners
  // may have cleared both in the meantime.
  heldTick_.after(0, bindWeak(weakSelf(), [](MainCenterViewCtrl& s) {
                    if (s.bannerTickHeld_ && s.bannerTimer_.isValid()) s.scrollBannerImage();
                  }));
}

void MainCenterViewCtrl::updatePage() {
  if (!carousel_ || !pageControl_ || !headerView_) return;
  const double w = carousel_->bounds().width();
  const ui::Rect header = headerView_->frame();
  // Page n of the page control is carousel page n + 1, past the leading copy. The rectangle is
  // header-sized, so it equals one page only while the carousel fills the header.
  carousel_->scrollRectToVisible(ui::Rect((pageControl_->currentPage() + 1) * w, 0, header.width(), header.height()),
                                 true);
}

void MainCenterViewCtrl::scrollViewDidScroll(ui::ScrollView& /*scrollView*/) {
  // Read from the carousel whichever view scrolled, so the table's scrolling changes nothing.
  if (!carousel_ || !pageControl_) return;
  const double w = carousel_->bounds().width();
  if (w <= 0) return;
  // An x between w and 2w gives page 0; over the leading copy the result is -1.
  pageControl_->setCurrentPage(static_cast<int>(std::floor(carousel_->contentOffset().x / w)) - 1);
}

void MainCenterViewCtrl::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
  if (&scrollView != carousel_.get()) return;
  const double w = carousel_->bounds().width();
  if (w <= 0) return;
  const int count = static_cast<int>(banners_.size());
  const int page = static_cast<int>(std::floor(carousel_->contentOffset().x / w));
  // Landing on a copy jumps, without animation, to the real page it shows. With 3 banners and w
  // 320, x 1280 jumps to 320, and x 0 jumps to 960.
  if (page == 0) {
    carousel_->setContentOffset(ui::Point(count * w, 0), false);
  } else if (page == count + 1) {
    carousel_->setContentOffset(ui::Point(w, 0), false);
  }
}

void MainCenterViewCtrl::goToWeb() {
  if (!pageControl_) return;
  const int index = pageControl_->currentPage();
  // The page control may still count the pages of a longer earlier list.
  if (index < 0 || static_cast<std::size_t>(index) >= banners_.size()) return;
  const auto& banner = banners_[static_cast<std::size_t>(index)];
  // A banner without a link is not opened.
  if (base::isEmptyValue(banner->pageLink)) return;
  auto nav = navigationController();
  if (!nav) return;
  auto web = BaseWebViewCtrl::init();
  web->setTitle(banner->titleText());
  web->setUrl(banner->pageLinkText());
  nav->pushViewController(web, true);
}

// ---- the table ----

int MainCenterViewCtrl::numberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/) {
  return static_cast<int>(std::size(kRows));
}

std::shared_ptr<ui::TableViewCell> MainCenterViewCtrl::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                             const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<KVTCell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
  // A reusable cell is dequeued first; only when there is none is a new one made with the same
  // identifier.
  if (!cell) cell = KVTCell::initWithStyle(ui::TableViewCellStyle::Default, std::string(kCellIdentifier));
  const auto row = static_cast<std::size_t>(ip.row);
  // Rows past kRows keep whatever texts the reused cell showed.
  if (row < std::size(kRows)) {
    cell->icon->setImage(ui::Image::named(kRows[row].icon));
    cell->bTitle->setText(std::string(kRows[row].bTitle));
    cell->sTitle->setText(std::string(kRows[row].sTitle));
  }
  // A new selection background is made on each call, sized to the cell's current bounds.
  auto selected = ui::make<ui::View>(cell->bounds());
  selected->setBackgroundColor(ui::Color::rgb255(6, 75, 77, 0.3));
  cell->setSelectedBackgroundView(selected);
  // KVTCell starts with no selection style, and only on system 7 and later is it set back to
  // Default.
  if (atLeastSystem7()) cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
  return cell;
}

std::shared_ptr<ui::View> MainCenterViewCtrl::viewForHeaderInSection(ui::TableView& /*tableView*/, int /*section*/) {
  return ui::make<ui::View>(ui::Rect(0, 0, ui::Screen::bounds().width(), 1));
}

double MainCenterViewCtrl::heightForHeaderInSection(ui::TableView& /*tableView*/, int /*section*/) { return 1; }

double MainCenterViewCtrl::heightForRowAtIndexPath(ui::TableView& /*tableView*/, const ui::IndexPath& /*ip*/) {
  return kRowHeight;
}

void MainCenterViewCtrl::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& ip) {
  std::shared_ptr<ui::ViewController> next;
  switch (ip.row) {
    case 0:
      next = TaskListViewCtrl::initWithNibName();
      break;
    case 1:
      next = MainExchangeViewCtrl::initWithNibName(MainExchangeViewCtrl::kNibName);
      break;
    case 2: {
      auto web = BaseWebViewCtrl::init();
      web->setTitle("推广有奖");
      web->setUrl(Tool::GetExpandUrlString());
      web->setIsExpand(true);
      next = web;
      break;
    }
    // Any other row returns before deselection, so it stays selected.
    default:
      return;
  }
  // Without a navigation controller nothing is pushed, but the row is still deselected.
  if (auto nav = navigationController()) nav->pushViewController(next, true);
  tableView.deselectRowAtIndexPath(ip, true);
}

// ---- the red-packet popup ----

void MainCenterViewCtrl::showRedPacketView() {
  // Once made, the popup is kept in redPacketView_, so later calls return at once while it is
  // held.
  if (redPacketView_) return;
  const ui::Rect screen = ui::Screen::bounds();
  redPacketView_ = RedPacketView::make(ui::Rect(0, 0, screen.width(), screen.height()));
  redPacketView_->setBackgroundColor(ui::Color(0, 0, 0, 0.45));
  // The popup goes on the loaded view's window, else on the app delegate's window; the view is not
  // loaded just to find one.
  ui::View* window = isViewLoaded() ? view()->window() : nullptr;
  if (!window) window = Tool::appDlg()->window.get();
  if (window) {
    window->addSubview(redPacketView_);
  } else {
    base::log("RedPacketView: no window to show it in");
  }
}

// ---- the location lookup ----

void MainCenterViewCtrl::initCLLocation() {
  locationManager_->delegate = std::weak_ptr<device::LocationManagerDelegate>(self());
  locationManager_->desiredAccuracy = 3000;
  locationManager_->distanceFilter = -1;
  // The system tells a new delegate the current authorisation first.
  base::post(bindWeak(weakSelf(), [](MainCenterViewCtrl& s) {
    s.didChangeAuthorizationStatus(static_cast<int>(device::LocationManager::authorizationStatus()));
  }));
  locationManager_->startUpdatingLocation();
}

void MainCenterViewCtrl::didChangeAuthorizationStatus(int status) {
  static constexpr const char* kTexts[] = {"用户未决定是否通过该请求", "用户未授权该请求", "用户明确的拒绝该请求",
                                           "用户同意授权该请求"};
  // Only 0 to 3 have texts; any other status is ignored and leaves locationStatus_ unchanged.
  if (status < 0 || status > 3) return;
  base::log(kTexts[status]);
  locationStatus_ = status;
}

void MainCenterViewCtrl::didFailWithError(device::LocationManager& /*manager*/, const device::Error& error) {
  base::logf("授权 Status error ----%@", error.domain + " " + std::to_string(error.code) + " " + error.description);
}

void MainCenterViewCtrl::didUpdateLocations(device::LocationManager& /*manager*/,
                                            const std::vector<device::Location>& locations) {
  if (locations.empty()) return;
  // Only the newest location is kept, and it is geocoded only while the status is 3.
  location_ = locations.back();
  if (locationStatus_ == 3) getLocationInfo();
}

void MainCenterViewCtrl::getLocationInfo() {
  if (!location_) return;
  base::logf(" location %@ ", std::to_string(location_->latitude) + "," + std::to_string(location_->longitude));
  myGeocoder_.reverseGeocodeLocation(*location_, bindWeak(weakSelf(), &MainCenterViewCtrl::geocoded));
}

void MainCenterViewCtrl::geocoded(const std::vector<device::Placemark>& placemarks,
                                  const std::optional<device::Error>& error) {
  if (error) {
    base::logf("An error occurred  无法获取地址信息  = %@", error->description);
    return;
  }
  if (placemarks.empty()) {
    base::log("No results were returned. 无法获取地址信息 ");
    return;
  }
  // Only the first placemark is used: the State entry of its address dictionary, and its locality.
  const auto& placemark = placemarks.front();
  const base::Value state = base::valueAt(placemark.addressDictionary, "State");
  const base::Value city = placemark.locality ? base::Value(base::Json(*placemark.locality)) : base::Value();
  base::logf("placemarks - %@", base::describe(placemark.addressDictionary));
  // Strings are logged as they are, and other values through describe.
  auto text = [](const base::Value& v) {
    return v && v->is_string() ? v->get<std::string>() : base::describe(v).str();
  };
  base::logf(" 省 dic State = %@", text(state));
  base::logf("城市 Locality = %@", text(city));
  Tool::SaveProvice(state);
  Tool::SaveCity(city);
  // Status 4 stops didUpdateLocations from geocoding again, until a later authorisation change
  // sets the status back to 3.
  locationStatus_ = 4;
}
