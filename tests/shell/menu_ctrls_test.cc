/*
 * Tests the two drawer menus around the home screen: where each row leads, what the left header
 * shows, how the tables are laid out and how their cells look. buildDeck registers an
 * AppDelegateBase with the counting home screen as its center, makes both menus, wraps home in a
 * BaseNavCtrl inside a drawer controller, and stores that drawer back in the shared delegate
 * before showing it in a window. Tests open a drawer on the manual clock, tap a row by its visible
 * text, then read the drawer's new centre stack and its top screen. Every request the menu screens
 * make goes to an in-process transport installed in SetUp, so requests can be counted per
 * endpoint.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/feedback_view_ctrl.h"
#include "account/my_favorite_view_ctrl.h"
#include "app/base_nav_ctrl.h"
#include "core/app_delegate_base.h"
#include "core/tool.h"
#include "platform/base/user_defaults.h"
#include "platform/net/transport.h"
#include "platform/ui/application.h"
#include "platform/ui/drawer_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/touch.h"
#include "platform/ui/window.h"
#include "service/in_process_transport.h"
#include "shell/kvt_cell.h"
#include "shell/left_menu_ctrl.h"
#include "shell/right_menu_ctrl.h"
#include "tests/core/core_fixture.h"
#include "web/base_web_view_ctrl.h"

namespace {

// A screen that counts how often it is about to be shown.
class CountingScreen : public ui::ViewController {
 public:
  // The name becomes the title, so a pushed screen can be found by its text.
  explicit CountingScreen(std::string name) { setTitle(std::move(name)); }
  void viewWillAppear(bool animated) override {
    ui::ViewController::viewWillAppear(animated);
    // Counting here lets a test prove the home screen's viewWillAppear runs again when it is put
    // back in a fresh stack.
    ++appearances;
  }
  int appearances = 0;
};

// The deck as the application builds it, with a stand-in home screen as the shared `center`.
class MenuTest : public coretest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    transport_ = std::make_shared<service::InProcessTransport>();
    // Installed before any deck exists, so requests from screens opened by menu rows reach the
    // in-process service.
    net::setTransport(transport_);
  }
  void TearDown() override {
    // The window goes first and the shared delegate is cleared, so no controller from this test
    // stays reachable; draining the loop then lets pending work finish before the base fixture
    // tears down.
    window_.reset();
    deck_.reset();
    left_.reset();
    right_.reset();
    home_.reset();
    shared_.reset();
    AppDelegateBase::setShared(nullptr);
    loop().runUntilIdle();
    CoreTest::TearDown();
  }

  void buildDeck() {
    shared_ = std::make_shared<AppDelegateBase>();
    AppDelegateBase::setShared(shared_);
    home_ = std::make_shared<CountingScreen>("home");
    shared_->center = home_;
    // Both menus are made after the shared delegate and its center are set, and the drawer is
    // stored in the delegate only after it is built.
    left_ = LeftMenuCtrl::make(LeftMenuCtrl::kNibName);
    right_ = RightMenuCtrl::make(RightMenuCtrl::kNibName);
    // The centre starts as a BaseNavCtrl with home at its root; the ledges come from each menu's
    // own constant, so the open drawers match the menus' layout.
    deck_ = ui::DrawerController::make(BaseNavCtrl::make(home_), left_, right_);
    deck_->leftLedge = LeftMenuCtrl::kCenterLedge;
    deck_->rightLedge = RightMenuCtrl::kCenterLedge;
    shared_->mainDeckCtrl = deck_;
    window_ = ui::Window::make();
    window_->setRootViewController(deck_);
    window_->makeKeyAndVisible();
    loop().runUntilIdle();
  }

  void openLeft() {
    deck_->openLeft(true);
    // One second on the manual clock covers the drawer's open animation in every test here;
    // openRight does the same for the other side.
    loop().fastForwardBy(1.0);
  }
  void openRight() {
    deck_->openRight(true);
    loop().fastForwardBy(1.0);
  }
  // Taps the visible view showing `text` as the user would.
  ui::TapResult tapText(const std::string& text) {
    auto v = ui::findViewWithText(*window_, text);
    // Expecting here rather than asserting lets the helper return Nothing, so the caller's own
    // check on the result fails too instead of the test stopping at a null view.
    EXPECT_TRUE(v) << "nothing shows " << text;
    if (!v) return ui::TapResult::Nothing;
    auto result = ui::tapView(*v);
    // Advances the clock after the tap so drawer closing and any screen transition it started have
    // finished when the caller reads state.
    loop().fastForwardBy(1.0);
    return result;
  }

  std::shared_ptr<ui::NavigationController> centerStack() const {
    // Yields null when the centre is not a navigation controller; centerWeb below also yields null
    // when the stack is missing or its top is not a web screen.
    return std::dynamic_pointer_cast<ui::NavigationController>(deck_->centerController());
  }
  std::shared_ptr<BaseWebViewCtrl> centerWeb() const {
    auto nav = centerStack();
    return nav ? std::dynamic_pointer_cast<BaseWebViewCtrl>(nav->topViewController()) : nullptr;
  }
  std::string labelText(const std::shared_ptr<ui::Label>& label) const {
    return label ? label->textOrEmpty() : "<none>";
  }

  std::shared_ptr<service::InProcessTransport> transport_;
  std::shared_ptr<AppDelegateBase> shared_;
  std::shared_ptr<CountingScreen> home_;
  std::shared_ptr<LeftMenuCtrl> left_;
  std::shared_ptr<RightMenuCtrl> right_;
  std::shared_ptr<ui::DrawerController> deck_;
  std::shared_ptr<ui::Window> window_;
};

TEST_F(MenuTest, WebRowsOpenTheirPageAsANewCentreInNormalMode) {
  struct Case {
    bool leftMenu;
    std::string row;
    // A pointer to the Tool builder, called inside the loop so the expected URL is built at the
    // same moment as the one the row builds.
    std::string (*url)();
  };
  const std::vector<Case> cases = {
      {true, "汇总", &Tool::GetTotalUrlString},
      {true, "任务记录", &Tool::GetTaskFinishUrlString},
      {true, "兑换记录", &Tool::GetExchangeUrlString},
      {true, "邀请记录", &Tool::GetInviteUrlString},
      {true, "我的消息", &Tool::GetViewFeedBackLUrlString},
      {false, "寻求帮助", &Tool::GetHelpUrlString},
      {false, "关于我们", &Tool::GetAboutUsUrlString},
  };
  // A uid is stored before the deck is built, so the rows run as for a signed-in user.
  base::UserDefaults::standard().setObject("uid", base::Json("100001"));
  buildDeck();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    // Kept to prove the row installs a different centre controller rather than changing the
    // current one.
    auto before = deck_->centerController();
    c.leftMenu ? openLeft() : openRight();
    const std::string expected = c.url();  // the clock stands still: same tstamp and sign
    EXPECT_EQ(tapText(c.row), ui::TapResult::CellSelection);
    EXPECT_EQ(deck_->state(), ui::DrawerState::Closed);
    ASSERT_NE(deck_->centerController(), before);
    ASSERT_TRUE(std::dynamic_pointer_cast<BaseNavCtrl>(deck_->centerController()));
    auto web = centerWeb();
    ASSERT_TRUE(web);
    // A single controller shows the page became the root of a new stack, not pushed over the
    // previous centre.
    EXPECT_EQ(centerStack()->viewControllers().size(), 1u);
    EXPECT_EQ(web->title(), c.row);
    EXPECT_EQ(web->url().value_or(""), expected);
    // Normal mode: the drawer buttons replace the back button, and they work.
    auto leftItem = web->navigationItem().leftBarButtonItem;
    ASSERT_TRUE(leftItem && leftItem->customView());
    EXPECT_EQ(leftItem->customView()->name(), "user");
    // Tapping the bar's right item opens the right drawer, which proves the drawer buttons are
    // wired and not only present.
    EXPECT_TRUE(centerStack()->navigationBar().tapRightItem());
    loop().fastForwardBy(1.0);
    EXPECT_EQ(deck_->state(), ui::DrawerState::RightOpen);
    // Closed without animation so the next case starts from a closed drawer.
    deck_->close(false);
    // The row does not stay selected.
    auto table = c.leftMenu ? left_->tableView : right_->tableView;
    EXPECT_FALSE(table->indexPathForSelectedRow());
  }
}

TEST_F(MenuTest, HomeRowPutsTheHomeScreenBackAtTheRootOfAFreshStack) {
  buildDeck();
  // The second pass starts from the stack the first pass built, so both menus' home rows are shown
  // to replace any stack.
  for (bool leftMenu : {true, false}) {
    SCOPED_TRACE(leftMenu ? "left" : "right");
    // A screen pushed over the home screen (the task list, say).
    auto oldStack = centerStack();
    // Pushed without animation and the loop drained, so the home screen is already hidden before
    // the row is tapped.
    oldStack->pushViewController(std::make_shared<CountingScreen>("tasks"), false);
    loop().runUntilIdle();
    ASSERT_FALSE(home_->isVisible());
    // Saved so the later check sees exactly one more viewWillAppear caused by the home row.
    const int shown = home_->appearances;

    leftMenu ? openLeft() : openRight();
    EXPECT_EQ(tapText("首页"), ui::TapResult::CellSelection);

    EXPECT_EQ(deck_->state(), ui::DrawerState::Closed);
    auto stack = centerStack();
    ASSERT_TRUE(std::dynamic_pointer_cast<BaseNavCtrl>(stack));
    EXPECT_NE(stack, oldStack);
    ASSERT_EQ(stack->viewControllers().size(), 1u);
    EXPECT_EQ(stack->viewControllers()[0], home_);
    EXPECT_TRUE(home_->isVisible());
    EXPECT_EQ(home_->appearances, shown + 1);  // its viewWillAppear runs again
    EXPECT_TRUE(ui::isVisible(*home_->view()));
  }
  // Chosen while the home screen is already the centre: still a new stack.
  auto oldStack = centerStack();
  openLeft();
  tapText("首页");
  EXPECT_NE(centerStack(), oldStack);
  EXPECT_EQ(centerStack()->topViewController(), home_);
}

TEST_F(MenuTest, LeftHeaderShowsTheStoredAccountAndPointsEachTimeItOpens) {
  buildDeck();
  openLeft();
  // With nothing stored the account label shows the not-registered text and the points label shows
  // 0.
  EXPECT_EQ(labelText(left_->accountLab), "尚未注册");
  EXPECT_EQ(labelText(left_->canExchLab), "0");  // nothing stored
  deck_->close(false);

  // Account and points are saved between openings, so the header must reread them each time the
  // drawer opens.
  Tool::SaveAccount(base::Json("alice@example.com"), "account");
  Tool::SaveExchange(1234);
  openLeft();
  EXPECT_EQ(labelText(left_->accountLab), "alice@example.com");
  EXPECT_EQ(labelText(left_->canExchLab), "1234");
  deck_->close(false);

  // The points in their 32-bit reading, as the exchange screen shows them.
  Tool::SaveExchange(3000000000LL);
  openLeft();
  // 3000000000 is above 2147483647, the largest 32-bit signed value, and the label shows that
  // maximum.
  EXPECT_EQ(labelText(left_->canExchLab), "2147483647");
  deck_->close(false);

  // A number stored as the account shows its digits; "(null)" counts as none.
  Tool::SaveAccount(base::Json(12345), "account");
  openLeft();
  EXPECT_EQ(labelText(left_->accountLab), "12345");
  deck_->close(false);
  Tool::SaveAccount(base::Json("(null)"), "account");
  openLeft();
  EXPECT_EQ(labelText(left_->accountLab), "尚未注册");
  deck_->close(false);

  // Removing the key altogether, not only storing "(null)", also reads as no account.
  base::UserDefaults::standard().setObject("account", std::nullopt);
  openLeft();
  EXPECT_EQ(labelText(left_->accountLab), "尚未注册");
  // However often the drawer opened without an account, one tap leads home once.
  EXPECT_EQ(left_->accountLab->gestureRecognizers().size(), 1u);
}

TEST_F(MenuTest, TappingNotRegisteredGoesHome) {
  buildDeck();
  centerStack()->pushViewController(std::make_shared<CountingScreen>("tasks"), false);
  auto oldStack = centerStack();
  openLeft();
  // The not-registered label reacts through a gesture recognizer, not a control, hence Gesture as
  // the tap result.
  EXPECT_EQ(tapText("尚未注册"), ui::TapResult::Gesture);
  EXPECT_EQ(deck_->state(), ui::DrawerState::Closed);
  // As with the home row, a new stack replaces the one with the pushed screen on top.
  EXPECT_NE(centerStack(), oldStack);
  ASSERT_EQ(centerStack()->viewControllers().size(), 1u);
  EXPECT_EQ(centerStack()->topViewController(), home_);
}

TEST_F(MenuTest, FavouritesAndFeedbackOpenTheRealScreensAsANewCentre) {
  base::UserDefaults::standard().setObject("uid", base::Json("100001"));
  buildDeck();
  // The favourites screen (no interface file) and the feedback screen (its interface file),
  // each talking to the service front as it does in the application.
  std::vector<std::shared_ptr<ui::ViewController>> opened;
  // Two rounds over both rows give four openings; the favourites screen is opened twice, which is
  // why two requests to its endpoint are expected.
  for (int round = 0; round < 2; ++round) {
    for (const auto& row : {std::string("我的收藏"), std::string("问题反馈")}) {
      SCOPED_TRACE(row + " #" + std::to_string(round));
      auto before = deck_->centerController();
      openRight();
      EXPECT_EQ(tapText(row), ui::TapResult::CellSelection);
      EXPECT_EQ(deck_->state(), ui::DrawerState::Closed);
      ASSERT_NE(deck_->centerController(), before);
      ASSERT_TRUE(std::dynamic_pointer_cast<BaseNavCtrl>(deck_->centerController()));
      ASSERT_EQ(centerStack()->viewControllers().size(), 1u);
      auto top = centerStack()->topViewController();
      if (row == "我的收藏") {
        EXPECT_TRUE(std::dynamic_pointer_cast<MyFavoriteViewCtrl>(top));
        // The favourites screen has no interface file, so its nibName is empty; feedback loads its
        // own.
        EXPECT_EQ(top->nibName(), "");
      } else {
        auto feedback = std::dynamic_pointer_cast<FeedbackViewCtrl>(top);
        ASSERT_TRUE(feedback);
        EXPECT_EQ(feedback->nibName(), "FeedbackViewCtrl");
      }
      EXPECT_TRUE(top->isVisible());
      // Each choice makes a new screen.
      for (const auto& earlier : opened) EXPECT_NE(earlier, top);
      opened.push_back(top);
    }
  }
  // The favourites screen asked the service for its list each time it was opened.
  EXPECT_EQ(transport_->requestsTo("viewfavorite.action").size(), 2u);
}

TEST_F(MenuTest, DrawerLayoutFollowsTheScreen) {
  struct Case {
    double width, height, rightTop;
  };
  // rightTop is 85 only on the 568 screen and 70 on the others, including the wider 667 one.
  for (const Case& c : {Case{320, 568, 85}, Case{320, 480, 70}, Case{375, 667, 70}}) {
    SCOPED_TRACE(c.height);
    ui::Screen::setSize(ui::Size(c.width, c.height));
    buildDeck();
    // The left table is 140 points narrower than the screen: 180 on a 320 screen, 235 on a 375
    // one.
    EXPECT_EQ(left_->tableView->frame(), ui::Rect(0, 0, c.width - 140, c.height));
    EXPECT_EQ(left_->tableView->tableHeaderView(), left_->baseUserHead);
    // The right table always starts at x 180 and runs to the bottom, for example 568 − 85 = 483
    // points tall.
    EXPECT_EQ(right_->tableView->frame(), ui::Rect(180, c.rightTop, 200, c.height - c.rightTop));
    EXPECT_EQ(left_->view()->backgroundColor(), ui::Color::black());

    openRight();
    auto first = right_->tableView->cellForRowAtIndexPath(ui::IndexPath(0, 0));
    ASSERT_TRUE(first);
    // Converting to nil gives window coordinates, so the first row is checked where the user
    // actually sees it with the drawer open.
    const ui::Rect onScreen = first->convertRectTo(first->bounds(), nullptr);
    EXPECT_EQ(onScreen.y(), c.rightTop);
    EXPECT_EQ(onScreen.x(), 180);
    deck_->close(false);
    // The fixture is rebuilt for each size, since buildDeck replaces the shared delegate and the
    // controllers; the last SetUp is undone by the test's own TearDown.
    TearDown();
    SetUp();
  }
}

TEST_F(MenuTest, RowCellsKeepTheirLookWhenHandedOutAgain) {
  buildDeck();
  openLeft();
  struct Case {
    std::shared_ptr<ui::TableView> table;
    int rows;
    double iconSide;
    ui::Rect title;
    std::vector<std::string> icons;
  };
  // The left table has 6 rows with 25-point icons and titles at (65, 16); the right has 5 rows
  // with 24-point icons and titles at (60, 15.5).
  const std::vector<Case> cases = {
      {left_->tableView,
       6,
       25,
       ui::Rect(65, 16, 150, 15),
       {"zhuye", "huiZong", "renWu", "duiHuang", "yaoQing", "xiaoXi"}},
      {right_->tableView, 5, 24, ui::Rect(60, 15.5, 150, 15), {"zhuye", "shouCang", "bangZhu", "AboutUs", "fanKui"}},
  };
  for (const auto& c : cases) {
    // reloadData on the second pass hands out dequeued cells again, so this checks that reused
    // cells keep their frames, icon and style.
    for (int pass = 0; pass < 2; ++pass) {
      c.table->reloadData();
      c.table->layoutIfNeeded();
      ASSERT_EQ(c.table->numberOfRowsInSection(0), c.rows);
      for (int row = 0; row < c.rows; ++row) {
        SCOPED_TRACE(row);
        auto cell = std::dynamic_pointer_cast<KVTCell>(c.table->cellForRowAtIndexPath(ui::IndexPath(0, row)));
        ASSERT_TRUE(cell);
        // Each row has its own reuse identifier, cell0, cell1 and so on, so a cell is only reused
        // for the row it was made for.
        EXPECT_EQ(cell->reuseIdentifier().value_or(""), "cell" + std::to_string(row));
        EXPECT_EQ(cell->icon->frame(), ui::Rect(10, 10, c.iconSide, c.iconSide));
        EXPECT_EQ(cell->bTitle->frame(), c.title);
        EXPECT_EQ(cell->icon->image()->name(), c.icons[static_cast<std::size_t>(row)]);
        EXPECT_EQ(cell->accessoryType(), ui::TableViewCellAccessoryType::None);
        EXPECT_FALSE(cell->listModel());
        EXPECT_EQ(cell->bTitle->font(), ui::Font::systemFont(16));
        EXPECT_EQ(cell->bTitle->textColor(), ui::Color::lightGray());
      }
    }
  }
}

TEST_F(MenuTest, MemoryWarningDropsOnlyTheReference) {
  buildDeck();
  auto table = left_->tableView;
  // After the warning the menus drop their tableView field, but the table stays in the view tree
  // and its rows still respond.
  left_->didReceiveMemoryWarning();
  right_->didReceiveMemoryWarning();
  EXPECT_FALSE(left_->tableView);
  EXPECT_FALSE(right_->tableView);
  EXPECT_TRUE(table->isDescendantOfView(left_->view().get()));
  // The rows still work.
  openLeft();
  // Tapping a row after the warning still builds the web page, so row handling does not depend on
  // the dropped field.
  tapText("汇总");
  ASSERT_TRUE(centerWeb());
  EXPECT_EQ(centerWeb()->title(), "汇总");
}

}  // namespace
