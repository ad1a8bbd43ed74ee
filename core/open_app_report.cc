/*
 * Builds and reads the open-app report. fields() gathers channel and member from the bundle's
 * strings table, the stored province and city, the Wi-Fi name and address, and device facts, then
 * passes them to ServiceRequest::form with a sign order so a signature is appended. storeAnswer
 * logs the service's JSON answer and, steered by a Reading, hands each value to its Tool setter.
 */
#include "core/open_app_report.h"

#include "core/request.h"
#include "core/tool.h"
#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/device/device.h"
#include "platform/net/percent.h"

namespace {
// A free text of the report as the client escapes it, "" when it is empty.
std::string escapedOrEmpty(const base::Value& text) {
  return base::isEmptyValue(text) ? std::string() : net::percentEncode(base::textValue(text), net::kept::uriText);
}
}  // namespace

base::StringsTable OpenAppReport::userProperties() {
  auto path = base::Files::pathForResource("UserProperty", "strings");
  if (!path) return {};
  // value_or turns an unreadable file into an empty table, so every later lookup takes its
  // fallback.
  return base::readStringsFile(*path).value_or(base::StringsTable{});
}

std::string OpenAppReport::propertyOr(const base::StringsTable& table, const std::string& key,
                                      const std::string& fallback) {
  auto it = table.find(key);
  // The entry is wrapped as JSON only so it meets the same isEmptyValue rule as the other values.
  if (it == table.end() || base::isEmptyValue(base::Json(it->second))) return fallback;
  return it->second;
}

net::Fields OpenAppReport::fields() {
  const base::StringsTable properties = userProperties();
  const std::string channelId = propertyOr(properties, "CID", "10000");
  const std::string member = propertyOr(properties, "UID", "0");

  const base::Value storedProvince = Tool::GetProvice();
  const base::Value storedCity = Tool::GetCity();
  std::string province, city;
  // Both are needed: with only one stored, both fields go out empty rather than sending half a
  // location.
  if (!base::isEmptyValue(storedProvince) && !base::isEmptyValue(storedCity)) {
    province = escapedOrEmpty(storedProvince);
    city = escapedOrEmpty(storedCity);
  }
  const std::string wifiName = escapedOrEmpty(base::Json(Tool::getWifiName()));
  const std::string wifiMac = escapedOrEmpty(base::Json(Tool::getWifiMacAddress()));

  const auto& facts = device::Device::facts();
  // Bare names are identity fields that form() fills from stored state. The second list is the
  // signing order, which form() requires to end with tstamp and to name only fields present here.
  return ServiceRequest::form({"uid",
                               "deviceId",
                               "tstamp",
                               {"member", member},
                               {"channelId", channelId},
                               {"province", province},
                               "platType",
                               "version",
                               {"city", city},
                               {"wifiName", wifiName},
                               {"wifiMac", wifiMac},
                               {"clientId", "21"},
                               {"os", "ios"},
                               {"deviceType", facts.model},
                               {"osVersion", facts.systemVersion}},
                              {"uid", "deviceId", "member", "channelId", "platType", "version", "tstamp"});
}

OpenAppReport::Outcome OpenAppReport::storeAnswer(const base::Json& answer, const Reading& reading) {
  // Each value is read where it is in the answer (null: absent), never copied: a setter judges
  // it by the preference rule first, and a refused one is only described.
  auto at = [&answer](const char* key) { return base::findValue(answer, key); };
  base::logf(" OPENAPP_URL - JSON: %@", base::describe(answer));
  if (reading.errMsgStops) base::logf(" errMsg: %@", base::describe(base::findValue(answer, "errMsg")));
  if (!answer.is_object()) {
    base::logf("OPENAPP_URL - answer is not a dictionary, nothing stored: %@", base::excerptOf(answer));
    return Outcome::NotADictionary;
  }
  // This test runs after the dictionary test, so a non-object answer reports NotADictionary even
  // when errMsgStops is set.
  if (reading.errMsgStops && ServiceRequest::hasErrMsg(answer)) return Outcome::ErrMsg;

  const base::Json* uid = at("uid");
  // With uidOnlyWhenNotEmpty, an empty uid is skipped. Otherwise any present, non-null uid is
  // saved, an empty string included.
  if (uid && (reading.uidOnlyWhenNotEmpty ? !base::isEmptyValue(*uid) : !uid->is_null())) Tool::SaveUID(uid);
  if (reading.account) Tool::SaveAccount(at("account"), "account");
  if (reading.ip) Tool::SaveIP(at("ip"));
  Tool::SaveExchange(base::integerValue(base::findValue(answer, "exchange")));
  Tool::SaveTotal(base::integerValue(base::findValue(answer, "total")));
  if (reading.donation) Tool::SaveDonation(base::integerValue(base::findValue(answer, "donation")));
  auto storeUnlessEmpty = [&at](const char* key, auto save) {
    if (const base::Json* v = at(key); !base::isEmptyValue(v)) save(v);
  };
  if (reading.payoutAccounts) {
    storeUnlessEmpty("alipay", [](const base::Json* v) { Tool::SaveAccount(v, "alipayAccount"); });
    storeUnlessEmpty("qq", [](const base::Json* v) { Tool::SaveAccount(v, "qqAccount"); });
  }
  if (reading.qqGroup) storeUnlessEmpty("qqgroup", [](const base::Json* v) { Tool::SaveQqGroup(v); });
  // The red-packet flag is read like exchange and total, so with the flag set an absent "redbag"
  // is passed on as 0.
  if (reading.redPacket) Tool::SaveGetRedBag(base::integerValue(base::findValue(answer, "redbag")));
  return Outcome::Stored;
}
