/*
 * Tests MerchantView, the sponsor popup. It covers how MerchantModel keeps raw JSON values, which
 * of them reach the labels, and that a new record shows only at the next layout pass. It also
 * covers the three-stage pop-in, the address text view, and the phone and site taps. showPopup
 * places a popup on the fixture's window, runs the clock past the pop-in and forces a layout pass,
 * so tests read settled labels and alphas.
 */
#include "quiz/merchant_view.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/animation.h"
#include "platform/ui/text_view.h"
#include "platform/ui/touch.h"
#include "tests/quiz/quiz_fixture.h"

namespace {

class MerchantViewTest : public quiztest::QuizTest {
 protected:
  // A popup on the window, as the quiz shows it, after its pop-in.
  std::shared_ptr<MerchantView> showPopup(const base::Json& merchant) {
    auto popup = MerchantView::initWithFrame(ui::Rect(0, 184, 320, 200));
    popup->setMerchantModel(BaseModel::initWithContent<MerchantModel>(merchant));
    window_->addSubview(popup);
    // The pop-in's stages take 0.0 + 0.2 + 0.1 = 0.3 s, so 0.5 s leaves it finished; the layout
    // pass then copies the record into the labels.
    loop().fastForwardBy(0.5);
    popup->layoutIfNeeded();
    return popup;
  }
  // True only when the tap lands on a gesture recognizer rather than a control, which is how the
  // popup's text labels take taps.
  static bool tapGesture(ui::View& v) { return ui::tapView(v) == ui::TapResult::Gesture; }
};

TEST_F(MerchantViewTest, RecordKeepsValuesAsTheyCame) {
  // Values stay as the JSON gave them: the number in mobile is not turned into text, and a null
  // address is present but null, unlike the absent url.
  auto m = BaseModel::initWithContent<MerchantModel>(
      base::Json{{"title", "店"}, {"mobile", 13800138000}, {"address", nullptr}, {"other", 1}});
  EXPECT_EQ(m->title, base::Json("店"));
  EXPECT_EQ(m->mobile, base::Json(13800138000));
  ASSERT_TRUE(m->address);
  EXPECT_TRUE(m->address->is_null());
  EXPECT_FALSE(m->url);
  // Content that is not an object leaves every field empty.
  for (const base::Json& content : {base::Json(nullptr), base::Json("x"), base::Json::array()}) {
    auto empty = BaseModel::initWithContent<MerchantModel>(content);
    EXPECT_FALSE(empty->title || empty->address || empty->mobile || empty->url);
  }
}

// Only string values reach the labels; null, empty text and numbers all show as empty, and the
// site label ignores the record's url.
TEST_F(MerchantViewTest, LabelsShowOnlyStringsAndTheSiteAlwaysTheProductSite) {
  struct Case {
    const char* name;
    base::Json merchant;
    const char* title;
    const char* phone;
    const char* address;
  } cases[] = {
      {"full",
       {{"title", "沐岚"}, {"mobile", "010-1"}, {"address", "北京"}, {"url", "http://m.test"}},
       "沐岚",
       "010-1",
       "北京"},
      {"absent", base::Json::object(), "", "", ""},
      {"null and empty", {{"title", nullptr}, {"mobile", ""}, {"address", nullptr}}, "", "", ""},
      {"a number is not shown", {{"title", 5}, {"mobile", 13800138000}}, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto popup = showPopup(c.merchant);
    EXPECT_EQ(popup->merchantStrLab()->text(), c.title);
    EXPECT_EQ(popup->phoneStrLab()->text(), c.phone);
    EXPECT_EQ(popup->addrStrLab()->text(), c.address);
    EXPECT_EQ(popup->titleLabel()->text(), "商家信息");
    EXPECT_EQ(popup->addressLab()->text(), "联系地址:");
    EXPECT_EQ(popup->urlLab()->text(), "官网地址:");
    EXPECT_EQ(popup->urlStrtLab()->text(), "http://www.product.test");
    // Each case adds a new popup to the same window, so the old one is taken off first.
    popup->removeFromSuperview();
  }
}

TEST_F(MerchantViewTest, SettingTheRecordWaitsForTheNextLayoutPass) {
  auto popup = showPopup({{"title", "甲"}});
  popup->setMerchantModel(BaseModel::initWithContent<MerchantModel>(base::Json{{"title", "乙"}}));
  // setMerchantModel only stores the record; the label keeps the old title until layoutIfNeeded.
  EXPECT_EQ(popup->merchantStrLab()->text(), "甲");
  popup->layoutIfNeeded();
  EXPECT_EQ(popup->merchantStrLab()->text(), "乙");
}

TEST_F(MerchantViewTest, PopInRunsThreeStages) {
  auto popup = MerchantView::initWithFrame(ui::Rect(0, 184, 320, 200));
  // No show call is needed, since the pop-in starts with the view. Each stage is checked after its
  // delay from the previous one, at 0, 0.2 and 0.3 s in total.
  struct Stage {
    double after, scale, alpha;
  } stages[] = {{0.0, 1.1, 0.5}, {0.2, 0.9, 0.8}, {0.1, 1.0, 1.0}};
  for (const auto& s : stages) {
    loop().fastForwardBy(s.after);
    EXPECT_EQ(popup->transform(), ui::Transform::scale(s.scale, s.scale));
    EXPECT_DOUBLE_EQ(popup->alpha(), s.alpha);
  }
  loop().fastForwardBy(1.0);
  EXPECT_EQ(ui::animationsInFlight(), 0);
}

TEST_F(MerchantViewTest, AddressViewIsMadeOnceThenOnlyShownOrHidden) {
  auto popup = showPopup({{"address", "北京市朝阳区一号"}});
  ASSERT_TRUE(tapGesture(*popup->addrStrLab()));
  auto address = std::dynamic_pointer_cast<ui::TextView>(popup->viewWithTag(MerchantView::kAddressViewTag));
  ASSERT_TRUE(address);
  EXPECT_EQ(address->text(), "北京市朝阳区一号");
  EXPECT_FALSE(address->isEditable());
  // The text view fills the popup below its first 50 points: 50 + 150 is the popup's height of
  // 200.
  EXPECT_EQ(address->frame(), ui::Rect(0, 50, 320, 150));

  ASSERT_TRUE(tapGesture(*address));  // a tap on it hides it
  EXPECT_EQ(address->alpha(), 0.0);
  // Showing again sets alpha back to 1 on the view the first tap made; the count below confirms no
  // second text view appears.
  ASSERT_TRUE(tapGesture(*popup->addrStrLab()));
  EXPECT_EQ(address->alpha(), 1.0);
  EXPECT_EQ(popup->viewWithTag(MerchantView::kAddressViewTag), address);
  std::size_t textViews = 0;
  for (const auto& v : popup->subviews()) textViews += dynamic_cast<ui::TextView*>(v.get()) != nullptr;
  EXPECT_EQ(textViews, 1u);

  // The close button hides both; shown again, the address stays hidden.
  EXPECT_EQ(ui::tapView(*popup->closeButton()), ui::TapResult::Control);
  EXPECT_EQ(popup->alpha(), 0.0);
  EXPECT_EQ(address->alpha(), 0.0);
  // The close button only makes both transparent; the popup stays on the window for the next show.
  EXPECT_EQ(popup->superview(), window_.get());
  popup->setAlpha(1.0);
  popup->showAnimation();
  loop().fastForwardBy(0.5);
  EXPECT_EQ(address->alpha(), 0.0);
}

// The cases show that digits are accepted with a leading plus, dashes, spaces and parentheses, and
// that spaces and parentheses are dropped. A plus elsewhere, a scheme, separators such as ; or /,
// full-width digits and text without digits give no URL.
TEST_F(MerchantViewTest, PhoneNumbersBecomeTelAddressesOnly) {
  struct Case {
    const char* phone;
    std::optional<std::string> url;
  } cases[] = {
      {"13800138000", "tel:13800138000"},
      {"010-8888 6666", "tel:010-88886666"},
      {"+86 (10) 8888-6666", "tel:+86108888-6666"},
      {"", std::nullopt},
      {"---", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"123;http://evil.test", std::nullopt},
      {"123/../x", std::nullopt},
      {"1+2", std::nullopt},
      {"１２３", std::nullopt},  // full-width digits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phone);
    EXPECT_EQ(MerchantView::telURLForPhone(c.phone), c.url);
  }
}

TEST_F(MerchantViewTest, TapsCallAndOpenTheSite) {
  auto popup = showPopup({{"mobile", "010-8888 6666"}, {"url", "http://merchant.test"}});
  ASSERT_TRUE(tapGesture(*popup->phoneStrLab()));
  ASSERT_TRUE(tapGesture(*popup->urlStrtLab()));
  // Each opened URL is recorded by ui::Application; the site tap opens the product site, not the
  // record's url.
  EXPECT_EQ(ui::Application::shared().openedURLs(),
            (std::vector<std::string>{"tel:010-88886666", "http://www.product.test"}));

  auto hostile = showPopup({{"mobile", "sms:123"}});
  ASSERT_TRUE(tapGesture(*hostile->phoneStrLab()));
  // "sms:123" gives no tel URL, so the tap opens nothing and the count stays at the earlier two.
  EXPECT_EQ(ui::Application::shared().openedURLs().size(), 2u);
}

}  // namespace
