// Uses of a request's fields, one per build: CASE_good must compile, each other case must not.

#include <optional>
#include <string>

#include "core/request.h"

net::Fields fields(const std::string& tid) {
#if defined(CASE_good)
  // Everything the bad cases get wrong, written right.
  return ServiceRequest::form(
      {{"uid", ServiceRequest::MissingUid::Zero}, "deviceId", {"tid", tid}, {"bare", std::nullopt}, "tstamp"});
#elif defined(CASE_identity_with_own_value)
  return ServiceRequest::form({{"uid", std::string("42")}, {"tid", tid}});
#elif defined(CASE_identity_with_literal_value)
  return ServiceRequest::form({{"tstamp", "1700000000"}, {"tid", tid}});
#elif defined(CASE_identity_as_bare_name)
  return ServiceRequest::form({{"deviceId", std::nullopt}, {"tid", tid}});
#elif defined(CASE_unknown_identity_name)
  return ServiceRequest::form({"uId", {"tid", tid}});
#elif defined(CASE_missing_uid_on_another_identity)
  return ServiceRequest::form({{"deviceId", ServiceRequest::MissingUid::Zero}, {"tid", tid}});
#elif defined(CASE_name_made_at_run_time)
  const std::string name = "t" + tid;
  return ServiceRequest::form({{name.c_str(), tid}});
#else
#error "no case chosen"
#endif
}
