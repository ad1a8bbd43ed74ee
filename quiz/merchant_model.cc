/*
 * Supplies the model's property table: each of the four values is filled from the key of its own
 * name, and address and url carry a text bound.
 */
#include "quiz/merchant_model.h"

std::span<const MerchantModel::Property> MerchantModel::properties() {
  using P = Property;
  static constexpr P table[] = {
      {"title", "title", &MerchantModel::title, P::Text},
      {"address", "address", &MerchantModel::address, P::Text, TextBound::kDescription},
      {"mobile", "mobile", &MerchantModel::mobile, P::Text},
      {"url", "url", &MerchantModel::url, P::Text, TextBound::kAddress},
  };
  return table;
}
