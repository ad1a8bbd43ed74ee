#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/json.h"
#include "platform/base/strings_file.h"
#include "platform/net/transport.h"

// An identifier-like value of an answer (the user identifier "uid" or "id", the account name
// "account", the address "ip") as the client stores it. One reading for every answer that
// carries such a value, so that nothing but a text is ever stored, shown or signed:
//   - absent or JSON null: Absent (the caller removes or keeps the stored value, as its answer says);
//   - a text: Text, unchanged (the empty text and "(null)" included);
//   - a whole number: Text, its decimal digits;
//   - anything else (an object, a list, true/false, a fraction), and a text longer than
//     kMaxBytes: Refused, logged; nothing is stored and the stored value stays.
struct IdentifierText {
  enum class Kind { Absent, Text, Refused };
  // The longest text kept: far above any real identifier, account name or address, far below
  // what would swell the stored preferences and every request that carries the value.
  static constexpr std::size_t kMaxBytes = 1024;
  Kind kind = Kind::Absent;
  std::string text;  // the text to store, for Kind::Text

  // `logTag` and `key` name the answer and the value in the log line of a refusal.
  static IdentifierText read(const base::Value& value, std::string_view logTag, std::string_view key);
  bool isText() const { return kind == Kind::Text; }
  bool isAbsent() const { return kind == Kind::Absent; }
  bool isRefused() const { return kind == Kind::Refused; }
  // The value to store: the text, or none (for Absent; a Refused value is not to be stored).
  base::Value value() const;

  // Reads an open-app answer's "uid" and stores it when it is an identifier text (absent, null
  // and refused values leave the stored one). A refusal is logged under "OPENAPP_URL".
  static void storeUID(const base::Value& value);
  // Reads its "account" or "ip" and stores it: a text is stored, absent or null removes the
  // stored value, a refused value leaves it.
  static void storeAccount(const base::Value& value);
  static void storeIP(const base::Value& value);
};

// The open-app report ("openapp.action") that the home screen and the exchange screen send:
// the bundle's UserProperty.strings and the report's fields.
class OpenAppReport {
 public:
  // The bundle's UserProperty.strings, read afresh for every report; a missing or unreadable
  // file reads as an empty one.
  static base::StringsTable userProperties();
  // The entry under `key`, or `fallback` where there is none or it is empty.
  static std::string propertyOr(const base::StringsTable& table, const std::string& key, const std::string& fallback);

  // The report's fields, signed: member and channel from "UID" (default "0") and "CID"
  // (default "10000"); province and city, both empty unless both are stored; the Wi-Fi name
  // and address, each empty when there is none. The client percent-escapes these free texts
  // as text in a URL (UTF-8; what a URL may hold, "&", "=", "+" among it, stays), then the
  // form encoding escapes them once more, so the service reads them escaped once.
  static net::Fields fields();

  // The short report's answer (Tool::RequestFirstUID): logged, then a "uid" that is not empty
  // is stored, "ip" stored (an absent or null one removes the stored address), then "exchange"
  // and "total" as integers. No "errMsg" test. An answer that is not a dictionary stores nothing.
  static void storeShortAnswer(const base::Json& answer);
};
