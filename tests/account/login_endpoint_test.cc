// The stand-in service's login endpoint: who gets in, what the answer carries, and fixtures
// of the wrong shape refusing instead of crashing.
#include <gtest/gtest.h>

#include <string>

#include "service/endpoints_login.h"

namespace {

// The defaults match the "demo" user and password in goodFixture().
struct Form {
  std::string deviceId = "DEV-1";
  std::string account = "demo";
  std::string password = "secret";
  std::string tstamp = "1400000000";
};

// Signs the four values in this order using the service's own signValues. An invalid sign flips
// the first character between '0' and '1', which always changes it.
base::Json post(service::Service& s, const Form& f, bool validSign = true) {
  std::string sign = s.signValues({f.deviceId, f.account, f.password, f.tstamp});
  if (!validSign) sign[0] = sign[0] == '0' ? '1' : '0';
  service::HttpRequest request;
  request.path = "/login.action";
  request.contentType = "application/x-www-form-urlencoded; charset=utf-8";
  request.body = "account=" + f.account + "&deviceId=" + f.deviceId + "&password=" + f.password + "&sign=" + sign +
                 "&tstamp=" + f.tstamp;
  const service::Answer answer = s.handle(request);
  // Refusals also answer with status 200, carrying the reason in errMsg.
  EXPECT_EQ(answer.status, 200);
  return base::Json::parse(answer.body);
}

// The second user has neither alipay nor qq, to show that absent accounts are left out of the
// answer.
base::Json goodFixture() {
  return {{"users",
           {{{"uid", "100001"}, {"account", "demo"}, {"alipay", "a@b.c"}, {"qq", "10001"}},
            {{"uid", "100002"}, {"account", "bare"}}}},
          {"loginPasswords", {{"demo", "secret"}, {"bare", "pw"}}}};
}

TEST(LoginEndpointTest, RightPasswordAnswersTheUserAndItsAccounts) {
  service::Service s(goodFixture());
  service::installLoginEndpoints(s);
  // The uid comes back as "id", with errMsg empty on success.
  EXPECT_EQ(post(s, {}), (base::Json{{"errMsg", ""}, {"id", "100001"}, {"alipay", "a@b.c"}, {"qq", "10001"}}));
  Form bare;
  bare.account = "bare";
  bare.password = "pw";
  EXPECT_EQ(post(s, bare), (base::Json{{"errMsg", ""}, {"id", "100002"}}));
}

TEST(LoginEndpointTest, RefusalsCarryOnlyTheMessage) {
  struct Case {
    const char* name;
    Form form;
    bool validSign;
    const char* errMsg;
  } cases[] = {
      {"wrong password", {"DEV-1", "demo", "Secret", "1"}, true, "账号或密码错误"},
      {"unknown account", {"DEV-1", "nobody", "secret", "1"}, true, "账号或密码错误"},
      {"empty account", {"DEV-1", "", "secret", "1"}, true, "账号不能为空"},
      {"empty password", {"DEV-1", "demo", "", "1"}, true, "密码不能为空"},
      {"bad sign", {}, false, "签名错误"},
  };
  service::Service s(goodFixture());
  service::installLoginEndpoints(s);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(post(s, c.form, c.validSign), (base::Json{{"errMsg", c.errMsg}}));
  }
}

TEST(LoginEndpointTest, FixturesOfTheWrongShapeRefuse) {
  // Each fixture breaks one expectation: passwords missing or not an object of texts, a uid or
  // account that is not a text, or a user that is not an object.
  const base::Json fixtures[] = {
      {{"users", {{{"uid", "1"}, {"account", "demo"}}}}},                                          // no passwords
      {{"users", {{{"uid", "1"}, {"account", "demo"}}}}, {"loginPasswords", "secret"}},            // not an object
      {{"users", {{{"uid", "1"}, {"account", "demo"}}}}, {"loginPasswords", {{"demo", 42}}}},      // not a text
      {{"users", {{{"uid", 1}, {"account", "demo"}}}}, {"loginPasswords", {{"demo", "secret"}}}},  // numeric uid
      {{"users", {{{"uid", "1"}, {"account", 7}}}}, {"loginPasswords", {{"demo", "secret"}}}},     // numeric account
      {{"users", {"demo"}}, {"loginPasswords", {{"demo", "secret"}}}},                             // user not an object
  };
  for (const auto& fixture : fixtures) {
    SCOPED_TRACE(fixture.dump());
    service::Service s(fixture);
    service::installLoginEndpoints(s);
    // Every wrongly shaped fixture answers the default form exactly like a wrong password, with no
    // other fields.
    EXPECT_EQ(post(s, {}), (base::Json{{"errMsg", "账号或密码错误"}}));
  }
}

}  // namespace
