#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/factory_made.h"
#include "core/hud_helpers.h"
#include "core/image_load.h"
#include "core/list_model.h"
#include "platform/base/json.h"
#include "platform/base/run_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/view_controller.h"
#include "quiz/merchant_model.h"
#include "quiz/merchant_view.h"

// The daily quiz: one sponsor's ad at a time, a question panel the user slides down over it,
// four options checked on the device against the right answer that came with the question.
// Only a right choice goes to the service, which then counts it; the balances are refreshed
// on the home screen afterwards. The current ad can be saved to the favourites and its
// sponsor shown in a popup.
//
// Opening it (the task list, for the task whose idNum is 20):
//   auto quiz = QuestionViewCtrl::init();  // builds the screen and sends the first question request
//   quiz->setListModel(task);              // before the user can answer: its idNum goes as tid
//   nav->pushViewController(quiz, true);
class QuestionViewCtrl : public ui::ViewController, public HudCarrier, public FactoryMade<QuestionViewCtrl> {
 public:
  // Option buttons carry the tags 13..16, the sponsor button 17, the favourite button 18.
  static constexpr int kFirstOptionTag = 13;
  static constexpr int kMerchantTag = 17;
  static constexpr int kCollectTag = 18;
  // The options a question offers.
  static constexpr std::size_t kOptionCount = 4;
  // The client's own limit of right answers a day.
  static constexpr int kDailyLimit = 10;
  // The panel's height; it rests at y = -kPanelHeight (out of sight) or y = 0.
  static constexpr double kPanelHeight = 130;

  // Makes the screen: sets the title and loads the view at once, which builds the bar and the
  // views and sends the first question request.
  static std::shared_ptr<QuestionViewCtrl> init();
  explicit QuestionViewCtrl(PassKey);
  ~QuestionViewCtrl() override;

  // Pushed over the task list, the screen covers the bottom bar.
  bool hidesBottomBarWhenPushed = true;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  const std::shared_ptr<ListModel>& listModel() const { return listModel_; }
  void setListModel(std::shared_ptr<ListModel> model) { listModel_ = std::move(model); }
  const std::shared_ptr<MerchantModel>& merchantModel() const { return merchantModel_; }
  void setMerchantModel(std::shared_ptr<MerchantModel> model) { merchantModel_ = std::move(model); }
  bool isSuccess() const { return isSuccess_; }

  // Control actions.
  void butAction(ui::View* sender);  // by the sender's tag: options, sponsor, favourite
  void showQuestion(ui::View* sender);
  void hideQuestion(ui::View* sender);
  void nextQuestion(ui::View* sender);
  void close(ui::View* sender);
  void backToView(ui::View* sender);

  // The three requests.
  void loadQuestionData();
  void rightAnswerTheQuestion(const std::string& choice);
  void collectAD();

  // The option text as the client escapes it before it goes among the fields (UTF-8 percent
  // escapes of everything but letters, digits and "-_.!~*'();/?:@&=+$,#").
  static std::string escapeAnswer(const std::string& text);
  // The titles of the options from a question's "options": its parts split on "|" as the
  // platform's string splitting splits (empty parts kept), the first kOptionCount of them at
  // most. What follows the last part used is never split.
  static std::vector<std::string> optionParts(std::string_view options);

  // Parts, for the dispatch's tests, the driver and this screen's tests.
  const std::shared_ptr<ui::ImageView>& questionImg() const { return questionImg_; }
  const std::shared_ptr<ui::Button>& merchantBut() const { return merchantBut_; }
  const std::shared_ptr<ui::Button>& collectBut() const { return collectBut_; }
  const std::shared_ptr<ui::View>& answerView() const { return answerView_; }
  const std::shared_ptr<ui::Label>& question() const { return question_; }
  const std::shared_ptr<ui::Label>& finish() const { return finish_; }
  const std::shared_ptr<ui::Button>& answerButton(int index) const { return answers_[index]; }  // 0..3
  const std::shared_ptr<ui::Button>& panelCloseButton() const { return panelClose_; }
  const std::shared_ptr<MerchantView>& merchantView() const { return merchantView_; }
  const std::shared_ptr<ui::BarButtonItem>& showItem() const { return showItem_; }
  const std::shared_ptr<ui::BarButtonItem>& hideItem() const { return hideItem_; }
  const std::shared_ptr<ui::BarButtonItem>& nextItem() const { return nextItem_; }
  const base::Value& size() const { return size_; }
  const base::Value& stype() const { return stype_; }
  const base::Value& aid() const { return aid_; }
  const std::optional<std::string>& rightAnswer() const { return rightAnswer_; }

 private:
  void initSubViews();
  std::shared_ptr<ui::BarButtonItem> makeBarItem(const std::string& title, void (QuestionViewCtrl::*action)(ui::View*));
  // A button whose taps go to butAction with its tag.
  std::shared_ptr<ui::Button> makeTagButton(ui::Rect frame, int tag);
  std::shared_ptr<ui::Button> makeOption(ui::Rect frame, int tag);
  void setRightItem(const std::shared_ptr<ui::BarButtonItem>& item);
  void slidePanel(double y);
  void setCounter(std::int64_t done);
  // Pops the screen (or the whole stack to its root) `seconds` from now, unanimated.
  void popAfter(double seconds, bool toRoot);
  // A failed transfer of any of the three requests: logged, then the time-out message for 2.3 s.
  void transferFailed(const char* errorLog, const std::string& error);
  // The answer and favourite answers: one that is not a JSON object is a failed transfer and a
  // non-empty "errMsg" is shown for 2.3 s; true when the rest of the answer may be used.
  bool usableAnswer(const base::Json& answer, const char* errorLog);
  void showQuestionAnswer(const base::Json& answer);
  void questionFailed(const std::string& error);
  void rightAnswerAnswered(const base::Json& answer);
  void rightAnswerFailed(const std::string& error);
  void collectAnswered(const base::Json& answer);
  void collectFailed(const std::string& error);
  void loadAdImage(const std::optional<std::string>& url);
  void setButtonsHidden(bool hidden);
  void showMerchantView();

  std::shared_ptr<ListModel> listModel_;
  std::shared_ptr<MerchantModel> merchantModel_;
  base::Value size_, stype_, aid_;
  std::optional<std::string> rightAnswer_;
  bool isSuccess_ = false;

  std::shared_ptr<ui::ImageView> questionImg_;
  ImageLoad adLoad_;  // the ad image of the question on screen
  std::shared_ptr<ui::Button> merchantBut_, collectBut_;
  std::shared_ptr<ui::View> answerView_;
  std::shared_ptr<ui::Label> question_, finish_;
  std::shared_ptr<ui::Button> answers_[kOptionCount];
  std::shared_ptr<ui::Button> panelClose_;
  std::shared_ptr<ui::BarButtonItem> showItem_, hideItem_, nextItem_;
  std::shared_ptr<MerchantView> merchantView_;

  base::DelayedCalls delayed_;  // the pops at the end of the quiz
};
