#pragma once

#include <memory>
#include <string>

#include "core/factory_made.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

// The left drawer's menu, made once from the interface file "LeftMenuCtrl" when the deck is
// built: a header with the user's account and exchangeable points over six rows (the home
// screen, then the summary, task, exchange, invitation and message pages).
//
// A chosen row closes the drawer and makes a new BaseNavCtrl holding the chosen screen the
// deck's centre; the home row (and a tap on "尚未注册") puts the one home screen
// (Tool::appDlg()->center) back at the root of a fresh stack, dropping what was pushed on it.
class LeftMenuCtrl : public ui::ViewController,
                     public ui::TableViewDataSource,
                     public ui::TableViewDelegate,
                     public FactoryMade<LeftMenuCtrl> {
 public:
  static constexpr const char* kNibName = "LeftMenuCtrl";
  static constexpr int kRowCount = 6;
  static constexpr double kRowHeight = 45;
  // The strip of the centre that stays visible while this drawer is open.
  static constexpr double kCenterLedge = 140;
  static constexpr double kHeaderHeight = 90;

  static std::shared_ptr<LeftMenuCtrl> make(std::string nibName = kNibName);
  LeftMenuCtrl(PassKey, std::string nibName);
  // Registers the interface file "LeftMenuCtrl" (done by the constructor; idempotent). It makes
  // the header `baseUserHead` with `accountLab` and `canExchLab`.
  static void registerNib();

  void viewDidLoad() override;
  // Refreshes the header: the stored account (or "尚未注册", which then leads home when
  // tapped) and the exchangeable points.
  void viewWillAppear(bool animated) override;
  // Drops the menu's reference to its table; the table stays in the view.
  void didReceiveMemoryWarning() override;
  void initSubViews();
  // Closes the drawer and puts the home screen back into the centre.
  void goToMain();

  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& ip) override;

  // ---- views ----
  std::shared_ptr<ui::TableView> tableView;
  // From the interface file: the table's header and its two labels.
  std::shared_ptr<ui::View> baseUserHead;
  std::shared_ptr<ui::Label> accountLab;
  std::shared_ptr<ui::Label> canExchLab;

 private:
  bool accountTapInstalled_ = false;
};
