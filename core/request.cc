/*
 * Builds, signs and sends service requests. form() turns Field entries into name/value pairs,
 * filling identity fields from stored state. The signing form() joins the named values in the
 * given order, appends signKey and adds their MD5 as a "sign" field. url() joins the configured
 * base with an endpoint, queryUrl() and pageUrl() write fields into a query string, and
 * post()/send() hand a form to the transport.
 */
#include "core/request.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "core/base_model.h"
#include "core/my_md5.h"
#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/base/settings.h"
#include "platform/net/percent.h"

std::string ServiceRequest::signKey() {
  auto key = base::Settings::get("signKey");
  if (!key || key->empty()) {
    // The missing key is logged only once per process, but every call still returns an empty key,
    // so the digest covers the values alone.
    static bool reported = false;
    if (!reported) base::log("setting signKey is missing: requests go out with signatures the service rejects");
    reported = true;
    return {};
  }
  return *key;
}

std::string ServiceRequest::sign(std::initializer_list<std::string_view> values) {
  std::string joined;
  for (auto v : values) joined.append(v);
  return signJoined(std::move(joined));
}

std::string ServiceRequest::signJoined(std::string joined) {
  joined += signKey();
  return MyMD5::md5(joined);
}

namespace {

std::string identityValue(ServiceRequest::Identity identity, ServiceRequest::MissingUid missingUid) {
  using Identity = ServiceRequest::Identity;
  switch (identity) {
    case Identity::uid: {
      std::string uid = Tool::GetUID();
      // MissingUid::Zero turns an empty stored uid into "0"; in any other case an empty uid is
      // sent as it is.
      if (missingUid == ServiceRequest::MissingUid::Zero && base::isEmptyValue(base::Json(uid))) return "0";
      return uid;
    }
    case Identity::deviceId:
      return Tool::GetUnique();
    case Identity::tstamp:
      return Tool::GetTimeStampStr();
    case Identity::platType:
      return "2";
    case Identity::version:
      return base::textValue(Tool::GetVersion());
  }
  return {};
}

}  // namespace

net::Fields ServiceRequest::form(std::initializer_list<Field> fields) {
  net::Fields out;
  // One spare slot for the "sign" field that the signing form() appends.
  out.reserve(fields.size() + 1);
  for (const auto& f : fields) {
    out.push_back({std::string(f.name), f.identity ? identityValue(*f.identity, f.missingUid) : f.value});
  }
  return out;
}

net::Fields ServiceRequest::form(std::initializer_list<Field> fields, std::initializer_list<std::string_view> signOrder) {
  // The order is checked before any field is built. For example, order {uid, tstamp} with uid "7"
  // and tstamp "123" signs the MD5 of "7123" followed by the key.
  if (signOrder.size() == 0 || *(signOrder.end() - 1) != "tstamp")
    throw std::logic_error("a sign order ends with tstamp");
  net::Fields out = form(fields);
  std::string joined;
  for (auto name : signOrder) {
    auto found = std::find_if(out.begin(), out.end(), [name](const net::Field& f) { return f.name == name; });
    if (found == out.end())
      throw std::logic_error("the sign order names a field the request lacks: " + std::string(name));
    // A field without a value adds nothing to the joined text.
    joined += found->value.value_or(std::string());
  }
  out.push_back({"sign", signJoined(std::move(joined))});
  return out;
}

std::string ServiceRequest::queryUrl(std::string address, const net::Fields& fields, QueryValues values) {
  std::string out = std::move(address);
  // An address that already ends in '?' gets no second one. Otherwise '?' comes before the first
  // field and '&' before each later one.
  const bool queryOpen = !out.empty() && out.back() == '?';
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) {
      out += '&';
    } else if (!queryOpen) {
      out += '?';
    }
    const auto& [name, value] = fields[i];
    // A field without a value is written as "name=" with nothing after it.
    const std::string_view text = value ? std::string_view(*value) : std::string_view();
    out += name;
    out += '=';
    if (values == QueryValues::Escaped) {
      out += net::percentEncode(text, net::kept::queryValue);
    } else {
      out += text;
    }
  }
  return out;
}

std::string ServiceRequest::pageUrl(std::string_view page, const net::Fields& fields) {
  return queryUrl(url(page), fields, QueryValues::AsTheyAre);
}

std::string ServiceRequest::url(std::string_view endpoint) {
  std::string base = base::Settings::get("serviceBaseUrl", "");
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/" + std::string(endpoint);
}

net::Handle ServiceRequest::post(std::string_view endpoint, const net::Fields& fields, net::JsonSuccess ok,
                                 net::Failure fail) {
  return net::postForm(url(endpoint), fields, std::move(ok), std::move(fail));
}

void ServiceRequest::send(std::string_view endpoint, const net::Fields& fields, net::JsonSuccess ok,
                          net::Failure fail) {
  net::detach(post(endpoint, fields, std::move(ok), std::move(fail)));
}

bool ServiceRequest::hasErrMsg(const base::Json& answer) {
  return !base::isEmptyValue(base::findValue(answer, "errMsg"));
}

std::string ServiceRequest::errMsg(const base::Json& answer) {
  const base::Json* v = base::findValue(answer, "errMsg");
  return base::isEmptyValue(v) ? std::string() : base::keptText(v, TextBound::kDescription, "errMsg");
}
