#include "core/open_app_report.h"

#include "core/tool.h"
#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/device/device.h"

std::string OpenAppReport::escapeField(std::string_view text) {
  static constexpr std::string_view kEscaped = " \"#%<>[\\]^`{|}&=+";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c >= 0x7F || kEscaped.find(ch) != std::string_view::npos) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    } else {
      out += ch;
    }
  }
  return out;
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

net::Fields OpenAppReport::fields(const std::string& wifiName, const std::string& wifiMac) {
  const base::StringsTable properties = userProperties();
  const std::string channelId = propertyOr(properties, "CID", "10000");
  const std::string member = propertyOr(properties, "UID", "0");

  const base::Value storedProvince = Tool::GetProvice();
  const base::Value storedCity = Tool::GetCity();
  std::string province, city;
  if (!base::isEmptyValue(storedProvince) && !base::isEmptyValue(storedCity)) {
    province = escapeField(base::textValue(storedProvince));
    city = escapeField(base::textValue(storedCity));
  }

  const std::string uid = Tool::GetUID();
  const std::string deviceId = Tool::GetUnique();
  const std::string tstamp = Tool::GetTimeStampStr();
  const std::string version = base::textValue(Tool::GetVersion());
  const auto& facts = device::Device::facts();
  return net::Fields{
      {"uid", uid},
      {"deviceId", deviceId},
      {"tstamp", tstamp},
      {"member", member},
      {"channelId", channelId},
      {"province", province},
      {"platType", "2"},
      {"version", version},
      {"city", city},
      {"wifiName", wifiName},
      {"wifiMac", wifiMac},
      {"sign", Tool::Sign(uid, deviceId, member, channelId, "2", version, tstamp)},
      {"clientId", "21"},
      {"os", "ios"},
      {"deviceType", facts.model},
      {"osVersion", facts.systemVersion},
  };
}
