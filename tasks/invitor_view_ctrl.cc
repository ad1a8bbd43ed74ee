/*
 * Builds and runs the inviter-code task screen. initWithNibName makes the screen through the
 * factory, paints the view white and sets the title. viewDidLoad then builds the page: a back
 * button, one text field and a commit button. commit reads that field, shows an alert for an empty
 * code, and otherwise sends one form to the endpoint. The answer is handed to the shared
 * confirmation handling, and the alert's first button pops the screen.
 */
#include "tasks/invitor_view_ctrl.h"

#include <utility>

#include "core/bind.h"
#include "core/request.h"
#include "platform/base/log.h"
#include "platform/device/device.h"
#include "platform/ui/navigation_controller.h"
#include "tasks/task_screen_frame.h"

namespace {

constexpr const char* kEndpoint = "inviter.action";

}  // namespace

std::shared_ptr<InvitorViewCtrl> InvitorViewCtrl::initWithNibName(std::optional<std::string> nibName,
                                                                  std::optional<std::string> bundle) {
  (void)nibName;
  (void)bundle;
  auto screen = create();
  screen->view()->setBackgroundColor(ui::Color::white());
  screen->setTitle("填写邀请码");
  return screen;
}

InvitorViewCtrl::InvitorViewCtrl(PassKey) {}

void InvitorViewCtrl::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // Only 7.0 itself lays the screen out under the (translucent) bar; the page starts at the
  // view's top, so keep the view below the bar there, as the login screen does.
  if (device::Device::systemVersionNumber() == 7.0) setEdgesForExtendedLayout(ui::RectEdgeNone);
  initSubViews();
}

void InvitorViewCtrl::setListModel(std::shared_ptr<ListModel> model) {
  // A null model leaves the stored record in place rather than clearing it.
  if (model) listModel_ = std::move(model);
}

void InvitorViewCtrl::initSubViews() {
  auto root = view();
  // The back and commit actions the views hold are bound weakly, so those views do not keep the
  // screen itself alive.
  auto weak = weakSelf();

  TaskScreenFrame::installBackButton(*this, bindWeak(weak, &InvitorViewCtrl::backToView));

  auto input = TaskScreenFrame::addInput(*root, "invited", ui::Point(20, 20), "填写邀请码", weak);
  inviteText_ = input.field;
  inviteText_->setName("inviteText");
  inviteText_->setKeyboardType(ui::KeyboardType::Default);
  inviteText_->setReturnKeyType(ui::ReturnKeyType::Done);

  commit_ = TaskScreenFrame::addCommitButton(*root, input, bindWeak(weak, &InvitorViewCtrl::commit));
}

void InvitorViewCtrl::commit() {
  base::log("commit");
  const std::string inviter = inviteText_ ? inviteText_->text() : std::string();
  if (inviter.empty()) {
    TaskScreenFrame::alert("请输入邀请码");
    return;
  }
  // Only "inviter" is given a value here. The second list names the same five keys in a different
  // order.
  const net::Fields fields = ServiceRequest::form({"uid", "deviceId", "platType", "tstamp", {"inviter", inviter}},
                                                  {"uid", "deviceId", "platType", "inviter", "tstamp"});
  // A failed transfer is ignored: no message, no retry, no log.
  TaskScreenFrame::sendOnce(kEndpoint, fields, self(), bindStrong(self(), &InvitorViewCtrl::inviterAnswered));
}

void InvitorViewCtrl::inviterAnswered(const base::Json& answer) {
  TaskScreenFrame::confirmationAnswered(answer, " inviter - JSON: %@", self());
}

void InvitorViewCtrl::clickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
  (void)alert;
  // Any other button index leaves the screen in place.
  if (buttonIndex == 0) backToView();
}

void InvitorViewCtrl::backToView() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Keeps the field being edited as a shared pointer so it outlives the delegate call.
void InvitorViewCtrl::textFieldDidBeginEditing(ui::TextField& field) { activityTextField_ = sharedFrom(field); }

bool InvitorViewCtrl::textFieldShouldReturn(ui::TextField& field) {
  // Only the invite field gives up the keyboard; Return is accepted for every field.
  if (&field == inviteText_.get()) field.resignFirstResponder();
  return true;
}
