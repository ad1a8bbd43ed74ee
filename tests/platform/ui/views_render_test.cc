#include <gtest/gtest.h>

#include "platform/ui/activity_indicator.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/page_control.h"
#include "platform/ui/render.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "tests/platform/ui/views_test_util.h"

namespace {

using ui::Rect;

std::shared_ptr<ui::Label> label(const std::string& text, Rect frame) {
  auto l = ui::make<ui::Label>(frame);
  l->setText(text);
  return l;
}

TEST(ViewsRender, SmallTreeTopToBottomLeftToRight) {
  auto window = std::make_shared<viewstest::TestWindow>();
  window->addSubview(ui::make<ui::ImageView>(ui::Image::named("Luanch_568.png")));
  window->subviews().back()->setFrame(Rect(0, 0, 320, 568));
  auto right = ui::make<ui::Button>(ui::ButtonType::Custom, Rect(173, 468, 130, 35));
  right->setTitle("老用户登录>>");
  auto left = ui::make<ui::Button>(ui::ButtonType::Custom, Rect(23, 468, 130, 35));
  left->setTitle("<<开始拓瑞");
  window->addSubview(right);
  window->addSubview(left);
  auto field = ui::make<ui::TextField>(Rect(10, 100, 200, 30));
  field->setPlaceholder("账号");
  window->addSubview(field);
  auto pages = ui::make<ui::PageControl>(Rect(130, 120, 60, 30));
  pages->setNumberOfPages(3);
  pages->setCurrentPage(1);
  window->addSubview(pages);
  auto spinner = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
  spinner->setFrame(Rect(150, 200, 20, 20));
  window->addSubview(spinner);
  window->addSubview(label("", Rect(0, 300, 100, 20)));  // shows nothing

  EXPECT_EQ(ui::renderView(*window),
            "[image Luanch_568]\n"
            "[field] (账号)\n"
            "[page 2/3]\n"
            "[button] <<开始拓瑞\n"
            "[button] 老用户登录>>\n");
  spinner->startAnimating();
  EXPECT_EQ(ui::renderLines(*window)[3], "[spinner]");
}

TEST(ViewsRender, HiddenTransparentClippedAndOffScreenViewsAreLeftOut) {
  auto window = std::make_shared<viewstest::TestWindow>();
  auto shown = label("shown", Rect(0, 10, 100, 20));
  auto hidden = label("hidden", Rect(0, 20, 100, 20));
  hidden->setHidden(true);
  auto faint = label("faint", Rect(0, 30, 100, 20));
  faint->setAlpha(0.001);
  auto offScreen = label("off", Rect(330, 40, 100, 20));
  // A clipping box at y 100, 50 high: a child inside shows, one below it does not.
  auto box = ui::make<ui::View>(Rect(0, 100, 320, 50));
  box->setClipsToBounds(true);
  box->addSubview(label("inside", Rect(0, 0, 100, 20)));
  box->addSubview(label("clipped", Rect(0, 60, 100, 20)));
  // Without clipping the same child shows.
  auto open = ui::make<ui::View>(Rect(0, 200, 320, 10));
  open->addSubview(label("overflow", Rect(0, 20, 100, 20)));
  // A hidden parent hides its children.
  auto gone = ui::make<ui::View>(Rect(0, 300, 320, 50));
  gone->setHidden(true);
  gone->addSubview(label("child of hidden", Rect(0, 0, 100, 20)));
  for (auto v : std::vector<std::shared_ptr<ui::View>>{shown, hidden, faint, offScreen, box, open, gone}) {
    window->addSubview(v);
  }
  EXPECT_EQ(ui::renderView(*window), "[label] shown\n[label] inside\n[label] overflow\n");
}

TEST(ViewsRender, ScrolledContentAndTableRows) {
  struct Source : ui::TableViewDataSource {
    int numberOfRowsInSection(ui::TableView&, int) override { return 10; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
      auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1);
      cell->textLabel()->setText("row" + std::to_string(ip.row));
      if (ip.row == 1) cell->detailTextLabel()->setText("more");
      if (ip.row == 2) cell->imageView()->setImage(ui::Image::named("task"));
      return cell;
    }
  };
  auto source = std::make_shared<Source>();
  auto window = std::make_shared<viewstest::TestWindow>();
  auto table = ui::make<ui::TableView>(Rect(0, 64, 320, 132));
  table->setDataSource(source);
  window->addSubview(table);
  EXPECT_EQ(ui::renderView(*window), "[row 0.0] row0\n[row 0.1] row1 | more\n[row 0.2] row2\n[image task]\n");
  table->setContentOffset(ui::Point(0, 44 * 7));
  table->selectRowAtIndexPath(ui::IndexPath(0, 8), false);
  EXPECT_EQ(ui::renderView(*window), "[row 0.7] row7\n[row 0.8] row8 (selected)\n[row 0.9] row9\n");
}

}  // namespace
