#pragma once

#include <memory>
#include <string>

#include "core/factory_made.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

// The right drawer's menu, made once from the interface file "RightMenuCtrl" when the deck is
// built: five rows (the home screen, favourites, the help page, the about page, feedback).
//
// A chosen row closes the drawer and makes a new BaseNavCtrl holding the chosen screen the
// deck's centre; the home row puts the one home screen (Tool::appDlg()->center) back at the
// root of a fresh stack.
//
// The favourites screen is made without an interface file, the feedback screen with its own
// ("FeedbackViewCtrl"); each choice makes a new one.
class RightMenuCtrl : public ui::ViewController,
                      public ui::TableViewDataSource,
                      public ui::TableViewDelegate,
                      public FactoryMade<RightMenuCtrl> {
 public:
  static constexpr const char* kNibName = "RightMenuCtrl";
  static constexpr int kRowCount = 5;
  static constexpr double kRowHeight = 51;
  // The strip of the centre that stays visible while this drawer is open.
  static constexpr double kCenterLedge = 180;

  // The menu, with the interface file `nibName`.
  static std::shared_ptr<RightMenuCtrl> make(std::string nibName = kNibName);
  RightMenuCtrl(PassKey, std::string nibName);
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
