#pragma once

#include "service/service.h"

namespace service {

// The task list's endpoint tasklist.action (fields uid, deviceId, platType, tstamp, version;
// signed over uid, deviceId, "2", tstamp) with its sign order. It answers
//   {"errMsg": "", "tasks": [task, ...]}
// for a known uid, {"errMsg": "用户不存在"} otherwise. Fixture key it reads:
//   "tasks": [{"id": 2, "taskType": 0, "title": "...", "summary": "...", "payCon": "...",
//              "icoImg": "dl/...", "detailsUrl": "...", "packageName": "...", "status": 1,
//              "priceOut1": 50, ...}, ...]
// Entries that are not objects are left out; "icoImg" and "detailsUrl" given as addresses
// relative to the service are answered absolute. A "tasks" that is not an array lists nothing.
void installTasklistEndpoints(Service& service);

}  // namespace service
