#pragma once

#include <optional>
#include <span>
#include <string>

#include "core/base_model.h"

// The sponsor of a quiz question, filled from the "merchant" object of the question answer.
// Values are kept exactly as they came (absent, null, or whatever type the service sent).
class MerchantModel : public RecordModel<MerchantModel> {
 public:
  base::Value title, address, mobile, url;

  // The four properties, each filled from the key of its own name.
  static std::span<const Property> properties();

  // A property only when it is a string (what the popup shows); absent otherwise.
  static std::optional<std::string> shownText(const base::Value& v) { return base::stringValue(v); }
};
