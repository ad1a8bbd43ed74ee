// The exchange screen's traffic with the service: the confirmation's answer, the exchange and
// gift requests with their answers, the screen's own open-app report and the two pages.

#include <string>

#include "account/main_exchange_view_ctrl.h"
#include "core/bind.h"
#include "core/open_app_report.h"
#include "core/request.h"
#include "core/tool.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/device/device.h"
#include "platform/ui/navigation_controller.h"
#include "web/base_web_view_ctrl.h"

namespace {

void logAnswer(const base::Json& answer) {
  base::logf(" urlString - JSON: %@", base::describe(answer));
  base::logf(" urlString errMsg %@", base::describe(base::findValue(answer, "errMsg")));
}

}  // namespace

void MainExchangeViewCtrl::clickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
  (void)alert;
  if (buttonIndex != 1) {
    hideHud();
    return;
  }
  if (typy_ == 3) {
    sendDonation();
  } else if (typy_ == 1 || typy_ == 2) {
    sendExchange();
  } else {
    // No page to send for: the submit's HUD must not stay up.
    hideHud();
  }
}

void MainExchangeViewCtrl::sendExchange() {
  const std::string payAccount = distination ? distination->text() : std::string();
  const std::string amount = wantTo ? wantTo->text() : std::string();
  const std::string pass = password ? password->text() : std::string();
  const auto fields =
      ServiceRequest::form({"uid",
                            "deviceId",
                            {"payType", std::to_string(typy_)},
                            {"payAccount", payAccount},
                            {"amount", amount},
                            {"password", pass},
                            "tstamp"},
                           {"uid", "deviceId", "payType", "payAccount", "amount", "password", "tstamp"});
  // The handlers hold the screen until the answer has been handled.
  ServiceRequest::send("exchange.action", fields, bindStrong(self(), &MainExchangeViewCtrl::handleExchangeAnswer),
                       bindStrong(self(), &MainExchangeViewCtrl::handleTransferFailure));
}

void MainExchangeViewCtrl::sendDonation() {
  const std::string toUid = distination ? distination->text() : std::string();
  const std::string money = wantTo ? wantTo->text() : std::string();
  const std::string pass = password ? password->text() : std::string();
  const auto fields = ServiceRequest::form(
      {"uid", "deviceId", "platType", {"toUid", toUid}, {"money", money}, {"password", pass}, "tstamp"},
      {"uid", "deviceId", "platType", "toUid", "money", "password", "tstamp"});
  ServiceRequest::send("donation.action", fields, bindStrong(self(), &MainExchangeViewCtrl::handleDonationAnswer),
                       bindStrong(self(), &MainExchangeViewCtrl::handleTransferFailure));
}

void MainExchangeViewCtrl::handleTransferFailure(const std::string& error) {
  base::logf("urlString - Error: %@", error);
  Tool::appDlg()->canRequestOpenApp = false;
  // Nothing was done: the submit's HUD goes, the form keeps its input for another try.
  hideHud();
}

bool MainExchangeViewCtrl::handledRefusal(const base::Json& answer) {
  logAnswer(answer);
  if (!answer.is_object()) {
    // Nothing can be read from it: handled as a failed transfer, nothing is stored.
    handleTransferFailure("the answer is not a dictionary");
    return true;
  }
  if (ServiceRequest::hasErrMsg(answer)) {
    hideHud();
    const std::string message = ServiceRequest::errMsg(answer);
    base::logf("EXCHANGE_URL - Error: %@", message);
    Tool::appDlg()->canRequestOpenApp = false;
    ui::showAlert("错误", message, "确定");
    return true;
  }
  return false;
}

void MainExchangeViewCtrl::handleExchangeAnswer(const base::Json& answer) {
  if (handledRefusal(answer)) return;
  const std::int64_t exchange = base::integerValue(base::findValue(answer, "exchange"));
  // Shown as every balance is, in its 32-bit reading; stored as it came.
  if (canExchLab) canExchLab->setText(std::to_string(base::clampToInt32(exchange)));
  Tool::SaveExchange(exchange);
  Tool::SaveDonation(base::integerValue(base::findValue(answer, "donation")));
  const std::string account = distination ? distination->text() : std::string();
  if (typy_ == 2) {
    Tool::SaveAccount(base::Json(account), "alipayAccount");
  } else if (typy_ == 1) {
    Tool::SaveAccount(base::Json(account), "qqAccount");
  }
  Tool::appDlg()->canRequestOpenApp = true;
  showSuccessHUD();
  hideHudAfter(kSuccessHudDelay);
}

void MainExchangeViewCtrl::handleDonationAnswer(const base::Json& answer) {
  if (handledRefusal(answer)) return;
  // A successful gift always completes, whatever balance the label shows.
  RequestFirstUID();
  Tool::SaveAccount(base::Json(distination ? distination->text() : std::string()), "toUid");
  Tool::appDlg()->canRequestOpenApp = true;
  showSuccessHUDWithText(std::string("提交赠送申请成功"));
  hideHudAfter(kSuccessHudDelay);
}

void MainExchangeViewCtrl::RequestFirstUID() {
  ServiceRequest::send("openapp.action", OpenAppReport::fields(),
                       bindStrong(self(), &MainExchangeViewCtrl::handleOpenAppAnswer),
                       bindStrong(self(), [](MainExchangeViewCtrl&, const std::string& error) {
                         base::logf("OPENAPP_URL - Error: %@", error);
                       }));
  Tool::appDlg()->canRequestOpenApp = false;
}

void MainExchangeViewCtrl::handleOpenAppAnswer(const base::Json& answer) {
  // An error answer or one that is not a dictionary leaves the stored values and the form.
  if (OpenAppReport::storeAnswer(answer, OpenAppReport::kExchangeScreen) != OpenAppReport::Outcome::Stored) return;
  getWantToExchange();
  getWantToPresent();
}

void MainExchangeViewCtrl::exchList(ui::View* sender) {
  (void)sender;
  auto web = BaseWebViewCtrl::init();
  web->setTitle("兑换记录");
  web->setUrl(Tool::GetExchangeUrlString());
  if (auto nav = navigationController()) nav->pushViewController(web, true);
}

void MainExchangeViewCtrl::mustKnow(ui::View* sender) {
  (void)sender;
  auto web = BaseWebViewCtrl::init();
  web->setTitle("兑换必看");
  web->setUrl(ServiceRequest::url("goahead.action"));
  if (auto nav = navigationController()) nav->pushViewController(web, true);
}
