/*
 * Runs the points exchange and gifting screen. The constructor registers buildExchangeNib, which
 * creates every outlet inside one scroll view, and starts keyboard observation. viewDidLoad
 * chooses page 1 and wires taps on the kind images and labels. Each viewWillAppear reloads texts
 * and minimums from the text dictionary and then refills the chosen page. typy_ (1 to 3) picks the
 * page and indexes kPages, and selectType switches it. commit checks the fields against the
 * balance and the minimums before the HUD and confirmation. The keyboard handlers pad the scroll
 * view and lift the field being edited.
 */
#include "account/main_exchange_view_ctrl.h"

#include <functional>
#include <utility>

#include "account/form_keyboard.h"
#include "core/bind.h"
#include "core/text_dictionary.h"
#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/device/device.h"
#include "platform/ui/animation.h"
#include "platform/ui/bar_items.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/nib_registry.h"
#include "platform/ui/window.h"

namespace {

// The navigation bar (44), the status bar (20) and the kind choice above the form (107).
constexpr double kAboveForm = 44 + 20 + 107;
constexpr double kTallScreen = 568;
constexpr double kShortScreen = 480;
constexpr double kSelectDuration = 0.5;
// The submit button, 30 points lower on a tall screen; the page buttons lie under it.
constexpr formkeyboard::LastButton kSubmit{30};

// What differs from page to page.
struct Page {
  const char* prompt1;
  const char* prompt2;
  const char* storedAccountKey;
};
// Indexed by kind minus one, so the order must follow kinds 1, 2, 3 and the choices built by
// buildExchangeNib.
const Page kPages[] = {
    {"-输入要兑换Q币数目(单位:个):", "-输入要兑换的QQ账号:", "qqAccount"},
    {"-输入要兑换金额数目(单位:元):", "-输入要兑换的支付宝账号:", "alipayAccount"},
    {"-输入要赠送的拓币数目(单位:万):", "-输入要赠送的人拓瑞ID号:", "toUid"},
};

std::string decimal(std::int32_t v) { return std::to_string(v); }

// Puts a prompt label right above its row image.
void placeAbove(const std::shared_ptr<ui::Label>& label, const std::shared_ptr<ui::View>& row) {
  // The label keeps its x and height, and its bottom meets the row's top: a row at y 245 and a
  // 20-point label give label y 225.
  if (!label || !row) return;
  ui::Rect f = label->frame();
  f.origin.y = row->frame().minY() - f.height();
  label->setFrame(f);
}

// The stored account of `key` as text when it is not empty by the emptiness test.
std::optional<std::string> storedAccount(const std::string& key) {
  const base::Value v = Tool::GetAccountForKey(key);
  // An empty value gives nullopt, so callers leave the field's current text alone.
  if (base::isEmptyValue(v)) return std::nullopt;
  return base::textValue(v);
}

// The interface file "MainExchangeViewCtrl": the kind choice on top, then the page's title,
// explanation and balance, the three rows and the buttons, laid out for a 480-point screen.
void buildExchangeNib(ui::ViewController& vc) {
  auto* screen = dynamic_cast<MainExchangeViewCtrl*>(&vc);
  // The builder receives a plain view controller, and any other kind of controller is left
  // untouched.
  if (!screen) return;
  auto shared = sharedFrom(*screen);
  std::weak_ptr<MainExchangeViewCtrl> weak = shared;
  auto root = screen->view();
  const double width = ui::Screen::bounds().width();

  auto& scroll = screen->mainScrollView;
  // Placed right below the bars once the screen is in its navigation stack (viewWillAppear).
  scroll = ui::make<ui::ScrollView>(ui::Rect(0, 0, width, ui::Screen::bounds().height() - 64));
  scroll->setName("exchangeScroll");
  scroll->setDelegate(shared);
  root->addSubview(scroll);
  auto add = [&](std::shared_ptr<ui::View> v) { scroll->addSubview(std::move(v)); };

  // Builds one styled custom button, adds it to the scroll view and returns it. Its action gets
  // the screen and the button itself as sender.
  auto button = [&](const char* title, ui::Rect frame, std::function<void(MainExchangeViewCtrl&, ui::View*)> act) {
    auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
    b->setFrame(frame);
    b->setTitle(std::string(title));
    b->setTitleColor(ui::Color::white());
    b->setBackgroundColor(ui::Color::rgb255(6, 75, 77));
    b->addTarget(ui::ControlEventTouchUpInside,
                 bindWeak(weak, [raw = b.get(), act = std::move(act)](MainExchangeViewCtrl& s) { act(s, raw); }));
    add(b);
    return b;
  };

  // The kind choice: three images with their labels, the marker under the chosen one and
  // the two turn buttons at the sides.
  button("<", ui::Rect(0, 20, 30, 40), [](MainExchangeViewCtrl& s, ui::View* v) { s.turnLeft(v); });
  button(">", ui::Rect(width - 30, 20, 30, 40), [](MainExchangeViewCtrl& s, ui::View* v) { s.turnRight(v); });
  struct Choice {
    std::shared_ptr<ui::ImageView>& image;
    std::shared_ptr<ui::Label>& label;
    const char* icon;
    const char* text;
  };
  Choice choices[] = {{screen->qqImage, screen->qLab, "exchange_qq", "Q币"},
                      {screen->alipayImage, screen->aliLab, "exchange_alipay", "支付宝"},
                      {screen->presentImage, screen->preLab, "exchange_present", "赠送"}};
  // The width minus the two 30-point turn buttons is split into three slots, with each 60-point
  // image centred in its slot. Width 320 gives step 86.67 and x values 43.33, 130 and 216.67.
  const double step = (width - 60) / 3;
  for (int i = 0; i < 3; ++i) {
    const double x = 30 + step * i + (step - 60) / 2;
    choices[i].image = ui::make<ui::ImageView>(ui::Rect(x, 10, 60, 60));
    choices[i].image->setImage(ui::Image::named(choices[i].icon));
    choices[i].image->setName(choices[i].icon);
    add(choices[i].image);
    choices[i].label = ui::make<ui::Label>(ui::Rect(x, 72, 60, 20));
    choices[i].label->setText(std::string(choices[i].text));
    choices[i].label->setTextAlignment(ui::TextAlignment::Center);
    add(choices[i].label);
  }
  // The marker starts under the first image, which matches the typy_ of 1 that viewDidLoad sets.
  screen->selectView = ui::make<ui::ImageView>(ui::Rect(screen->qqImage->frame().minX(), 94, 60, 4));
  screen->selectView->setImage(ui::Image::named("exchange_select"));
  screen->selectView->setName("selectView");
  add(screen->selectView);

  // The page's title with the balance on its right; the explanation under them (it grows
  // downwards on a tall screen and when sized to its text).
  screen->bTitle = ui::make<ui::Label>(ui::Rect(10, 104, width - 170, 20));
  screen->bTitle->setText(std::string("Q币兑换"));
  screen->bTitle->setFont(ui::Font::systemFont(15));
  add(screen->bTitle);
  auto balanceTitle = ui::make<ui::Label>(ui::Rect(width - 155, 104, 65, 20));
  balanceTitle->setText(std::string("可用拓币:"));
  balanceTitle->setFont(ui::Font::systemFont(13));
  add(balanceTitle);
  screen->canExchLab = ui::make<ui::Label>(ui::Rect(width - 90, 104, 80, 20));
  screen->canExchLab->setText(std::string("0"));
  screen->canExchLab->setFont(ui::Font::systemFont(13));
  screen->canExchLab->setName("canExchLab");
  add(screen->canExchLab);

  screen->detailText = ui::make<ui::TextView>(ui::Rect(10, 126, width - 20, 60));
  screen->detailText->setEditable(false);
  screen->detailText->setFont(ui::Font::systemFont(12));
  screen->detailText->setName("detailText");
  add(screen->detailText);

  struct Row {
    std::shared_ptr<ui::Label>& tip;
    std::shared_ptr<ui::ImageView>& image;
    std::shared_ptr<ui::TextField>& field;
    const char* tipText;
    const char* icon;
    ui::KeyboardType keyboard;
    const char* name;
  };
  // The Row members are references to the outlets, so the assignments in the loop fill the
  // screen's own fields. The rows start with page 1's prompts.
  Row rows[] = {
      {screen->tipLab1, screen->image1, screen->wantTo, kPages[0].prompt1, "exchange_amount",
       ui::KeyboardType::NumberPad, "wantTo"},
      {screen->tipLab2, screen->image2, screen->distination, kPages[0].prompt2, "exchange_account",
       ui::KeyboardType::Default, "distination"},
      {screen->tipLab3, screen->image3, screen->password, "-输入登录密码:", "exchange_password",
       ui::KeyboardType::Default, "password"},
  };
  // Rows sit at y 230, 285 and 340, each with its prompt 20 points above, and the submit button
  // follows at 390.
  double y = 230;
  for (auto& row : rows) {
    row.tip = ui::make<ui::Label>(ui::Rect(10, y - 20, width - 20, 20));
    row.tip->setText(std::string(row.tipText));
    row.tip->setFont(ui::Font::systemFont(12));
    add(row.tip);
    row.image = ui::make<ui::ImageView>(ui::Rect(10, y, 30, 30));
    row.image->setImage(ui::Image::named(row.icon));
    add(row.image);
    row.field = ui::make<ui::TextField>(ui::Rect(45, y, width - 55, 30));
    row.field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    row.field->setKeyboardType(row.keyboard);
    // Only the password row returns with Done; the others show Next, which textFieldShouldReturn
    // follows to the next field.
    row.field->setReturnKeyType(&row == &rows[2] ? ui::ReturnKeyType::Done : ui::ReturnKeyType::Next);
    row.field->setName(row.name);
    row.field->setDelegate(shared);
    add(row.field);
    y += 55;
  }
  screen->password->setSecureTextEntry(true);

  screen->commitBut =
      button("提交", ui::Rect(10, 390, width - 20, 36), [](MainExchangeViewCtrl& s, ui::View* v) { s.commit(v); });
  // The page buttons lie below where the submit button goes on a tall screen, and the form
  // scrolls to them on a short one.
  const double pages = kSubmit.topBelow(*screen->commitBut);
  button("兑换记录", ui::Rect(10, pages, (width - 30) / 2, 30),
         [](MainExchangeViewCtrl& s, ui::View* v) { s.exchList(v); });
  button("兑换必看", ui::Rect(20 + (width - 30) / 2, pages, (width - 30) / 2, 30),
         [](MainExchangeViewCtrl& s, ui::View* v) { s.mustKnow(v); });
  // Content height is 462 + 30 + 10 = 502. On a 480-point screen the scroll view is only 416 high,
  // so the form scrolls.
  scroll->setContentSize(ui::Size(width, pages + 30 + 10));
}

}  // namespace

std::shared_ptr<MainExchangeViewCtrl> MainExchangeViewCtrl::initWithNibName(std::string nibName) {
  return create(std::move(nibName));
}

MainExchangeViewCtrl::MainExchangeViewCtrl(PassKey, std::string nibName)
    : ui::ViewController(std::move(nibName)), HudCarrier([this] { return view(); }, HudStyle{}) {
  registerNib();
  // Observation starts at construction, before the view loads. Its callbacks capture the raw this,
  // which the destructor's removeObserver ends.
  KeyboardAddObserver();
  setTitle("兑换与赠送");
}

MainExchangeViewCtrl::~MainExchangeViewCtrl() { base::NotificationCenter::defaultCenter().removeObserver(this); }

void MainExchangeViewCtrl::registerNib() {
  // Only the first instance registers the builder; later instances find it already there.
  if (!ui::Nib::exists(kNibName)) ui::Nib::registerBuilder(kNibName, buildExchangeNib);
}

std::int32_t MainExchangeViewCtrl::intValue(const std::string& text) {
  // The reading is clamped into int32 range, so "99999999999" gives 2147483647. A text with no
  // number gives 0.
  return base::clampToInt32(base::readInteger(text));
}

void MainExchangeViewCtrl::showAlertOk(const std::string& title, const std::string& message) {
  ui::showAlert(title, message, "确定");
}

// ---- loading and appearance ----

void MainExchangeViewCtrl::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // On system 7.0 and later the view extends under the top bar and the back swipe is turned on.
  if (device::Device::systemVersionNumber() >= 7.0) {
    setEdgesForExtendedLayout(ui::RectEdgeTop);
    if (auto nav = navigationController()) nav->interactivePopGestureRecognizer().setEnabled(true);
  }
  // Page 1 is chosen here. Until then typy_ is 0, and turn does nothing.
  typy_ = 1;

  std::weak_ptr<MainExchangeViewCtrl> weak = self();
  navigationItem().leftBarButtonItem = ui::BarButtonItem::withCustomView(
      ui::imageBarButton("navback", ui::Size(30, 25), bindWeak(weak, &MainExchangeViewCtrl::backToView)));

  // Image views and labels need user interaction enabled for taps. Each tap calls the given member
  // function on the screen through the weak pointer.
  auto tappable = [weak](const std::shared_ptr<ui::View>& v, void (MainExchangeViewCtrl::*select)()) {
    if (!v) return;
    v->setUserInteractionEnabled(true);
    v->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        bindWeak(weak, [select](MainExchangeViewCtrl& s, ui::GestureRecognizer&) { (s.*select)(); })));
  };
  tappable(qqImage, &MainExchangeViewCtrl::selectType1);
  tappable(qLab, &MainExchangeViewCtrl::selectType1);
  tappable(alipayImage, &MainExchangeViewCtrl::selectType2);
  tappable(aliLab, &MainExchangeViewCtrl::selectType2);
  tappable(presentImage, &MainExchangeViewCtrl::selectType3);
  tappable(preLab, &MainExchangeViewCtrl::selectType3);
}

void MainExchangeViewCtrl::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // The form starts right below the bars: where the view runs under them (a translucent bar,
  // system 7.0) by their length over it; below an opaque bar at the view's top.
  if (mainScrollView) {
    const double top = topLayoutGuideLength();
    const ui::Rect bounds = view()->bounds();
    mainScrollView->setFrame(ui::Rect(0, top, bounds.width(), bounds.height() - top));
  }
  // getAllDetail runs first, so detailText already has the chosen page's text when
  // getExchangeAndAccount sizes it and may shift it.
  getAllDetail();
  getExchangeAndAccount();
}

void MainExchangeViewCtrl::backToView(ui::View* sender) {
  (void)sender;
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void MainExchangeViewCtrl::getAllDetail() {
  const auto table = textDictionary();
  if (!table) return;  // no file: nothing changes
  // An unreadable file is an empty dictionary: empty texts and zero minimums.
  auto text = [&table](const char* key) -> std::optional<std::string> {
    auto it = table->find(key);
    if (it == table->end()) return std::nullopt;
    return it->second;
  };
  // A missing key reads as the empty text, which intValue turns into 0.
  auto minimum = [&text](const char* key) { return intValue(text(key).value_or("")); };
  qqbTitle_ = text("QQExTitle");
  albTitle_ = text("alExTitle");
  prbTitle_ = text("prExTitle");
  qqDetail_ = text("qqExDetail");
  aliDetail_ = text("alExDetail");
  preDetail_ = text("prExDetail");
  qqAtLease_ = minimum("qqAtlease");
  alAtLease_ = minimum("alAtlease");
  prAtLease_ = minimum("prAtlease");
  // The explanation of the chosen page (the QQ-coin page until another one is chosen).
  if (detailText) {
    // A typy_ of 0 or 1 shows page 1's text.
    const auto& detail = typy_ == 2 ? aliDetail_ : typy_ == 3 ? preDetail_ : qqDetail_;
    detailText->setText(detail.value_or(""));
    detailText->sizeToFit();
  }
}

void MainExchangeViewCtrl::getExchangeAndAccount() {
  // The refresh fills the chosen page, so that its balance, suggestion and account match the
  // title and prompts it shows (the QQ-coin page until another one is chosen).
  if (typy_ == 3) {
    getWantToPresent();
  } else {
    getWantToExchange();
  }
  // Any typy_ outside 1 to 3 falls back to page 1. A typy_ of 2 uses kPages[1] and its stored key.
  const Page& page = kPages[(typy_ >= 1 && typy_ <= 3 ? typy_ : 1) - 1];
  if (auto account = storedAccount(page.storedAccountKey); account && distination) distination->setText(*account);
  if (detailText) detailText->sizeToFit();

  const double height = ui::Screen::bounds().height();
  // The heights are compared exactly. A screen that is neither 568 nor 480 points tall gets no
  // font change.
  if (height == kTallScreen) {
    if (detailText) detailText->setFont(ui::Font::systemFont(13.0));
    // viewWillAppear runs on every appearance. Without this flag the rows would slide further down
    // each time.
    if (!movedForTallScreen_) {
      movedForTallScreen_ = true;
      formkeyboard::moveDown(bTitle, 3);
      if (detailText) {
        ui::Rect f = detailText->frame().offsetBy(0, 5);
        f.size.height += 20;
        detailText->setFrame(f);
      }
      // The rows drop by growing amounts: 230 to 245, 285 to 305 and 340 to 365. The submit button
      // drops from 390 to 420 just after.
      formkeyboard::moveDown(image1, 15);
      formkeyboard::moveDown(wantTo, 15);
      formkeyboard::moveDown(image2, 20);
      formkeyboard::moveDown(distination, 20);
      formkeyboard::moveDown(image3, 25);
      formkeyboard::moveDown(password, 25);
      kSubmit.moveForTallScreen(commitBut);
      // The prompts are re-placed after their rows have moved, so each stays directly above its
      // row.
      placeAbove(tipLab1, image1);
      placeAbove(tipLab2, image2);
      placeAbove(tipLab3, image3);
    }
  } else if (height == kShortScreen) {
    if (detailText) detailText->setFont(ui::Font::systemFont(13.5));
  }
}

void MainExchangeViewCtrl::getWantToExchange() {
  const std::int32_t exchange = base::clampToInt32(Tool::GetExchange());
  if (canExchLab) canExchLab->setText(decimal(exchange));
  // Integer division truncates: a balance of 350000 suggests 3. Below 2 the amount field keeps its
  // text.
  const std::int32_t q = exchange / kPointsPerCoin;
  if (q >= 2 && wantTo) wantTo->setText(decimal(q));
}

void MainExchangeViewCtrl::getWantToPresent() {
  const std::int32_t donation = base::clampToInt32(Tool::GetDonation());
  if (canExchLab) canExchLab->setText(decimal(donation));
  // Gift units are 10000 points each: a balance of 50000 suggests 5.
  const std::int32_t q = donation / kPointsPerGiftUnit;
  if (q >= 2 && wantTo) wantTo->setText(decimal(q));
}

// ---- kind choice ----

void MainExchangeViewCtrl::selectType1() { selectType(1); }
void MainExchangeViewCtrl::selectType2() { selectType(2); }
void MainExchangeViewCtrl::selectType3() { selectType(3); }

void MainExchangeViewCtrl::selectType(std::int32_t kind) {
  typy_ = kind;
  // Any kind other than 1 or 2 picks the gift image. Callers pass only 1 to 3.
  const std::shared_ptr<ui::ImageView>& image = kind == 1 ? qqImage : kind == 2 ? alipayImage : presentImage;
  if (selectView && image) {
    const double x = image->frame().minX();
    auto marker = selectView;
    // The marker is captured as a shared copy and slides to the chosen image's x over
    // kSelectDuration seconds.
    ui::animate(kSelectDuration, [marker, x] {
      ui::Rect f = marker->frame();
      f.origin.x = x;
      marker->setFrame(f);
    });
  }
  // On a tall screen every selection sets 13.5, while getExchangeAndAccount sets 13 there.
  if (detailText && ui::Screen::bounds().height() == kTallScreen) detailText->setFont(ui::Font::systemFont(13.5));

  const auto& title = kind == 1 ? qqbTitle_ : kind == 2 ? albTitle_ : prbTitle_;
  const auto& detail = kind == 1 ? qqDetail_ : kind == 2 ? aliDetail_ : preDetail_;
  if (bTitle) bTitle->setText(title.value_or(""));
  if (detailText) {
    detailText->setText(detail.value_or(""));
    detailText->sizeToFit();
  }

  // kind minus one indexes kPages, so kind must be 1 to 3.
  const Page& page = kPages[kind - 1];
  const auto account = storedAccount(page.storedAccountKey);
  // A stored account fills the field. With none stored, only page 3 clears it, and pages 1 and 2
  // keep what was typed.
  if (distination) {
    if (account) {
      distination->setText(*account);
    } else if (kind == 3) {
      distination->setText("");
    }
  }
  // The third prompt is the same password prompt on every page, so only the first two change.
  if (tipLab1) tipLab1->setText(std::string(page.prompt1));
  if (tipLab2) tipLab2->setText(std::string(page.prompt2));

  // The balance and suggestion are refilled last, so the amount field suggests in the new page's
  // units.
  if (kind == 3) {
    getWantToPresent();
  } else {
    getWantToExchange();
  }
}

void MainExchangeViewCtrl::turnLeft(ui::View* sender) {
  (void)sender;
  turn(-1);
}

void MainExchangeViewCtrl::turnRight(ui::View* sender) {
  (void)sender;
  turn(+1);
}

void MainExchangeViewCtrl::turn(std::int32_t step) {
  // The kinds form the ring QQ (1) -> Alipay (2) -> gift (3) -> QQ.
  if (typy_ < 1 || typy_ > 3) return;
  // The +3 keeps the left operand of % non-negative. typy_ 1 with step -1 gives (0 - 1 + 3) % 3 +
  // 1 = 3, and typy_ 3 with step +1 gives (2 + 1 + 3) % 3 + 1 = 1.
  selectType((typy_ - 1 + step + 3) % 3 + 1);
}

// ---- submit ----

void MainExchangeViewCtrl::commit(ui::View* sender) {
  (void)sender;
  base::logf(" type %d", std::to_string(typy_));
  // With an empty user id the submit ends without any alert.
  if (base::isEmptyValue(base::Json(Tool::GetUID()))) return;
  if (base::isEmptyValue(Tool::GetAccountForKey("account"))) {
    return showAlertOk("不能提交", "请前往注册页面注册账号");
  }
  const std::string amountText = wantTo ? wantTo->text() : std::string();
  const std::string accountText = distination ? distination->text() : std::string();
  const std::string passwordText = password ? password->text() : std::string();
  // Any empty field stops the submit before the amount is read.
  if (accountText.empty() || amountText.empty() || passwordText.empty()) return showAlertOk("不能提交", "数据为空");
  if (!Tool::checkIsNum(amountText)) return showAlertOk("提示", "请输入数字");

  const std::int32_t amount = intValue(amountText);
  // The "exchange" balance is the limit on every page, including the gift page, which divides it
  // by 10000.
  const std::int32_t exchange = base::clampToInt32(Tool::GetExchange());
  switch (typy_) {
    case 1: {
      // The balance limit is checked before the minimum: a balance of 350000 allows at most 3.
      if (amount > exchange / kPointsPerCoin) return showAlertOk("不能提交", "超过自身拥有可兑换的拓币");
      const std::string tooFew = base::format("兑换Q币至少%d个以上", {decimal(qqAtLease_)});
      if (amount <= 0 || amount < qqAtLease_) return showAlertOk("不能提交", tooFew);
      if (!Tool::checkIsNum(accountText)) return showAlertOk("提示", "请输入正确的QQ号码");
      showHudWithText(std::string("正在提交兑换..."));
      // The progress HUD stays up while the confirmation is open. The answer comes through
      // clickedButtonAtIndex.
      return showConfirmation("确认提交申请兑换", "确定要兑换%@个Q币到", "这个QQ号上?");
    }
    case 2: {
      if (amount < alAtLease_) {
        return showAlertOk("不能提交", base::format("少于%d元不可以兑现", {decimal(alAtLease_)}));
      }
      if (amount > exchange / kPointsPerCoin) return showAlertOk("不能提交", "超过自身拥有可兑换的拓币");
      // An account containing Chinese, an invalid mobile number or an invalid email ends the
      // submit without an alert. An all-digit account is checked as a mobile number and anything
      // else as an email.
      if (Tool::checkHaveChinese(accountText)) return;
      const bool valid =
          Tool::checkIsNum(accountText) ? Tool::isValidateMobileNum(accountText) : Tool::isValidateEmail(accountText);
      if (!valid) return;
      showHudWithText(std::string("正在提交兑换..."));
      return showConfirmation("确认提交申请兑换", "确定要兑换%@元到", "这个支付宝账号上?");
    }
    case 3: {
      if (amount < prAtLease_) {
        return showAlertOk("不能赠送", base::format("可赠送的拓币数至少%d万以上", {decimal(prAtLease_)}));
      }
      // Here the amount is in 10000-point units: a balance of 50000 allows at most 5.
      if (amount > exchange / kPointsPerGiftUnit) return showAlertOk("不能赠送", "超过自身拥有的拓币");
      // The id must be all digits and at most 8 characters long.
      if (!Tool::checkIsNum(accountText) || accountText.size() >= 9) {
        return showAlertOk("不能赠送", "请填写正确的拓瑞ID号");
      }
      // The ids are compared as integers, so "0123" counts as the same id as "123".
      if (intValue(accountText) == intValue(Tool::GetUID())) {
        return showAlertOk("不能赠送", "请填写除了自己以外的拓瑞ID号");
      }
      showHudWithText(std::string("正在提交赠送..."));
      return showConfirmation("确认提交赠送申请", "确定要赠送%@万到", "这个拓瑞ID号?");
    }
    default:
      return;
  }
}

void MainExchangeViewCtrl::showConfirmation(const std::string& title, const std::string& firstLine,
                                            const std::string& lastLine) {
  const std::string amountText = wantTo ? wantTo->text() : std::string();
  const std::string accountText = distination ? distination->text() : std::string();
  // The amount text is the argument for the page's first line. The account follows on its own line
  // in quotes, then the closing line.
  const std::string message = base::format(firstLine, {amountText}) + "\n\"" + accountText + "\"\n" + lastLine;
  // The screen itself is the alert's delegate, so both buttons reach clickedButtonAtIndex.
  auto alert = ui::AlertView::make(title, message, self(), "取消", {"确定"});
  alert->show();
}

// ---- keyboard and fields ----

void MainExchangeViewCtrl::KeyboardAddObserver() {
  formkeyboard::observe(
      this, [this](const base::Notification& n) { keyboardAppear(n); },
      [this](const base::Notification& n) { keyboardDisAppear(n); });
}

void MainExchangeViewCtrl::keyboardAppear(const base::Notification& note) {
  const double height = formkeyboard::heightOf(note);
  if (mainScrollView) formkeyboard::insetForKeyboard(*mainScrollView, height);
  // Stored for readers of keyBoardHeight(); it is not used for the scrolling itself.
  keyBoardHeight_ = height;
  const ui::Rect screen = ui::Screen::bounds();
  // The visible part of the form is the screen minus the 171 points above the form and the
  // keyboard. A 568-point screen with a 216-point keyboard leaves 181.
  frameRect_ = ui::Rect(0, 0, screen.width(), screen.height() - kAboveForm - height);
  scrollToField(10);
}

void MainExchangeViewCtrl::keyboardDisAppear(const base::Notification& note) {
  (void)note;
  // Only the padding is reset. frameRect_ and keyBoardHeight_ keep the last keyboard's values.
  if (mainScrollView) formkeyboard::insetForKeyboard(*mainScrollView, 0);
}

void MainExchangeViewCtrl::scrollToField(double margin) {
  // The field is held weakly. When none has begun editing or it is gone, nothing scrolls.
  auto field = activityTextField_.lock();
  if (field && mainScrollView) formkeyboard::scrollIntoView(*mainScrollView, frameRect_, field->frame(), margin);
}

void MainExchangeViewCtrl::scorlToBottom() { scrollToField(0); }

void MainExchangeViewCtrl::textFieldDidBeginEditing(ui::TextField& f) { activityTextField_ = sharedFrom(f); }

bool MainExchangeViewCtrl::textFieldShouldReturn(ui::TextField& f) {
  std::shared_ptr<ui::TextField> next;
  // Return moves from the amount field to the account field and then to the password. The password
  // field closes the keyboard, and any other field returns with no other action.
  if (&f == wantTo.get()) {
    next = distination;
  } else if (&f == distination.get()) {
    next = password;
  } else if (&f == password.get()) {
    f.resignFirstResponder();
    return true;
  } else {
    return true;
  }
  // The digit check runs for both the amount and the account fields. An account with letters stops
  // at the alert, and focus stays put.
  if (!Tool::checkIsNum(f.text())) {
    showAlertOk("提示", "请输入数字");
    return false;
  }
  if (next) next->becomeFirstResponder();
  // After the focus moves, the remembered field is scrolled into view with no margin.
  scorlToBottom();
  return true;
}

// ---- HUD ----

void MainExchangeViewCtrl::showSuccessHUD() {
  showSuccessHUDWithText(std::string("申请兑换成功"));
  // This screen's own success HUD names its check mark without the file extension.
  if (auto hud = HUD())
    hud->setCustomView(ui::make<ui::ImageView>(std::optional<ui::Image>(ui::Image::named("37x-Checkmark"))));
}
