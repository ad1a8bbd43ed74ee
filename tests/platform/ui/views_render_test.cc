#include <optional>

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

// A view drawn over others with an opaque background hides what lies wholly beneath it: those
// views have no line and no visible part, and the cover is what hides them. A view partly under
// it keeps the largest strip outside it; a translucent or faded cover, one drawn before the view
// and the view's own opaque ancestors hide nothing.
TEST(ViewsRender, ViewsWhollyUnderAnOpaqueViewAreLeftOut) {
  struct Case {
    const char* what;
    std::optional<ui::Color> background;
    double alpha;        // the cover's
    double parentAlpha;  // the popup's that holds it
    bool coverFirst;     // drawn before the labels
    bool hides;
  };
  const Case cases[] = {
      {"opaque", ui::Color::white(), 1, 1, false, true},
      {"translucent background", ui::Color::white(1, 0.6), 1, 1, false, false},
      {"no background", std::nullopt, 1, 1, false, false},
      {"faded cover", ui::Color::white(), 0.5, 1, false, false},
      {"faded popup", ui::Color::white(), 1, 0.8, false, false},
      {"drawn before", ui::Color::white(), 1, 1, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto window = std::make_shared<viewstest::TestWindow>();
    // A white popup (its labels inside it) with a view over all of it below its title.
    auto popup = ui::make<ui::View>(Rect(0, 184, 320, 200));
    popup->setBackgroundColor(ui::Color::white());
    popup->setAlpha(c.parentAlpha);
    window->addSubview(popup);
    auto cover = ui::make<ui::View>(Rect(0, 20, 320, 180));
    cover->setBackgroundColor(c.background);
    cover->setAlpha(c.alpha);
    auto under = label("010-8888 6666", Rect(40, 26, 100, 20));  // wholly under the cover
    auto partly = label("联系地址:", Rect(20, 10, 100, 20));     // its top half above the cover
    auto title = label("商家信息", Rect(0, 0, 320, 20));
    if (c.coverFirst) popup->addSubview(cover);
    for (const auto& l : {title, partly, under}) popup->addSubview(l);
    if (!c.coverFirst) popup->addSubview(cover);

    const bool hides = c.hides;
    EXPECT_EQ(ui::renderView(*window), hides ? "[label] 商家信息\n[label] 联系地址:\n"
                                             : "[label] 商家信息\n[label] 联系地址:\n[label] 010-8888 6666\n");
    EXPECT_EQ(ui::visiblePart(*under).isEmpty(), hides);
    if (!hides) {
      EXPECT_EQ(ui::visiblePart(*under), Rect(40, 210, 100, 20));
    }
    EXPECT_EQ(ui::visiblePart(*partly), hides ? Rect(20, 194, 100, 10) : Rect(20, 194, 100, 20));
    EXPECT_EQ(ui::visiblePart(*title), Rect(0, 184, 320, 20)) << "the popup holding it hides nothing of it";
    EXPECT_EQ(ui::coveringView(*under), hides ? cover : nullptr);
    EXPECT_EQ(ui::coveringView(*partly), nullptr);
  }
}

// Covers drawn over covers: the rendering drops a cover that lies inside one drawn after it
// (it hides nothing more), and still cuts each line by every cover that shows. Many opaque
// rows stacked on the same places leave the last drawn of each place.
TEST(ViewsRender, StackedOpaqueViewsLeaveTheLastDrawn) {
  auto window = std::make_shared<viewstest::TestWindow>();
  for (int i = 0; i < 12; ++i) {
    auto row = label("row " + std::to_string(i), Rect(0, 100 + (i % 4) * 30, 320, 30));
    row->setBackgroundColor(ui::Color::white());
    window->addSubview(row);
  }
  // A small opaque badge inside the last row of the first place, and a wide one over two places.
  auto badge = ui::make<ui::View>(Rect(10, 105, 20, 20));
  badge->setBackgroundColor(ui::Color::black());
  window->addSubview(badge);
  auto band = label("band", Rect(0, 160, 320, 60));
  band->setBackgroundColor(ui::Color::black());
  window->addSubview(band);
  EXPECT_EQ(ui::renderView(*window), "[label] row 8\n[label] row 9\n[label] band\n");
}
