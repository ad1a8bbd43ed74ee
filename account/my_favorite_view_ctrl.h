#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ad_model.h"
#include "core/factory_made.h"
#include "core/hud_helpers.h"
#include "core/image_load.h"
#include "platform/base/json.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view_controller.h"

// One favourite in the grid: the ad's image over a "删除收藏" button.
class MyFavoriteCell : public ui::CollectionViewCell, public FactoryMade<MyFavoriteCell> {
 public:
  static constexpr double kHeight = 190;
  // The collection view makes its cells with this (the height is always kHeight).
  static std::shared_ptr<MyFavoriteCell> initWithFrame(ui::Rect frame = ui::Rect(0, 0, 96, kHeight));
  MyFavoriteCell(PassKey, ui::Rect frame);

  void initSubViews();
  void initButton();

  const std::shared_ptr<ADModel>& adModel() const { return adModel_; }
  // Keeps the record and its image address (which nothing reads).
  void setAdModel(std::shared_ptr<ADModel> model);
  const std::string& imageUrl() const { return imageUrl_; }

  // Starts showing the image of `url`: a spinner in the image view until the image cache
  // answers. A cell reused for another item before the answer keeps its new image.
  void loadImage(const std::string& url);

  std::shared_ptr<ui::ImageView> image;
  std::shared_ptr<ui::Button> deleteBut;

 private:
  std::shared_ptr<ADModel> adModel_;
  std::string imageUrl_;
  ImageLoad imageLoad_;
};

// The favourites screen: the ads the user saved, as a grid of images; a tap enlarges an
// image to the whole window, the button under it deletes the favourite.
//
// The right menu makes a new one per visit (the list is fetched once, on creation):
//   auto favorites = MyFavoriteViewCtrl::init();
//   drawer->setCenterViewController(BaseNavCtrl::make(favorites));
class MyFavoriteViewCtrl : public ui::ViewController,
                           public ui::CollectionViewDataSource,
                           public ui::CollectionViewDelegate,
                           public ui::AlertViewDelegate,
                           public HudCarrier,
                           public FactoryMade<MyFavoriteViewCtrl> {
 public:
  static constexpr const char* kCellIdentifier = "cell";
  static constexpr int kDeleteTagBase = 1000;

  // Makes the screen and loads its view at once, which sends the list request.
  static std::shared_ptr<MyFavoriteViewCtrl> init();
  explicit MyFavoriteViewCtrl(PassKey);  // use init()
  ~MyFavoriteViewCtrl() override;

  void viewDidLoad() override;
  void initSubView();

  // Grid.
  int numberOfItemsInSection(ui::CollectionView& c, int section) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& c,
                                                                 const ui::IndexPath& ip) override;
  std::optional<ui::Size> sizeForItemAtIndexPath(ui::CollectionView& c, const ui::IndexPath& ip) override;
  std::optional<ui::EdgeInsets> insetForSectionAtIndex(ui::CollectionView& c, int section) override;
  bool shouldSelectItemAtIndexPath(ui::CollectionView& c, const ui::IndexPath& ip) override;
  void didSelectItemAtIndexPath(ui::CollectionView& c, const ui::IndexPath& ip) override;

  // Enlarging: shows the window-wide layer with the tapped item's current image; a tap on
  // the layer hides it.
  void scaleADImageWithIndex(const ui::IndexPath& ip);
  void scaleToTap();

  // Deleting: the cell's button asks "删除收藏广告"; "确定" sends the delete request.
  void buttonAction(ui::View& sender);
  void clickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

  // The list request (sent once, by viewDidLoad) and the delete request.
  void getcollectADList();
  void deleteADWithADID(std::int64_t adId);

  // The drawer buttons.
  void openLeftView();
  void openRightView();

  // The entries of the list answer, less the deleted ones: of each dictionary the members that
  // fill its ad record (ADModel's keys), as the answer gave them; any other entry as it came.
  const std::vector<base::Json>& adArray() const { return adArray_; }
  const std::shared_ptr<ui::ProgressHUD>& HUD() { return hudHelpers().HUD(); }
  int bigIndex = 0;  // not used otherwise
  // The screen hides the bottom bar when pushed.
  bool hidesBottomBarWhenPushed = true;

  // Parts, for tests and the driver.
  const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
  const std::shared_ptr<ui::View>& bigView() const { return bigView_; }
  const std::shared_ptr<ui::ImageView>& bigImageView() const { return bigImageView_; }
  int deleteIndex() const { return deleteIndex_; }

 private:
  // The entry with this key, or -1 when it is gone.
  int indexOfKey(std::uint64_t key) const;
  void onListAnswer(base::Json&& answer);
  void onDeleteAnswer(std::uint64_t key, const base::Json& answer);

  std::vector<base::Json> adArray_;
  // One key per entry of adArray_, so that a deletion removes the entry it was asked for even
  // when the list changed meanwhile.
  std::vector<std::uint64_t> keys_;
  std::uint64_t nextKey_ = 1;
  int deleteIndex_ = 0;
  std::uint64_t deleteKey_ = 0;
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::shared_ptr<ui::View> bigView_;
  std::shared_ptr<ui::ImageView> bigImageView_;
};
