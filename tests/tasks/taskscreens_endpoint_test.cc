/*
 * Exercises the register, bindmobile, mobilecheck, inviter and membersign endpoints of a service
 * holding two users and a fixed sign key. Each test posts signed fields through post and reads
 * errMsg, success or other fields of the parsed answer. Calls within a test share service state,
 * so their order is part of each case.
 */
#include <gtest/gtest.h>

#include "service/endpoints_taskscreens.h"
#include "tests/platform/base/utf8_cases.h"
#include "tests/support/test_env.h"

namespace {

constexpr const char* kKey = "5A3C9E1F7B2D4086AC1E";

class TaskscreensEndpointTest : public testsupport::ManualClockTest {
 protected:
  void SetUp() override {
    ManualClockTest::SetUp();
    service_.setSignKey(kKey);
    service::installTaskscreensEndpoints(service_);
  }
  // Posts signed fields (values in sign order, then tstamp) to the endpoint.
  base::Json post(const std::string& endpoint, const std::vector<std::pair<std::string, std::string>>& signedFields,
                  const std::string& tstamp = "1700000000", bool goodSign = true) {
    std::string body;
    for (const auto& [name, value] : signedFields) body += name + "=" + value + "&";
    std::vector<std::string> order;
    // The signed value for platType is always "2", whatever the body carries; tstamp is appended
    // last.
    for (const auto& [name, value] : signedFields) order.push_back(name == "platType" ? "2" : value);
    order.push_back(tstamp);
    std::string sign = service_.signValues(order);
    // Flips the first character between '0' and '1' (any other becomes '0'), so the sign always
    // differs from the right one.
    if (!goodSign) sign[0] = sign[0] == '0' ? '1' : '0';
    body += "tstamp=" + tstamp + "&sign=" + sign;
    service::HttpRequest request{"POST", "/" + endpoint, "", "application/x-www-form-urlencoded", body};
    return base::Json::parse(service_.handle(request).body);
  }
  // Uid 1 has no account and a total of 10; uid 2 already owns "taken_name".
  service::Service service_{base::Json{{"users",
                                        {{{"uid", "1"}, {"deviceId", "d1"}, {"total", 10}},
                                         {{"uid", "2"}, {"deviceId", "d2"}, {"account", "taken_name"}}}}}};
};

TEST_F(TaskscreensEndpointTest, RegisterGivesAnAccountOnceAndLetsItLogIn) {
  auto reg = [&](const std::string& uid, const std::string& account) {
    return post("register.action", {{"uid", uid}, {"deviceId", "d"}, {"account", account}, {"password", "secret1"}});
  };
  // Each call trips one refusal in turn. The success stores the password under the new account
  // name, after which uid 1 may not register again.
  EXPECT_EQ(reg("9", "someone1")["errMsg"], "用户不存在");
  EXPECT_EQ(reg("1", "taken_name")["errMsg"], "账号已存在");
  EXPECT_EQ(reg("1", "a b c d")["errMsg"], "账号不允许有空字符");
  EXPECT_EQ(reg("1", "abc")["errMsg"], "账号长度不正确");
  const auto ok = reg("1", "new_name");
  EXPECT_EQ(ok["errMsg"], "");
  EXPECT_EQ(ok["account"], "new_name");
  EXPECT_EQ(service_.state()["loginPasswords"]["new_name"], "secret1");
  EXPECT_EQ(reg("1", "other_name")["errMsg"], "您已注册过账号");
}

TEST_F(TaskscreensEndpointTest, RegisterCountsLengthsInUtf16UnitsAsTheUtf8TableReadsThem) {
  auto reg = [&](const std::string& uid, const std::string& account, const std::string& password) {
    return post("register.action", {{"uid", uid}, {"deviceId", "d"}, {"account", account}, {"password", password}});
  };
  for (const auto& c : utf8cases::cases()) {
    SCOPED_TRACE(c.name);
    const std::size_t n = utf8cases::utf16Length(c);
    // Keeps 20 - n, the smallest pad count, from wrapping around below zero.
    ASSERT_LE(n, 20u);
    // Uid 2 has an account already: a name of 30 units passes the length check, 31 does not.
    EXPECT_EQ(reg("2", c.bytes + std::string(30 - n, 'a'), "secret1")["errMsg"], "您已注册过账号");
    // This refusal, rather than "already registered", shows the account length is checked before
    // uid 2's existing account; e.g. n = 2 pads with 29 'a' to 31 units.
    EXPECT_EQ(reg("2", c.bytes + std::string(31 - n, 'a'), "secret1")["errMsg"], "账号长度不正确");
    // "taken_name" is uid 2's: a password of 20 units passes the length check, 21 does not.
    EXPECT_EQ(reg("1", "taken_name", c.bytes + std::string(20 - n, 'p'))["errMsg"], "账号已存在");
    // Likewise, the password length is checked before the taken name.
    EXPECT_EQ(reg("1", "taken_name", c.bytes + std::string(21 - n, 'p'))["errMsg"], "密码长度不正确");
  }
}

TEST_F(TaskscreensEndpointTest, MobileBindingNeedsTheCodeSentToThatNumber) {
  service_.state()["smsCode"] = 42;  // wrong type: the default code
  auto check = [&](const std::string& mobile, const std::string& code) {
    return post("mobilecheck.action",
                {{"uid", "1"}, {"deviceId", "d"}, {"platType", "2"}, {"mobile", mobile}, {"code", code}});
  };
  EXPECT_EQ(check("13800138000", "123456")["errMsg"], "请先获取验证码");
  EXPECT_EQ(post("bindmobile.action",
                 {{"uid", "1"}, {"deviceId", "d"}, {"platType", "2"}, {"mobile", "2380013800"}})["errMsg"],
            "手机号格式不正确");
  EXPECT_EQ(post("bindmobile.action",
                 {{"uid", "1"}, {"deviceId", "d"}, {"platType", "2"}, {"mobile", "13800138000"}})["success"],
            "验证码已发送");
  // The code went to 13800138000, so another number still counts as having none; the default code
  // 123456 then binds and is stored on the user.
  EXPECT_EQ(check("13800138001", "123456")["errMsg"], "请先获取验证码");
  EXPECT_EQ(check("13800138000", "000000")["errMsg"], "验证码错误");
  EXPECT_EQ(check("13800138000", "123456")["success"], "手机绑定成功");
  EXPECT_EQ((*service_.userByUid("1"))["mobile"], "13800138000");
}

TEST_F(TaskscreensEndpointTest, InviterOnceAndNeverOneself) {
  auto invite = [&](const std::string& code) {
    return post("inviter.action", {{"uid", "1"}, {"deviceId", "d"}, {"platType", "2"}, {"inviter", code}});
  };
  EXPECT_EQ(invite("1")["errMsg"], "不能填写自己的邀请码");
  EXPECT_EQ(invite("7")["errMsg"], "邀请码不存在");
  EXPECT_EQ(invite("2")["success"], "邀请码填写成功");
  EXPECT_EQ(invite("2")["errMsg"], "您已填写过邀请码");
}

TEST_F(TaskscreensEndpointTest, SignInOncePerDayCountsDaysInARowAndPays) {
  service_.state()["signReward"] = "lots";  // wrong type: the default reward
  auto signIn = [&](const std::string& tstamp) {
    return post("membersign.action", {{"uid", "1"}, {"deviceId", "d"}}, tstamp);
  };
  const long day = 86400;
  // Day 100 starts a run of 1, a second call 5 s later on the same day is refused, day 101 extends
  // it to 2, and day 103, after a skipped day, restarts at 1.
  EXPECT_EQ(signIn(std::to_string(100 * day))["signTimes"], 1);
  EXPECT_EQ(signIn(std::to_string(100 * day + 5))["errMsg"], "今天已经签到过了");
  EXPECT_EQ(signIn(std::to_string(101 * day))["signTimes"], 2);
  EXPECT_EQ(signIn(std::to_string(103 * day))["signTimes"], 1);
  EXPECT_EQ(signIn("12abc")["errMsg"], "时间戳错误");
  // Three sign-ins paid the default reward of 1000 each into both total and exchange; the refused
  // ones paid nothing.
  EXPECT_EQ((*service_.userByUid("1"))["total"], 10 + 3 * 1000);
  EXPECT_EQ((*service_.userByUid("1"))["exchange"], 3 * 1000);
  EXPECT_EQ(post("membersign.action", {{"uid", "1"}, {"deviceId", "d"}}, "1700000000", false)["errMsg"], "签名错误");
}

}  // namespace
