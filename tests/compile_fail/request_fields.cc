// Uses of a request's fields, one per build: CASE_good must compile, each other case must not.

#include <optional>
#include <string>

#include "core/request.h"

// Each build defines exactly one CASE_ macro; with none defined, the #error stops the build.
net::Fields fields(const std::string& tid) {
#if defined(CASE_good)
  // Everything the bad cases get wrong, written right (a field made apart is passed as it is).
  const ServiceRequest::Field tidField{"tid", tid};
  // An OwnName made apart can still be paired with std::nullopt to give a field with no value.
  const ServiceRequest::Field::OwnName bare{"bare"};
  return ServiceRequest::form(
      {{"uid", ServiceRequest::MissingUid::Zero}, "deviceId", tidField, {bare, std::nullopt}, "tstamp"});
#elif defined(CASE_identity_with_own_value)
  // uid takes no caller value, whether a std::string here or a literal as tstamp gets next; the
  // good case passes uid only with MissingUid.
  return ServiceRequest::form({{"uid", std::string("42")}, {"tid", tid}});
#elif defined(CASE_identity_with_literal_value)
  return ServiceRequest::form({{"tstamp", "1700000000"}, {"tid", tid}});
#elif defined(CASE_identity_as_bare_name)
  // Identity names are given bare, as the good case does with "deviceId"; pairing one with
  // std::nullopt is refused.
  return ServiceRequest::form({{"deviceId", std::nullopt}, {"tid", tid}});
#elif defined(CASE_unknown_identity_name)
  // uId differs from uid only in case, and such a near-miss still must not compile.
  return ServiceRequest::form({"uId", {"tid", tid}});
#elif defined(CASE_missing_uid_on_another_identity)
  // MissingUid is accepted beside uid only.
  return ServiceRequest::form({{"deviceId", ServiceRequest::MissingUid::Zero}, {"tid", tid}});
#elif defined(CASE_name_made_at_run_time)
  // Names must be known while compiling, so a pointer into a string built at run time is refused.
  const std::string name = "t" + tid;
  return ServiceRequest::form({{name.c_str(), tid}});
#elif defined(CASE_name_changed_after_construction)
  // This case and those after it build a valid field and then assign to one of its members; every
  // such assignment must fail, so a field keeps what its construction checked.
  ServiceRequest::Field field{"tid", tid};
  field.name = "uid";  // would send uid=<tid>
  return ServiceRequest::form({field});
#elif defined(CASE_identity_changed_after_construction)
  ServiceRequest::Field field{"tid", tid};
  field.identity = ServiceRequest::Identity::uid;
  return ServiceRequest::form({field});
#elif defined(CASE_missing_uid_changed_after_construction)
  // A bare deviceId is valid, but giving it MissingUid afterwards would break the uid-only rule.
  ServiceRequest::Field field{"deviceId"};
  field.missingUid = ServiceRequest::MissingUid::Zero;
  return ServiceRequest::form({field, {"tid", tid}});
#elif defined(CASE_value_changed_after_construction)
  ServiceRequest::Field field{"tid", tid};
  field.value = "0";
  return ServiceRequest::form({field});
#elif defined(CASE_own_name_changed_after_construction)
  ServiceRequest::Field::OwnName name{"tid"};
  // The text is fixed as well, so a name checked as non-identity cannot become uid.
  name.text = "uid";
  return ServiceRequest::form({{name, tid}});
#else
#error "no case chosen"
#endif
}
