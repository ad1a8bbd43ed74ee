#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/json.h"
#include "platform/base/md5.h"
#include "platform/net/percent.h"
#include "platform/net/transport.h"

namespace service {

inline constexpr const char* kDefaultSignKey = "5A3C9E1F7B2D4086AC1E";
inline constexpr const char* kJsonContentType = "application/json; charset=utf-8";

// Lower-case hexadecimal MD5 of the bytes of a text.
using base::md5Hex;

// Decodes a form body ("a=1&b=%20x&bare") into fields, in wire order; a pair
// without "=" is a field without a value. Malformed escapes stay as they are.
net::Fields decodeForm(const std::string& body);
// Decodes percent escapes ("+" stays a plus sign).
using net::percentDecode;

// One request as it reached the server.
struct HttpRequest {
  std::string method = "POST";
  std::string path;  // "/openapp.action", "/dl/Text.strings"
  std::string query;
  std::string contentType;
  std::string body;
};

// What the server answers: a status, a content type and a body.
struct Answer {
  int status = 200;
  std::string contentType = kJsonContentType;
  std::string body;

  static Answer json(const base::Json& value, int status = 200);
  static Answer raw(int status, std::string contentType, std::string body);
};

// A request as recorded by the server, with the outcome of the sign check.
struct RecordedRequest {
  std::string method;
  std::string path;      // "/openapp.action"
  std::string endpoint;  // "openapp.action"; for a static file the path without "/dl/"
  std::string body;      // exactly as it came
  net::Fields fields;    // decoded, in wire order
  bool signChecked = false;
  bool signValid = true;  // also true for endpoints that are not signed

  bool has(const std::string& name) const;
  // The value of a field; the empty string when it is missing or bare.
  std::string field(const std::string& name) const;
};

// One token of a sign order: a field's value, or a literal text ("2" for platType).
struct SignToken {
  std::string text;
  bool literal = false;
};
// A field order of one endpoint's signature; tstamp and the key end every order.
using SignOrder = std::vector<SignToken>;

// The service's server, without any transport: endpoint handlers over state
// loaded from a JSON fixture, a sign check driven by a table, a record of
// every request, and static files under "/dl/".
class Service {
 public:
  using Handler = std::function<Answer(Service&, const RecordedRequest&)>;

  // A service over the given fixture (an object; see demo.json for the schema).
  // `staticRoot` is the folder that "/dl/..." serves from (empty: none).
  explicit Service(base::Json fixture = base::Json::object(), std::filesystem::path staticRoot = {});

  // Loads a fixture file; answers null with `error` saying why when the file is
  // missing, unreadable, not JSON or not of the expected shape. Static files
  // come from the folder "dl" next to the fixture.
  static std::unique_ptr<Service> load(const std::filesystem::path& file, std::string* error);

  // The address the service is reached at ("http://127.0.0.1:8080"); the banner list
  // answers relative image addresses of the fixture ("dl/banner1.png") under it. Set by
  // the HTTP front once it has bound its port; empty leaves them as they are.
  void setBaseUrl(std::string url) { baseUrl_ = std::move(url); }
  const std::string& baseUrl() const { return baseUrl_; }
  // An address of the fixture made absolute under baseUrl() (absolute ones stay).
  std::string absoluteUrl(const std::string& address) const;

  // The signing constant (never logged). Defaults to the fixture's "signKey", else kDefaultSignKey.
  void setSignKey(std::string key) { signKey_ = std::move(key); }
  // The signature the server expects for a field set of `endpoint` (empty when not signed).
  std::optional<std::string> expectedSign(const std::string& endpoint, const net::Fields& fields) const;
  // The signature of values in order, followed by the key.
  std::string signValues(const std::vector<std::string>& values) const;

  // Records a request and checks its sign; changes no other state.
  RecordedRequest record(const HttpRequest& request);
  // Answers a recorded request (handlers may change state).
  Answer respond(const RecordedRequest& request);
  // record + respond.
  Answer handle(const HttpRequest& request);

  // Extension points: an endpoint's handler and its sign orders (the first
  // order whose fields are all present is checked).
  void setHandler(const std::string& endpoint, Handler handler);
  // A page: answers GET "<endpoint>" (HTML). A signed page's sign is checked from its query.
  void setPageHandler(const std::string& endpoint, Handler handler);
  void addSignOrder(const std::string& endpoint, SignOrder order);

  const std::vector<RecordedRequest>& requests() const { return requests_; }
  std::vector<RecordedRequest> requestsTo(const std::string& endpoint) const;
  void clearRequests() { requests_.clear(); }

  // State.
  base::Json& state() { return state_; }
  const base::Json& state() const { return state_; }
  // The user record with this uid / device, or null.
  base::Json* userByUid(const std::string& uid);
  base::Json* userByDevice(const std::string& deviceId);

  // A static file under the static root; absent for unsafe or unknown paths.
  std::optional<Answer> staticFile(const std::string& relativePath) const;
  static bool isSafeRelativePath(const std::string& relativePath);

 private:
  void installDefaults();
  const SignOrder* orderFor(const std::string& endpoint, const net::Fields& fields) const;

  base::Json state_;
  std::filesystem::path staticRoot_;
  std::string signKey_;
  std::string baseUrl_;
  std::map<std::string, Handler> handlers_;
  std::map<std::string, Handler> pageHandlers_;
  std::map<std::string, std::vector<SignOrder>> signOrders_;
  std::vector<RecordedRequest> requests_;
};

// Checks the shape of a fixture; answers an empty text when it is usable.
std::string validateFixture(const base::Json& fixture);

}  // namespace service
