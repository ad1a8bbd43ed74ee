#include "core/request.h"

#include <stdexcept>
#include <utility>

#include "core/my_md5.h"
#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/base/settings.h"

std::string ServiceRequest::signKey() {
  auto key = base::Settings::get("signKey");
  if (!key || key->empty()) {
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

ServiceRequest::Field::Field(const char* identityName) : name(identityName) {
  if (name == "uid") {
    value = Tool::GetUID();
  } else if (name == "deviceId") {
    value = Tool::GetUnique();
  } else if (name == "tstamp") {
    value = Tool::GetTimeStampStr();
  } else if (name == "platType") {
    value = "2";
  } else if (name == "version") {
    value = base::textValue(Tool::GetVersion());
  } else {
    throw std::logic_error("not an identity field of a request: " + name);
  }
}

net::Fields ServiceRequest::form(std::initializer_list<Field> fields) {
  net::Fields out;
  out.reserve(fields.size() + 1);
  for (const auto& f : fields) out.push_back({f.name, f.value});
  return out;
}

net::Fields ServiceRequest::form(std::initializer_list<Field> fields, std::initializer_list<std::string_view> signOrder) {
  if (signOrder.size() == 0 || *(signOrder.end() - 1) != "tstamp")
    throw std::logic_error("a sign order ends with tstamp");
  std::string joined;
  for (auto name : signOrder) {
    const Field* found = nullptr;
    for (const auto& f : fields) {
      if (f.name == name) found = &f;
    }
    if (!found) throw std::logic_error("the sign order names a field the request lacks: " + std::string(name));
    joined += found->value.value_or(std::string());
  }
  net::Fields out = form(fields);
  out.push_back({"sign", signJoined(std::move(joined))});
  return out;
}

std::string ServiceRequest::pageUrl(std::string_view page, const net::Fields& fields) {
  std::string out = url(page);
  char separator = '?';
  for (const auto& f : fields) {
    out += separator;
    out += f.name;
    out += '=';
    out += f.value.value_or(std::string());
    separator = '&';
  }
  return out;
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
  return !base::isEmptyValue(base::valueAt(answer, "errMsg"));
}

std::string ServiceRequest::errMsg(const base::Json& answer) {
  auto v = base::valueAt(answer, "errMsg");
  return base::isEmptyValue(v) ? std::string() : base::textValue(v);
}
