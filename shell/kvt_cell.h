#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/factory_made.h"
#include "core/image_load.h"
#include "core/list_model.h"
#include "platform/base/json.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_view.h"

// The client's one table cell: an icon, a title, a summary and, for a task, its reward text.
// The menus and the home screen use it as a plain cell and set the icon and texts themselves;
// the task list hands it a task record, which fills the texts on every layout pass, loads the
// icon through the image cache and purges that cache at most once a day. For a download task
// the cell also shows the download popup, whose button hands a signed "appclick.action"
// address to the system browser.
class KVTCell : public ui::TableViewCell, public FactoryMade<KVTCell> {
 public:
  // Every caller passes the default style.
  static std::shared_ptr<KVTCell> initWithStyle(ui::TableViewCellStyle style,
                                                std::optional<std::string> reuseIdentifier);
  KVTCell(PassKey, ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

  // ---- row views (built once, in the content view) ----
  std::shared_ptr<ui::ImageView> icon;  // 10, 10, 40, 40
  std::shared_ptr<ui::Label> bTitle;    // task title
  std::shared_ptr<ui::Label> sTitle;    // task summary
  std::shared_ptr<ui::Label> score;     // reward text at the right
  // ---- download popup (made anew by each showTaskView) ----
  std::shared_ptr<ui::TextView> sTitleText;  // the popup's summary
  std::shared_ptr<ui::Button> taskBut;       // "确定下载"

  const std::shared_ptr<ListModel>& listModel() const { return listModel_; }
  // Null keeps the record the cell had. Otherwise keeps the record, runs the daily image-cache
  // purge and starts loading the record's icon.
  void setListModel(std::shared_ptr<ListModel> model);

  // With a record: title, summary and reward text. Without one the texts stay as the owner set them.
  void layoutSubviews() override;
  // "[row s.r] title | summary | reward": the row's own texts in its line.
  std::string renderLine() const override;
  bool rendersSubview(const View& child) const override;

  // The download popup for a task of type 1 or 2, over the whole window; other types: nothing.
  void showTaskView();
  // The popup's close button.
  void closeTaskView(ui::View* sender);
  void hideTaskView();
  // The popup's download button: the restriction alert for status 2, else the hand-off.
  void openAppStoreUrl(ui::View* sender);
  // The app-download hand-off: the signed appclick.action address, opened by the system.
  void openAppStoreUrl();

  // One user-defaults entry (the day of the last image-cache purge lives under "date").
  static void saveTime(const base::Value& value, const std::string& key);
  static base::Value getTimeforKey(const std::string& key);

  // The reward text of a sum of the record's priceOut amounts ("" for none).
  static std::string rewardText(std::int32_t sum);
  // Today as "yyyy-MM-dd" in local time, by the run loop's clock.
  static std::string todayText();

  // Popup parts, for tests and the driver (null before the first showTaskView).
  const std::shared_ptr<ui::View>& taskBaseBg() const { return taskBaseBg_; }
  const std::shared_ptr<ui::View>& taskBg() const { return taskBg_; }
  const std::shared_ptr<ui::ImageView>& taskImg() const { return taskImg_; }
  const std::shared_ptr<ui::Label>& taskTitle() const { return taskTitle_; }
  const std::shared_ptr<ui::Label>& taskScore() const { return taskScore_; }
  const std::shared_ptr<ui::TextView>& taskInfo() const { return taskInfo_; }

 private:
  void initSubViews();
  void purgeImageCacheDaily();
  void loadIcon();

  std::shared_ptr<ListModel> listModel_;
  std::shared_ptr<ui::View> taskBaseBg_, taskBg_;
  std::shared_ptr<ui::ImageView> taskImg_;
  std::shared_ptr<ui::Label> taskTitle_, taskScore_;
  std::shared_ptr<ui::TextView> taskInfo_;
  // A load started for an earlier record cannot overwrite the icon.
  ImageLoad iconLoad_;
};
