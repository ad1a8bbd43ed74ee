#include <string>
#include <utility>

#include "account/feedback_view_ctrl.h"
#include "account/my_favorite_view_ctrl.h"
#include "app/base_nav_ctrl.h"
#include "core/bind.h"
#include "core/tool.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/device/device.h"
#include "platform/ui/drawer_controller.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/nib_registry.h"
#include "platform/ui/window.h"
#include "shell/kvt_cell.h"
#include "shell/left_menu_ctrl.h"
#include "shell/right_menu_ctrl.h"
#include "web/base_web_view_ctrl.h"

namespace {

constexpr ui::Color kMenuColor = ui::Color::rgb255(6, 75, 77);

bool atLeastSystem7() { return device::Device::systemVersionNumber() >= 7.0; }

void closeDrawer(const ui::ViewController& menu) {
  if (auto deck = Tool::appDlg()->deckOf(menu)) deck->close(true);
}

// Makes a new stack holding `screen` the deck's centre; the previous centre and everything
// pushed on it go. The home screen is taken out of its old stack and shown at the root.
void replaceCenter(const ui::ViewController& menu, std::shared_ptr<ui::ViewController> screen) {
  auto deck = Tool::appDlg()->deckOf(menu);
  if (!deck || !screen) return;
  if (screen->parentViewController()) {
    // The home screen still sits in the stack being replaced: that stack leaves first (with its
    // disappearance calls), then the screen is free to be the root of the new one.
    auto keepOld = deck->centerController();  // released once the new stack is in
    deck->setCenterViewController(nullptr);
    screen->removeFromParentViewController();
  }
  deck->setCenterViewController(BaseNavCtrl::make(std::move(screen)));
}

std::shared_ptr<ui::ViewController> homeScreen() { return Tool::appDlg()->center; }

// A service page in the web-page screen's normal mode (with its drawer buttons).
std::shared_ptr<ui::ViewController> webPage(const std::string& title, const std::string& url) {
  auto web = BaseWebViewCtrl::init();
  web->setIsNormalWeb(true);
  web->setTitle(title);
  web->setUrl(url);
  return web;
}

std::shared_ptr<ui::TableView> makeMenuTable(ui::Rect frame, double rowHeight) {
  auto table = ui::make<ui::TableView>(frame, ui::TableViewStyle::Grouped);
  table->setBackgroundColor(ui::Color::clear());
  table->setRowHeight(rowHeight);
  table->setSeparatorColor(kMenuColor);
  return table;
}

struct MenuRow {
  const char* icon;
  const char* bTitle;
};

struct CellLook {
  double iconSide;
  double titleDx, titleDy;  // bTitle's offset from the cell's own place
};

// A menu row: a plain KVTCell with the row's icon and title, no record.
std::shared_ptr<ui::TableViewCell> menuCell(ui::TableView& table, int row, const MenuRow& content,
                                            const CellLook& look) {
  const std::string identifier = "cell" + std::to_string(row);
  auto cell = std::dynamic_pointer_cast<KVTCell>(table.dequeueReusableCellWithIdentifier(identifier));
  if (!cell) cell = KVTCell::initWithStyle(ui::TableViewCellStyle::Default, identifier);
  if (atLeastSystem7()) {
    cell->bTitle->setTextColor(ui::Color::lightGray());
    cell->sTitle->setTextColor(ui::Color::lightGray());
    cell->setBackgroundColor(ui::Color::black());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
  }
  cell->icon->setImage(ui::Image::named(content.icon));
  cell->bTitle->setText(std::string(content.bTitle));
  cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
  auto selected = ui::make<ui::View>(cell->bounds());
  selected->setBackgroundColor(kMenuColor);
  cell->setSelectedBackgroundView(selected);
  cell->bTitle->setFont(ui::Font::systemFont(16));
  // From the cell's own places (icon at 10, 10; bTitle at 60, 15, 150 x 15), so that a cell
  // handed out again is not moved twice.
  cell->icon->setFrame(ui::Rect(10, 10, look.iconSide, look.iconSide));
  cell->bTitle->setFrame(ui::Rect(60 + look.titleDx, 15 + look.titleDy, 150, 15));
  return cell;
}

// ---- the left menu ----

constexpr MenuRow kLeftRows[LeftMenuCtrl::kRowCount] = {
    {"zhuye", "首页"},        {"huiZong", "汇总"},     {"renWu", "任务记录"},
    {"duiHuang", "兑换记录"}, {"yaoQing", "邀请记录"}, {"xiaoXi", "我的消息"},
};
constexpr CellLook kLeftLook{25, 5, 1};

// The page builder of each web row (row 0 is the home screen).
std::string leftRowUrl(int row) {
  switch (row) {
    case 1:
      return Tool::GetTotalUrlString();
    case 2:
      return Tool::GetTaskFinishUrlString();
    case 3:
      return Tool::GetExchangeUrlString();
    case 4:
      return Tool::GetInviteUrlString();
    case 5:
      return Tool::GetViewFeedBackLUrlString();
    default:
      return {};
  }
}

// ---- the right menu ----

constexpr MenuRow kRightRows[RightMenuCtrl::kRowCount] = {
    {"zhuye", "首页"},       {"shouCang", "我的收藏"}, {"bangZhu", "寻求帮助"},
    {"AboutUs", "关于我们"}, {"fanKui", "问题反馈"},
};
constexpr CellLook kRightLook{24, 0, 0.5};

// What a text shows for a stored value: a string as it is, a number as its digits.
std::string shownText(const base::Value& value) {
  if (auto text = base::stringValue(value)) return *text;
  return base::textValue(value);
}

}  // namespace

// ==== LeftMenuCtrl ====

std::shared_ptr<LeftMenuCtrl> LeftMenuCtrl::make(std::string nibName) { return create(std::move(nibName)); }

LeftMenuCtrl::LeftMenuCtrl(PassKey, std::string nibName) : ui::ViewController(std::move(nibName)) { registerNib(); }

void LeftMenuCtrl::registerNib() {
  if (ui::Nib::exists(kNibName)) return;
  ui::Nib::registerBuilder(kNibName, [](ui::ViewController& vc) {
    auto* menu = dynamic_cast<LeftMenuCtrl*>(&vc);
    if (!menu) return;
    const double width = ui::Screen::bounds().width() - kCenterLedge;
    menu->baseUserHead = ui::make<ui::View>(ui::Rect(0, 0, width, kHeaderHeight));
    menu->baseUserHead->setBackgroundColor(ui::Color::clear());
    menu->baseUserHead->setName("baseUserHead");

    auto avatar = ui::make<ui::ImageView>(ui::Rect(12, 20, 50, 50));
    avatar->setImage(ui::Image::named("userHead"));
    menu->baseUserHead->addSubview(avatar);

    auto label = [&](ui::Rect frame, double size, ui::Color color) {
      auto l = ui::make<ui::Label>(frame);
      l->setBackgroundColor(ui::Color::clear());
      l->setFont(ui::Font::systemFont(size));
      l->setTextColor(color);
      menu->baseUserHead->addSubview(l);
      return l;
    };
    menu->accountLab = label(ui::Rect(70, 22, width - 75, 20), 15, ui::Color::white());
    menu->accountLab->setName("accountLab");
    label(ui::Rect(70, 48, 60, 20), 12, ui::Color::lightGray())->setText(std::string("可兑换:"));
    menu->canExchLab = label(ui::Rect(130, 48, width - 135, 20), 12, ui::Color::rgb255(255, 165, 0));
    menu->canExchLab->setName("canExchLab");
  });
}

void LeftMenuCtrl::viewDidLoad() {
  if (atLeastSystem7()) setEdgesForExtendedLayout(ui::RectEdgeNone);
  view()->setBackgroundColor(ui::Color::black());
  initSubViews();
}

void LeftMenuCtrl::initSubViews() {
  const ui::Rect screen = ui::Screen::bounds();
  tableView = makeMenuTable(ui::Rect(0, 0, screen.width() - kCenterLedge, screen.height()), kRowHeight);
  tableView->setDelegate(weakSelf());
  tableView->setDataSource(weakSelf());
  tableView->setShowsVerticalScrollIndicator(false);
  tableView->setName("LeftMenu");
  view()->addSubview(tableView);
  if (baseUserHead) tableView->setTableHeaderView(baseUserHead);
}

void LeftMenuCtrl::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  view();
  if (accountLab) {
    const base::Value account = Tool::GetAccountForKey("account");
    if (!base::isEmptyValue(account)) {
      accountLab->setText(shownText(account));
    } else {
      accountLab->setText(std::string("尚未注册"));
      accountLab->setUserInteractionEnabled(true);
      // One recogniser is enough: it stays, also once an account is stored.
      if (!accountTapInstalled_) {
        accountTapInstalled_ = true;
        auto weak = weakSelf();
        accountLab->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
            bindWeak(weak, [](LeftMenuCtrl& self, ui::GestureRecognizer&) { self.goToMain(); })));
      }
    }
  }
  // The stored balance in its 32-bit reading, as every screen shows a balance.
  if (canExchLab) canExchLab->setText(std::to_string(base::clampToInt32(Tool::GetExchange())));
}

void LeftMenuCtrl::didReceiveMemoryWarning() {
  ui::ViewController::didReceiveMemoryWarning();
  tableView.reset();
}

void LeftMenuCtrl::goToMain() {
  closeDrawer(*this);
  replaceCenter(*this, homeScreen());
}

int LeftMenuCtrl::numberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/) { return kRowCount; }

std::shared_ptr<ui::TableViewCell> LeftMenuCtrl::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  const int row = ip.row >= 0 && ip.row < kRowCount ? ip.row : 0;
  return menuCell(table, ip.row, kLeftRows[row], kLeftLook);
}

void LeftMenuCtrl::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  if (ip.row < 0 || ip.row >= kRowCount) return;
  auto keep = self();  // the centre change must not end the menu mid-call
  closeDrawer(*this);
  if (ip.row == 0) {
    replaceCenter(*this, homeScreen());
    table.deselectRowAtIndexPath(ip, true);
    return;
  }
  auto page = webPage(kLeftRows[ip.row].bTitle, leftRowUrl(ip.row));
  table.deselectRowAtIndexPath(ip, true);
  replaceCenter(*this, page);
}

// ==== RightMenuCtrl ====

std::shared_ptr<RightMenuCtrl> RightMenuCtrl::make(std::string nibName) { return create(std::move(nibName)); }

RightMenuCtrl::RightMenuCtrl(PassKey, std::string nibName) : ui::ViewController(std::move(nibName)) { registerNib(); }

void RightMenuCtrl::registerNib() {
  if (!ui::Nib::exists(kNibName)) ui::Nib::registerBuilder(kNibName, [](ui::ViewController&) {});
}

void RightMenuCtrl::viewDidLoad() {
  if (atLeastSystem7()) setEdgesForExtendedLayout(ui::RectEdgeNone);
  view()->setBackgroundColor(ui::Color::black());
  initSubViews();
}

void RightMenuCtrl::initSubViews() {
  const ui::Rect screen = ui::Screen::bounds();
  // The drawer shows what the centre leaves free: from kCenterLedge to the right edge.
  const double x = screen.width() - (screen.width() - kCenterLedge);
  const double y = screen.height() == 568 ? 85 : 70;
  tableView = makeMenuTable(ui::Rect(x, y, x + 20, screen.height() - y), kRowHeight);
  tableView->setSectionHeaderHeight(0);  // the first row starts at the table's top
  tableView->setDelegate(weakSelf());
  tableView->setDataSource(weakSelf());
  tableView->setName("RightMenu");
  view()->addSubview(tableView);
}

void RightMenuCtrl::didReceiveMemoryWarning() {
  ui::ViewController::didReceiveMemoryWarning();
  tableView.reset();
}

int RightMenuCtrl::numberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/) { return kRowCount; }

std::shared_ptr<ui::TableViewCell> RightMenuCtrl::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  const int row = ip.row >= 0 && ip.row < kRowCount ? ip.row : 0;
  return menuCell(table, ip.row, kRightRows[row], kRightLook);
}

void RightMenuCtrl::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  if (ip.row < 0 || ip.row >= kRowCount) return;
  auto keep = self();
  closeDrawer(*this);
  std::shared_ptr<ui::ViewController> screen;
  switch (ip.row) {
    case 0:
      screen = homeScreen();
      break;
    case 1:
      screen = MyFavoriteViewCtrl::init();
      break;
    case 2:
      screen = webPage(kRightRows[ip.row].bTitle, Tool::GetHelpUrlString());
      break;
    case 3:
      screen = webPage(kRightRows[ip.row].bTitle, Tool::GetAboutUsUrlString());
      break;
    case 4:
      screen = FeedbackViewCtrl::init(FeedbackViewCtrl::kNibName);
      break;
    default:
      break;
  }
  replaceCenter(*this, screen);
  table.deselectRowAtIndexPath(ip, true);
}
