#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/factory_made.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/page_control.h"
#include "platform/ui/scroll_view.h"

// One icon of the share sheet's grid: a 70 x 70 view with an icon and a title under it.
class AWActionSheetCell : public ui::View {
 public:
  AWActionSheetCell();

  const std::shared_ptr<ui::ImageView>& iconView() const { return iconView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  // The item this cell stands for; the sheet reports it when the cell is tapped.
  int index = -1;

 private:
  std::shared_ptr<ui::ImageView> iconView_;
  std::shared_ptr<ui::Label> titleLabel_;
};

// Supplies the sheet's items and hears which one was tapped.
class AWActionSheetDelegate {
 public:
  virtual ~AWActionSheetDelegate() = default;
  virtual int numberOfItemsInActionSheet() = 0;
  virtual std::shared_ptr<AWActionSheetCell> cellForActionAtIndex(int index) = 0;
  virtual void DidTapOnItemAtIndex(int index) = 0;
};

// An action sheet that shows a paged grid of icon cells (three by up to three per page, 320
// points a page) above its "Cancel" button. A tap on a cell tells the delegate, then the sheet
// goes away. Ten items or more get a page control under the grid.
//
//   auto sheet = AWActionSheet::initwithIconSheetDelegate(screen, 4);
//   sheet->showInView(*screen->view());
class AWActionSheet : public ui::ActionSheet, public ui::ScrollViewDelegate, public FactoryMade<AWActionSheet> {
 public:
  static constexpr double kPageWidth = 320;
  static constexpr double kRowHeight = 105;

  // The delegate is not owned: the sheet holds it weakly.
  static std::shared_ptr<AWActionSheet> initwithIconSheetDelegate(std::weak_ptr<AWActionSheetDelegate> delegate,
                                                                  int itemCount);
  explicit AWActionSheet(PassKey) {}  // use initwithIconSheetDelegate()

  // Shows the sheet as a plain sheet, then lays the grid out.
  void showInView(ui::View& view) override;
  // Lays the grid out again from the delegate's items.
  void reloadData();
  // A cell's tap recogniser fired.
  void actionForItem(ui::GestureRecognizer& recognizer);
  // The page control moved: the grid follows.
  void changePage(ui::PageControl& control);
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  // Null for fewer than ten items.
  const std::shared_ptr<ui::PageControl>& pageControl() const { return pageControl_; }
  const std::vector<std::shared_ptr<AWActionSheetCell>>& items() const { return items_; }
  std::shared_ptr<AWActionSheetDelegate> IconDelegate() const { return IconDelegate_.lock(); }

 private:
  // Rows of the grid for `count` items: 1 under 4, 2 under 7, else 3.
  static int rowsFor(int count);
  void setRows(int rows);

  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::PageControl> pageControl_;
  std::vector<std::shared_ptr<AWActionSheetCell>> items_;
  std::weak_ptr<AWActionSheetDelegate> IconDelegate_;
};
