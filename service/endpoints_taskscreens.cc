/*
 * Handles the account, mobile, inviter and daily sign-in requests of the task screens. Each
 * handler first refuses a request whose sign did not check, then one whose uid names no user
 * record, and only then checks its own fields. Changes are written straight into the shared state
 * through the user record pointer, so later requests see them. Binding a mobile takes two calls:
 * bindmobile stores a pending number and code on the user, and mobilecheck must then quote both
 * before the number is kept.
 */
#include "service/endpoints_taskscreens.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "platform/base/utf8.h"
#include "service/fixture_util.h"

namespace service {

namespace {

constexpr const char* kDefaultSmsCode = "123456";
constexpr std::int64_t kDefaultSignReward = 1000;
constexpr std::int64_t kSecondsPerDay = 86400;

Answer refusal(const std::string& text) { return Answer::json(errMsg(text)); }
Answer success(base::Json fields) {
  fields["errMsg"] = "";
  return Answer::json(fields);
}

bool isMobileNumber(const std::string& text) {
  if (text.size() != 11 || text[0] != '1') return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The user record of the request's uid, or null (a refusal is due).
base::Json* requestUser(Service& s, const RecordedRequest& r) { return s.userByUid(r.field("uid")); }

Answer registerAccount(Service& s, const RecordedRequest& r) {
  if (!r.signChecked) return refusal("签名错误");
  base::Json* user = requestUser(s, r);
  if (!user) return refusal("用户不存在");
  const std::string account = r.field("account");
  const std::string password = r.field("password");
  // Lengths are counted in UTF-16 units, not bytes, so a six-character Chinese account, 18 bytes
  // in UTF-8, counts as 6 and passes.
  const std::size_t accountLength = base::utf16Length(account);
  if (accountLength < 6 || accountLength > 30) return refusal("账号长度不正确");
  if (account.find(' ') != std::string::npos) return refusal("账号不允许有空字符");
  const std::size_t passwordLength = base::utf16Length(password);
  if (passwordLength < 6 || passwordLength > 20) return refusal("密码长度不正确");
  const std::string* current = textAt(*user, "account");
  // An account is given only once: a user whose "account" is already a non-empty text is refused,
  // while an empty text still lets the user register.
  if (current && !current->empty()) return refusal("您已注册过账号");
  if (userByAccount(s.state(), account)) return refusal("账号已存在");

  (*user)["account"] = account;
  // Passwords are kept apart from the user record, keyed by account name. A missing or non-object
  // map is replaced before the write.
  base::Json& passwords = s.state()["loginPasswords"];
  if (!passwords.is_object()) passwords = base::Json::object();
  passwords[account] = password;
  return success({{"account", account}});
}

std::string smsCode(const Service& s) {
  const std::string* code = textAt(s.state(), "smsCode");
  // An empty fixture code falls back to the default, just as a missing one does.
  return code && !code->empty() ? *code : kDefaultSmsCode;
}

Answer bindMobile(Service& s, const RecordedRequest& r) {
  if (!r.signChecked) return refusal("签名错误");
  base::Json* user = requestUser(s, r);
  if (!user) return refusal("用户不存在");
  const std::string mobile = r.field("mobile");
  if (!isMobileNumber(mobile)) return refusal("手机号格式不正确");
  (*user)["pendingMobile"] = mobile;
  (*user)["pendingCode"] = smsCode(s);
  return success({{"success", "验证码已发送"}});
}

Answer checkMobile(Service& s, const RecordedRequest& r) {
  if (!r.signChecked) return refusal("签名错误");
  base::Json* user = requestUser(s, r);
  if (!user) return refusal("用户不存在");
  const std::string* mobile = textAt(*user, "pendingMobile");
  const std::string* code = textAt(*user, "pendingCode");
  // Both pending values must exist and the request's mobile must equal the pending one; otherwise
  // no code was asked for this number.
  if (!mobile || !code || *mobile != r.field("mobile")) return refusal("请先获取验证码");
  if (*code != r.field("code")) return refusal("验证码错误");
  (*user)["mobile"] = *mobile;
  user->erase("pendingMobile");
  user->erase("pendingCode");
  return success({{"success", "手机绑定成功"}});
}

Answer inviter(Service& s, const RecordedRequest& r) {
  if (!r.signChecked) return refusal("签名错误");
  base::Json* user = requestUser(s, r);
  if (!user) return refusal("用户不存在");
  const std::string code = r.field("inviter");
  const std::string* own = textAt(*user, "uid");
  if (own && *own == code) return refusal("不能填写自己的邀请码");
  if (textAt(*user, "inviter")) return refusal("您已填写过邀请码");
  if (!s.userByUid(code)) return refusal("邀请码不存在");
  (*user)["inviter"] = code;
  return success({{"success", "邀请码填写成功"}});
}

// Adds to an integer balance, or creates the balance when it is absent or null. For example, a
// reward of 1000 on a total of 250 leaves 1250.
void addTo(base::Json& user, const char* key, std::int64_t amount) {
  auto it = user.find(key);
  if (it == user.end() || it->is_null()) {
    user[key] = amount;
  } else if (it->is_number_integer()) {
    *it = it->get<std::int64_t>() + amount;
  }  // a balance of another type is left alone
}

Answer memberSign(Service& s, const RecordedRequest& r) {
  if (!r.signChecked) return refusal("签名错误");
  base::Json* user = requestUser(s, r);
  if (!user) return refusal("用户不存在");
  const std::string tstamp = r.field("tstamp");
  std::int64_t seconds = 0;
  const auto [end, error] = std::from_chars(tstamp.data(), tstamp.data() + tstamp.size(), seconds);
  // The timestamp must be all digits that parse without overflow. An empty text or a trailing
  // letter is refused, and "-5" parses but is refused as negative.
  if (error != std::errc() || end != tstamp.data() + tstamp.size() || seconds < 0) return refusal("时间戳错误");
  // Days are whole 86400-second spans of the timestamp. For example, tstamp 172800 gives day 2,
  // and any request before 259200 falls on the same day.
  const std::int64_t day = seconds / kSecondsPerDay;
  auto last = user->find("signDay");
  const bool hasLast = last != user->end() && last->is_number_integer();
  if (hasLast && last->get<std::int64_t>() == day) return refusal("今天已经签到过了");

  std::int64_t times = 1;
  auto previous = user->find("signTimes");
  // The streak grows only when the last sign-in was exactly the day before; a gap, or a signTimes
  // that is not an integer, restarts it at 1. For example, signDay 2 and signTimes 3 on day 3 give
  // 4, while on day 5 they give 1.
  if (hasLast && last->get<std::int64_t>() == day - 1 && previous != user->end() && previous->is_number_integer()) {
    times = previous->get<std::int64_t>() + 1;
  }
  (*user)["signDay"] = day;
  (*user)["signTimes"] = times;

  const auto& state = s.state();
  auto reward = state.find("signReward");
  const std::int64_t amount =
      reward != state.end() && reward->is_number_integer() ? reward->get<std::int64_t>() : kDefaultSignReward;
  addTo(*user, "total", amount);
  addTo(*user, "exchange", amount);
  return success({{"signTimes", times}});
}

}  // namespace

void installTaskscreensEndpoints(Service& service) {
  service.addSignOrder("register.action", {F("uid"), F("deviceId"), F("account"), F("password")});
  service.addSignOrder("bindmobile.action", {F("uid"), F("deviceId"), L("2"), F("mobile")});
  service.addSignOrder("mobilecheck.action", {F("uid"), F("deviceId"), L("2"), F("mobile"), F("code")});
  service.addSignOrder("inviter.action", {F("uid"), F("deviceId"), L("2"), F("inviter")});
  service.addSignOrder("membersign.action", {F("uid"), F("deviceId")});
  service.setHandler("register.action", registerAccount);
  service.setHandler("bindmobile.action", bindMobile);
  service.setHandler("mobilecheck.action", checkMobile);
  service.setHandler("inviter.action", inviter);
  service.setHandler("membersign.action", memberSign);
}

}  // namespace service
