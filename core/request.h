#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/base/json.h"
#include "platform/net/http_client.h"
#include "platform/net/transport.h"

// The one way the client talks to its service: a form POST to "<serviceBaseUrl>/<endpoint>",
// answered with JSON, signed with the MD5 of chosen field values + the signing constant.
//
//   net::Fields fields{{"uid", uid}, {"deviceId", deviceId}, {"tstamp", tstamp}};
//   fields.push_back({"sign", ServiceRequest::sign({uid, deviceId, tstamp})});
//   auto handle = ServiceRequest::post("checkstatus.action", fields, onAnswer, onFailure);
//
// Keep the handle to be able to cancel (dropping it cancels), or ServiceRequest::send() when
// the sender owns nothing and the request must run to its end.
class ServiceRequest {
 public:
  // The signing constant (setting "signKey"). Never log, show, send or store it.
  static std::string signKey();
  // Lower-case hex MD5 of the values concatenated without separators, then the signing
  // constant. The caller passes the values in the endpoint's order, ending with tstamp.
  static std::string sign(std::initializer_list<std::string_view> values);

  // Absolute URL of an endpoint or page at the root of the service's server.
  static std::string url(std::string_view endpoint);

  // Posts the fields (in build order; the wire form sorts them) to the endpoint.
  static net::Handle post(std::string_view endpoint, const net::Fields& fields, net::JsonSuccess ok, net::Failure fail);
  // The same, kept alive by the transport until its handler has run.
  static void send(std::string_view endpoint, const net::Fields& fields, net::JsonSuccess ok, net::Failure fail);

  // The "errMsg" rule: true when the answer carries an "errMsg" that is not empty
  // (absent, null, "" and "(null)" are empty; "0" and " " are errors).
  static bool hasErrMsg(const base::Json& answer);
  // The text to show for it ("" when there is none).
  static std::string errMsg(const base::Json& answer);
};
