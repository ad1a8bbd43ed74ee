#pragma once

#include "service/service.h"

namespace service {

// The login of a returning user, "login.action": signed over deviceId + account + password
// (+ tstamp and the key). A user record's "account" names the account; the fixture's
// top-level "loginPasswords" object holds each account's password text. The answer carries
// the user's identifier as "id" and the payout accounts "alipay" and "qq" the record has;
// a refusal carries only "errMsg". Fixture values of the wrong type count as missing.
void installLoginEndpoints(Service& service);

}  // namespace service
