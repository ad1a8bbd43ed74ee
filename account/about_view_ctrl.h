#pragma once

#include <memory>
#include <string>

#include "core/factory_made.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view_controller.h"

// The static about page: logo, name and version, the product web site, the QQ group, the two
// microblog pages and the WeChat subscription account. The web site and the microblog pages
// open in the system browser when tapped, each exactly as its label shows it.
//
// Loading the view builds only the two drawer buttons of the bar; the page itself is built by
// initSubViews, which its owner calls:
//
//   auto about = AboutUSViewCtrl::make();
//   about->initSubViews();
class AboutUSViewCtrl : public ui::ViewController, public FactoryMade<AboutUSViewCtrl> {
 public:
  // The microblog pages and the WeChat account (the web site is the setting "productSite").
  static constexpr const char* kSinaWeiboUrl = "http://weibo.com/mulanapp";
  static constexpr const char* kTencentWeiboUrl = "http://t.qq.com/mulanapp";
  static constexpr const char* kWeChatAccount = "沐岚拓币";
  static constexpr const char* kDefaultSite = "http://www.tuobi.local";

  // Title "关于我们"; the bottom bar is hidden while the page is pushed.
  static std::shared_ptr<AboutUSViewCtrl> make();
  AboutUSViewCtrl(PassKey, std::string nibName);  // use make()

  bool hidesBottomBarWhenPushed = true;

  // White background from system 7 on, clear before.
  void loadView() override;
  // The bar's drawer buttons: "user" toggles the left menu, "more" the right one.
  void viewDidLoad() override;
  void openLeftView();
  void openRightView();
  // Builds the page; the QQ group is read from the stored preference now.
  void initSubViews();
  // Tap actions of the three addresses: each hands its label's own text to the system.
  void openOursWeb(ui::View* sender);
  void openSinaUrl(ui::View* sender);
  void openTcUrl(ui::View* sender);

  // The product web site's address.
  static std::string siteAddress();

  // Parts (null until initSubViews).
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<ui::ImageView>& icon() const { return icon_; }
  const std::shared_ptr<ui::Label>& yTitle() const { return yTitle_; }
  const std::shared_ptr<ui::Label>& version() const { return version_; }
  const std::shared_ptr<ui::TextView>& info() const { return info_; }
  const std::shared_ptr<ui::Label>& url() const { return url_; }
  const std::shared_ptr<ui::Label>& sinaWB() const { return sinaWB_; }
  const std::shared_ptr<ui::Label>& tcWB() const { return tcWB_; }

 private:
  void openLabelText(const std::shared_ptr<ui::Label>& label);

  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::ImageView> icon_;
  std::shared_ptr<ui::Label> yTitle_, version_;
  std::shared_ptr<ui::TextView> info_;
  std::shared_ptr<ui::Label> url_, sinaWB_, tcWB_;
};
