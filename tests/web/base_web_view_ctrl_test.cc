/*
 * Tests BaseWebViewCtrl, the web screen made by init(), against a scripted in-process transport.
 * The fixture points the service base URL at the test host. It installs a transport that answers
 * requests from scripts (servePage, failPage) and records what was asked. Tests drive the screen
 * through its mode setters, address, reload view, bar buttons and title. They advance the manual
 * clock so loads, HUD hiding and navigation animations finish, then check the result by geometry,
 * the transport's records and the rendered screen text.
 */
#include "web/base_web_view_ctrl.h"

#include <memory>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "core/app_delegate_base.h"
#include "platform/base/files.h"
#include "platform/base/settings.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device.h"
#include "platform/net/transport.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/drawer_controller.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen_render.h"
#include "platform/ui/touch.h"
#include "platform/ui/window.h"
#include "service/in_process_transport.h"
#include "tests/web/web_fixture.h"

namespace {

// Only init() makes the screen: one made otherwise would have no view and no web view for the
// openers' settings to act on.
static_assert(!std::is_default_constructible_v<BaseWebViewCtrl>);

// The page address carries a tstamp query field, which LoadShowsHudThenThePage finds in the
// recorded request.
constexpr const char* kPage = "http://service.test/help.action?tstamp=1700000000";
// The title and paragraph must appear in the rendered screen, while the script's text must not.
constexpr const char* kPageHtml =
    "<html><head><title>帮助中心</title></head><body><p>常见问题</p><script>x()</script></body></html>";

class WebScreenTest : public webtest::WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    base::Settings::set("serviceBaseUrl", "http://service.test");
    transport_ = std::make_shared<service::InProcessTransport>();
    // Installed so the screen's web view loads through it; each scriptOnce answers a single
    // request.
    net::setTransport(transport_);
  }

  void servePage(const std::string& endpoint = "help.action") {
    // One answer per call, so each load that should succeed needs its own servePage().
    transport_->scriptOnce(endpoint, service::Script::raw(200, "text/html; charset=utf-8", kPageHtml));
  }
  void failPage(const std::string& endpoint = "help.action") {
    transport_->scriptOnce(endpoint, service::Script::fail("could not connect"));
  }
  // Counts every attempt on the page endpoint, failed ones included.
  std::size_t pageRequests() const { return transport_->requestsTo("help.action").size(); }

  // A window showing `screen` on a navigation stack, as the openers show it.
  std::shared_ptr<ui::Window> showInWindow(const std::shared_ptr<ui::ViewController>& root) {
    auto window = ui::Window::make();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    return window;
  }

  static ui::Button* barButton(const std::shared_ptr<ui::BarButtonItem>& item) {
    // Bar items carry their view as customView; the result is null when there is no item or the
    // view is not a button.
    return item ? dynamic_cast<ui::Button*>(item->customView().get()) : nullptr;
  }
  // True only when a gesture recogniser, not a control, took the tap.
  static bool tapView(ui::View& v) { return ui::tapView(v) == ui::TapResult::Gesture; }

  std::shared_ptr<service::InProcessTransport> transport_;
};

// What each opener's mode does to the bar and the page frame; NO changes nothing.
TEST_F(WebScreenTest, ModesShapeBarAndPage) {
  struct Case {
    const char* name;
    bool normal, expand;
    const char* left;   // name of the left bar view
    const char* right;  // "" for none
    double pageHeight;
    bool promotionButtons;
  } cases[] = {
      {"default", false, false, "navback", "", 504, false},
      {"normal mode", true, false, "user", "more", 504, false},
      {"promotion mode", false, true, "navback", "", 474, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto web = BaseWebViewCtrl::init();
    ASSERT_TRUE(web->isViewLoaded());
    EXPECT_EQ(web->view()->backgroundColor(), ui::Color::white());
    // Both flags are cleared first, and clearing them leaves the default bar, so each case starts
    // from the same state.
    web->setIsNormalWeb(false);
    web->setIsExpand(false);
    web->setIsNormalWeb(c.normal);
    web->setIsExpand(c.expand);
    const auto& item = web->navigationItem();
    ASSERT_TRUE(item.leftBarButtonItem);
    EXPECT_EQ(item.leftBarButtonItem->customView()->name(), c.left);
    EXPECT_EQ(item.rightBarButtonItem ? item.rightBarButtonItem->customView()->name() : "", c.right);
    // Promotion mode shortens the page by 30 points, from 504 to 474, leaving a strip for the
    // button row.
    EXPECT_EQ(web->webView()->frame(), ui::Rect(0, 0, 320, c.pageHeight));
    EXPECT_EQ(web->shareButton() != nullptr, c.promotionButtons);
    EXPECT_EQ(web->copyButton() != nullptr, c.promotionButtons);
  }
}

TEST_F(WebScreenTest, PromotionButtonsSitUnderThePage) {
  auto web = BaseWebViewCtrl::init();
  web->setIsExpand(true);
  ASSERT_TRUE(web->shareButton() && web->copyButton());
  // Both buttons share the strip from y 474 to 504; share ends at x 155 and copy begins 10 points
  // later.
  EXPECT_EQ(web->shareButton()->frame(), ui::Rect(0, 474, 155, 30));
  EXPECT_EQ(web->copyButton()->frame(), ui::Rect(165, 474, 160, 30));
  EXPECT_EQ(web->shareButton()->currentTitle(), "分享推广链接");
  EXPECT_EQ(web->copyButton()->currentTitle(), "拷贝推广地址");
  for (const auto& b : {web->shareButton(), web->copyButton()}) {
    EXPECT_EQ(b->backgroundColor(), ui::Color::rgb255(6, 75, 77));
    EXPECT_EQ(b->currentTitleColor(), ui::Color::white());
    EXPECT_EQ(b->titleLabel()->font(), ui::Font::boldSystemFont(14));
    EXPECT_TRUE(b->hasTargets(ui::ControlEventTouchUpInside));
    EXPECT_EQ(b->superview(), web->view().get());
  }
  // Wired to the share sheet and the copy (which does nothing without a stored user identifier).
  web->shareButton()->sendActions(ui::ControlEventTouchUpInside);
  EXPECT_TRUE(std::dynamic_pointer_cast<AWActionSheet>(ui::ActionSheet::frontmost()));
  web->copyButton()->sendActions(ui::ControlEventTouchUpInside);
  // With no user identifier stored in this fixture, the copy shows no alert and sends no request.
  EXPECT_FALSE(ui::AlertQueue::shared().current());
  EXPECT_EQ(transport_->requests().size(), 0u);
}

TEST_F(WebScreenTest, EmptyAddressLoadsNothing) {
  for (const std::optional<std::string>& url :
       {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("(null)")}) {
    auto web = BaseWebViewCtrl::init();
    web->setUrl(url);
    web->reloadWeb();
    loop().runUntilIdle();
    // The address stays unset, and no HUD, load, reload view or request follows.
    EXPECT_FALSE(web->url());
    EXPECT_FALSE(web->webView()->isLoading());
    EXPECT_FALSE(web->reloadView());
    EXPECT_FALSE(web->hudHelpers().HUD());
  }
  EXPECT_EQ(transport_->requests().size(), 0u);
}

TEST_F(WebScreenTest, LoadShowsHudThenThePage) {
  auto web = BaseWebViewCtrl::init();
  auto nav = ui::NavigationController::make(web);
  auto window = showInWindow(nav);
  web->setTitle("帮助");
  servePage();
  // Setting the address starts the load at once: the HUD, with an empty label, and the network
  // indicator are up before the loop runs.
  web->setUrl(kPage);
  EXPECT_EQ(web->url(), kPage);
  // Loading a page does not set qTitle.
  EXPECT_FALSE(web->qTitle());
  ASSERT_TRUE(web->hudHelpers().HUD());
  EXPECT_TRUE(web->hudHelpers().HUD()->isShowing());
  EXPECT_EQ(web->hudHelpers().HUD()->labelText(), "");
  EXPECT_TRUE(ui::Application::shared().isNetworkActivityIndicatorVisible());

  // Running the loop completes the request and turns the indicator off.
  loop().runUntilIdle();
  ASSERT_EQ(pageRequests(), 1u);
  EXPECT_EQ(transport_->requestsTo("help.action")[0].method, "GET");
  EXPECT_EQ(transport_->requestsTo("help.action")[0].field("tstamp"), "1700000000");
  EXPECT_FALSE(ui::Application::shared().isNetworkActivityIndicatorVisible());
  // The HUD goes only after time passes, so the clock is moved one second on.
  loop().fastForwardBy(1.0);
  EXPECT_FALSE(web->hudHelpers().HUD());
  EXPECT_FALSE(web->reloadView());

  const std::string screen = ui::renderScreen(*window);
  EXPECT_NE(screen.find("帮助"), std::string::npos) << screen;
  EXPECT_NE(screen.find("帮助中心"), std::string::npos) << screen;
  EXPECT_NE(screen.find("常见问题"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("x()"), std::string::npos) << screen;
}

TEST_F(WebScreenTest, FailureShowsOneReloadViewThatReloads) {
  auto web = BaseWebViewCtrl::init();
  auto window = showInWindow(ui::NavigationController::make(web));
  failPage();
  web->setUrl(kPage);
  // After the failure the HUD is gone, the indicator is off and the reload view shows.
  loop().fastForwardBy(1.0);
  EXPECT_FALSE(ui::Application::shared().isNetworkActivityIndicatorVisible());
  EXPECT_FALSE(web->hudHelpers().HUD());
  const auto reload = web->reloadView();
  ASSERT_TRUE(reload);
  EXPECT_FALSE(reload->isHidden());
  // The reload view covers the whole 320×504 area on the screen's view and has no background
  // colour of its own.
  EXPECT_EQ(reload->frame(), ui::Rect(0, 0, 320, 504));
  EXPECT_FALSE(reload->backgroundColor());
  EXPECT_EQ(reload->superview(), web->view().get());
  EXPECT_NE(ui::renderScreen(*window).find("点击重新加载网页"), std::string::npos);

  // A tap anywhere on it loads the stored address again and hides it; a new failure shows the same view.
  failPage();
  // The tap hides the reload view and starts the load before the loop runs.
  ASSERT_TRUE(tapView(*reload));
  EXPECT_TRUE(reload->isHidden());
  EXPECT_TRUE(web->webView()->isLoading());
  loop().fastForwardBy(1.0);
  EXPECT_EQ(pageRequests(), 2u);
  // The second failure reuses the same view, and counting subviews named reloadView confirms only
  // one was ever added.
  EXPECT_EQ(web->reloadView(), reload);
  EXPECT_FALSE(reload->isHidden());
  std::size_t reloadViews = 0;
  for (const auto& v : web->view()->subviews()) reloadViews += v->name() == "reloadView";
  EXPECT_EQ(reloadViews, 1u);

  servePage();
  // reloadWeb() loads the stored address again; on success the view hides and the page title comes
  // from the HTML.
  web->reloadWeb();
  loop().fastForwardBy(1.0);
  EXPECT_EQ(pageRequests(), 3u);
  EXPECT_TRUE(reload->isHidden());
  EXPECT_EQ(web->webView()->pageTitle(), "帮助中心");
}

TEST_F(WebScreenTest, ReloadViewCoversThePromotionButtons) {
  auto web = BaseWebViewCtrl::init();
  auto window = showInWindow(ui::NavigationController::make(web));
  web->setIsExpand(true);
  failPage();
  web->setUrl(kPage);
  loop().fastForwardBy(1.0);
  ASSERT_TRUE(web->reloadView());
  // The view keeps its full 504-point height in promotion mode, so it reaches over the buttons at
  // y 474.
  EXPECT_EQ(web->reloadView()->frame(), ui::Rect(0, 0, 320, 504));
  const ui::Point onShare = web->shareButton()->frame().center();
  // Hit-testing at the share button's centre lands on the reload view.
  EXPECT_EQ(web->view()->hitTest(onShare), web->reloadView());
  // A tap on the share button reloads the page instead.
  servePage();
  // Gesture, not Control: the reload view's recogniser takes the tap.
  EXPECT_EQ(ui::tapView(*web->shareButton()), ui::TapResult::Gesture);
  EXPECT_TRUE(web->reloadView()->isHidden());
  loop().fastForwardBy(1.0);
  EXPECT_EQ(pageRequests(), 2u);
  // With the reload view hidden, the same tap reaches the button as a control.
  EXPECT_EQ(ui::tapView(*web->shareButton()), ui::TapResult::Control);
}

TEST_F(WebScreenTest, BackButtonPopsThePushedScreen) {
  auto root = std::make_shared<ui::ViewController>();
  auto nav = ui::NavigationController::make(root);
  auto window = showInWindow(nav);
  auto web = BaseWebViewCtrl::init();
  nav->pushViewController(web, false);
  ASSERT_EQ(nav->topViewController(), web);
  // The left bar view is a button whose touch-up action pops the screen; the pop completes once
  // the clock moves.
  barButton(web->navigationItem().leftBarButtonItem)->sendActions(ui::ControlEventTouchUpInside);
  loop().fastForwardBy(1.0);
  EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(WebScreenTest, DrawerButtonsToggleTheMenus) {
  auto web = BaseWebViewCtrl::init();
  auto deck = ui::DrawerController::make(ui::NavigationController::make(web), std::make_shared<ui::ViewController>(),
                                         std::make_shared<ui::ViewController>());
  auto window = showInWindow(deck);
  web->setTitle("我的账户");
  // Normal mode puts the user and more buttons on the bar, and these drive the drawer.
  web->setIsNormalWeb(true);
  auto user = web->navigationItem().leftBarButtonItem->customView();
  auto more = web->navigationItem().rightBarButtonItem->customView();

  ASSERT_TRUE(tapView(*user));
  loop().fastForwardBy(1.0);
  EXPECT_EQ(deck->state(), ui::DrawerState::LeftOpen);
  // A second tap on the same button closes the open drawer.
  ASSERT_TRUE(tapView(*user));
  loop().fastForwardBy(1.0);
  EXPECT_EQ(deck->state(), ui::DrawerState::Closed);
  ASSERT_TRUE(tapView(*more));
  loop().fastForwardBy(1.0);
  EXPECT_EQ(deck->state(), ui::DrawerState::RightOpen);
}

TEST_F(WebScreenTest, QTitleIgnoresEmptyTexts) {
  auto web = BaseWebViewCtrl::init();
  web->setTitle("公告");
  // Empty text and (null) are ignored, leaving qTitle unset and the title as it was.
  web->setQTitle("");
  web->setQTitle("(null)");
  EXPECT_FALSE(web->qTitle());
  EXPECT_EQ(web->title(), "公告");
  // A real value sets both qTitle and the title.
  web->setQTitle("消息");
  EXPECT_EQ(web->qTitle(), "消息");
  EXPECT_EQ(web->title(), "消息");
}

}  // namespace
