#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ad_model.h"
#include "core/factory_made.h"
#include "core/hud_helpers.h"
#include "core/retry_counter.h"
#include "platform/base/json.h"
#include "platform/base/run_loop.h"
#include "platform/device/location.h"
#include "platform/net/transport.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/page_control.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

class RedPacketView;

// The home screen: the centre of the deck, made once from the interface file
// "MainCenterViewCtrl" by the application's delegate and kept as its `center`.
//
// It shows a banner carousel over three rows (the task list, the exchange screen, the
// promotion page), has the two drawer buttons in its bar, looks up the province and city once,
// lays the red-packet popup over the window once per process, and drives the start-up request
// chain whose answers set its title and fill its carousel:
//
//   RequestFirstUID (openapp.action) --2.0 s--> loadADImage (adlist.action)
//     --non-empty list--> loadDataSuccess (title, red packet, Text.strings, task status)
//     --2.0 s--> CheckVersion (checkversion.action, only with a stored user identifier)
//
// Each of the three requests retries a failed transfer 2.0 s later, at most seven attempts in
// a row (RetriedRequest). The chain runs again in full whenever the screen is about to be shown
// while the shared `canRequestOpenApp` is set.
class MainCenterViewCtrl : public ui::ViewController,
                           public HudCarrier,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public ui::GestureRecognizerDelegate,
                           public ui::AlertViewDelegate,
                           public device::LocationManagerDelegate,
                           public FactoryMade<MainCenterViewCtrl> {
 public:
  static constexpr const char* kNibName = "MainCenterViewCtrl";
  static constexpr double kHeaderHeight = 150;
  static constexpr double kBannerInterval = 10.0;
  static constexpr double kChainDelay = 2.0;
  // The most banners of one list answer kept. Each becomes a record, a carousel page (an image
  // view with its spinner), a dot of the page control, an image download and its file, and an
  // image held by its page. A real list holds a handful; 100 pages take over 16 minutes to turn
  // through at 10 s a page and five times the dots the screen's width can show; a list of any
  // length would cost several kB, a download and a file per banner.
  static constexpr std::size_t kMaxBanners = 100;
  static constexpr double kTimeOutHudDelay = 2.3;
  static constexpr int kBannerTagBase = 200;

  // The home screen, with the interface file `nibName` ("" for none).
  static std::shared_ptr<MainCenterViewCtrl> make(std::string nibName = kNibName);
  MainCenterViewCtrl(PassKey, std::string nibName);
  ~MainCenterViewCtrl() override;
  // Registers the interface file "MainCenterViewCtrl" (done by the constructor; idempotent).
  static void registerNib();
  // One home screen made on first call (without an interface file) and kept for the process.
  // Nothing in the client calls it.
  static std::shared_ptr<MainCenterViewCtrl> sharedInstance();
  // Tests: lets the shared home screen go; the next sharedInstance() makes a new one.
  static void resetSharedInstance();

  // ---- life cycle ----
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void didReceiveMemoryWarning() override;
  // The title, also shown by the navigation bar at once.
  void setTitle(std::string title) override;

  // ---- the start-up request chain ----
  void RequestFirstUID();
  void loadADImage();
  void loadDataSuccess();
  void CheckVersion();
  void downloadTextString();
  void downloadTextStringWithIOS_6();
  // The update alert: 0 ends the application, 1 opens the kept download URL.
  void clickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

  // ---- the screen ----
  void initSubViews();
  void initHeadView();
  void tableViewHasHeader(bool hasHeader);
  void openLeftView();
  void openRightView();
  void goToWeb();
  void scrollBannerImage();
  void updatePage();
  // Fills the carousel from the banner list (at least one banner) and restarts its timer.
  void fillBanners();
  // Lays the red-packet popup over the window, unless the screen already holds one.
  void showRedPacketView();

  // Scroll views (the carousel; the table's scrolling leaves the carousel alone).
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
  // The end of a drag of the carousel or the table: a carousel tick held during the drag runs.
  void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
  // The table: one section of three KVTCell rows.
  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& ip) override;
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
  double heightForHeaderInSection(ui::TableView& tableView, int section) override;
  double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& ip) override;
  // The back-swipe: only with more than one screen on the stack.
  bool gestureRecognizerShouldBegin(ui::GestureRecognizer& gesture) override;

  // ---- the location lookup ----
  void initCLLocation();
  void getLocationInfo();
  // 0 not determined, 1 restricted, 2 denied, 3 authorised; other values are ignored.
  void didChangeAuthorizationStatus(int status);
  void didFailWithError(device::LocationManager& manager, const device::Error& error) override;
  void didUpdateLocations(device::LocationManager& manager, const std::vector<device::Location>& locations) override;

  // ---- helpers of the chain (pure) ----
  // A text read as a decimal number the way the system does (leading spaces, a sign, digits,
  // a fraction, an exponent; 0 when there is none).
  static double decimalValue(std::string_view text);

  // ---- state (tests and the driver) ----
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ui::View>& headerView() const { return headerView_; }
  const std::shared_ptr<ui::ScrollView>& carousel() const { return carousel_; }
  const std::shared_ptr<ui::ImageView>& placeholder() const { return placeholder_; }
  const std::shared_ptr<ui::PageControl>& pageControl() const { return pageControl_; }
  const base::Timer& bannerTimer() const { return bannerTimer_; }
  const std::vector<std::shared_ptr<ADModel>>& banners() const { return banners_; }
  const std::optional<std::string>& downloadURL() const { return downloadURL_; }
  const std::shared_ptr<RedPacketView>& redPacketView() const { return redPacketView_; }
  int requestOpenAppTimes() const { return requestOpenAppTimes_.count(); }
  int requestADlistTimes() const { return requestADlistTimes_.count(); }
  int requestCheckVerTimes() const { return requestCheckVerTimes_.count(); }
  std::size_t pendingChainCalls() const { return chainCalls_.pending(); }
  const std::shared_ptr<device::LocationManager>& locationManager() const { return locationManager_; }
  const std::optional<device::Location>& location() const { return location_; }
  int locationStatus() const { return locationStatus_; }

 private:
  void installBackSwipe();
  void handleOpenAppAnswer(const base::Json& answer);
  // The seventh failed open-app report in a row: the error HUD, the title "未链接"; the chain stops.
  void openAppTimedOut();
  void handleBannerAnswer(const base::Json& answer);
  void handleVersionAnswer(const base::Json& answer);
  void showUpdateAlert();
  void geocoded(const std::vector<device::Placemark>& placemarks, const std::optional<device::Error>& error);
  // Whether a finger is on the carousel or the table.
  bool userIsDragging() const;

  // Views.
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::View> headerView_;
  std::shared_ptr<ui::ScrollView> carousel_;
  std::shared_ptr<ui::ImageView> placeholder_;
  std::shared_ptr<ui::PageControl> pageControl_;
  std::vector<std::shared_ptr<ui::View>> bannerPages_;
  base::Timer bannerTimer_;
  bool bannerTickHeld_ = false;  // a tick fell while the user dragged
  base::DelayedCalls heldTick_;
  bool backSwipeInstalled_ = false;

  // The chain.
  RetriedRequest requestOpenAppTimes_, requestADlistTimes_, requestCheckVerTimes_;
  std::vector<std::shared_ptr<ADModel>> banners_;
  std::optional<std::string> downloadURL_;
  std::shared_ptr<RedPacketView> redPacketView_;
  base::DelayedCalls chainCalls_;
  net::Handle textDownload_;  // the text dictionary's download; a new run replaces it

  // The location lookup.
  std::shared_ptr<device::LocationManager> locationManager_;
  std::optional<device::Location> location_;
  device::Geocoder myGeocoder_;
  int locationStatus_ = 0;
};
