/*
 * Calls the task list endpoint of an in-process service directly: listRequest builds a signed form
 * body, Service::handle answers it, and the JSON reply is checked. One fixture covers a known and
 * an unknown uid, base-URL prefixing of relative asset paths, dropping of non-object entries, and
 * a tasks value that is not an array.
 */
#include <gtest/gtest.h>

#include "service/endpoints_tasklist.h"
#include "service/service.h"
#include "tests/support/test_env.h"

namespace {

service::HttpRequest listRequest(service::Service& s, const std::string& uid) {
  // The sign covers uid, deviceId, platType and tstamp in that order; version is sent but left out
  // of it.
  net::Fields fields{{"uid", uid}, {"deviceId", "D"}, {"platType", "2"}, {"tstamp", "100"}, {"version", "1.211"}};
  fields.push_back({"sign", s.signValues({uid, "D", "2", "100"})});
  std::string body;
  // Joins the fields as k=v with & and no encoding, so these values must need none.
  for (const auto& [k, v] : fields) body += (body.empty() ? "" : "&") + k + "=" + v.value_or("");
  service::HttpRequest r;
  r.path = "/tasklist.action";
  r.body = body;
  r.contentType = "application/x-www-form-urlencoded";
  return r;
}

class TasklistEndpoint : public testsupport::ManualClockTest {};

TEST_F(TasklistEndpoint, ListsTheFixtureTasksForAKnownUserOnly) {
  base::Json fixture = {
      {"users", {{{"uid", "1"}}}},
      {"tasks",
       {{{"id", 2}, {"icoImg", "dl/a.png"}, {"detailsUrl", "help.action"}}, 7, "x", {{"id", 9}, {"icoImg", 5}}}}};
  service::Service s(fixture);
  s.setBaseUrl("http://127.0.0.1:8080");
  service::installTasklistEndpoints(s);

  auto answer = base::parseJson(s.handle(listRequest(s, "1")).body);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(s.requests().back().signChecked);
  EXPECT_TRUE(s.requests().back().signValid);
  EXPECT_EQ((*answer)["errMsg"], "");
  ASSERT_EQ((*answer)["tasks"].size(), 2u);  // entries that are not objects are left out
  EXPECT_EQ((*answer)["tasks"][0]["icoImg"], "http://127.0.0.1:8080/dl/a.png");
  EXPECT_EQ((*answer)["tasks"][0]["detailsUrl"], "http://127.0.0.1:8080/help.action");
  EXPECT_EQ((*answer)["tasks"][1]["icoImg"], 5);

  answer = base::parseJson(s.handle(listRequest(s, "404")).body);
  EXPECT_EQ((*answer)["errMsg"], "用户不存在");

  s.state()["tasks"] = "broken";
  answer = base::parseJson(s.handle(listRequest(s, "1")).body);
  EXPECT_TRUE((*answer)["tasks"].empty());
}

}  // namespace
