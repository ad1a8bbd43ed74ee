#include "quiz/question_view_ctrl.h"

#include <limits>

#include "core/base_model.h"
#include "core/bind.h"
#include "core/request.h"
#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/net/percent.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/animation.h"
#include "platform/ui/bar_items.h"
#include "platform/ui/image_cache.h"
#include "platform/ui/window.h"

namespace {

// The status bar (20) and the navigation bar (44) above the screen's content.
constexpr double kBarsHeight = 64;
constexpr double kSlideDuration = 0.2;
constexpr const char* kTimeoutText = "服务超时,稍后再尝试";
// How long the quiz's messages stay up (a refusal, a time-out, the favourite's confirmation).
constexpr double kMessageSeconds = 2.3;
constexpr const char* kQuestionErrorLog = "QUESTION_URL - Error: %@";
constexpr const char* kAnswerErrorLog = "ANSWER_URL - Error: %@";
constexpr const char* kCollectErrorLog = "COLLECT_URL - Error: %@";

std::string counterText(std::int64_t done, const base::Value& total) {
  const std::int64_t of = base::isEmptyValue(total) ? QuestionViewCtrl::kDailyLimit : base::integerValue(total);
  return std::to_string(done) + "/" + std::to_string(of);
}

// The count after one more right answer. The service's count is read as it came; one that is
// already the largest integer stays there instead of overflowing.
std::int64_t oneMore(std::int64_t count) {
  return count < std::numeric_limits<std::int64_t>::max() ? count + 1 : count;
}

}  // namespace

std::shared_ptr<QuestionViewCtrl> QuestionViewCtrl::init() {
  auto screen = create();
  screen->setTitle("答问题赢奖励");
  screen->view();
  return screen;
}

QuestionViewCtrl::QuestionViewCtrl(PassKey) : HudCarrier([this] { return view(); }) {}

QuestionViewCtrl::~QuestionViewCtrl() {
  // The popup lives on the window, not in this screen's view: it goes with the screen, so
  // leaving quizzes leaves no transparent cards behind on the window.
  if (merchantView_) merchantView_->removeFromSuperview();
}

void QuestionViewCtrl::viewDidLoad() {
  ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::lightGray());
  // The content starts under the navigation bar: the ad fills the H - 64 points below it.
  setEdgesForExtendedLayout(ui::RectEdgeNone);

  navigationItem().leftBarButtonItem = ui::BarButtonItem::withCustomView(
      ui::imageBarButton("navback", ui::Size(30, 30), bindWeak(weakSelf(), &QuestionViewCtrl::backToView)));

  showItem_ = makeBarItem("答题", &QuestionViewCtrl::showQuestion);
  hideItem_ = makeBarItem("关闭", &QuestionViewCtrl::hideQuestion);
  nextItem_ = makeBarItem("下一题", &QuestionViewCtrl::nextQuestion);

  initSubViews();
  loadQuestionData();
}

std::shared_ptr<ui::BarButtonItem> QuestionViewCtrl::makeBarItem(const std::string& title,
                                                                 void (QuestionViewCtrl::*action)(ui::View*)) {
  auto button = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(0, 0, 60, 44));
  button->setBackgroundColor(ui::Color::clear());
  button->setTitle(title);
  button->setTitleColor(ui::Color::white());
  button->titleLabel()->setFont(ui::Font::boldSystemFont(17));
  button->addTarget(
      ui::ControlEventTouchUpInside,
      bindWeak(weakSelf(), [action, raw = button.get()](QuestionViewCtrl& screen) { (screen.*action)(raw); }));
  return ui::BarButtonItem::withCustomView(button);
}

std::shared_ptr<ui::Button> QuestionViewCtrl::makeTagButton(ui::Rect frame, int tag) {
  auto button = ui::make<ui::Button>(ui::ButtonType::Custom, frame);
  button->setTag(tag);
  button->addTarget(ui::ControlEventTouchUpInside,
                    bindWeak(weakSelf(), [raw = button.get()](QuestionViewCtrl& screen) { screen.butAction(raw); }));
  return button;
}

std::shared_ptr<ui::Button> QuestionViewCtrl::makeOption(ui::Rect frame, int tag) {
  auto button = makeTagButton(frame, tag);
  button->setTitleColor(ui::Color::white());
  button->titleLabel()->setFont(ui::Font::systemFont(15));
  return button;
}

void QuestionViewCtrl::initSubViews() {
  const ui::Rect screen = ui::Screen::bounds();
  const double W = screen.width(), H = screen.height();

  questionImg_ = ui::make<ui::ImageView>(ui::Rect(0, 0, W, H - kBarsHeight));
  questionImg_->setBackgroundColor(ui::Color::darkGray());
  questionImg_->setName("questionImg");
  view()->addSubview(questionImg_);

  auto sideButton = [&](ui::Rect frame, const std::string& image, int tag) {
    auto button = makeTagButton(frame, tag);
    button->setBackgroundImage(ui::Image::named(image));
    button->setName(image);
    view()->addSubview(button);
    return button;
  };
  merchantBut_ = sideButton(ui::Rect(W - 105, questionImg_->frame().height() - 50, 45, 45), "merchant", kMerchantTag);
  collectBut_ = sideButton(ui::Rect(merchantBut_->frame().maxX() + 10, merchantBut_->frame().y(), 45, 45), "collect",
                           kCollectTag);

  answerView_ = ui::make<ui::View>(ui::Rect(0, -kPanelHeight, W, kPanelHeight));
  answerView_->setBackgroundColor(ui::Color::black());
  answerView_->setName("answerView");
  view()->addSubview(answerView_);

  question_ = ui::make<ui::Label>(ui::Rect(0, 0, W, 30));
  question_->setTextColor(ui::Color::white());
  question_->setTextAlignment(ui::TextAlignment::Center);
  question_->setFont(ui::Font::systemFont(18));
  answerView_->addSubview(question_);

  finish_ = ui::make<ui::Label>(ui::Rect(W - 40, 0, 40, 30));
  finish_->setTextColor(ui::Color::white());
  finish_->setTextAlignment(ui::TextAlignment::Right);
  finish_->setFont(ui::Font::systemFont(12));
  answerView_->addSubview(finish_);

  const double optionWidth = W / 2 - 20;
  answers_[0] = makeOption(ui::Rect(15, question_->frame().maxY() + 5, optionWidth, 20), kFirstOptionTag);
  const ui::Rect first = answers_[0]->frame();
  answers_[1] = makeOption(ui::Rect(first.maxX() + 6, first.y(), optionWidth, 20), kFirstOptionTag + 1);
  answers_[2] = makeOption(ui::Rect(first.x(), first.maxY() + 10, optionWidth, 20), kFirstOptionTag + 2);
  answers_[3] =
      makeOption(ui::Rect(answers_[1]->frame().x(), answers_[2]->frame().y(), optionWidth, 20), kFirstOptionTag + 3);
  for (const auto& option : answers_) answerView_->addSubview(option);

  panelClose_ =
      ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(0, kPanelHeight - 30, answerView_->frame().width(), 30));
  panelClose_->setTitle("关闭");
  panelClose_->setTitleColor(ui::Color::lightGray());
  panelClose_->titleLabel()->setFont(ui::Font::systemFont(15));
  panelClose_->setName("panelClose");
  panelClose_->addTarget(
      ui::ControlEventTouchUpInside,
      bindWeak(weakSelf(), [raw = panelClose_.get()](QuestionViewCtrl& screen) { screen.close(raw); }));
  answerView_->addSubview(panelClose_);
}

void QuestionViewCtrl::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  setButtonsHidden(false);
}

void QuestionViewCtrl::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  if (merchantView_) merchantView_->setAlpha(0);
  setButtonsHidden(true);
}

void QuestionViewCtrl::setButtonsHidden(bool hidden) {
  if (merchantBut_) merchantBut_->setHidden(hidden);
  if (collectBut_) collectBut_->setHidden(hidden);
}

void QuestionViewCtrl::setRightItem(const std::shared_ptr<ui::BarButtonItem>& item) {
  navigationItem().rightBarButtonItem = item;
  if (auto nav = navigationController(); nav && nav->topViewController().get() == this) nav->updateNavigationBar();
}

void QuestionViewCtrl::slidePanel(double y) {
  std::weak_ptr<ui::View> panel = answerView_;
  ui::animate(kSlideDuration, [panel, y] {
    if (auto p = panel.lock()) {
      ui::Rect frame = p->frame();
      frame.origin.y = y;
      p->setFrame(frame);
    }
  });
}

void QuestionViewCtrl::setCounter(std::int64_t done) { finish_->setText(counterText(done, stype_)); }

void QuestionViewCtrl::popAfter(double seconds, bool toRoot) {
  delayed_.after(seconds, bindWeak(weakSelf(), [toRoot](QuestionViewCtrl& screen) {
                   auto nav = screen.navigationController();
                   if (!nav) return;
                   if (toRoot) {
                     nav->popToRootViewControllerAnimated(false);
                   } else {
                     nav->popViewControllerAnimated(false);
                   }
                 }));
}

void QuestionViewCtrl::transferFailed(const char* errorLog, const std::string& error) {
  base::logf(errorLog, error);
  showErrorHUDWithText(kTimeoutText);
  hideHudAfter(kMessageSeconds);
}

// ---- controls ----

void QuestionViewCtrl::butAction(ui::View* sender) {
  if (sender == nullptr) return;
  const int tag = sender->tag();
  if (tag >= kFirstOptionTag && tag < kFirstOptionTag + static_cast<int>(kOptionCount)) {
    const auto title = answers_[tag - kFirstOptionTag]->titleForState(ui::ControlStateNormal);
    if (!title || base::isEmptyValue(base::Json(*title))) return;
    rightAnswerTheQuestion(*title);
  } else if (tag == kMerchantTag) {
    showMerchantView();
  } else if (tag == kCollectTag) {
    collectAD();
  }
}

void QuestionViewCtrl::showMerchantView() {
  if (merchantView_) {
    // Shows the sponsor of the question now on screen, not the one of the first tap.
    merchantView_->setMerchantModel(merchantModel_);
    merchantView_->setAlpha(1.0);
    merchantView_->showAnimation();
    return;
  }
  const ui::Rect screen = ui::Screen::bounds();
  merchantView_ = MerchantView::initWithFrame(ui::Rect(0, screen.height() / 2 - 100, screen.width(), 200));
  merchantView_->setMerchantModel(merchantModel_);
  if (ui::View* window = view()->window()) window->addSubview(merchantView_);
}

void QuestionViewCtrl::showQuestion(ui::View* sender) {
  (void)sender;
  setRightItem(hideItem_);
  slidePanel(0);
  if (merchantView_) merchantView_->setAlpha(0);
}

void QuestionViewCtrl::hideQuestion(ui::View* sender) {
  (void)sender;
  setRightItem(showItem_);
  slidePanel(-kPanelHeight);
}

void QuestionViewCtrl::close(ui::View* sender) {
  (void)sender;
  setRightItem(isSuccess_ ? nextItem_ : showItem_);
  slidePanel(-kPanelHeight);
}

void QuestionViewCtrl::nextQuestion(ui::View* sender) {
  (void)sender;
  setRightItem(showItem_);
  slidePanel(-kPanelHeight);
  loadQuestionData();
}

void QuestionViewCtrl::backToView(ui::View* sender) {
  (void)sender;
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- the question ----

void QuestionViewCtrl::loadQuestionData() {
  isSuccess_ = false;
  const auto fields = ServiceRequest::form({"uid", "deviceId", "tstamp"}, {"uid", "deviceId", "tstamp"});
  // The handlers hold the screen until they have run.
  ServiceRequest::send("question.action", fields, bindStrong(self(), &QuestionViewCtrl::showQuestionAnswer),
                       bindStrong(self(), &QuestionViewCtrl::questionFailed));
}

void QuestionViewCtrl::questionFailed(const std::string& error) { transferFailed(kQuestionErrorLog, error); }

void QuestionViewCtrl::showQuestionAnswer(const base::Json& answer) {
  base::logf(" QUESTION_URL - JSON: %@", base::describe(answer));
  if (!answer.is_object()) {
    // Not a question answer at all: handled as a failed transfer.
    questionFailed("the answer is not a JSON object");
    return;
  }
  size_ = base::keptValue(base::findValue(answer, "size"), TextBound::kTitle, "QUESTION_URL size");
  stype_ = base::keptValue(base::findValue(answer, "stype"), TextBound::kTitle, "QUESTION_URL stype");

  if (base::isEmptyValue(size_)) {
    showErrorHUDWithText("已经没有广告了");
    popAfter(1.5, false);
    return;
  }
  if (base::integerValue(size_) == kDailyLimit) {
    showSuccessHUDWithText("今天已经答完10道题目");
    setButtonsHidden(true);
    popAfter(1.5, true);
    return;
  }

  setRightItem(showItem_);
  setCounter(base::integerValue(size_));
  // The identifier goes back to the service with the answer and the favourite; one the stored
  // texts' rule refuses (a long text, a list, an object) would make each of them as large. It is
  // judged where it is in the answer and kept only when admitted.
  const base::Json* id = base::findValue(answer, "id");
  if (PreferenceText::read(id).isRefused()) {
    base::logf("QUESTION_URL - the question's id is not kept, it can be neither answered nor saved: %@",
               base::excerptOf(*id));
    aid_.reset();
  } else {
    aid_ = id ? base::Value(*id) : std::nullopt;
  }
  // What the screen keeps and shows of the question, each within the bound of its kind.
  const auto kept = [&answer](const char* key, std::size_t maxBytes) {
    return base::keptValue(base::findValue(answer, key), maxBytes, std::string("QUESTION_URL ") + key);
  };
  loadAdImage(base::stringValue(kept("img", TextBound::kAddress)));
  question_->setText(base::stringValue(kept("question", TextBound::kDescription)).value_or(""));
  rightAnswer_ = base::stringValue(kept("answer", TextBound::kTitle));
  merchantModel_ = BaseModel::initWithContent<MerchantModel>(base::findValue(answer, "merchant"));
  const base::Value options = kept("options", TextBound::kDescription);
  const std::vector<std::string> parts =
      options && options->is_string() ? optionParts(options->get_ref<const std::string&>()) : std::vector<std::string>{};
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    // A part this question lacks leaves the option untitled (no title of an earlier question stays).
    answers_[i]->setTitle(i < parts.size() ? std::optional<std::string>(parts[i]) : std::nullopt);
  }
  hideHudAfter(1.0);
}

std::vector<std::string> QuestionViewCtrl::optionParts(std::string_view options) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (parts.size() < kOptionCount) {
    const auto bar = options.find('|', start);
    parts.emplace_back(options.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return parts;
}

void QuestionViewCtrl::loadAdImage(const std::optional<std::string>& url) {
  // A new load on the image view replaces one still running for an earlier question (that one
  // never reports back), so its spinner goes now.
  if (!url) {
    // This question has no ad: the view drops the image of the question before, and the load
    // it may still wait for.
    adLoad_.stop();
    ui::setImageWithURL(*questionImg_, std::nullopt);
    return;
  }
  // A large white spinner in the middle of the ad while it loads.
  auto shown =
      adLoad_.start(weakSelf(),
                    [](QuestionViewCtrl& self, std::optional<ui::Image> image, const std::string& error) {
                      if (!error.empty()) base::logf("QuestionViewCtrl - ad image not loaded: %@", error);
                      self.questionImg_->setImage(std::move(image));
                      self.setButtonsHidden(false);
                    },
                    *questionImg_, {ui::ActivityIndicatorStyle::WhiteLarge, std::nullopt, "questionImgSpinner"});
  ui::setImageWithURL(*questionImg_, *url, ui::Image::named("placeholder"), shown);
}

// ---- the answer ----

std::string QuestionViewCtrl::escapeAnswer(const std::string& text) {
  return net::percentEncode(text, net::kept::uriText);
}

void QuestionViewCtrl::rightAnswerTheQuestion(const std::string& choice) {
  showHudWithText(std::nullopt);
  if (!rightAnswer_ || choice != *rightAnswer_) {
    showErrorHUDWithText("答错了");
    hideHudAfter(0.8);
    return;
  }
  if (isSuccess_) {
    showErrorHUDWithText("已经答过题了");
    hideHudAfter(0.8);
    return;
  }
  if (base::isEmptyValue(aid_)) {
    // A question without its ad identifier cannot be answered to the service.
    showErrorHUDWithText("题目信息不完整");
    hideHudAfter(kMessageSeconds);
    return;
  }

  const std::string tid = std::to_string(listModel_ ? listModel_->idNumValue() : 0);
  const auto fields = ServiceRequest::form({"uid",
                                            "deviceId",
                                            {"tid", tid},
                                            {"aid", base::textValue(aid_)},
                                            "platType",
                                            {"answer", escapeAnswer(choice)},
                                            "tstamp"},
                                           {"uid", "deviceId", "tid", "aid", "platType", "tstamp"});
  // The handlers hold the screen until they have run: an answer accepted after the user has
  // left still counts, and the home screen still refreshes the balances.
  ServiceRequest::send("answer.action", fields, bindStrong(self(), &QuestionViewCtrl::rightAnswerAnswered),
                       bindStrong(self(), &QuestionViewCtrl::rightAnswerFailed));
}

bool QuestionViewCtrl::usableAnswer(const base::Json& answer, const char* errorLog) {
  if (!answer.is_object()) {
    // Not an answer of the service at all: nothing was counted or saved.
    transferFailed(errorLog, "the answer is not a JSON object");
    return false;
  }
  if (ServiceRequest::hasErrMsg(answer)) {
    showErrorHUDWithText(ServiceRequest::errMsg(answer));
    hideHudAfter(kMessageSeconds);
    return false;
  }
  return true;
}

void QuestionViewCtrl::rightAnswerAnswered(const base::Json& answer) {
  base::logf(" ANSWER_URL - JSON: %@", base::describe(answer));
  if (!usableAnswer(answer, kAnswerErrorLog)) return;
  const std::int64_t size = base::integerValue(size_);
  if (size == kDailyLimit) {
    showSuccessHUDWithText("今天已经答完题目");
    return;
  }
  const std::int64_t done = oneMore(size);
  showSuccessHUDWithText("答对了", base::format("已经答对了第%@题了", {std::to_string(done)}));
  hideHudAfter(2.0);
  setCounter(done);
  setRightItem(nextItem_);
  isSuccess_ = true;
  Tool::appDlg()->canRequestOpenApp = true;
}

void QuestionViewCtrl::rightAnswerFailed(const std::string& error) {
  // The spinner shown when the answer went out would otherwise stay up for good.
  transferFailed(kAnswerErrorLog, error);
}

// ---- the favourite ----

void QuestionViewCtrl::collectAD() {
  showHudWithText(std::nullopt);
  if (base::isEmptyValue(aid_)) {
    // Nothing was saved: no success is claimed.
    showErrorHUDWithText("没有可收藏的广告");
    hideHudAfter(kMessageSeconds);
    return;
  }
  const auto fields = ServiceRequest::form({"uid", "deviceId", {"aid", base::textValue(aid_)}, "tstamp"},
                                           {"uid", "deviceId", "aid", "tstamp"});
  // The handlers hold the screen until they have run.
  ServiceRequest::send("addfavorite.action", fields, bindStrong(self(), &QuestionViewCtrl::collectAnswered),
                       bindStrong(self(), &QuestionViewCtrl::collectFailed));
}

void QuestionViewCtrl::collectAnswered(const base::Json& answer) {
  base::logf(" COLLECT_URL - JSON: %@", base::describe(answer));
  if (!usableAnswer(answer, kCollectErrorLog)) return;
  showSuccessHUDWithText("收藏成功", "在我的收藏可查看已收藏广告");
  hideHudAfter(kMessageSeconds);
}

void QuestionViewCtrl::collectFailed(const std::string& error) { transferFailed(kCollectErrorLog, error); }
