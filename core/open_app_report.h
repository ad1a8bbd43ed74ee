#pragma once

#include <string>
#include <string_view>

#include "platform/base/strings_file.h"
#include "platform/net/transport.h"

// The open-app report ("openapp.action") that the home screen and the exchange screen send:
// the client-side escaping of its free-text fields, the bundle's UserProperty.strings and the
// report's fields.
class OpenAppReport {
 public:
  // Percent-escapes (upper-case hex) every byte at or below the space, at or above DEL, and
  // each of " \"#%<>[\\]^`{|}&=+", so the form encoding escapes the result a second time.
  static std::string escapeField(std::string_view text);

  // The bundle's UserProperty.strings, read afresh for every report; a missing or unreadable
  // file reads as an empty one.
  static base::StringsTable userProperties();
  // The entry under `key`, or `fallback` where there is none or it is empty.
  static std::string propertyOr(const base::StringsTable& table, const std::string& key, const std::string& fallback);

  // The report's fields, signed: member and channel from "UID" (default "0") and "CID"
  // (default "10000"); province and city escaped, both empty unless both are stored.
  // `wifiName` and `wifiMac` are sent as given (each caller escapes them its own way).
  static net::Fields fields(const std::string& wifiName, const std::string& wifiMac);
};
