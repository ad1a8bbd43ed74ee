#pragma once

#include "service/service.h"

namespace service {

// The new user's red packet, "redenvelope.action": signed over uid + deviceId + "2" (+ tstamp
// and the key). The user record named by "uid" gets it once: the amount is added to its
// "total", its "redbag" becomes 1 (so the open-app answer stops offering the popup) and the
// answer carries the amount as "money". The fixture's top-level "redPacketMoney" is the amount
// (a whole number of points, or a text of digits); missing, wrongly typed or not above zero it
// is 5. An unknown user, or one whose "redbag" is already 1, gets only an "errMsg".
void installRedpacketEndpoints(Service& service);

}  // namespace service
