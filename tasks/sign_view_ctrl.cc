/*
 * Builds and runs the daily sign-in screen. setListModel builds a header, a tips label and a
 * titled button, then switches off the swipe-back gesture. The button shows a spinner HUD and
 * calls signAction, which posts uid, deviceId and tstamp through requestSignTimes_. That request
 * calls signAction again on a failed transfer and shows a timeout HUD when it gives up. After an
 * answer, signAnswered shows an alert or a success HUD, hides the HUD and pops to the root after a
 * delay.
 */
#include "tasks/sign_view_ctrl.h"

#include <utility>

#include "core/bind.h"
#include "core/request.h"
#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/device/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "tasks/task_screen_frame.h"

namespace {

constexpr const char* kEndpoint = "membersign.action";
constexpr double kButtonWidth = 196;

}  // namespace

std::shared_ptr<SignViewCtrl> SignViewCtrl::initWithNibName(std::optional<std::string> nibName,
                                                            std::optional<std::string> bundle) {
  (void)nibName;
  (void)bundle;
  auto screen = create();
  screen->view()->setBackgroundColor(ui::Color::white());
  return screen;
}

// The retry action is signAction, and the last lambda is the give-up path, which hides its HUD
// after 2.3 s.
SignViewCtrl::SignViewCtrl(PassKey)
    : HudCarrier([this] { return view(); }),
      requestSignTimes_(
          "SIGN_URL - Error: %@", [this] { signAction(); },
          [this] {
            showErrorHUDWithText("网络超时,签到失败");
            TaskScreenFrame::hideHudHolding(*this, self(), kTimeOutHideDelay);
          },
          RetriedRequest::Retry::HoldsScreen) {
  setTitle("签到");
}

void SignViewCtrl::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  TaskScreenFrame::installBackButton(*this, bindWeak(self(), &SignViewCtrl::backToView));
}

void SignViewCtrl::setListModel(std::shared_ptr<ListModel> model) {
  // A null model skips the rebuild, but the gesture is still switched off below.
  if (model) {
    listModel_ = std::move(model);
    initSubViews();
  }
  // The swipe back is off on this screen (the system offers it from 7.0 on).
  auto nav = navigationController();
  if (nav && device::Device::systemVersionNumber() >= 7.0) nav->interactivePopGestureRecognizer().setEnabled(false);
}

void SignViewCtrl::initSubViews() {
  // Removes the previous page before a rebuild. butTitle_ is not listed because it sits inside
  // baseBut_ and leaves with it.
  for (const auto& old :
       {std::static_pointer_cast<ui::View>(icon_), std::static_pointer_cast<ui::View>(bigTitle_),
        std::static_pointer_cast<ui::View>(subTitle_), std::static_pointer_cast<ui::View>(tipsTitle_),
        std::static_pointer_cast<ui::View>(textInfo_), std::static_pointer_cast<ui::View>(baseBut_)}) {
    if (old) old->removeFromSuperview();
  }
  auto root = view();
  // On system 7.0 the icon sits at y 15, and at 20 elsewhere.
  const double iconY = device::Device::systemVersionNumber() == 7.0 ? 15 : 20;
  auto header = TaskScreenFrame::addHeader(*root, "sign", iconY, "每日签到", "签到一次奖励随机1000以上不等拓币", 11.5,
                                           200 + 50, base::textValue(listModel_->payCon));
  icon_ = header.icon;
  bigTitle_ = header.bigTitle;
  subTitle_ = header.subTitle;
  textInfo_ = header.textInfo;

  // The tips label sits 75 points to the right of the icon and 5 below the big title's top, with
  // the title's width.
  tipsTitle_ = ui::make<ui::Label>(
      ui::Rect(icon_->frame().maxX() + 75, bigTitle_->frame().minY() + 5, bigTitle_->frame().width(), 15));
  tipsTitle_->setBackgroundColor(ui::Color::clear());
  tipsTitle_->setTextColor(ui::Color::lightGray());
  tipsTitle_->setFont(ui::Font::systemFont(13));
  tipsTitle_->setTextAlignment(ui::TextAlignment::Left);
  tipsTitle_->setText("(连续签到额外奖励)");
  root->addSubview(tipsTitle_);

  // Centred: on a 320-point-wide screen, 160 - 98 gives an x of 62 for the 196-point button.
  baseBut_ = ui::make<ui::Button>(ui::ButtonType::System,
                                  ui::Rect(ui::Screen::bounds().width() * 0.5 - 98, textInfo_->frame().maxY() + 20,
                                           kButtonWidth, TaskScreenFrame::kButtonHeight));
  baseBut_->setBackgroundColor(TaskScreenFrame::kButtonColor);
  baseBut_->setName("baseBut");
  baseBut_->addTarget(ui::ControlEventTouchUpInside, bindWeak(self(), &SignViewCtrl::sign));
  root->addSubview(baseBut_);

  // The label uses the button's own coordinates and fills it, so it carries the button's text.
  butTitle_ = ui::make<ui::Label>(ui::Rect(0, 0, kButtonWidth, TaskScreenFrame::kButtonHeight));
  butTitle_->setBackgroundColor(ui::Color::clear());
  butTitle_->setTextColor(ui::Color::white());
  butTitle_->setTextAlignment(ui::TextAlignment::Center);
  butTitle_->setText("提交");
  baseBut_->addSubview(butTitle_);
}

void SignViewCtrl::sign() {
  showHudWithText(std::nullopt);
  signAction();
}

void SignViewCtrl::signAction() {
  const std::string uid = Tool::GetUID();
  // Without a stored uid the HUD is hidden and nothing is sent.
  if (base::isEmptyValue(base::Json(uid))) {
    hideHud();
    return;
  }
  // The handlers, and a retry they leave pending, hold the screen until they have run.
  requestSignTimes_.post(kEndpoint, ServiceRequest::form({"uid", "deviceId", "tstamp"}, {"uid", "deviceId", "tstamp"}),
                         bindStrong(self(), &SignViewCtrl::signAnswered),
                         self());
}

void SignViewCtrl::signAnswered(const base::Json& answer) {
  base::logf(" SIGN_URL - JSON: %@", base::describe(answer));
  if (!answer.is_object()) {
    // Not a sign-in answer at all: handled as a failed transfer.
    requestSignTimes_.failed("the answer is not a JSON object");
    return;
  }
  // Logs the errMsg lookup for every object answer, whether or not the key is present.
  base::logf("SIGN_URL - Error: %@", base::describe(base::findValue(answer, "errMsg")));
  // Marked as succeeded before errMsg is checked, so an error reported by the server is not
  // retried.
  requestSignTimes_.succeeded();

  if (ServiceRequest::hasErrMsg(answer)) {
    TaskScreenFrame::alert("错误", ServiceRequest::errMsg(answer));
  } else {
    // A negative signTimes gets no success HUD, but the flag is still set.
    if (base::integerValue(base::findValue(answer, "signTimes")) >= 0) showSuccessHUDWithText("签到成功");
    Tool::appDlg()->canRequestOpenApp = true;
  }

  // The pending hide and pop keep the screen alive until they have run.
  TaskScreenFrame::hideHudHolding(*this, self(), kAnswerHideDelay);
  // The pop to the root happens after any object answer, errors included, 0.5 s after the HUD
  // hide.
  TaskScreenFrame::popToRootAfter(self(), kPopDelay);
}

bool SignViewCtrl::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) {
  (void)recognizer;
  auto nav = navigationController();
  // Returns false only when a navigation controller holds exactly one screen. Without a navigation
  // controller it returns true.
  return !(nav && nav->viewControllers().size() == 1);
}

void SignViewCtrl::backToView() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
