// Every screen of the client as a person finds it at rest on the default device (system 7.1,
// 320 x 568), reached the way the client reaches it (the terminal driver's taps on the launched
// application, against the in-process service): each field, button and label it places is in
// the screen text, wholly between the navigation bar and the bottom of the screen, and takes a
// tap aimed at the middle of what shows of it; each scroll view at the top of a screen starts
// right below the bar. On 7.0 the login and register screens follow their own branches, the
// binding and inviter screens keep below the bar, and the exchange form, on a view that runs
// under the bar there, still starts right below it. On a 480-point screen the exchange form's
// last controls are reached by a swipe up on the screen's middle. The share sheet's icons and
// titles lie between the bar and the bottom.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "account/about_view_ctrl.h"
#include "account/feedback_view_ctrl.h"
#include "account/main_exchange_view_ctrl.h"
#include "account/my_favorite_view_ctrl.h"
#include "app/launch.h"
#include "core/base_model.h"
#include "core/list_model.h"
#include "core/tool.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/drawer_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/render.h"
#include "platform/ui/screen_render.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/touch.h"
#include "platform/ui/web_view.h"
#include "quiz/question_view_ctrl.h"
#include "shell/left_menu_ctrl.h"
#include "shell/main_center_view_ctrl.h"
#include "shell/right_menu_ctrl.h"
#include "sim/driver.h"
#include "tasks/regist_view_ctrl.h"
#include "tasks/sign_view_ctrl.h"
#include "tasks/task_list_view_ctrl.h"
#include "tests/app/app_fixture.h"
#include "tests/support/screen_checks.h"
#include "web/aw_action_sheet.h"
#include "web/base_web_view_ctrl.h"

namespace {

using testsupport::describe;
using testsupport::inWindow;
using testsupport::takesATap;
using testsupport::takesTouches;

// A user with balances and accounts, banners, the task kinds that open a screen of their own,
// a quiz question and two favourites. The red packet is taken and no task-status message is
// waiting, so nothing lies over the home screen once the start-up requests are done.
base::Json serviceFixture() {
  auto task = [](int id, const char* title, const char* payCon) {
    return base::Json{{"id", id},
                      {"taskType", 0},
                      {"status", 1},
                      {"title", title},
                      {"summary", "赚拓币"},
                      {"payCon", payCon},
                      {"priceOut1", 20},
                      {"icoImg", "dl/banner1.png"}};
  };
  return {
      {"ip", "10.1.2.3"},
      {"qqgroup", "123456789"},
      {"users",
       {{{"uid", "100001"},
         {"deviceId", coretest::kIdfa},
         {"total", 1500000},
         {"exchange", 1050000},
         {"donation", 50000},
         {"redbag", 1},
         {"account", "demo"},
         {"qq", "10001"}}}},
      {"banners",
       {{{"id", 1}, {"adType", 1}, {"img", "dl/banner1.png"}, {"title", "新手任务"}, {"pageLink", "help.action"}},
        {{"id", 2}, {"adType", 1}, {"img", "dl/banner2.png"}, {"title", "邀请好友"}, {"pageLink", "pop.action"}}}},
      {"tasks",
       {task(2, "注册拓币账号", "填写账号和密码完成注册即可获得奖励。"), task(160, "填写好友邀请码", "输入邀请码"),
        task(161, "绑定手机号", "验证手机号码"), task(20, "每日答题", "看广告答题"),
        task(17, "点入任务墙", "在任务墙中下载并打开应用即可获得奖励。")}},
      {"quiz",
       {{"stype", 10},
        {"reward", 5},
        {"questions",
         {{{"id", 501},
           {"img", "dl/banner1.png"},
           {"question", "哪种咖啡最浓?"},
           {"answer", "浓缩咖啡"},
           {"options", "拿铁|浓缩咖啡|摩卡|卡布奇诺"},
           {"merchant", {{"title", "沐岚咖啡"}, {"mobile", "010-8888 6666"}, {"address", "北京市朝阳区"}}}}}}}},
      {"favorites",
       {{"100001",
         {{{"id", 601}, {"img", "dl/banner1.png"}, {"adType", 1}}, {{"id", 602}, {"img", "dl/banner2.png"}}}}}},
  };
}

class ScreensLayoutTest;

using ViewPtr = std::shared_ptr<ui::View>;

// A view of the shown screen whose top must sit at a given height of the window (a table's or
// a grid's first row with it).
struct Top {
  const char* what;
  std::function<ViewPtr(ui::ViewController&)> view;
  double y;
};

struct ScreenCase {
  const char* screen;
  const char* version = "7.1";
  double height = 568;                           // the screen's
  bool firstLaunch = false;                      // no user stored: the first-launch screen comes up
  std::vector<const char*> walk;                 // driver commands from the launch to the screen
  std::function<void(ScreensLayoutTest&)> open;  // for the screens nothing in the client opens
  double viewTop = 64;                           // the screen's view's top in the window
  // What the screen places on it at rest, by what a person sees (a text, a field's
  // placeholder, a picture's name) or by its name: every view under the screen's view that
  // shows it must be listed in the screen text, wholly on screen between the bar and the
  // bottom, and take a tap.
  std::vector<const char*> items;
  bool overWindow = false;  // the items lie over the window (a sheet), not in the screen's view
  std::vector<Top> tops;
  std::function<void(ui::ViewController&)> also;  // checks of the screen's own branches
};

// The shown screen as the class the case expects (a wrong screen fails the case).
template <class Screen>
Screen& as(ui::ViewController& vc) {
  return dynamic_cast<Screen&>(vc);
}

// What comes first in a table (its header view, else its first row) or a grid (its first item).
ViewPtr firstRow(const ViewPtr& list) {
  if (auto table = std::dynamic_pointer_cast<ui::TableView>(list)) {
    if (table->tableHeaderView()) return table->tableHeaderView();
    return table->cellForRowAtIndexPath(ui::IndexPath(0, 0));
  }
  if (auto grid = std::dynamic_pointer_cast<ui::CollectionView>(list))
    return grid->cellForItemAtIndexPath(ui::IndexPath(0, 0));
  return nullptr;
}

// The screen a person is looking at: the top of the presented chain, through the deck's open
// side (or its centre) and the navigation stack's top.
std::shared_ptr<ui::ViewController> shownScreen(const ui::Window& window) {
  auto vc = window.topViewController();
  for (;;) {
    if (auto deck = std::dynamic_pointer_cast<ui::DrawerController>(vc)) {
      vc = deck->state() == ui::DrawerState::LeftOpen    ? deck->leftController()
           : deck->state() == ui::DrawerState::RightOpen ? deck->rightController()
                                                         : deck->centerController();
    } else if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(vc)) {
      vc = nav->topViewController();
    } else {
      return vc;
    }
  }
}

// Every view under `root` that shows `what` (as the driver names it: a text, a placeholder, a
// picture) or is named so, shown or not; what lies inside a match is the same thing.
void viewsShowing(ui::View& root, const std::string& what, std::vector<std::shared_ptr<ui::View>>* out) {
  bool match = root.name() == what;
  for (const auto& text : sim::shownTexts(root)) match = match || text == what;
  if (match) {
    out->push_back(root.shared_from_this());
    return;
  }
  for (const auto& sub : root.subviews()) viewsShowing(*sub, what, out);
}

// The view whose line in the screen text stands for `v`: itself, or the outermost view above it
// that draws it into its own line (a table row its labels).
const ui::View& lineOwner(const ui::View& v) {
  const ui::View* owner = &v;
  for (const ui::View* a = v.superview(); a; a = a->superview())
    if (!a->rendersSubview(v)) owner = a;
  return *owner;
}

bool listed(const std::string& screenText, const std::string& line) {
  return !line.empty() && ("\n" + screenText).find("\n" + line + "\n") != std::string::npos;
}

class ScreensLayoutTest : public apptest::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    front_ = std::make_shared<service::InProcessTransport>(std::make_shared<service::Service>(serviceFixture()));
    net::setTransport(front_);
  }

  // Launches the client as the case says and walks to its screen; false when a step was refused.
  bool openScreen(const ScreenCase& c) {
    device::Device::facts().systemVersion = c.version;
    device::Device::facts().screenHeight = c.height;
    if (!c.firstLaunch) Tool::SaveUID(base::Json("100001"));
    delegate_ = launchApplication();
    // Let the start-up requests come back before anything is tapped.
    loop().fastForwardBy(10.0);
    sim::Driver driver([this] { return delegate_->window; }, {}, 1.0, 0.0);
    for (const char* command : c.walk) {
      const sim::Outcome outcome = driver.execute(command);
      EXPECT_TRUE(outcome.ok) << command << ": " << outcome.message << "\n" << ui::renderScreen(*delegate_->window);
      if (!outcome.ok) return false;
    }
    if (c.open) c.open(*this);
    loop().fastForwardBy(3.0);
    return true;
  }

 public:
  // Pushes `screen` on the stack that is shown, as a task's dispatch would.
  void push(std::shared_ptr<ui::ViewController> screen) {
    auto nav = shownScreen(*delegate_->window)->navigationController();
    EXPECT_TRUE(nav);
    if (nav) nav->pushViewController(std::move(screen), true);
  }
  // Makes `screen` the deck's centre inside the client's navigation controller, as a menu would.
  void becomeCentre(std::shared_ptr<ui::ViewController> screen) {
    delegate_->mainDeckCtrl->setCenterViewController(BaseNavCtrl::make(std::move(screen)));
  }
};

std::shared_ptr<ListModel> task(base::Json json) {
  return BaseModel::initWithContent<ListModel>(base::Value(std::move(json)));
}

// A walk from the home screen to the task list, then on as `then` says.
std::vector<const char*> fromTaskList(std::vector<const char*> then = {}) {
  std::vector<const char*> walk = {"tap 做任务赚大钱", "wait 3"};
  walk.insert(walk.end(), then.begin(), then.end());
  return walk;
}

const std::vector<ScreenCase>& screenCases() {
  using Favourites = MyFavoriteViewCtrl;
  static const std::vector<ScreenCase> cases = {
      {.screen = "first launch",
       .firstLaunch = true,
       .viewTop = 0,
       .items = {"Luanch_568", "<<开始拓瑞", "老用户登录>>"}},
      {.screen = "login",
       .firstLaunch = true,
       .walk = {"tap 老用户登录>>"},
       .items = {"请输入账号", "请输入密码", "登录"}},
      {.screen = "home",
       .items = {"做任务赚大钱", "各种给力收入渠道,天天都能撸", "兑换与赠送", "拓币兑换或赠给基友一键操作", "推广有奖",
                 "招揽小弟,啥都不干仍可月入数千"},
       .tops = {{"carousel", [](ui::ViewController& s) -> ViewPtr { return as<MainCenterViewCtrl>(s).carousel(); },
                 64}}},
      {.screen = "left menu",
       .walk = {"drawer left"},
       .viewTop = 0,
       .items = {"demo", "可兑换:", "1050000", "首页", "汇总", "任务记录", "兑换记录", "邀请记录", "我的消息"},
       .tops = {{"menu", [](ui::ViewController& s) -> ViewPtr { return as<LeftMenuCtrl>(s).tableView; }, 0}}},
      {.screen = "right menu",
       .walk = {"drawer right"},
       .viewTop = 0,
       .items = {"首页", "我的收藏", "寻求帮助", "关于我们", "问题反馈"},
       .tops = {{"menu", [](ui::ViewController& s) -> ViewPtr { return as<RightMenuCtrl>(s).tableView; }, 85}}},
      {.screen = "web page",
       .walk = {"drawer left", "tap 汇总"},
       .tops = {{"page", [](ui::ViewController& s) -> ViewPtr { return as<BaseWebViewCtrl>(s).webView(); }, 64}}},
      {.screen = "promotion page",
       .walk = {"tap 推广有奖"},
       .items = {"分享推广链接", "拷贝推广地址"},
       .tops = {{"page", [](ui::ViewController& s) -> ViewPtr { return as<BaseWebViewCtrl>(s).webView(); }, 64}}},
      // The share sheet rises from the bottom, its icons clear of the bar and the back button.
      {.screen = "share sheet",
       .walk = {"tap 推广有奖", "tap 分享推广链接"},
       .items = {"朋友圈", "微信好友", "新浪微博", "腾讯微博"},
       .overWindow = true,
       .also =
           [](ui::ViewController&) {
             auto sheet = std::dynamic_pointer_cast<AWActionSheet>(ui::ActionSheet::frontmost());
             ASSERT_TRUE(sheet);
             EXPECT_EQ(sheet->items().size(), 4u);
             for (const auto& cell : sheet->items()) {
               const ui::Rect icon = inWindow(*cell->iconView());
               EXPECT_GE(icon.minY(), 64) << cell->name();
               const ui::Rect shown = ui::visiblePart(*cell->iconView());
               EXPECT_DOUBLE_EQ(shown.minY(), icon.minY()) << cell->name();
               EXPECT_DOUBLE_EQ(shown.maxY(), icon.maxY()) << cell->name();
             }
           }},
      {.screen = "exchange",
       .walk = {"tap 兑换与赠送"},
       .items = {"<", ">", "exchange_qq", "Q币", "exchange_alipay", "支付宝", "exchange_present", "赠送",
                 "可用拓币:", "canExchLab", "-输入要兑换Q币数目(单位:个):", "wantTo",
                 "-输入要兑换的QQ账号:", "distination", "-输入登录密码:", "password", "提交", "兑换记录", "兑换必看"},
       .tops = {{"form", [](ui::ViewController& s) -> ViewPtr { return as<MainExchangeViewCtrl>(s).mainScrollView; },
                 64}}},
      {.screen = "favourites",
       .walk = {"drawer right", "tap 我的收藏"},
       .items = {"删除收藏"},
       .tops = {{"grid", [](ui::ViewController& s) -> ViewPtr { return as<Favourites>(s).collectionView(); }, 64}}},
      {.screen = "feedback",
       .walk = {"drawer right", "tap 问题反馈"},
       .items = {"选择反馈类型", "questionText", "请详细描述您的问题(200字以内)", "邮箱", "QQ号码", "手机号码", "姓名",
                 "发送", "官方Q群:", "反馈热线:"},
       .tops = {{"form", [](ui::ViewController& s) -> ViewPtr { return as<FeedbackViewCtrl>(s).scrollView; }, 64}}},
      // Nothing in the client opens the about page; were a menu to open it, it would be the deck's
      // centre, its page built.
      {.screen = "about",
       .open =
           [](ScreensLayoutTest& t) {
             auto about = AboutUSViewCtrl::make();
             about->view();
             about->initSubViews();
             t.becomeCentre(about);
           },
       .items = {"72*72", "沐岚", "版本 1.2.1.1 ", "官方网站 :", "http://www.product.test", "官方Q群 : 123456789",
                 AboutUSViewCtrl::kSinaWeiboUrl, AboutUSViewCtrl::kTencentWeiboUrl, "微信订阅号: 沐岚拓币"},
       .tops = {{"page", [](ui::ViewController& s) -> ViewPtr { return as<AboutUSViewCtrl>(s).scrollView(); }, 64}}},
      {.screen = "task list",
       .walk = fromTaskList(),
       .items = {"注册拓币账号", "填写好友邀请码", "绑定手机号", "每日答题", "点入任务墙"},
       .tops = {{"list", [](ui::ViewController& s) -> ViewPtr { return as<TaskListViewCtrl>(s).tableView; }, 64}}},
      {.screen = "task detail",
       .walk = fromTaskList({"tap 点入任务墙"}),
       .items = {"安装应用赚拓币", "奖励拓币:见应用列表", "在任务墙中下载并打开应用即可获得奖励。", "应用列表"}},
      {.screen = "register",
       .walk = fromTaskList({"tap 注册拓币账号"}),
       .items = {"regist", "沐岚账号注册", "注册奖励20拓币", "填写账号和密码完成注册即可获得奖励。",
                 "用户名需6－30个字符内", "密码需6-20个字符内", "请再次输入密码", "注册"},
       .tops = {{"page", [](ui::ViewController& s) -> ViewPtr { return as<RegistViewCtrl>(s).scrollView(); }, 64}},
       .also =
           [](ui::ViewController& s) {
             auto& screen = as<RegistViewCtrl>(s);
             screen.nameText()->becomeFirstResponder();
             EXPECT_EQ(screen.frameRect().y(), 0);
           }},
      {.screen = "mobile binding",
       .walk = fromTaskList({"tap 绑定手机号"}),
       .items = {"输入手机号", "输入验证码", "点击刷新获取", "确认"}},
      {.screen = "inviter code", .walk = fromTaskList({"tap 填写好友邀请码"}), .items = {"填写邀请码", "确认"}},
      {.screen = "quiz",
       .walk = fromTaskList({"tap 每日答题"}),
       .items = {"merchant", "collect"},
       .tops = {{"ad image", [](ui::ViewController& s) -> ViewPtr { return as<QuestionViewCtrl>(s).questionImg(); },
                 64}}},
      // No task opens the sign-in screen; were one to, the task list would push it.
      {.screen = "sign-in",
       .walk = fromTaskList(),
       .open =
           [](ScreensLayoutTest& t) {
             auto sign = SignViewCtrl::initWithNibName();
             sign->setListModel(task({{"id", 5}, {"payCon", "每天签到一次即可获得奖励。"}}));
             t.push(sign);
           },
       .items = {"sign", "每日签到", "签到一次奖励随机1000以上不等拓币", "(连续签到额外奖励)",
                 "每天签到一次即可获得奖励。", "提交"}},
      // System 7.0: the login screen keeps clear of the bars; the register and exchange screens run
      // under the translucent bar, the register screen's visible area starting below it, its fields
      // still within reach, the exchange form right below the bar.
      {.screen = "login",
       .version = "7.0",
       .firstLaunch = true,
       .walk = {"tap 老用户登录>>"},
       .items = {"请输入账号", "请输入密码", "登录"}},
      {.screen = "register",
       .version = "7.0",
       .walk = fromTaskList({"tap 注册拓币账号"}),
       .viewTop = 0,
       .items = {"用户名需6－30个字符内", "密码需6-20个字符内", "请再次输入密码", "注册"},
       .tops = {{"page", [](ui::ViewController& s) -> ViewPtr { return as<RegistViewCtrl>(s).scrollView(); }, 0}},
       .also =
           [](ui::ViewController& s) {
             auto& screen = as<RegistViewCtrl>(s);
             screen.nameText()->becomeFirstResponder();
             EXPECT_EQ(screen.frameRect().y(), 64);
           }},
      {.screen = "mobile binding",
       .version = "7.0",
       .walk = fromTaskList({"tap 绑定手机号"}),
       .items = {"输入手机号", "输入验证码", "点击刷新获取", "确认"}},
      {.screen = "inviter code",
       .version = "7.0",
       .walk = fromTaskList({"tap 填写好友邀请码"}),
       .items = {"填写邀请码", "确认"}},
      // A 480-point screen: the exchange form's last controls lie below the bottom until a swipe up
      // on the screen's middle (over the explanation, which shows all of its text) moves the form.
      {.screen = "exchange",
       .height = 480,
       .walk = {"tap 兑换与赠送", "swipe up"},
       .items = {"-输入登录密码:", "password", "提交", "兑换记录", "兑换必看"}},
      {.screen = "exchange",
       .version = "7.0",
       .height = 480,
       .walk = {"tap 兑换与赠送", "swipe up"},
       .viewTop = 0,
       .items = {"-输入登录密码:", "password", "提交", "兑换记录", "兑换必看"}},
      {.screen = "exchange",
       .version = "7.0",
       .walk = {"tap 兑换与赠送"},
       .viewTop = 0,
       .items = {"<", ">", "exchange_qq", "Q币", "可用拓币:", "canExchLab", "wantTo", "distination", "password", "提交",
                 "兑换记录", "兑换必看"},
       .tops = {{"form", [](ui::ViewController& s) -> ViewPtr { return as<MainExchangeViewCtrl>(s).mainScrollView; },
                 64}}},
  };
  return cases;
}

TEST_F(ScreensLayoutTest, EveryScreenShowsWhatItPlacesBetweenTheBarAndTheBottom) {
  for (const auto& c : screenCases()) {
    SCOPED_TRACE(std::string(c.screen) + " on " + c.version + ", " + std::to_string(static_cast<int>(c.height)) +
                 " points high");
    restart();
    if (!openScreen(c)) continue;
    auto& window = *delegate_->window;
    const std::string screenText = ui::renderScreen(window);
    SCOPED_TRACE(screenText);
    auto screen = shownScreen(window);
    EXPECT_TRUE(screen);
    if (!screen) continue;
    EXPECT_EQ(inWindow(*screen->view()).y(), c.viewTop);

    std::vector<std::pair<std::string, ViewPtr>> placed;
    for (const char* item : c.items) {
      SCOPED_TRACE(item);
      std::vector<std::shared_ptr<ui::View>> views;
      viewsShowing(c.overWindow ? static_cast<ui::View&>(window) : *screen->view(), item, &views);
      EXPECT_FALSE(views.empty()) << "nothing shows it";
      for (const auto& v : views) {
        placed.emplace_back(item, v);
        const ui::Rect frame = inWindow(*v), shown = ui::visiblePart(*v);
        EXPECT_TRUE(listed(screenText, lineOwner(*v).renderLine())) << "not in the screen text";
        EXPECT_TRUE(ui::isVisible(*v));
        EXPECT_TRUE(testsupport::showsWholeHeight(*v))
            << "at " << describe(frame) << " only " << describe(shown) << " shows";
        EXPECT_TRUE(takesATap(window, *v)) << "a tap at the middle of " << describe(shown) << " misses it";
      }
    }
    // No two of them that take touches lie over each other, where a finger aimed at one could
    // land on the other (a view inside another is part of it).
    for (std::size_t i = 0; i < placed.size(); ++i) {
      for (std::size_t j = i + 1; j < placed.size(); ++j) {
        const auto& [a, first] = placed[i];
        const auto& [b, second] = placed[j];
        if (!takesTouches(*first) || !takesTouches(*second)) continue;
        if (first->isDescendantOfView(second.get()) || second->isDescendantOfView(first.get())) continue;
        EXPECT_FALSE(ui::visiblePart(*first).intersects(ui::visiblePart(*second)))
            << a << " at " << describe(inWindow(*first)) << " and " << b << " at " << describe(inWindow(*second));
      }
    }
    for (const auto& top : c.tops) {
      SCOPED_TRACE(top.what);
      auto v = top.view(*screen);
      EXPECT_TRUE(v);
      if (!v) continue;
      EXPECT_EQ(inWindow(*v).y(), top.y);
      EXPECT_TRUE(ui::isVisible(*v));
      if (auto row = firstRow(v)) {
        EXPECT_EQ(inWindow(*row).y(), top.y) << "what comes first in it";
        EXPECT_TRUE(ui::isVisible(*row));
      }
    }
    if (c.also) c.also(*screen);
  }
}

}  // namespace
