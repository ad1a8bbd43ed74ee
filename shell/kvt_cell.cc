/*
 * Draws one table row of an icon, a title, a summary and a reward text, and for a task record also
 * builds a download popup and the hand-off address. setListModel stores the record in listModel_,
 * runs the daily image-cache purge, starts the icon load and asks for layout. layoutSubviews then
 * copies the record's texts into the labels on each pass. layoutSubviews, showTaskView and both
 * openAppStoreUrl methods read listModel_ and return without acting while it is null, so a record
 * must be set first. The popup's buttons call back through weak bindings, so taps on them do
 * nothing once the cell has gone.
 */
#include "shell/kvt_cell.h"

#include <cstdio>
#include <ctime>

#include "core/bind.h"
#include "core/daily_image_purge.h"
#include "core/request.h"
#include "core/task_icon.h"
#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/base/run_loop.h"
#include "platform/device/device.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/image_cache.h"
#include "platform/ui/window.h"

namespace {

// Used for the popup's reward amount text and for the download button's background.
const ui::Color kTaskRed = ui::Color::rgb255(6, 75, 77);

// A value of the hand-off as text: "(null)" when the record has none.
std::string textOrNull(const base::Value& v) {
  // Used for packageName in the hand-off, so a missing or JSON-null package name is sent as the
  // text "(null)".
  if (!v || v->is_null()) return "(null)";
  return base::textValue(v);
}

// The text view's height fitted to its text at its width (the text sits 8 points in at top and bottom).
void fitTextView(ui::TextView& view) {
  const ui::Size text = ui::measureText(view.text(), view.font(), view.frame().width(), 0);
  ui::Rect frame = view.frame();
  // Text measured 40 high gives a view 56 high.
  frame.size.height = text.height + 16;
  view.setFrame(frame);
}

}  // namespace

std::shared_ptr<KVTCell> KVTCell::initWithStyle(ui::TableViewCellStyle style,
                                                std::optional<std::string> reuseIdentifier) {
  return create(style, std::move(reuseIdentifier));
}

KVTCell::KVTCell(PassKey, ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  // Selection style None keeps the row from highlighting on tap; MainCenterViewCtrl sets it back
  // to Default on system 7 and later.
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  initSubViews();
}

void KVTCell::initSubViews() {
  icon = ui::make<ui::ImageView>(ui::Rect(10, 10, 40, 40));
  icon->setBackgroundColor(ui::Color::clear());
  contentView()->addSubview(icon);

  // Each label is made transparent, given a system font of the given size, colour and alignment,
  // and added to the content view before it is returned.
  auto makeLabel = [this](ui::Rect frame, double size, ui::Color color, ui::TextAlignment alignment) {
    auto label = ui::make<ui::Label>(frame);
    label->setBackgroundColor(ui::Color::clear());
    label->setFont(ui::Font::systemFont(size));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    contentView()->addSubview(label);
    return label;
  };
  // Frames chain from the icon, whose right edge is at 50. bTitle starts at x 60, y 15, 150 wide.
  // sTitle sits at x 60, y 32, 180 wide. score begins at sTitle's right edge, x 240, and is 70
  // wide and 38 tall from y 10.
  const ui::Rect i = icon->frame();
  bTitle = makeLabel(ui::Rect(i.maxX() + 10, i.minY() + 5, 150, 15), 14, ui::Color::black(), ui::TextAlignment::Left);
  const ui::Rect b = bTitle->frame();
  sTitle = makeLabel(ui::Rect(b.minX(), b.maxY() + 2, b.width() + 30, 15), 12, ui::Color::lightGray(),
                     ui::TextAlignment::Left);
  score =
      makeLabel(ui::Rect(sTitle->frame().maxX(), i.minY(), 70, 38), 16, ui::Color(1, 0.5, 0), ui::TextAlignment::Right);
}

void KVTCell::setListModel(std::shared_ptr<ListModel> model) {
  if (!model) return;
  listModel_ = std::move(model);
  // This runs for every record handed over, not once per cell; whether anything is purged is left
  // to DailyImagePurge.
  purgeImageCacheDaily();
  loadIcon();
  // The texts are filled in layoutSubviews, not here, so this only marks the cell for a layout
  // pass.
  setNeedsLayout();
}

void KVTCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  // Without a record the labels keep what the owner set, as the home screen's fixed rows do.
  if (!listModel_) return;
  bTitle->setText(base::textValue(listModel_->title));
  sTitle->setText(base::textValue(listModel_->summary));
  std::int64_t sum = 0;
  // Each of the five amounts is read as a 32-bit integer and added in 64 bits. For 3000, 4000,
  // 5000, 0 and 0 the sum is 12000, which rewardText turns into "1.2万+".
  for (const auto* amount : {&listModel_->priceOut1, &listModel_->priceOut2, &listModel_->priceOut3,
                             &listModel_->priceOut4, &listModel_->priceOut5}) {
    sum += base::int32Value(*amount);
  }
  // The sum is a 32-bit integer: it wraps as one.
  const std::string text = rewardText(static_cast<std::int32_t>(static_cast<std::uint32_t>(sum)));
  // An empty reward text (a sum of zero or below) clears the label instead of setting an empty
  // string.
  score->setText(text.empty() ? std::nullopt : std::optional<std::string>(text));
}

std::string KVTCell::renderLine() const {
  std::string line = ui::TableViewCell::renderLine();
  std::string texts;
  // Hidden or empty labels add nothing. The first text is preceded by a space and each later one
  // by " | ", giving "<cell line> title | summary | 1.2万+".
  for (const auto* label : {&bTitle, &sTitle, &score}) {
    const std::string text = (*label)->textOrEmpty();
    if (text.empty() || !(*label)->isShown()) continue;
    texts += texts.empty() ? " " : " | ";
    texts += text;
  }
  return line + texts;
}

bool KVTCell::rendersSubview(const View& child) const {
  // The three labels are left out of subview rendering because renderLine already carries their
  // texts; the icon and every other subview go to the base class.
  if (&child == bTitle.get() || &child == sTitle.get() || &child == score.get()) return false;
  return ui::TableViewCell::rendersSubview(child);
}

std::string KVTCell::rewardText(std::int32_t sum) {
  // Cases: 0 or below gives "", 500 gives "500+", 30000 gives "3万+" through the exact-multiple
  // branch, and 12345 falls through to "1.2万+".
  if (sum <= 0) return {};
  if (sum <= 9999) return std::to_string(sum) + "+";
  if (sum % 10000 == 0) return std::to_string(sum / 10000) + "万+";
  // One decimal of the quotient in single precision: 19999 gives "2.0".
  const float tenThousands = static_cast<float>(sum) / 10000.0f;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(tenThousands));
  return std::string(buf) + "万+";
}

// These four forward to DailyImagePurge, so the cell's static names and the purge work on the same
// entries.
std::string KVTCell::todayText() { return DailyImagePurge::todayText(); }

void KVTCell::saveTime(const base::Value& value, const std::string& key) { DailyImagePurge::saveTime(value, key); }

base::Value KVTCell::getTimeforKey(const std::string& key) { return DailyImagePurge::getTimeforKey(key); }

void KVTCell::purgeImageCacheDaily() { DailyImagePurge::purgeImageCacheDaily(); }

void KVTCell::loadIcon() {
  // The URL is read once here, so a later change to icoImg is only picked up by a new
  // setListModel.
  const std::string url = base::textValue(listModel_->icoImg);
  // The setter returned by iconLoad_.start is what puts the image on the icon; the completion
  // below only logs and forwards to it.
  auto setIcon = iconLoad_.start(
      weakSelf(), [](KVTCell& cell, std::optional<ui::Image> image) { cell.icon->setImage(std::move(image)); });
  loadTaskIcon(
      url,
      [setIcon](std::optional<ui::Image> image, bool fromDisk) {
        // Only a load that did not come from disk is logged. A null image is logged as "(null)"
        // and is still passed on.
        if (!fromDisk) base::logf("finished2  image2 : %@", image ? image->description() : std::string("(null)"));
        setIcon(std::move(image));
      },
      [](std::int64_t received, std::int64_t expected) {
        // Sizes are logged in whole thousands of bytes by integer division: 1500 received gives 1.
        base::logf("expectedSize ; %ldkb      -------   receivedSize %ldkb ", std::to_string(expected / 1000),
                   std::to_string(received / 1000));
      });
}

void KVTCell::showTaskView() {
  if (!listModel_) return;
  const std::int64_t type = listModel_->taskTypeValue();
  // Types other than 1 and 2 return before any view is made.
  if (type != 1 && type != 2) return;
  std::shared_ptr<ui::View> host;
  // The popup goes over the cell's own window when it has one, else over the application's key
  // window. With neither, the call is only logged.
  if (auto* w = window()) host = w->shared_from_this();
  if (!host) host = ui::Application::shared().keyWindow();
  if (!host) {
    base::log("KVTCell: no window to show the download popup in");
    return;
  }
  const ui::Rect screen = ui::Screen::bounds();
  const double W = screen.width(), H = screen.height();
  auto weak = weakSelf();

  // Every call builds a new backdrop and card and stores them in the members, so the getters
  // return the latest popup.
  taskBaseBg_ = ui::make<ui::View>(ui::Rect(0, 0, W, H));
  taskBaseBg_->setBackgroundColor(ui::Color(0, 0, 0, 0.3));
  host->addSubview(taskBaseBg_);

  // The card is inset 20 on each side and starts 250 tall and centred: on a 320 by 568 screen it
  // is 280 wide at y 159. Its height is reset at the end, once the content is known.
  taskBg_ = ui::make<ui::View>(ui::Rect(20, H / 2 - 125, W - 40, 250));
  taskBg_->setBackgroundColor(ui::Color::white());
  taskBg_->setCornerRadius(5);
  taskBg_->setClipsToBounds(true);
  taskBaseBg_->addSubview(taskBg_);
  const double cardWidth = taskBg_->frame().width();

  taskImg_ = ui::make<ui::ImageView>(ui::Rect(10, 10, 40, 40));
  taskImg_->setBackgroundColor(ui::Color::clear());
  ui::setImageWithURL(*taskImg_, base::textValue(listModel_->icoImg));
  taskBg_->addSubview(taskImg_);

  // The title starts 5 right of the icon, at x 55, and is the card width less 30, which is 250 on
  // a 280 card. The summary sits under it, 200 wide.
  taskTitle_ = ui::make<ui::Label>(ui::Rect(taskImg_->frame().maxX() + 5, 10, cardWidth - 30, 20));
  taskTitle_->setFont(ui::Font::boldSystemFont(15));
  taskTitle_->setTextAlignment(ui::TextAlignment::Left);
  taskTitle_->setText(base::textValue(listModel_->title));
  taskBg_->addSubview(taskTitle_);

  sTitleText = ui::make<ui::TextView>(ui::Rect(taskTitle_->frame().minX(), taskTitle_->frame().maxY(), 200, 30));
  sTitleText->setTextAlignment(ui::TextAlignment::Left);
  sTitleText->setEditable(false);
  sTitleText->setText(base::textValue(listModel_->summary));
  fitTextView(*sTitleText);
  taskBg_->addSubview(sTitleText);

  auto close = ui::Button::buttonWithType(ui::ButtonType::Custom);
  // The close button sits 35 in from the card's right edge, at x 245 on a 280 card.
  close->setFrame(ui::Rect(cardWidth - 35, 13, 31, 31));
  close->setBackgroundImage(ui::Image::named("GetRedClose"));
  close->setName("GetRedClose");
  close->addTarget(ui::ControlEventTouchUpInside,
                   bindWeak(weak, [raw = close.get()](KVTCell& self) { self.closeTaskView(raw); }));
  taskBg_->addSubview(close);

  // Each row takes its y from the maxY of the one above, so fitting the summary and the conditions
  // text to their content moves everything beneath them.
  auto rewardRow = ui::make<ui::View>(ui::Rect(0, sTitleText->frame().maxY(), cardWidth, 40));
  rewardRow->setBackgroundColor(ui::Color(0, 0, 0, 0.08));
  auto rewardLabel = ui::make<ui::Label>(ui::Rect(10, 5, 100, 30));
  rewardLabel->setFont(ui::Font::systemFont(15));
  rewardLabel->setText("赠送拓币:");
  rewardRow->addSubview(rewardLabel);
  taskScore_ = ui::make<ui::Label>(ui::Rect(110, 5, 100, 30));
  taskScore_->setFont(ui::Font::systemFont(15));
  taskScore_->setTextColor(kTaskRed);
  // Only priceOut1 is shown here, while the row's reward text sums all five amounts.
  taskScore_->setText(std::to_string(base::int32Value(listModel_->priceOut1)));
  rewardRow->addSubview(taskScore_);
  taskBg_->addSubview(rewardRow);

  // The conditions text is 20 wider than the title, 270 on a 280 card. It does not scroll, so its
  // whole fitted height is shown.
  taskInfo_ = ui::make<ui::TextView>(ui::Rect(20, rewardRow->frame().maxY(), taskTitle_->frame().width() + 20, 60));
  taskInfo_->setTextAlignment(ui::TextAlignment::Left);
  taskInfo_->setEditable(false);
  taskInfo_->setScrollEnabled(false);
  taskInfo_->setText(base::textValue(listModel_->payCon));
  fitTextView(*taskInfo_);
  taskBg_->addSubview(taskInfo_);

  taskBut = ui::Button::buttonWithType(ui::ButtonType::Custom);
  // The button is inset 30 on each side and placed 5 below the conditions text.
  taskBut->setFrame(ui::Rect(30, taskInfo_->frame().maxY() + 5, cardWidth - 60, 30));
  taskBut->setBackgroundColor(kTaskRed);
  taskBut->setTitle("确定下载");
  taskBut->setTitleColor(ui::Color::white());
  taskBut->titleLabel()->setFont(ui::Font::systemFont(12.5));
  taskBut->addTarget(ui::ControlEventTouchUpInside,
                     bindWeak(weak, [raw = taskBut.get()](KVTCell& self) { self.openAppStoreUrl(raw); }));
  taskBg_->addSubview(taskBut);

  // The card grows to hold the button and is centred vertically.
  const double height = taskBut->frame().maxY() + 13;
  // A button ending at y 300 gives a card 313 tall, which starts at y 127.5 on a 568-high screen.
  taskBg_->setFrame(ui::Rect(taskBg_->frame().minX(), H / 2 - height / 2, cardWidth, height));
}

void KVTCell::closeTaskView(ui::View* sender) {
  (void)sender;
  // The sender is not needed, because the popup's views are reached through the members.
  hideTaskView();
}

void KVTCell::hideTaskView() {
  // The card is a subview of the backdrop, so removing the backdrop alone takes the card off
  // screen; the second call also detaches the card from the backdrop. Both pointers are kept, so
  // the getters still return them.
  if (taskBaseBg_) taskBaseBg_->removeFromSuperview();
  if (taskBg_) taskBg_->removeFromSuperview();
}

void KVTCell::openAppStoreUrl(ui::View* sender) {
  (void)sender;
  if (!listModel_) return;
  // Status 2 shows the restriction alert and stops before the hand-off; every other status goes
  // on.
  if (listModel_->statusValue() == 2) {
    ui::showAlert("目前该任务暂时被限制进入", "请尽快更换现IP地址\n刷新主界面后再次尝试进入", "确定");
    return;
  }
  openAppStoreUrl();
}

void KVTCell::openAppStoreUrl() {
  if (!listModel_) return;
  const auto& facts = device::Device::facts();
  // Both ids are sent as the decimal text of their 32-bit values.
  const std::string tid = std::to_string(base::int32Value(listModel_->idNum));
  const std::string taskType = std::to_string(base::int32Value(listModel_->taskType));
  // Signed with the task type before the platform type; the address lists them the other way round.
  const net::Fields fields = ServiceRequest::form(
      {"uid",
       "deviceId",
       {"tid", tid},
       "platType",
       {"taskType", taskType},
       {"deviceType", facts.model},
       {"os", "ios"},
       {"osVersion", facts.systemVersion},
       {"appkey", textOrNull(listModel_->packageName)},
       "tstamp"},
      {"uid", "deviceId", "tid", "taskType", "platType", "deviceType", "os", "osVersion", "appkey", "tstamp"});
  // Each value stands for itself: whatever the server sent cannot end it, add a field or start a
  // fragment (":" of a hardware address, "/", "?", "@" stay as they are).
  ui::Application::shared().openURL(
      ServiceRequest::queryUrl(ServiceRequest::url("appclick.action"), fields, ServiceRequest::QueryValues::Escaped));
}
