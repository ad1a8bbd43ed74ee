#include "core/request.h"

#include <utility>

#include "core/my_md5.h"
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
  joined += signKey();
  return MyMD5::md5(joined);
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
