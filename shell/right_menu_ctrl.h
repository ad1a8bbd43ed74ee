#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

// The right drawer's menu, made once from the interface file "RightMenuCtrl" when the deck is
// built: five rows (the home screen, favourites, the help page, the about page, feedback).
//
// A chosen row closes the drawer and makes a new BaseNavCtrl holding the chosen screen the
// deck's centre; the home row puts the one home screen (Tool::appDlg()->center) back at the
// root of a fresh stack.
//
// The favourites screen (MyFavoriteViewCtrl::init()) and the feedback screen
// (FeedbackViewCtrl::init() with its interface file) are made by factories kept by class name;
// a test or the driver may put its own in their place:
//
//   RightMenuCtrl::setScreenFactory(RightMenuCtrl::kFavoriteScreen,
//                                   [] { return std::make_shared<MyStandIn>(); });
//
// A row whose factory makes no screen closes the drawer and leaves the centre as it is.
class RightMenuCtrl : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kNibName = "RightMenuCtrl";
  static constexpr int kRowCount = 5;
  static constexpr double kRowHeight = 51;
  // The strip of the centre that stays visible while this drawer is open.
  static constexpr double kCenterLedge = 180;
  // Class names of the screens made by registered factories.
  static constexpr const char* kFavoriteScreen = "MyFavoriteViewCtrl";  // made without an interface file
  static constexpr const char* kFeedbackScreen = "FeedbackViewCtrl";    // with the interface file "FeedbackViewCtrl"

  using ScreenFactory = std::function<std::shared_ptr<ui::ViewController>()>;
  // Registers the maker of a screen the menu opens; an empty factory restores the built-in one.
  static void setScreenFactory(const std::string& className, ScreenFactory factory);
  // A new screen of that class, or null when no factory is registered (or it made none).
  static std::shared_ptr<ui::ViewController> makeScreen(const std::string& className);

  explicit RightMenuCtrl(std::string nibName = kNibName);
  // Registers the interface file "RightMenuCtrl" (done by the constructor; idempotent).
  static void registerNib();

  void viewDidLoad() override;
  // Drops the menu's reference to its table; the table stays in the view.
  void didReceiveMemoryWarning() override;
  void initSubViews();

  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& ip) override;

  std::shared_ptr<ui::TableView> tableView;
};
