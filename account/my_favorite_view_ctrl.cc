#include "account/my_favorite_view_ctrl.h"

#include <utility>

#include "core/bind.h"
#include "core/request.h"
#include "core/task_icon.h"
#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/device/device.h"
#include "platform/ui/bar_items.h"
#include "platform/ui/drawer_controller.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/window.h"

namespace {

// The status bar (20) and the navigation bar (44) above the grid.
constexpr double kBarsHeight = 64;
constexpr double kHideAfterList = 1.5;
constexpr double kHideAfterDelete = 2.0;
// The most entries of one "ad" list kept. An entry is a dictionary of a few texts and a key;
// the grid makes cells only for the items on screen and loads an image only for those. The
// user saves an ad at most once per daily quiz, so a real list holds tens to hundreds (10,000
// is 27 years of daily saves); 10,000 entries take a few MB.
constexpr std::size_t kMaxFavorites = 10000;

}  // namespace

// ---- MyFavoriteCell ----

std::shared_ptr<MyFavoriteCell> MyFavoriteCell::initWithFrame(ui::Rect frame) { return create(frame); }

MyFavoriteCell::MyFavoriteCell(PassKey, ui::Rect frame) : ui::CollectionViewCell(frame) {
  contentView()->setBackgroundColor(ui::Color::clear());
  ui::Rect f = this->frame();
  f.size.height = kHeight;
  setFrame(f);
  initSubViews();
  initButton();
}

void MyFavoriteCell::initSubViews() {
  image = ui::make<ui::ImageView>(ui::Rect(0, 5, frame().width(), frame().height() - 35));
  image->setBackgroundColor(ui::Color::darkGray());
  image->setName("favoriteImage");
  contentView()->addSubview(image);
}

void MyFavoriteCell::initButton() {
  const ui::Rect img = image->frame();
  deleteBut = ui::Button::buttonWithType(ui::ButtonType::Custom);
  deleteBut->setFrame(ui::Rect(img.x(), img.maxY(), img.width(), 25));
  deleteBut->setBackgroundColor(ui::Color::black());
  deleteBut->setTitle("删除收藏");
  deleteBut->setTitleColor(ui::Color::white());
  deleteBut->titleLabel()->setFont(ui::Font::systemFont(11));
  contentView()->addSubview(deleteBut);
}

void MyFavoriteCell::setAdModel(std::shared_ptr<ADModel> model) {
  adModel_ = std::move(model);
  imageUrl_ = adModel_ ? adModel_->imgText() : std::string();
}

void MyFavoriteCell::loadImage(const std::string& url) {
  // A reused cell drops the spinner of its earlier item and forgets that item's load.
  image->setImage(std::nullopt);
  auto settle = imageLoad_.start(weakSelf(),
                                 [](MyFavoriteCell& cell, std::optional<ui::Image> loaded, bool show) {
                                   if (show) cell.image->setImage(std::move(loaded));
                                 },
                                 *image, {ui::ActivityIndicatorStyle::White, ui::Size(30, 30)});

  // The task icons' rule, logged the cell's way: each line once its image is there.
  loadFromDiskOrDownload(url, [settle](std::optional<ui::Image> loaded, bool fromDisk) {
    if (fromDisk) {
      if (!loaded) return settle(std::nullopt, false);
      base::log("读缓存");
      return settle(std::move(loaded), true);
    }
    base::logf("finished2  image2 : %@", loaded ? loaded->description() : std::string("(null)"));
    settle(std::move(loaded), true);
    base::log("读下载");
  });
}

// ---- MyFavoriteViewCtrl ----

std::shared_ptr<MyFavoriteViewCtrl> MyFavoriteViewCtrl::init() {
  auto screen = create();
  screen->view();  // loads the view now: the list request goes out at creation
  screen->view()->setBackgroundColor(ui::Color::white());
  return screen;
}

MyFavoriteViewCtrl::MyFavoriteViewCtrl(PassKey) : HudCarrier([this] { return view(); }) {
  setTitle("我的收藏");
  adArray_.reserve(10);
  keys_.reserve(10);
}

MyFavoriteViewCtrl::~MyFavoriteViewCtrl() {
  // The enlarge layer lives on the window; it goes with the screen so that a layer left
  // showing cannot cover the window with nobody to hide it.
  if (bigView_) bigView_->removeFromSuperview();
}

void MyFavoriteViewCtrl::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  navigationItem().leftBarButtonItem = ui::BarButtonItem::withCustomView(
      ui::tappableBarImage("user", bindWeak(self(), &MyFavoriteViewCtrl::openLeftView)));
  navigationItem().rightBarButtonItem = ui::BarButtonItem::withCustomView(
      ui::tappableBarImage("more", bindWeak(self(), &MyFavoriteViewCtrl::openRightView)));
  // The content starts under the bars (its heights leave 64 points for them).
  setEdgesForExtendedLayout(ui::RectEdgeNone);
  initSubView();
  getcollectADList();
}

void MyFavoriteViewCtrl::initSubView() {
  const ui::Rect screen = ui::Screen::bounds();
  ui::CollectionViewFlowLayout layout;
  layout.scrollDirection = ui::ScrollDirection::Vertical;
  collectionView_ = ui::make<ui::CollectionView>(ui::Rect(0, 0, screen.width(), screen.height() - kBarsHeight), layout);
  collectionView_->setBackgroundColor(ui::Color::white());
  collectionView_->registerClass(kCellIdentifier, [] { return MyFavoriteCell::initWithFrame(); });
  collectionView_->setDataSource(self());
  collectionView_->setDelegate(self());
  view()->addSubview(collectionView_);
}

int MyFavoriteViewCtrl::numberOfItemsInSection(ui::CollectionView& c, int section) {
  (void)c;
  (void)section;
  return static_cast<int>(adArray_.size());
}

std::shared_ptr<ui::CollectionViewCell> MyFavoriteViewCtrl::cellForItemAtIndexPath(ui::CollectionView& c,
                                                                                   const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<MyFavoriteCell>(c.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, ip));
  if (!cell) cell = MyFavoriteCell::initWithFrame();
  cell->deleteBut->removeAllTargets();  // a reused cell keeps one action, not one per use
  cell->deleteBut->addTarget(
      ui::ControlEventTouchUpInside,
      bindWeak(self(), [raw = cell->deleteBut.get()](MyFavoriteViewCtrl& s) { s.buttonAction(*raw); }));
  cell->deleteBut->setTag(ip.row + kDeleteTagBase);

  const std::size_t row = static_cast<std::size_t>(ip.row);
  auto model = row < adArray_.size() ? BaseModel::initWithContent<ADModel>(adArray_[row])
                                     : BaseModel::initWithContent<ADModel>(base::Value());
  cell->loadImage(model->imgText());
  cell->setAdModel(model);
  return cell;
}

std::optional<ui::Size> MyFavoriteViewCtrl::sizeForItemAtIndexPath(ui::CollectionView& c, const ui::IndexPath& ip) {
  (void)c;
  (void)ip;
  return ui::Size(96, 190);
}

std::optional<ui::EdgeInsets> MyFavoriteViewCtrl::insetForSectionAtIndex(ui::CollectionView& c, int section) {
  (void)c;
  (void)section;
  return ui::EdgeInsets(0, 5, 5, 5);
}

bool MyFavoriteViewCtrl::shouldSelectItemAtIndexPath(ui::CollectionView& c, const ui::IndexPath& ip) {
  (void)c;
  (void)ip;
  return true;
}

void MyFavoriteViewCtrl::didSelectItemAtIndexPath(ui::CollectionView& c, const ui::IndexPath& ip) {
  (void)c;
  base::logf(" section  ---- %d  ===========  row ----%d", std::to_string(ip.section), std::to_string(ip.row));
  scaleADImageWithIndex(ip);
}

void MyFavoriteViewCtrl::scaleADImageWithIndex(const ui::IndexPath& ip) {
  if (!bigView_) {
    const ui::Rect screen = ui::Screen::bounds();
    bigView_ = ui::make<ui::View>(ui::Rect(0, 0, screen.width(), screen.height()));
    bigView_->setName("favoriteBigView");
    bigView_->setBackgroundColor(ui::Color::clear());
    bigView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        bindWeak(self(), [](MyFavoriteViewCtrl& s, ui::GestureRecognizer&) { s.scaleToTap(); })));
    const double top = device::Device::systemVersionNumber() >= 7.0 ? 20 : 0;
    bigImageView_ = ui::make<ui::ImageView>(ui::Rect(0, top, screen.width(), screen.height()));
    bigImageView_->setName("favoriteBigImage");
    bigView_->addSubview(bigImageView_);
    // On the window, over everything; a screen not in a window yet keeps it on its own view.
    if (ui::View* window = view()->window()) {
      window->addSubview(bigView_);
    } else {
      view()->addSubview(bigView_);
    }
  }
  bigView_->setHidden(false);
  if (bigView_->superview()) bigView_->superview()->bringSubviewToFront(*bigView_);
  std::optional<ui::Image> shown;
  if (collectionView_) {
    if (auto cell = std::dynamic_pointer_cast<MyFavoriteCell>(collectionView_->cellForItemAtIndexPath(ip))) {
      shown = cell->image->image();
    }
  }
  bigImageView_->setImage(std::move(shown));
}

void MyFavoriteViewCtrl::scaleToTap() {
  if (bigView_) bigView_->setHidden(true);
}

void MyFavoriteViewCtrl::buttonAction(ui::View& sender) {
  deleteIndex_ = sender.tag() - kDeleteTagBase;
  base::logf("sender  %d", std::to_string(sender.tag()));
  base::logf("_deleteIndex   %d", std::to_string(deleteIndex_));
  // The entry is remembered by its key: an answer arriving before "确定" may shift the rows.
  deleteKey_ = deleteIndex_ >= 0 && static_cast<std::size_t>(deleteIndex_) < keys_.size()
                   ? keys_[static_cast<std::size_t>(deleteIndex_)]
                   : 0;
  ui::AlertView::make("删除收藏广告", std::nullopt, self(), "取消", {"确定"})->show();
}

void MyFavoriteViewCtrl::clickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
  (void)alert;
  if (buttonIndex != 1) return;
  const int index = indexOfKey(deleteKey_);
  if (index < 0) return;  // already gone from the list
  auto model = BaseModel::initWithContent<ADModel>(adArray_[static_cast<std::size_t>(index)]);
  deleteADWithADID(model->idNumValue());
}

int MyFavoriteViewCtrl::indexOfKey(std::uint64_t key) const {
  for (std::size_t i = 0; i < keys_.size(); ++i)
    if (keys_[i] == key) return static_cast<int>(i);
  return -1;
}

void MyFavoriteViewCtrl::getcollectADList() {
  showHudWithText(std::nullopt);
  setTitle("正在获取");
  const auto fields = ServiceRequest::form({"uid", "deviceId", "tstamp"}, {"uid", "deviceId", "tstamp"});
  // The handlers hold the screen until they have run, also when the user left it meanwhile.
  ServiceRequest::send("viewfavorite.action", fields, bindStrong(self(), &MyFavoriteViewCtrl::onListAnswer),
                       bindStrong(self(), [](MyFavoriteViewCtrl&, const std::string& error) {
                         base::logf("COLLECTED_LIST_URL - Error: %@", error);
                       }));
  setTitle("我的收藏");
}

void MyFavoriteViewCtrl::onListAnswer(base::Json&& answer) {
  base::logf(" COLLECTED_LIST_URL - JSON: %@", base::describe(answer));
  if (ServiceRequest::hasErrMsg(answer)) {
    showErrorHUDWithText(ServiceRequest::errMsg(answer));
    hideHudAfter(kHideAfterList);
    return;
  }
  // Of each entry the screen keeps what its ad record reads (the cell keeps that record; its
  // "img" is the image shown, its "id" the one deleted), taken out of the answer, not copied:
  // other members of an entry reach nothing on the screen.
  if (base::Json* list = base::findValue(answer, "ad")) {
    for (auto& entry : base::keptEntries(*list, kMaxFavorites, "COLLECTED_LIST_URL", "favourites")) {
      adArray_.push_back(ADModel::recordMembers(std::move(entry)));
      keys_.push_back(nextKey_++);
    }
  }
  collectionView_->reloadData();
  hideHudAfter(kHideAfterList);
}

void MyFavoriteViewCtrl::deleteADWithADID(std::int64_t adId) {
  const auto fields = ServiceRequest::form({"uid", "deviceId", {"aid", std::to_string(adId)}, "tstamp"},
                                           {"uid", "deviceId", "aid", "tstamp"});
  const std::uint64_t key = deleteKey_;
  ServiceRequest::send(
      "delfavorite.action", fields,
      bindStrong(self(), [key](MyFavoriteViewCtrl& s, const base::Json& answer) { s.onDeleteAnswer(key, answer); }),
      bindStrong(self(),
                 [](MyFavoriteViewCtrl&, const std::string& error) { base::logf("DELETE_URL - Error: %@", error); }));
}

void MyFavoriteViewCtrl::onDeleteAnswer(std::uint64_t key, const base::Json& answer) {
  base::logf(" DELETE_URL - JSON: %@", base::describe(answer));
  base::logf("errMsg =  %@", base::describe(base::findValue(answer, "errMsg")));
  if (ServiceRequest::hasErrMsg(answer)) {
    showErrorHUDWithText(ServiceRequest::errMsg(answer));
    hideHudAfter(kHideAfterDelete);
    return;
  }
  showSuccessHUDWithText(std::string("删除成功"));
  if (const int index = indexOfKey(key); index >= 0) {
    adArray_.erase(adArray_.begin() + index);
    keys_.erase(keys_.begin() + index);
  }
  base::logf("array   %@ ", base::describeList(adArray_));
  collectionView_->reloadData();
  hideHudAfter(kHideAfterDelete);
}

void MyFavoriteViewCtrl::openLeftView() {
  if (auto drawer = drawerController()) drawer->toggleLeft(true);
}

void MyFavoriteViewCtrl::openRightView() {
  if (auto drawer = drawerController()) drawer->toggleRight(true);
}
