#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/cell_recycler.h"
#include "platform/ui/image_view.h"
#include "platform/ui/index_path.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"

namespace ui {

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };

// A table row's view. Subclasses add their own views to contentView() and may
// override layoutSubviews (call the base first to place the standard parts).
class TableViewCell : public View {
 public:
  explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default,
                         std::optional<std::string> reuseIdentifier = std::nullopt);

  TableViewCellStyle style() const { return style_; }
  const std::optional<std::string>& reuseIdentifier() const { return reuseIdentifier_; }
  const std::shared_ptr<View>& contentView() const { return contentView_; }
  const std::shared_ptr<Label>& textLabel() const { return textLabel_; }
  // Present in every style; shown only by the subtitle and value styles.
  const std::shared_ptr<Label>& detailTextLabel() const { return detailTextLabel_; }
  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> v);
  const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(std::shared_ptr<View> v);
  TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
  void setAccessoryType(TableViewCellAccessoryType t) {
    accessoryType_ = t;
    setNeedsLayout();
  }
  const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
  void setAccessoryView(std::shared_ptr<View> v);
  TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(TableViewCellSelectionStyle s) { selectionStyle_ = s; }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated = false);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted, bool animated = false);
  // Called when the table hands the cell out again from its reuse pool.
  virtual void prepareForReuse() {}

  void layoutSubviews() override;
  // "[row s.r] title | detail" (the index path while the cell is in a table).
  std::string renderLine() const override;
  bool rendersSubview(const View& child) const override;

 protected:
  // The row the cell shows, when it is in a table ("s.r"); set by the table's recycler.
  template <class>
  friend class CellRecycler;
  std::optional<IndexPath> indexPath_;

 private:
  TableViewCellStyle style_;
  std::optional<std::string> reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Label> textLabel_, detailTextLabel_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<View> backgroundView_, selectedBackgroundView_, accessoryView_;
  TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
  bool selected_ = false, highlighted_ = false;
};

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSectionsInTableView(TableView& t) { return (void)t, 1; }
  virtual int numberOfRowsInSection(TableView& t, int section) = 0;
  virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& ip) = 0;
  virtual std::optional<std::string> titleForHeaderInSection(TableView& t, int section) {
    return (void)t, (void)section, std::nullopt;
  }
};

// Every method is optional. Heights below zero mean "the table's own value".
class TableViewDelegate : public ScrollViewDelegate {
 public:
  virtual double heightForRowAtIndexPath(TableView& t, const IndexPath& ip) { return (void)t, (void)ip, -1; }
  virtual double heightForHeaderInSection(TableView& t, int section) { return (void)t, (void)section, -1; }
  virtual std::shared_ptr<View> viewForHeaderInSection(TableView& t, int section) {
    return (void)t, (void)section, nullptr;
  }
  virtual double heightForFooterInSection(TableView& t, int section) { return (void)t, (void)section, -1; }
  virtual std::shared_ptr<View> viewForFooterInSection(TableView& t, int section) {
    return (void)t, (void)section, nullptr;
  }
  virtual void willDisplayCell(TableView& t, TableViewCell& cell, const IndexPath& ip) {
    (void)t, (void)cell, (void)ip;
  }
  virtual void didSelectRowAtIndexPath(TableView& t, const IndexPath& ip) { (void)t, (void)ip; }
  virtual void didDeselectRowAtIndexPath(TableView& t, const IndexPath& ip) { (void)t, (void)ip; }
};

// A scrolling list of rows in sections. Cells are asked of the data source
// only for rows that lie in the visible bounds (at the current content offset);
// rows scrolled out go to a reuse pool that dequeueReusableCellWithIdentifier
// hands out again.
class TableView : public ScrollView {
 public:
  static constexpr double kDefaultRowHeight = 44;

  explicit TableView(Rect frame = Rect(), TableViewStyle style = TableViewStyle::Plain);
  ~TableView() override;

  TableViewStyle style() const { return style_; }
  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<TableViewDataSource> d);
  std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TableViewDelegate> d);

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double h);
  double sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(double h) { sectionHeaderHeight_ = h; }
  double sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(double h) { sectionFooterHeight_ = h; }
  TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(TableViewCellSeparatorStyle s) { separatorStyle_ = s; }
  const std::optional<Color>& separatorColor() const { return separatorColor_; }
  void setSeparatorColor(std::optional<Color> c) { separatorColor_ = c; }
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool on) { allowsSelection_ = on; }
  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> v);
  const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
  void setTableHeaderView(std::shared_ptr<View> v);
  const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
  void setTableFooterView(std::shared_ptr<View> v);

  // Asks the data source again for everything; the selection is cleared.
  void reloadData();
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

  int numberOfSections();
  int numberOfRowsInSection(int section);
  Rect rectForRowAtIndexPath(const IndexPath& ip);
  // Visible cells only (null for a row that is not on screen), in row order.
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& ip);
  std::vector<std::shared_ptr<TableViewCell>> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleRows();
  std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);

  // Selection from code: no delegate calls.
  void selectRowAtIndexPath(const IndexPath& ip, bool animated,
                            TableViewScrollPosition position = TableViewScrollPosition::None);
  void deselectRowAtIndexPath(const IndexPath& ip, bool animated);
  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
  void scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition position, bool animated);

  // The user's tap on a row: selects it (the previous one is deselected with
  // didDeselect) and tells the delegate didSelectRowAtIndexPath. False when the
  // row does not exist or selection is off.
  bool userSelectRow(const IndexPath& ip);

  void layoutSubviews() override;
  void setFrame(Rect frame) override;

 protected:
  void contentOffsetDidChange() override;

 private:
  struct Section {
    double header = 0, footer = 0, top = 0;
    std::vector<double> rowTops, rowHeights;
    double rowsEnd = 0;  // the bottom of the table's rows up to and with this section's
  };
  // The rows (in index-path order) whose rectangles meet `r`.
  std::vector<IndexPath> rowsIn(const Rect& r) const;
  void ensureLoaded();
  void computeGeometry();
  void tile();
  bool validIndexPath(const IndexPath& ip) const;
  double headerHeight(int section, const std::shared_ptr<View>& view, bool hasTitle);

  TableViewStyle style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> delegate_;
  double rowHeight_ = kDefaultRowHeight, sectionHeaderHeight_ = 0, sectionFooterHeight_ = 0;
  TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
  std::optional<Color> separatorColor_;
  bool allowsSelection_ = true;
  std::shared_ptr<View> backgroundView_, tableHeaderView_, tableFooterView_;

  bool loaded_ = false, tiling_ = false;
  std::vector<Section> sections_;
  bool rowsInOrder_ = true;  // every row starts where the row before it ends, or below
  CellRecycler<TableViewCell> cells_;
  std::map<int, std::shared_ptr<View>> headerViews_, footerViews_;
  std::optional<IndexPath> selected_;
};

}  // namespace ui
