/*
 * Checks a returning user's account and password against the fixture and answers with the user's
 * id.
 */
#include "service/endpoints_login.h"

#include <string>

#include "service/fixture_util.h"

namespace service {

namespace {

Answer login(Service& s, const RecordedRequest& r) {
  const std::string account = r.field("account");
  const std::string password = r.field("password");
  if (account.empty()) return Answer::json(errMsg("账号不能为空"));
  if (password.empty()) return Answer::json(errMsg("密码不能为空"));
  // The sign is checked only after both fields are present, so an empty field is reported before a
  // bad sign.
  if (!r.signChecked) return Answer::json(errMsg("签名错误"));

  const base::Json& state = s.state();
  const base::Json* user = userByAccount(state, account);
  const std::string* expected = loginPassword(state, account);
  const std::string* uid = user ? textAt(*user, "uid") : nullptr;
  // A missing user, password entry or uid and a wrong password all give the same refusal.
  if (!user || !expected || !uid || uid->empty() || *expected != password) {
    return Answer::json(errMsg("账号或密码错误"));
  }

  base::Json answer = {{"errMsg", ""}, {"id", *uid}};
  for (const char* key : {"alipay", "qq"}) {
    if (const std::string* value = textAt(*user, key)) answer[key] = *value;
  }
  return Answer::json(answer);
}

}  // namespace

void installLoginEndpoints(Service& service) {
  service.addSignOrder("login.action", {F("deviceId"), F("account"), F("password")});
  service.setHandler("login.action", login);
}

}  // namespace service
