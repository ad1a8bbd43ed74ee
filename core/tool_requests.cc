#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/ui/alert_view.h"

void Tool::RequestFirstUID() {
  const std::string uid = GetUID();
  const std::string deviceId = GetUnique();
  const std::string tstamp = GetTimeStampStr();
  const std::string member;
  const std::string channelId = "0";
  const net::Fields fields{
      {"uid", uid},       {"deviceId", deviceId},   {"tstamp", tstamp},
      {"member", member}, {"channelId", channelId}, {"sign", Sign(uid, deviceId, member, channelId, tstamp)}};
  ServiceRequest::send(
      "openapp.action", fields,
      [](const base::Json& answer) {
        base::logf(" OPENAPP_URL - JSON: %@", base::describe(answer));
        // An answer that is not a dictionary carries none of the values; storing its "missing"
        // values would wipe the stored address and balances.
        if (!answer.is_object()) return;
        const base::Value uid = base::valueAt(answer, "uid");
        if (!base::isEmptyValue(uid)) SaveUID(uid);
        const std::int64_t total = base::integerValue(base::valueAt(answer, "total"));
        SaveIP(base::valueAt(answer, "ip"));
        SaveExchange(base::integerValue(base::valueAt(answer, "exchange")));
        SaveTotal(total);
      },
      [](const std::string& error) { base::logf("OPENAPP_URL - Error: %@", error); });
}

void Tool::CheckTaskStatusWithTaskID(int taskID) {
  const std::string tid = std::to_string(taskID);
  base::logf("-------idNum-------- : %d", tid);
  const std::string uid = GetUID();
  if (base::isEmptyValue(base::Value(uid))) return;
  const std::string deviceId = GetUnique();
  const std::string tstamp = GetTimeStampStr();
  const net::Fields fields{{"uid", uid},      {"deviceId", deviceId}, {"tid", tid},
                           {"platType", "2"}, {"tstamp", tstamp},     {"sign", Sign(uid, deviceId, tid, "2", tstamp)}};
  ServiceRequest::send(
      "checkstatus.action", fields,
      [](const base::Json& answer) {
        base::logf(" CHECKSTATUED_URL - JSON: %@", base::describe(answer));
        if (ServiceRequest::hasErrMsg(answer)) {
          ui::showAlert("错误", ServiceRequest::errMsg(answer), "确定");
          return;
        }
        const base::Value message = base::valueAt(answer, "message");
        if (base::isEmptyValue(message)) return;
        ui::showAlert(base::textValue(message), std::nullopt, "确定");
        appDlg()->canRequestOpenApp = true;
      },
      [](const std::string& error) { base::logf("CHECKSTATUED_URL - Error: %@", error); });
}
