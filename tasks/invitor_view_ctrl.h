#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/factory_made.h"
#include "core/list_model.h"
#include "platform/base/json.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view_controller.h"

// The inviter-code task screen (task identifier 160): the typed code goes to "inviter.action";
// an accepted code makes the task list reload when it is shown again.
class InvitorViewCtrl : public ui::ViewController,
                        public ui::TextFieldDelegate,
                        public ui::AlertViewDelegate,
                        public FactoryMade<InvitorViewCtrl> {
 public:
  // Makes the screen: white view (loaded: the page is built; on system 7.0 the view stays below
  // the bar), title "填写邀请码". Both arguments are ignored (the task list passes none).
  static std::shared_ptr<InvitorViewCtrl> initWithNibName(std::optional<std::string> nibName = std::nullopt,
                                                          std::optional<std::string> bundle = std::nullopt);
  explicit InvitorViewCtrl(PassKey);

  void viewDidLoad() override;

  const std::shared_ptr<ListModel>& listModel() const { return listModel_; }
  // Stores the record (kept, not shown). Null is ignored.
  void setListModel(std::shared_ptr<ListModel> model);
  void initSubViews();

  // "确认": sends the code to "inviter.action" (an empty code gets an alert instead).
  void commit();
  void backToView();

  void textFieldDidBeginEditing(ui::TextField& field) override;
  bool textFieldShouldReturn(ui::TextField& field) override;
  // The success alert's "确定" (index 0) pops the screen.
  void clickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

  const std::shared_ptr<ui::TextField>& inviteText() const { return inviteText_; }
  const std::shared_ptr<ui::Button>& commitButton() const { return commit_; }
  const std::shared_ptr<ui::TextField>& activityTextField() const { return activityTextField_; }

 private:
  void inviterAnswered(const base::Json& answer);

  std::shared_ptr<ListModel> listModel_;
  std::shared_ptr<ui::TextField> inviteText_;
  std::shared_ptr<ui::Button> commit_;
  std::shared_ptr<ui::TextField> activityTextField_;
};
