/*
 * Serves the client's HTTP endpoints without a transport. handle() first records a request: it
 * decodes the form fields and checks the sign against a per-endpoint table of field orders.
 * respond() then routes the request to a static file under "/dl/", a GET page handler or a POST
 * JSON handler. All handlers read and change one shared JSON state built from a fixture, chiefly
 * the "users" array that openApp grows. installDefaults registers the home-screen endpoints here
 * and hands every other area to its own install function, while validateFixture and Service::load
 * check a fixture's shape before it becomes that state.
 */
#include "service/service.h"

#include "service/endpoints_exchange.h"
#include "service/endpoints_favfeed.h"
#include "service/endpoints_login.h"
#include "service/endpoints_pages.h"
#include "service/endpoints_quiz.h"
#include "service/endpoints_redpacket.h"
#include "service/endpoints_tasklist.h"
#include "service/endpoints_taskscreens.h"
#include "service/fixture_util.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace service {

namespace {

// Gives the text after the last slash, or the whole path when there is none; "/a/openapp.action"
// gives "openapp.action", and a trailing slash gives the empty string.
std::string lastSegment(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The type is chosen by the extension alone, compared case-sensitively, so "A.PNG" falls through
// to application/octet-stream.
std::string contentTypeFor(const std::filesystem::path& file) {
  const std::string ext = file.extension().string();
  if (ext == ".strings" || ext == ".txt") return "text/plain; charset=utf-8";
  if (ext == ".json") return kJsonContentType;
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".gif") return "image/gif";
  if (ext == ".html") return "text/html; charset=utf-8";
  return "application/octet-stream";
}

// The field of that name, or null when there is none.
const net::Field* findField(const net::Fields& fields, const std::string& name) {
  // With duplicate names the first in wire order wins, so "a=1&a=2" reads as 1.
  for (const auto& f : fields)
    if (f.name == name) return &f;
  return nullptr;
}

// The value of a field; the empty string when it is missing or bare.
std::string fieldValue(const net::Fields& fields, const std::string& name) {
  const net::Field* f = findField(fields, name);
  // A bare field such as "flag" reads the same as a missing one here; only has() tells the two
  // apart.
  return f ? f->value.value_or("") : std::string();
}

// A missing key answers 0, so a user record made without balances still answers numbers.
std::int64_t intOf(const base::Json& user, const char* key) {
  auto it = user.find(key);
  return it != user.end() ? base::integerValue(*it) : 0;
}

// --- endpoint handlers ---

// The open-app report, in any of its forms: finds the user by uid, else by
// device, else makes a new one; answers the balances and the public address.
Answer openApp(Service& s, const RecordedRequest& r) {
  base::Json& state = s.state();
  // A uid that names no user falls back to the device lookup instead of failing.
  base::Json* user = r.field("uid").empty() ? nullptr : s.userByUid(r.field("uid"));
  if (!user && !r.field("deviceId").empty()) user = s.userByDevice(r.field("deviceId"));
  if (!user) {
    // A new record needs a device, so a report with neither a known uid nor a deviceId is refused
    // with an errMsg instead of creating a user.
    if (r.field("deviceId").empty()) return Answer::json(errMsg("设备标识为空"));
    if (state.contains("users") && !state["users"].is_array() && !state["users"].is_null())
      return Answer::json(errMsg("用户列表有误"));
    // Uids count up from nextUid, else 100000, skipping any already taken; fixture users "100000"
    // and "100001" with no nextUid give the new user "100002" and leave nextUid at 100003.
    std::int64_t next = state.contains("nextUid") ? base::integerValue(state["nextUid"]) : 100000;
    while (s.userByUid(std::to_string(next))) ++next;
    state["nextUid"] = next + 1;
    state["users"].push_back(base::Json{{"uid", std::to_string(next)},
                                        {"deviceId", r.field("deviceId")},
                                        {"total", 0},
                                        {"exchange", 0},
                                        {"donation", 0},
                                        {"redbag", 0}});
    // The pointer is taken only after push_back, because the append may move the array's elements.
    user = &state["users"].back();
  }
  const base::Json& u = *user;
  base::Json answer = {{"errMsg", ""},
                       {"uid", textOf(u, "uid")},
                       {"total", intOf(u, "total")},
                       {"exchange", intOf(u, "exchange")},
                       {"donation", intOf(u, "donation")},
                       {"redbag", intOf(u, "redbag")},
                       {"ip", state.contains("ip") && state["ip"].is_string() ? state["ip"].get<std::string>()
                                                                              : std::string("127.0.0.1")}};
  // Contact fields are copied only when the user has them; the state's qqgroup fills in only for a
  // user without one.
  for (const char* key : {"account", "alipay", "qq", "qqgroup"}) {
    if (u.contains(key)) answer[key] = u[key];
  }
  if (!answer.contains("qqgroup") && state.contains("qqgroup")) answer["qqgroup"] = state["qqgroup"];
  return Answer::json(answer);
}

// The home carousel's banner list: a JSON array of the fixture's "banners" (no "errMsg"),
// relative image and page addresses made absolute under the service's address.
Answer adList(Service& s, const RecordedRequest& /*r*/) {
  base::Json list = base::Json::array();
  const base::Json& state = s.state();
  if (state.contains("banners") && state["banners"].is_array()) {
    // Each banner is taken by value, so absolute addresses change only the answer, never the
    // stored state; entries that are not objects are dropped.
    for (base::Json banner : state["banners"]) {
      if (!banner.is_object()) continue;
      for (const char* key : {"img", "pageLink"}) {
        if (banner.contains(key) && banner[key].is_string())
          banner[key] = s.absoluteUrl(banner[key].get<std::string>());
      }
      list.push_back(std::move(banner));
    }
  }
  return Answer::json(list);
}

// The version check: the newest client version and where to get it, for a known user.
Answer checkVersion(Service& s, const RecordedRequest& r) {
  // An empty or unknown uid is refused before any version is looked at.
  if (!s.userByUid(r.field("uid"))) return Answer::json(errMsg("用户不存在"));
  const base::Json& state = s.state();
  // Defaults apply key by key, so a fixture "version" object holding only a dlurl still answers
  // the default version text.
  base::Json answer = {{"errMsg", ""}, {"version", "1.211"}, {"dlurl", ""}};
  if (state.contains("version")) {
    for (const char* key : {"version", "dlurl"}) {
      if (state["version"].contains(key)) answer[key] = state["version"][key];
    }
  }
  return Answer::json(answer);
}

// The task-status check: the user's pending status message, if any.
Answer checkStatus(Service& s, const RecordedRequest& r) {
  const base::Json* user = s.userByUid(r.field("uid"));
  if (!user) return Answer::json(errMsg("用户不存在"));
  return Answer::json(base::Json{{"errMsg", ""}, {"message", textOf(*user, "statusMessage")}});
}

// The notification tips of a user (unsigned).
Answer finishTips(Service& s, const RecordedRequest& r) {
  const base::Json* user = s.userByUid(r.field("uid"));
  base::Json messages = base::Json::array();
  // Unlike the other handlers, an unknown uid is not an error here; it answers an empty messages
  // array.
  if (user && user->contains("tips")) messages = (*user)["tips"];
  return Answer::json(base::Json{{"errMsg", ""}, {"messages", messages}});
}

}  // namespace

net::Fields decodeForm(const std::string& body) {
  net::Fields fields;
  std::size_t start = 0;
  // The loop runs while start <= size so that the piece after the last '&' is still read; empty
  // pieces from "a=1&&b=2" or a trailing '&' are skipped.
  while (start <= body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    const std::string pair = body.substr(start, end - start);
    if (!pair.empty()) {
      const auto eq = pair.find('=');
      // Only the first '=' splits, so "a=b=c" gives the name "a" and the value "b=c".
      if (eq == std::string::npos) {
        fields.push_back({percentDecode(pair), std::nullopt});
      } else {
        fields.push_back({percentDecode(pair.substr(0, eq)), percentDecode(pair.substr(eq + 1))});
      }
    }
    start = end + 1;
  }
  return fields;
}

// The body is always labelled as JSON, whatever the status.
Answer Answer::json(const base::Json& value, int status) { return Answer{status, kJsonContentType, value.dump()}; }

Answer Answer::raw(int status, std::string contentType, std::string body) {
  return Answer{status, std::move(contentType), std::move(body)};
}

bool RecordedRequest::has(const std::string& name) const { return findField(fields, name) != nullptr; }

std::string RecordedRequest::field(const std::string& name) const { return fieldValue(fields, name); }

// Stops at the first problem and names its place; a second user with "total": "5" answers
// users[1]."total" is not an integer. Keys not listed here are not checked.
std::string validateFixture(const base::Json& fixture) {
  if (!fixture.is_object()) return "the fixture is not a JSON object";
  for (const char* key : {"signKey", "ip", "qqgroup"}) {
    if (fixture.contains(key) && !fixture[key].is_string()) return std::string("\"") + key + "\" is not a string";
  }
  if (fixture.contains("nextUid") && !fixture["nextUid"].is_number_integer()) return "\"nextUid\" is not an integer";
  if (fixture.contains("banners")) {
    if (!fixture["banners"].is_array()) return "\"banners\" is not an array";
    std::size_t b = 0;
    for (const auto& banner : fixture["banners"]) {
      const std::string where = "banners[" + std::to_string(b++) + "]";
      if (!banner.is_object()) return where + " is not an object";
      for (const char* key : {"img", "title", "pageLink"}) {
        if (banner.contains(key) && !banner[key].is_string()) return where + ".\"" + key + "\" is not a string";
      }
    }
  }
  if (fixture.contains("version")) {
    if (!fixture["version"].is_object()) return "\"version\" is not an object";
    for (const char* key : {"version", "dlurl"}) {
      if (fixture["version"].contains(key) && !fixture["version"][key].is_string()) {
        return std::string("\"version\".\"") + key + "\" is not a string";
      }
    }
  }
  // Without "users" the fixture is usable; the constructor then supplies an empty array.
  if (!fixture.contains("users")) return {};
  if (!fixture["users"].is_array()) return "\"users\" is not an array";
  std::size_t i = 0;
  for (const auto& user : fixture["users"]) {
    const std::string where = "users[" + std::to_string(i++) + "]";
    if (!user.is_object()) return where + " is not an object";
    if (!user.contains("uid") || !user["uid"].is_string() || user["uid"].get<std::string>().empty()) {
      return where + " has no \"uid\" text";
    }
    for (const char* key : {"deviceId", "account", "alipay", "qq", "qqgroup", "statusMessage"}) {
      if (user.contains(key) && !user[key].is_string()) return where + ".\"" + key + "\" is not a string";
    }
    for (const char* key : {"total", "exchange", "donation", "redbag"}) {
      if (user.contains(key) && !user[key].is_number_integer()) return where + ".\"" + key + "\" is not an integer";
    }
    if (user.contains("tips")) {
      if (!user["tips"].is_array()) return where + ".\"tips\" is not an array";
      for (const auto& tip : user["tips"])
        if (!tip.is_string()) return where + ".\"tips\" holds a non-text";
    }
  }
  return {};
}

Service::Service(base::Json fixture, std::filesystem::path staticRoot)
    : state_(std::move(fixture)), staticRoot_(std::move(staticRoot)) {
  // A non-object fixture becomes an empty object and a missing or non-array "users" becomes an
  // empty array, so handlers may iterate state["users"] without checks.
  if (!state_.is_object()) state_ = base::Json::object();
  if (!state_.contains("users") || !state_["users"].is_array()) state_["users"] = base::Json::array();
  // The fixture's key is read once here; changing state["signKey"] later does not affect signing,
  // and only setSignKey does.
  signKey_ = state_.contains("signKey") && state_["signKey"].is_string() ? state_["signKey"].get<std::string>()
                                                                         : std::string(kDefaultSignKey);
  installDefaults();
}

std::unique_ptr<Service> Service::load(const std::filesystem::path& file, std::string* error) {
  // Each failure prefixes the file path to the reason and answers null; a null error pointer just
  // drops the reason.
  auto fail = [&](std::string why) -> std::unique_ptr<Service> {
    if (error) *error = file.string() + ": " + why;
    return nullptr;
  };
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return fail("no such fixture file");
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("cannot read the fixture file");
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) return fail("cannot read the fixture file");
  std::string parseError;
  base::Value fixture = base::parseJson(text.str(), &parseError);
  if (!fixture) return fail("invalid JSON: " + parseError);
  if (std::string why = validateFixture(*fixture); !why.empty()) return fail(why);
  // Static files come from the "dl" folder beside the fixture, matching the "/dl/" paths that
  // respond() sends to staticFile.
  return std::make_unique<Service>(std::move(*fixture), file.parent_path() / "dl");
}

void Service::installDefaults() {
  // Sign orders: the field values in the order each endpoint signs them; tstamp
  // and the key follow. An endpoint with several forms lists the most specific first.
  addSignOrder("openapp.action", {F("uid"), F("deviceId"), F("member"), F("channelId"), L("2"), F("version")});
  // This form is added after the six-token one, so orderFor tries the longer form first; a report
  // without channelId matches neither form and is checked against this one.
  addSignOrder("openapp.action", {F("uid"), F("deviceId"), F("member"), F("channelId")});
  addSignOrder("checkstatus.action", {F("uid"), F("deviceId"), F("tid"), L("2")});
  addSignOrder("adlist.action", {F("uid"), F("deviceId")});
  addSignOrder("checkversion.action", {F("uid"), F("deviceId"), L("2")});

  setHandler("openapp.action", openApp);
  setHandler("checkstatus.action", checkStatus);
  setHandler("finishtips.action", finishTips);
  setHandler("adlist.action", adList);
  setHandler("checkversion.action", checkVersion);

  // The rest of the service, one area per file.
  installPageEndpoints(*this);
  installLoginEndpoints(*this);
  installExchangeEndpoints(*this);
  installFavfeedEndpoints(*this);
  installQuizEndpoints(*this);
  installTasklistEndpoints(*this);
  installRedpacketEndpoints(*this);
  installTaskscreensEndpoints(*this);
}

// Setting a handler again replaces the earlier one, whereas sign orders accumulate per endpoint in
// call order.
void Service::setHandler(const std::string& endpoint, Handler handler) { handlers_[endpoint] = std::move(handler); }

void Service::setPageHandler(const std::string& endpoint, Handler handler) {
  pageHandlers_[endpoint] = std::move(handler);
}

void Service::addSignOrder(const std::string& endpoint, SignOrder order) {
  signOrders_[endpoint].push_back(std::move(order));
}

const SignOrder* Service::orderFor(const std::string& endpoint, const net::Fields& fields) const {
  auto it = signOrders_.find(endpoint);
  if (it == signOrders_.end()) return nullptr;
  // Orders are tried in the order they were added. Literal tokens always count as present, so only
  // field tokens decide, and a bare field counts as present.
  for (const SignOrder& order : it->second) {
    bool all = true;
    for (const SignToken& t : order) all = all && (t.literal || findField(fields, t.text));
    if (all) return &order;
  }
  // No form matches completely: check against the shortest, which then fails.
  return &it->second.back();
}

std::string Service::signValues(const std::vector<std::string>& values) const {
  std::string text;
  for (const auto& v : values) text += v;
  // The values are joined with no separator and the key is appended before hashing; uid "7" and
  // tstamp "9" hash "79" followed by the key.
  return md5Hex(text + signKey_);
}

std::optional<std::string> Service::expectedSign(const std::string& endpoint, const net::Fields& fields) const {
  const SignOrder* order = orderFor(endpoint, fields);
  // An endpoint with no sign order answers nullopt, which leaves record()'s signChecked false and
  // signValid true.
  if (!order) return std::nullopt;
  std::vector<std::string> values;
  // Bare or missing fields give an empty text, and tstamp is appended even when absent, so a
  // request without one is signed over an empty stamp.
  for (const SignToken& t : *order) values.push_back(t.literal ? t.text : fieldValue(fields, t.text));
  values.push_back(fieldValue(fields, "tstamp"));
  return signValues(values);
}

RecordedRequest Service::record(const HttpRequest& request) {
  RecordedRequest r;
  r.method = request.method;
  r.path = request.path;
  r.body = request.body;
  // A "/dl/" path keeps everything after the prefix, subfolders included, so "/dl/img/a.png" gives
  // "img/a.png"; other paths keep only their last segment.
  if (request.path.rfind("/dl/", 0) == 0) {
    r.endpoint = request.path.substr(4);
  } else {
    r.endpoint = lastSegment(request.path);
  }
  // GET reads fields from the query and every other method reads them from the body.
  r.fields = decodeForm(request.method == "GET" ? request.query : request.body);
  // JSON endpoints are signed in the form; signed pages in the query.
  if (request.method == "POST" || request.method == "GET") {
    if (auto expected = expectedSign(r.endpoint, r.fields)) {
      r.signChecked = true;
      // A missing sign fails the check even though an expected value exists.
      r.signValid = r.has("sign") && r.field("sign") == *expected;
    }
  }
  // The request is logged before any handler runs, so it stays recorded even when respond() later
  // refuses it.
  requests_.push_back(r);
  return r;
}

Answer Service::respond(const RecordedRequest& r) {
  // Static files are served before any sign or handler lookup; a non-GET to "/dl/..." falls
  // through to the POST path instead.
  if (r.method == "GET" && r.path.rfind("/dl/", 0) == 0) {
    if (auto file = staticFile(r.endpoint)) return *file;
    return Answer::raw(404, "text/plain; charset=utf-8", "not found");
  }
  if (r.method == "GET") {
    auto page = pageHandlers_.find(r.endpoint);
    if (page == pageHandlers_.end()) {
      // A GET to a JSON-only endpoint answers 405 rather than 404.
      if (handlers_.count(r.endpoint)) return Answer::raw(405, "text/plain; charset=utf-8", "method not allowed");
      return Answer::raw(404, "text/plain; charset=utf-8", "not found");
    }
    if (r.signChecked && !r.signValid) return Answer::raw(403, "text/plain; charset=utf-8", "签名错误");
    return page->second(*this, r);
  }
  if (r.method != "POST") return Answer::raw(405, "text/plain; charset=utf-8", "method not allowed");
  auto it = handlers_.find(r.endpoint);
  // The sign is judged before the endpoint lookup, and it answers status 200 with an errMsg, while
  // an unknown endpoint with no failed sign answers 404.
  if (r.signChecked && !r.signValid) return Answer::json(errMsg("签名错误"));
  if (it == handlers_.end()) return Answer::json(errMsg("unknown endpoint " + r.endpoint), 404);
  return it->second(*this, r);
}

std::string Service::absoluteUrl(const std::string& address) const {
  if (baseUrl_.empty() || address.find("://") != std::string::npos) return address;
  std::string base = baseUrl_;
  while (!base.empty() && base.back() == '/') base.pop_back();
  std::size_t start = 0;
  while (start < address.size() && address[start] == '/') ++start;
  return base + "/" + address.substr(start);
}

Answer Service::handle(const HttpRequest& request) { return respond(record(request)); }

// Answers copies, in recording order.
std::vector<RecordedRequest> Service::requestsTo(const std::string& endpoint) const {
  std::vector<RecordedRequest> out;
  for (const auto& r : requests_)
    if (r.endpoint == endpoint) out.push_back(r);
  return out;
}

base::Json* Service::userByUid(const std::string& uid) {
  if (uid.empty()) return nullptr;
  // Users are scanned in order, so with duplicate uids the first record wins; entries that are not
  // objects are skipped.
  for (auto& u : state_["users"])
    if (u.is_object() && textOf(u, "uid") == uid) return &u;
  return nullptr;
}

base::Json* Service::userByDevice(const std::string& deviceId) {
  if (deviceId.empty()) return nullptr;
  for (auto& u : state_["users"])
    if (u.is_object() && textOf(u, "deviceId") == deviceId) return &u;
  return nullptr;
}

bool Service::isSafeRelativePath(const std::string& rel) {
  // Rejects absolute paths, backslashes and NUL bytes; the loop below then rejects any empty, "."
  // or ".." segment, so "a//b" and "a/" fail while "img/a.png" passes.
  if (rel.empty() || rel.front() == '/' || rel.find('\\') != std::string::npos || rel.find('\0') != std::string::npos) {
    return false;
  }
  std::size_t start = 0;
  while (start <= rel.size()) {
    std::size_t end = rel.find('/', start);
    if (end == std::string::npos) end = rel.size();
    const std::string seg = rel.substr(start, end - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    start = end + 1;
  }
  return true;
}

std::optional<Answer> Service::staticFile(const std::string& rel) const {
  if (staticRoot_.empty() || !isSafeRelativePath(rel)) return std::nullopt;
  namespace fs = std::filesystem;
  std::error_code ec;
  // weakly_canonical resolves links in the parts that exist, so the prefix comparison below sees
  // where a link really leads.
  const fs::path root = fs::weakly_canonical(staticRoot_, ec);
  if (ec) return std::nullopt;
  const fs::path file = fs::weakly_canonical(root / rel, ec);
  if (ec || !fs::is_regular_file(file, ec)) return std::nullopt;
  // A link inside the folder must not lead out of it.
  const auto [rootEnd, _] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  if (rootEnd != root.end()) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  if (!in || in.bad()) return std::nullopt;
  // The content type comes from the resolved file's name, so a link is typed by its target's
  // extension.
  return Answer::raw(200, contentTypeFor(file), contents.str());
}

}  // namespace service
