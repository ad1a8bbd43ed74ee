#pragma once

#include <string>

#include "platform/base/json.h"
#include "platform/base/strings_file.h"
#include "platform/net/transport.h"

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

  // What a reader of the answer stores; the screens that send the report differ in it.
  struct Reading {
    bool errMsgStops;          // a non-empty "errMsg" is logged (" errMsg: %@") and nothing is stored
    bool uidOnlyWhenNotEmpty;  // "uid" only when not empty; otherwise whenever it is not null
    bool account;              // "account"; an absent or null one removes the stored name
    bool ip;                   // "ip"; an absent or null one removes the stored address
    bool donation;             // "donation"
    bool payoutAccounts;       // "alipay" and "qq", each only when not empty
    bool qqGroup;              // "qqgroup", only when not empty
    bool redPacket;            // "redbag", as the red-packet flag
  };
  // The home screen's start-up report: every value of the answer.
  static constexpr Reading kHomeScreen{.errMsgStops = true, .uidOnlyWhenNotEmpty = false, .account = true, .ip = true,
                                       .donation = true, .payoutAccounts = true, .qqGroup = true, .redPacket = true};
  // The exchange screen's report: no address, QQ group or red-packet flag.
  static constexpr Reading kExchangeScreen{.errMsgStops = true, .uidOnlyWhenNotEmpty = false, .account = true,
                                           .ip = false, .donation = true, .payoutAccounts = true, .qqGroup = false,
                                           .redPacket = false};
  // The short report (Tool::RequestFirstUID): no "errMsg" test; uid, ip, exchange and total.
  static constexpr Reading kShortReport{.errMsgStops = false, .uidOnlyWhenNotEmpty = true, .account = false, .ip = true,
                                        .donation = false, .payoutAccounts = false, .qqGroup = false, .redPacket = false};

  enum class Outcome { Stored, ErrMsg, NotADictionary };
  // The one reader of an open-app answer: logs it, then stores what `reading` takes, in the
  // answer's order (uid, account, ip, exchange, total, donation, alipay, qq, qqgroup, redbag).
  // "exchange" and "total" are always stored, as integers (absent or null: 0). Every text goes
  // through the preference setters' rule, so a refused value leaves the stored one. An answer
  // that is not a dictionary stores nothing: storing its "missing" values would wipe the stored
  // address and balances.
  static Outcome storeAnswer(const base::Json& answer, const Reading& reading);
};
