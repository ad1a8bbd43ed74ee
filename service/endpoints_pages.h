#pragma once

#include "service/service.h"

namespace service {

// The service's web pages opened in the client's web view (records, help, about, promotion):
// GET "<page>.action" with the user in the query, answered with a small HTML page. Signed
// pages check their sign like the JSON endpoints do.
void installPageEndpoints(Service& service);

}  // namespace service
