/*
 * Tests for the about page, made with make() and shown at the root of a navigation stack in the
 * centre of a drawer controller inside a key window. show() builds that hierarchy, optionally the
 * page content, and runs the loop until idle; TearDown releases the window first, then the drawer,
 * the stack and the page. The tests check that loading alone makes only the bar buttons, which
 * toggle the drawers; that each address label opens exactly the text it shows; and that the name,
 * version, icon, stored QQ group and scroll content height come out right for each stored value.
 */
#include "account/about_view_ctrl.h"

#include <memory>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "core/tool.h"
#include "platform/base/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/drawer_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/touch.h"
#include "platform/ui/window.h"
#include "tests/core/core_fixture.h"

namespace {

// Only make() makes the page.
static_assert(!std::is_default_constructible_v<AboutUSViewCtrl>);
// Nor can it be built from a string, as a nib name would be.
static_assert(!std::is_constructible_v<AboutUSViewCtrl, std::string>);

// The about page at the root of a stack in the deck's centre, in a window.
class AboutTest : public coretest::CoreTest {
 protected:
  void TearDown() override {
    // Released from the outermost holder inwards, so the page goes last.
    window_.reset();
    deck_.reset();
    nav_.reset();
    about_.reset();
    CoreTest::TearDown();
  }
  void show(bool buildPage = true) {
    about_ = AboutUSViewCtrl::make();
    nav_ = ui::NavigationController::make(about_);
    deck_ = ui::DrawerController::make(nav_, std::make_shared<ui::ViewController>(),
                                       std::make_shared<ui::ViewController>());
    window_ = ui::Window::make();
    window_->setRootViewController(deck_);
    window_->makeKeyAndVisible();
    // With buildPage false only what loading the view creates is present.
    if (buildPage) about_->initSubViews();
    // Runs the queued work so appearance and layout have happened before the checks.
    loop().runUntilIdle();
  }
  // The application's record of opened addresses; each open adds one entry.
  const std::vector<std::string>& opened() const { return ui::Application::shared().openedURLs(); }

  std::shared_ptr<AboutUSViewCtrl> about_;
  std::shared_ptr<ui::NavigationController> nav_;
  std::shared_ptr<ui::DrawerController> deck_;
  std::shared_ptr<ui::Window> window_;
};

TEST_F(AboutTest, LoadingBuildsOnlyTheBarButtonsWhichToggleTheDrawers) {
  show(/*buildPage=*/false);
  EXPECT_EQ(about_->title(), "关于我们");
  EXPECT_TRUE(about_->hidesBottomBarWhenPushed);
  EXPECT_EQ(about_->view()->backgroundColor(), ui::Color::white());
  EXPECT_FALSE(about_->scrollView());
  EXPECT_FALSE(ui::findViewWithText(*window_, "沐岚"));

  EXPECT_TRUE(nav_->navigationBar().tapLeftItem());
  // One second lets the drawer move finish before its state is read.
  loop().fastForwardBy(1.0);
  EXPECT_EQ(deck_->state(), ui::DrawerState::LeftOpen);
  // Called while the left drawer is open, it closes it, so the method toggles.
  about_->openLeftView();
  loop().fastForwardBy(1.0);
  EXPECT_EQ(deck_->state(), ui::DrawerState::Closed);
  EXPECT_TRUE(nav_->navigationBar().tapRightItem());
  loop().fastForwardBy(1.0);
  EXPECT_EQ(deck_->state(), ui::DrawerState::RightOpen);
}

TEST_F(AboutTest, EachAddressOpensExactlyTheTextItsLabelShows) {
  // Set before show() so the site label is built from it.
  base::Settings::set("productSite", "http://www.site.test");
  show();
  struct Case {
    std::shared_ptr<ui::Label> label;
    std::string text;
  };
  const Case cases[] = {{about_->url(), "http://www.site.test"},
                        {about_->sinaWB(), AboutUSViewCtrl::kSinaWeiboUrl},
                        {about_->tcWB(), AboutUSViewCtrl::kTencentWeiboUrl}};
  std::size_t count = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(c.label);
    EXPECT_EQ(c.label->textOrEmpty(), c.text);
    EXPECT_EQ(ui::tapView(*c.label), ui::TapResult::Gesture);
    // Comparing with a running count checks that each tap opens exactly one address.
    ASSERT_EQ(opened().size(), ++count);
    EXPECT_EQ(opened().back(), c.text);
  }
  // The QQ-group and WeChat lines do nothing.
  for (const char* line : {"官方Q群 : ", "微信订阅号: "}) {
    auto v = ui::findViewWithText(*window_, line, ui::TextMatch::Contains);
    ASSERT_TRUE(v) << line;
    // These lines have no tap handler, so no address may be opened.
    EXPECT_EQ(ui::tapView(*v), ui::TapResult::Nothing);
  }
  EXPECT_EQ(opened().size(), count);
}

TEST_F(AboutTest, PageShowsNameVersionAndTheStoredQqGroup) {
  struct Case {
    base::Value stored;
    std::string line;
  };
  const Case cases[] = {
      {std::nullopt, "官方Q群 : "},
      {base::Json("123456789"), "官方Q群 : 123456789"},
      {base::Json(987654), "官方Q群 : 987654"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Tool::SaveQqGroup(c.stored);
    show();
    EXPECT_TRUE(ui::findViewWithText(*window_, c.line));
    EXPECT_EQ(about_->yTitle()->textOrEmpty(), "沐岚");
    EXPECT_EQ(about_->version()->textOrEmpty(), "版本 1.2.1.1 ");
    EXPECT_EQ(about_->icon()->image()->name(), "72*72");
    // The rows start under the information text and the content reaches 5 below the last.
    EXPECT_GE(about_->url()->frame().y(), about_->info()->frame().maxY() + 10);
    EXPECT_GT(about_->info()->frame().y(), about_->icon()->frame().maxY());
    auto wechat = ui::findViewWithText(*window_, "微信订阅号: ", ui::TextMatch::Contains);
    ASSERT_TRUE(wechat);
    // The content height follows the last line: its bottom plus 5.
    EXPECT_EQ(about_->scrollView()->contentSize().height, wechat->frame().maxY() + 5);
    // A fresh fixture for each case, since the stored group is read when the page is built.
    TearDown();
    SetUp();
  }
}

}  // namespace
