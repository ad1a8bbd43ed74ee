#include "core/open_app_report.h"

#include <cmath>
#include <cstdint>

#include "core/request.h"
#include "core/tool.h"
#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/device/device.h"
#include "platform/net/percent.h"

namespace {
// The open-app answers' values are logged under the report's own name.
constexpr std::string_view kOpenAppLogTag = "OPENAPP_URL";

// A free text of the report as the client escapes it, "" when it is empty.
std::string escapedOrEmpty(const base::Value& text) {
  return base::isEmptyValue(text) ? std::string() : net::percentEncode(base::textValue(text), net::kept::uriText);
}
}  // namespace

IdentifierText IdentifierText::read(const base::Value& value, std::string_view logTag, std::string_view key) {
  IdentifierText out;
  if (!value || value->is_null()) return out;
  const base::Json& v = *value;
  if (v.is_string()) {
    const std::string& text = v.get_ref<const std::string&>();
    if (text.size() > kMaxBytes) {
      out.kind = Kind::Refused;
      base::logf("%@ - Error: %@", std::string(logTag),
                 "\"" + std::string(key) + "\" is " + std::to_string(text.size()) + " bytes long (at most " +
                     std::to_string(kMaxBytes) + "), not stored");
      return out;
    }
    out.kind = Kind::Text;
    out.text = text;
    return out;
  }
  if (v.is_number_integer()) {
    out.kind = Kind::Text;
    out.text = v.is_number_unsigned() ? std::to_string(v.get<std::uint64_t>()) : std::to_string(v.get<std::int64_t>());
    return out;
  }
  if (v.is_number_float()) {
    // Only a whole number that a double holds exactly has one decimal text.
    const double d = v.get<double>();
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= 9007199254740992.0) {
      out.kind = Kind::Text;
      out.text = std::to_string(static_cast<long long>(d));
      return out;
    }
  }
  out.kind = Kind::Refused;
  base::logf("%@ - Error: %@", std::string(logTag),
             "\"" + std::string(key) + "\" is neither a text nor a whole number, not stored: " + base::describe(value));
  return out;
}

base::Value IdentifierText::value() const { return isText() ? base::Value(base::Json(text)) : base::Value(); }

void IdentifierText::storeUID(const base::Value& value) {
  const IdentifierText uid = read(value, kOpenAppLogTag, "uid");
  if (uid.isText()) Tool::SaveUID(uid.value());
}

void IdentifierText::storeAccount(const base::Value& value) {
  const IdentifierText account = read(value, kOpenAppLogTag, "account");
  if (!account.isRefused()) Tool::SaveAccount(account.value(), "account");
}

void IdentifierText::storeIP(const base::Value& value) {
  const IdentifierText ip = read(value, kOpenAppLogTag, "ip");
  if (!ip.isRefused()) Tool::SaveIP(ip.value());
}

base::StringsTable OpenAppReport::userProperties() {
  auto path = base::Files::pathForResource("UserProperty", "strings");
  if (!path) return {};
  return base::readStringsFile(*path).value_or(base::StringsTable{});
}

std::string OpenAppReport::propertyOr(const base::StringsTable& table, const std::string& key,
                                      const std::string& fallback) {
  auto it = table.find(key);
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
  if (!base::isEmptyValue(storedProvince) && !base::isEmptyValue(storedCity)) {
    province = escapedOrEmpty(storedProvince);
    city = escapedOrEmpty(storedCity);
  }
  const std::string wifiName = escapedOrEmpty(base::Json(Tool::getWifiName()));
  const std::string wifiMac = escapedOrEmpty(base::Json(Tool::getWifiMacAddress()));

  const auto& facts = device::Device::facts();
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

void OpenAppReport::storeShortAnswer(const base::Json& answer) {
  base::logf(" OPENAPP_URL - JSON: %@", base::describe(answer));
  // An answer that is not a dictionary carries none of the values; storing its "missing"
  // values would wipe the stored address and balances.
  if (!answer.is_object()) return;
  const base::Value uid = base::valueAt(answer, "uid");
  if (!base::isEmptyValue(uid)) IdentifierText::storeUID(uid);
  IdentifierText::storeIP(base::valueAt(answer, "ip"));
  Tool::SaveExchange(base::integerValue(base::valueAt(answer, "exchange")));
  Tool::SaveTotal(base::integerValue(base::valueAt(answer, "total")));
}
