/*
 * Grants each user a one-time red packet and adds its amount to the user's total. The amount comes
 * from the fixture's "redPacketMoney" when that is a usable whole amount; otherwise it is 5.
 */
#include "service/endpoints_redpacket.h"

#include <cstdint>
#include <limits>
#include <string>

#include "service/fixture_util.h"

namespace service {

namespace {

constexpr std::int64_t kDefaultMoney = 5;
// Larger amounts are refused as a fixture value (no overflow of the balance).
constexpr std::int64_t kMaxMoney = 1000000;

// A whole amount in 1..kMaxMoney from a number or a text of digits; 0 when it is not one.
std::int64_t moneyFrom(const base::Json& value) {
  std::int64_t amount = 0;
  if (value.is_number_integer()) {
    if (value.is_number_unsigned()) {
      const auto u = value.get<std::uint64_t>();
      // Unsigned values above kMaxMoney become 0 before the cast, so a huge value can never wrap
      // into a negative or in-range amount.
      amount = u > static_cast<std::uint64_t>(kMaxMoney) ? 0 : static_cast<std::int64_t>(u);
    } else {
      amount = value.get<std::int64_t>();
    }
  } else if (value.is_string()) {
    return amountOf(value.get_ref<const std::string&>(), kMaxMoney);
  }
  return amount > 0 && amount <= kMaxMoney ? amount : 0;
}

std::int64_t moneyOf(const base::Json& state) {
  auto it = state.find("redPacketMoney");
  const std::int64_t amount = it != state.end() ? moneyFrom(*it) : 0;
  // Zero from moneyFrom means absent or unusable, as with -3 or 0, and falls back to
  // kDefaultMoney.
  return amount > 0 ? amount : kDefaultMoney;
}

Answer redEnvelope(Service& s, const RecordedRequest& r) {
  const std::string uid = r.field("uid");
  if (uid.empty()) return Answer::json(errMsg("用户不存在"));
  base::Json* user = s.userByUid(uid);
  if (!user) return Answer::json(errMsg("用户不存在"));
  // A redbag of 1 marks the packet as taken; any other value lets the claim through.
  if (integerOf(*user, "redbag") == 1) return Answer::json(errMsg("您已领取过红包"));

  const std::int64_t money = moneyOf(s.state());
  // A total that would overflow is left as it was, yet the packet is still marked taken and the
  // amount is still answered.
  const std::int64_t total = integerOf(*user, "total");
  (*user)["total"] = total > std::numeric_limits<std::int64_t>::max() - money ? total : total + money;
  (*user)["redbag"] = 1;
  return Answer::json(base::Json{{"errMsg", ""}, {"money", money}});
}

}  // namespace

void installRedpacketEndpoints(Service& service) {
  service.addSignOrder("redenvelope.action", {F("uid"), F("deviceId"), L("2")});
  service.setHandler("redenvelope.action", redEnvelope);
}

}  // namespace service
