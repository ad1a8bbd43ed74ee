#pragma once

#include "service/service.h"

namespace service {

// The exchange and gift endpoints of the stand-in server:
//   exchange.action  signs uid + deviceId + payType + payAccount + amount + password. payType
//                    "1" buys `amount` Q coins, "2" pays `amount` yuan to an Alipay account;
//                    each costs 100000 points of the user's "exchange" balance. The password is
//                    the login password of the user's account (fixture "loginPasswords").
//                    Answers {"errMsg": "", "exchange": new balance, "donation": balance},
//                    records the order in the state's "exchanges" list and keeps the payout
//                    account as the user's "qq" or "alipay".
//   donation.action  signs uid + deviceId + "2" + toUid + money + password. Gives money x 10000
//                    points of the giver's "exchange" balance (its "donation" balance shrinks by
//                    as much, not below 0) to the user `toUid` ("exchange" and "total" grow);
//                    answers {"errMsg": ""} and records the gift in the state's "donations".
//   goahead.action   the page "兑换必看": HTML of the fixture's "goaheadPage" text (a default
//                    when none), every character escaped for HTML.
// Refusals answer {"errMsg": reason}. Fixture values of the wrong type read as absent; they
// never stop the server.
void installExchangeEndpoints(Service& service);

// The page body of goahead.action for the service's current state.
std::string goaheadPage(const Service& service);

}  // namespace service
