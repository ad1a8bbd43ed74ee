#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/cell_recycler.h"
#include "platform/ui/index_path.h"
#include "platform/ui/scroll_view.h"

namespace ui {

class CollectionView;

enum class ScrollDirection { Vertical, Horizontal };

// Lines of items: left to right, then top to bottom (vertical), or top to
// bottom, then left to right (horizontal). Full lines spread their spare room
// evenly between the items.
struct CollectionViewFlowLayout {
  Size itemSize{50, 50};
  EdgeInsets sectionInset;
  double minimumLineSpacing = 10;
  double minimumInteritemSpacing = 10;
  ScrollDirection scrollDirection = ScrollDirection::Vertical;
};

class CollectionViewCell : public View {
 public:
  CollectionViewCell() : CollectionViewCell(Rect()) {}
  explicit CollectionViewCell(Rect frame);

  const std::optional<std::string>& reuseIdentifier() const { return reuseIdentifier_; }
  const std::shared_ptr<View>& contentView() const { return contentView_; }
  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> v);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool s) { selected_ = s; }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool h) { highlighted_ = h; }
  virtual void prepareForReuse() {}

  void layoutSubviews() override;
  // "[item s.i]" while in a collection view.
  std::string renderLine() const override;

 private:
  friend class CollectionView;
  template <class>
  friend class CellRecycler;
  std::optional<std::string> reuseIdentifier_;
  std::optional<IndexPath> indexPath_;
  std::shared_ptr<View> contentView_, backgroundView_;
  bool selected_ = false, highlighted_ = false;
};

class CollectionViewDataSource {
 public:
  virtual ~CollectionViewDataSource() = default;
  virtual int numberOfSectionsInCollectionView(CollectionView& c) { return (void)c, 1; }
  virtual int numberOfItemsInSection(CollectionView& c, int section) = 0;
  virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& c, const IndexPath& ip) = 0;
};

// Every method is optional; the layout-size ones answer nullopt for the layout's value.
class CollectionViewDelegate : public ScrollViewDelegate {
 public:
  virtual std::optional<Size> sizeForItemAtIndexPath(CollectionView& c, const IndexPath& ip) {
    return (void)c, (void)ip, std::nullopt;
  }
  virtual std::optional<EdgeInsets> insetForSectionAtIndex(CollectionView& c, int section) {
    return (void)c, (void)section, std::nullopt;
  }
  virtual bool shouldSelectItemAtIndexPath(CollectionView& c, const IndexPath& ip) { return (void)c, (void)ip, true; }
  virtual void didSelectItemAtIndexPath(CollectionView& c, const IndexPath& ip) { (void)c, (void)ip; }
  virtual void didDeselectItemAtIndexPath(CollectionView& c, const IndexPath& ip) { (void)c, (void)ip; }
};

// A scrolling grid with a flow layout. Cells are made (by the registered
// factory, or taken from the reuse pool) only for items in the visible bounds.
class CollectionView : public ScrollView {
 public:
  using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;

  explicit CollectionView(Rect frame = Rect(), CollectionViewFlowLayout layout = {});

  CollectionViewFlowLayout& collectionViewLayout() { return layout_; }
  void setCollectionViewLayout(CollectionViewFlowLayout layout);
  std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<CollectionViewDataSource> d);
  std::shared_ptr<CollectionViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<CollectionViewDelegate> d);
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool on) { allowsSelection_ = on; }

  // The cell class for an identifier: `factory` makes a new cell when the pool is empty.
  void registerClass(const std::string& identifier, CellFactory factory);
  template <class Cell>
  void registerClass(const std::string& identifier) {
    registerClass(identifier, [] { return std::make_shared<Cell>(); });
  }
  // A pooled cell or a new one from the factory; null (and logged) for an unknown identifier.
  std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                             const IndexPath& ip);

  void reloadData();
  int numberOfSections();
  int numberOfItemsInSection(int section);
  Rect frameForItemAtIndexPath(const IndexPath& ip);
  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& ip);
  std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleItems();
  std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell);
  void selectItemAtIndexPath(const IndexPath& ip, bool animated);
  void deselectItemAtIndexPath(const IndexPath& ip, bool animated);
  std::vector<IndexPath> indexPathsForSelectedItems() const { return {selected_.begin(), selected_.end()}; }
  // The user's tap on an item: shouldSelect, then select and didSelect. False when refused.
  bool userSelectItem(const IndexPath& ip);

  void layoutSubviews() override;
  void setFrame(Rect frame) override;

 protected:
  void contentOffsetDidChange() override;

 private:
  void ensureLoaded();
  void computeGeometry();
  void tile();

  CollectionViewFlowLayout layout_;
  std::weak_ptr<CollectionViewDataSource> dataSource_;
  std::weak_ptr<CollectionViewDelegate> delegate_;
  bool allowsSelection_ = true, loaded_ = false, tiling_ = false;
  std::vector<std::vector<Rect>> frames_;  // per section, per item
  // The lines of items, in order: which items each holds, where it starts and ends in the scroll direction.
  struct Line {
    int section;
    std::size_t begin, end;  // items
    double start, finish;
  };
  std::vector<Line> lines_;
  bool linesInOrder_ = true;  // every line starts where the line before it ends, or further on
  // The items (in index-path order) whose frames meet `r`.
  std::vector<IndexPath> itemsIn(const Rect& r) const;
  CellRecycler<CollectionViewCell> cells_;
  std::map<std::string, CellFactory> factories_;
  std::set<IndexPath> selected_;
};

}  // namespace ui
