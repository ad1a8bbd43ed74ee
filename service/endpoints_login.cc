#include "service/endpoints_login.h"

#include <string>

#include "service/fixture_util.h"

namespace service {

namespace {

const std::string* textAt(const base::Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

// The user record whose "account" is `account`, or null.
const base::Json* userByAccount(const base::Json& state, const std::string& account) {
  auto users = state.find("users");
  if (users == state.end() || !users->is_array()) return nullptr;
  for (const auto& user : *users) {
    const std::string* name = textAt(user, "account");
    if (name && *name == account) return &user;
  }
  return nullptr;
}

// The password the fixture keeps for `account`, or null.
const std::string* passwordOf(const base::Json& state, const std::string& account) {
  auto passwords = state.find("loginPasswords");
  if (passwords == state.end() || !passwords->is_object()) return nullptr;
  return textAt(*passwords, account.c_str());
}

Answer login(Service& s, const RecordedRequest& r) {
  const std::string account = r.field("account");
  const std::string password = r.field("password");
  if (account.empty()) return Answer::json(errMsg("账号不能为空"));
  if (password.empty()) return Answer::json(errMsg("密码不能为空"));
  if (!r.signChecked) return Answer::json(errMsg("签名错误"));

  const base::Json& state = s.state();
  const base::Json* user = userByAccount(state, account);
  const std::string* expected = passwordOf(state, account);
  const std::string* uid = user ? textAt(*user, "uid") : nullptr;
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
  service.addSignOrder("login.action", {{"deviceId"}, {"account"}, {"password"}});
  service.setHandler("login.action", login);
}

}  // namespace service
