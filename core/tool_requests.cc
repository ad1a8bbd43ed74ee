/*
 * Sends two signed service requests: one whose answer is stored as a short open-app report, and a
 * task status check that shows the server's error or message in an alert. Each builds its fields
 * with ServiceRequest::form, which takes the fields to send and then the fields to sign. Each then
 * calls ServiceRequest::send with an answer callback and an error callback that only logs.
 */
#include "core/base_model.h"
#include "core/open_app_report.h"
#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/ui/alert_view.h"

void Tool::RequestFirstUID() {
  const net::Fields fields = ServiceRequest::form({"uid", "deviceId", "tstamp", {"member", ""}, {"channelId", "0"}},
                                                  {"uid", "deviceId", "member", "channelId", "tstamp"});
  ServiceRequest::send(
      "openapp.action", fields,
      [](const base::Json& answer) { OpenAppReport::storeAnswer(answer, OpenAppReport::kShortReport); },
      [](const std::string& error) { base::logf("OPENAPP_URL - Error: %@", error); });
}

void Tool::CheckTaskStatusWithTaskID(int taskID) {
  const std::string tid = std::to_string(taskID);
  base::logf("-------idNum-------- : %d", tid);
  const std::string uid = GetUID();
  // Without a stored uid no request is sent and no alert appears.
  if (base::isEmptyValue(base::Value(uid))) return;
  const net::Fields fields = ServiceRequest::form({"uid", "deviceId", {"tid", tid}, "platType", "tstamp"},
                                                  {"uid", "deviceId", "tid", "platType", "tstamp"});
  ServiceRequest::send(
      "checkstatus.action", fields,
      [](const base::Json& answer) {
        base::logf(" CHECKSTATUED_URL - JSON: %@", base::describe(answer));
        // A server error is shown and handling stops here, so canRequestOpenApp keeps its value.
        if (ServiceRequest::hasErrMsg(answer)) {
          ui::showAlert("错误", ServiceRequest::errMsg(answer), "确定");
          return;
        }
        const base::Json* message = base::findValue(answer, "message");
        if (base::isEmptyValue(message)) return;
        ui::showAlert(base::keptText(message, TextBound::kDescription, "CHECKSTATUED_URL message"), std::nullopt,
                      "确定");
        // Reached only after a non-empty message has been shown; an empty message leaves the flag
        // unchanged.
        appDlg()->canRequestOpenApp = true;
      },
      [](const std::string& error) { base::logf("CHECKSTATUED_URL - Error: %@", error); });
}
