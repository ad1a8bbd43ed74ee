/*
 * Serves the task list from the fixture state. A request whose uid names no user is refused.
 * Otherwise each object entry of the state's "tasks" array is copied, its icon and details
 * addresses are made absolute through the service, and the copies are answered in order.
 */
#include "service/endpoints_tasklist.h"

#include <string>

#include "service/fixture_util.h"

namespace service {

namespace {

// An address of the fixture answered absolute; anything else (numbers, null) as it is.
void makeAbsolute(Service& s, base::Json& task, const char* key) {
  auto it = task.find(key);
  if (it == task.end() || !it->is_string()) return;
  const std::string address = it->get<std::string>();
  if (address.empty()) return;
  *it = s.absoluteUrl(address);
}

Answer taskList(Service& s, const RecordedRequest& r) {
  if (!s.userByUid(r.field("uid"))) return Answer::json(errMsg("用户不存在"));
  base::Json tasks = base::Json::array();
  const base::Json& state = s.state();
  auto list = state.find("tasks");
  if (list != state.end() && list->is_array()) {
    for (const auto& entry : *list) {
      if (!entry.is_object()) continue;
      // The entry is copied so that the fixture keeps its relative addresses and every later
      // request rewrites them afresh.
      base::Json task = entry;
      makeAbsolute(s, task, "icoImg");
      makeAbsolute(s, task, "detailsUrl");
      tasks.push_back(std::move(task));
    }
  }
  return Answer::json(base::Json{{"errMsg", ""}, {"tasks", std::move(tasks)}});
}

}  // namespace

void installTasklistEndpoints(Service& service) {
  service.addSignOrder("tasklist.action", {F("uid"), F("deviceId"), L("2")});
  service.setHandler("tasklist.action", taskList);
}

}  // namespace service
