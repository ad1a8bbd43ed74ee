#include "quiz/merchant_model.h"

std::optional<BaseModel::KeyTable> MerchantModel::mapAttributes() const {
  return KeyTable{{"title", "title"}, {"address", "address"}, {"mobile", "mobile"}, {"url", "url"}};
}

const BaseModel::Setters<MerchantModel>& MerchantModel::setters() {
  static const Setters<MerchantModel> table{{"title", &MerchantModel::title},
                                            {"address", &MerchantModel::address},
                                            {"mobile", &MerchantModel::mobile},
                                            {"url", &MerchantModel::url}};
  return table;
}
