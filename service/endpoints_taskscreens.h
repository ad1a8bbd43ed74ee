#pragma once

#include "service/service.h"

namespace service {

// The task screens' endpoints, with their sign orders:
//   register.action    (uid, deviceId, account, password, member; signed over uid, deviceId,
//                       account, password): gives a registered user an account name, answers
//                       {"errMsg": "", "account": name}; the password is kept under
//                       "loginPasswords" so that the account can log in.
//   bindmobile.action  (uid, deviceId, platType, mobile; signed over uid, deviceId, "2", mobile):
//                       "sends" the code (fixture "smsCode", a text, default "123456") and
//                       answers {"errMsg": "", "success": "验证码已发送"}.
//   mobilecheck.action (... mobile, code; signed over uid, deviceId, "2", mobile, code): binds the
//                       number when the code matches the one sent to it.
//   inviter.action     (... inviter; signed over uid, deviceId, "2", inviter): records another
//                       user's uid as the inviter, once.
//   membersign.action  (uid, deviceId; signed over uid, deviceId): one sign-in per day (by the
//                       request's tstamp); answers {"errMsg": "", "signTimes": days in a row} and
//                       adds the reward (fixture "signReward", an integer, default 1000) to the
//                       user's "total" and "exchange".
// Refusals answer {"errMsg": text}. State written on the user record: "account", "mobile",
// "inviter", "signDay", "signTimes"; fixture keys of the wrong type fall back to the defaults.
void installTaskscreensEndpoints(Service& service);

}  // namespace service
