#pragma once

#include <optional>
#include <string>

#include "core/base_model.h"

// The sponsor of a quiz question, filled from the "merchant" object of the question answer.
// Values are kept exactly as they came (absent, null, or whatever type the service sent).
class MerchantModel : public BaseModel {
 public:
  base::Value title, address, mobile, url;

  std::optional<KeyTable> mapAttributes() const override;
  TUOBI_MODEL_SETTERS(MerchantModel)

  // A property only when it is a string (what the popup shows); absent otherwise.
  static std::optional<std::string> shownText(const base::Value& v) { return base::stringValue(v); }

 private:
  static const Setters<MerchantModel>& setters();
};
