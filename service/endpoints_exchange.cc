/*
 * Implements the exchange and gift endpoints. Each handler runs its refusals in order and answers
 * with an errMsg before any state is touched. Only after every check passes does it move points
 * between balances in the user records and append the order to a list in the service state.
 * passwordMatches and listOf are shared by both handlers, and installExchangeEndpoints registers
 * the sign orders, the handlers and the HTML page.
 */
#include "service/endpoints_exchange.h"

#include <cstdint>
#include <string>

#include "service/fixture_util.h"

namespace service {

namespace {

// The cost of one unit of exchange: amount 3 costs 300000 points, and even at kMaxAmount the cost
// is 10^11, well inside int64.
constexpr std::int64_t kPointsPerCoin = 100000;
constexpr std::int64_t kPointsPerGiftUnit = 10000;
// Larger amounts are refused before any arithmetic (no overflow of the balances).
constexpr std::int64_t kMaxAmount = 1000000;
constexpr const char* kDefaultGoahead =
    "兑换必看:1. Q币与支付宝兑换每10万拓币兑换1个Q币或1元;2. 赠送以万拓币为单位;"
    "3. 提交后1至3个工作日内到账。";

// Whether `password` is the login password of the user's account.
bool passwordMatches(const Service& s, const base::Json& user, const std::string& password) {
  const std::string account = textOf(user, "account");
  // An empty account or an empty password never matches, so a blank field never passes, whatever
  // is stored.
  if (account.empty() || password.empty()) return false;
  const std::string* expected = loginPassword(s.state(), account);
  return expected && *expected == password;
}

base::Json& listOf(Service& s, const char* key) {
  base::Json& state = s.state();
  // A missing or non-array value is replaced by an empty array, so push_back on the result always
  // has an array to append to.
  if (!state.contains(key) || !state[key].is_array()) state[key] = base::Json::array();
  return state[key];
}

Answer exchange(Service& s, const RecordedRequest& r) {
  base::Json* user = s.userByUid(r.field("uid"));
  if (!user) return Answer::json(errMsg("用户不存在"));
  if (textOf(*user, "account").empty()) return Answer::json(errMsg("请先注册账号"));
  if (!passwordMatches(s, *user, r.field("password"))) return Answer::json(errMsg("密码错误"));
  const std::string payType = r.field("payType");
  if (payType != "1" && payType != "2") return Answer::json(errMsg("兑换类型错误"));
  const std::string payAccount = r.field("payAccount");
  if (payAccount.empty()) return Answer::json(errMsg("兑换账号为空"));
  const std::int64_t amount = amountOf(r.field("amount"), kMaxAmount);
  if (amount <= 0) return Answer::json(errMsg("兑换数目错误"));
  // Example: amount 3 with an exchange balance of 500000 costs 300000 and leaves 200000; with a
  // balance of 250000 it is refused.
  const std::int64_t cost = amount * kPointsPerCoin;
  const std::int64_t balance = integerOf(*user, "exchange");
  if (cost > balance) return Answer::json(errMsg("可兑换的拓币不足"));

  (*user)["exchange"] = balance - cost;
  (*user)[payType == "1" ? "qq" : "alipay"] = payAccount;
  // payType "1" keeps the payout account under "qq" and "2" keeps it under "alipay"; the other key
  // is left as it was.
  listOf(s, "exchanges")
      .push_back(
          base::Json{{"uid", r.field("uid")}, {"payType", payType}, {"payAccount", payAccount}, {"amount", amount}});
  return Answer::json(
      base::Json{{"errMsg", ""}, {"exchange", balance - cost}, {"donation", integerOf(*user, "donation")}});
}

Answer donation(Service& s, const RecordedRequest& r) {
  const std::string uid = r.field("uid");
  base::Json* giver = s.userByUid(uid);
  if (!giver) return Answer::json(errMsg("用户不存在"));
  if (!passwordMatches(s, *giver, r.field("password"))) return Answer::json(errMsg("密码错误"));
  const std::string toUid = r.field("toUid");
  if (toUid == uid) return Answer::json(errMsg("不能赠送给自己"));
  // The receiver must exist before anything is charged; it is looked up again below to credit it.
  if (!s.userByUid(toUid)) return Answer::json(errMsg("受赠用户不存在"));
  const std::int64_t money = amountOf(r.field("money"), kMaxAmount);
  if (money <= 0) return Answer::json(errMsg("赠送数目错误"));
  const std::int64_t cost = money * kPointsPerGiftUnit;
  const std::int64_t balance = integerOf(*giver, "exchange");
  if (cost > balance) return Answer::json(errMsg("可赠送的拓币不足"));

  // The donation balance shrinks by the same cost but is clamped at 0: with a cost of 20000, 50000
  // becomes 30000 and 15000 becomes 0.
  const std::int64_t giftable = integerOf(*giver, "donation");
  (*giver)["exchange"] = balance - cost;
  (*giver)["donation"] = giftable > cost ? giftable - cost : 0;
  base::Json* receiver = s.userByUid(toUid);
  if (receiver) {
    (*receiver)["exchange"] = integerOf(*receiver, "exchange") + cost;
    (*receiver)["total"] = integerOf(*receiver, "total") + cost;
  }
  listOf(s, "donations").push_back(base::Json{{"uid", uid}, {"toUid", toUid}, {"money", money}});
  return Answer::json(base::Json{{"errMsg", ""}});
}

}  // namespace

std::string goaheadPage(const Service& service) {
  const std::string text = textOf(service.state(), "goaheadPage");
  // When textOf yields an empty text, kDefaultGoahead is used; either way the whole text goes
  // through escapeHtml.
  return "<html><head><meta charset=\"utf-8\"><title>兑换必看</title></head><body><p>" +
         escapeHtml(text.empty() ? std::string(kDefaultGoahead) : text) + "</p></body></html>";
}

void installExchangeEndpoints(Service& service) {
  service.addSignOrder("exchange.action",
                       {F("uid"), F("deviceId"), F("payType"), F("payAccount"), F("amount"), F("password")});
  // The donation sign order takes the literal "2" in third place, between deviceId and toUid.
  service.addSignOrder("donation.action", {F("uid"), F("deviceId"), L("2"), F("toUid"), F("money"), F("password")});
  service.setHandler("exchange.action", exchange);
  service.setHandler("donation.action", donation);
  service.setPageHandler("goahead.action", [](Service& s, const RecordedRequest&) {
    return Answer::raw(200, "text/html; charset=utf-8", goaheadPage(s));
  });
}

}  // namespace service
