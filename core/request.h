#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/json.h"
#include "platform/net/http_client.h"
#include "platform/net/transport.h"

// The one way the client talks to its service: a form POST to "<serviceBaseUrl>/<endpoint>",
// answered with JSON, signed with the MD5 of chosen field values + the signing constant.
// A call site names its endpoint, its own fields and its sign order; the identity fields and
// the sign come from the recipe:
//
//   auto fields = ServiceRequest::form({"uid", "deviceId", {"tid", tid}, "platType", "tstamp"},
//                                      {"uid", "deviceId", "tid", "platType", "tstamp"});
//   auto handle = ServiceRequest::post("checkstatus.action", fields, onAnswer, onFailure);
//
// Keep the handle to be able to cancel (dropping it cancels), or ServiceRequest::send() when
// the sender owns nothing and the request must run to its end.
class ServiceRequest {
 public:
  // The identity fields: values the client fills in itself wherever a request or a page URL
  // carries them — uid (Tool::GetUID), deviceId (Tool::GetUnique), tstamp
  // (Tool::GetTimeStampStr), platType ("2"), version (Tool::GetVersion).
  enum class Identity { uid, deviceId, tstamp, platType, version };
  // What "uid" carries when no user identifier is stored.
  enum class MissingUid {
    Empty,  // Tool::GetUID as it answers, "" when none is stored: every request and page but one
    Zero,   // "0" when the stored one is empty by the emptiness test: the banner list
  };
  // How a URL's query carries its values.
  enum class QueryValues {
    AsTheyAre,  // unencoded: the service's pages and a web task's page
    Escaped,    // each value percent-escaped (net::kept::queryValue), so that no value can end
                // its field, add one or start a fragment: the app-download hand-off
  };

  // One field of a request, in build order: an identity field by its name alone, its value
  // taken when the form is built, or a field with its own value (absent: sent as the bare name).
  // What a field names and sends is fixed when it is made, so the checks made then hold: its
  // members (and an OwnName's text) are read-only.
  struct Field {
    // "uid", "deviceId", "tstamp", "platType" or "version"; any other name does not compile.
    consteval Field(const char* identityName) : Field(identityNamed(identityName), MissingUid::Empty) {}
    // "uid" with what it carries for a user not stored yet; any other name does not compile.
    consteval Field(const char* uidName, MissingUid missingUid) : Field(identityNamed(uidName), missingUid) {
      if (identity != Identity::uid) throw "only uid has a value for a user not stored yet";
    }
    // A field with its own value, named by a literal that is not an identity field's name
    // (an identity field's value is always the client's own; a hand-made one does not compile).
    struct OwnName {
      consteval OwnName(const char* name) : text(name) {
        for (const auto& identityName : kIdentityNames) {
          if (identityName == text) throw "an identity field takes its value from the client, not from the call";
        }
      }
      const std::string_view text;
    };
    Field(OwnName name, std::optional<std::string> value) : name(name.text), value(std::move(value)) {}

    const std::string_view name;  // a literal
    const std::optional<Identity> identity;  // none for a field with its own value
    const MissingUid missingUid = MissingUid::Empty;
    const std::optional<std::string> value;  // of a field with its own value

   private:
    // The wire names of the identity fields, in the order of Identity.
    static constexpr std::string_view kIdentityNames[5] = {"uid", "deviceId", "tstamp", "platType", "version"};
    constexpr Field(Identity identity, MissingUid missingUid)
        : name(kIdentityNames[static_cast<int>(identity)]), identity(identity), missingUid(missingUid) {}
    // Throwing here stops the compilation where the name is written.
    static consteval Identity identityNamed(std::string_view name) {
      for (int i = 0; i < 5; ++i) {
        if (kIdentityNames[i] == name) return static_cast<Identity>(i);
      }
      throw "not an identity field of a request";
    }
  };
  // The field set of one attempt: the fields in build order, identity values taken now, then
  // "sign" = MD5 of the values of the fields named by `signOrder` (platType signs as "2"; the
  // order ends with "tstamp") followed by the signing constant. A sign order that names a field
  // the form lacks, or does not end with "tstamp", is a programming error (std::logic_error).
  static net::Fields form(std::initializer_list<Field> fields, std::initializer_list<std::string_view> signOrder);
  // The same without a sign, for the few requests and pages the service takes unsigned.
  static net::Fields form(std::initializer_list<Field> fields);

  // The one URL builder: `address` with the fields as its query, in build order, the values
  // carried as `values` says: "<address>?uid=..&deviceId=..". An address that ends with "?"
  // takes the query directly.
  static std::string queryUrl(std::string address, const net::Fields& fields, QueryValues values);
  // A page of the service: its address with the fields as its query, values unencoded.
  static std::string pageUrl(std::string_view page, const net::Fields& fields);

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

 private:
  static std::string signJoined(std::string joined);
};
