#include "platform/base/json.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace base {

Value valueAt(const Json& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(std::string(key));
  if (it == object.end()) return std::nullopt;
  return *it;
}

Value valueAt(const Value& object, std::string_view key) {
  if (!object) return std::nullopt;
  return valueAt(*object, key);
}

bool isEmptyValue(const Json& v) {
  if (v.is_null()) return true;
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    return s.empty() || s == "(null)";
  }
  return false;
}

bool isEmptyValue(const Value& v) { return !v || isEmptyValue(*v); }

std::int64_t readInteger(std::string_view text) {
  const std::string s(text);  // strtoll needs a terminated text
  const long long n = std::strtoll(s.c_str(), nullptr, 10);
  return static_cast<std::int64_t>(n);  // strtoll saturates at LLONG_MIN/MAX
}

std::int64_t integerValue(const Json& v) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned()) {
      const auto u = v.get<std::uint64_t>();
      return u > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(u);
    }
    return v.get<std::int64_t>();
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::isnan(d)) return 0;
    if (d >= 9.2233720368547758e18) return INT64_MAX;
    if (d <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<std::int64_t>(d);
  }
  if (v.is_string()) return readInteger(v.get_ref<const std::string&>());
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  return 0;
}

std::int64_t integerValue(const Value& v) { return v ? integerValue(*v) : 0; }

std::string textValue(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "";
  if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
      return std::to_string(static_cast<long long>(d));
    }
    return v.dump();
  }
  return v.dump();
}

std::string textValue(const Value& v) { return v ? textValue(*v) : std::string(); }

std::optional<std::string> stringValue(const Value& v) {
  if (v && v->is_string()) return v->get<std::string>();
  return std::nullopt;
}

std::string describe(const Value& v) {
  if (!v) return "(null)";
  return v->dump(-1, ' ', false, Json::error_handler_t::replace);
}

Value parseJson(std::string_view text, std::string* error) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

}  // namespace base
