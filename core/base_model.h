#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/json.h"

// Common base of the records made from the service's JSON dictionaries. A record type answers
// its key table (property name -> JSON key, in order) and its setters (property name ->
// member); setModelData fills every property of the table whose setter the record has, storing
// each value exactly as it came (absent, null, or the JSON value, whatever its type).
//
// A record type:
//   class MerchantModel : public BaseModel {
//    public:
//     base::Value name, phone;
//     std::optional<KeyTable> mapAttributes() const override { return KeyTable{{"name", "name"}, ...}; }
//     TUOBI_MODEL_SETTERS(MerchantModel)
//    private:
//     static const Setters<MerchantModel>& setters() {
//       static const Setters<MerchantModel> t{{"name", &MerchantModel::name}, {"phone", &MerchantModel::phone}};
//       return t;
//     }
//   };
//   auto m = BaseModel::initWithContent<MerchantModel>(answerValue);
class BaseModel {
 public:
  using KeyTable = std::vector<std::pair<std::string, std::string>>;

  virtual ~BaseModel() = default;

  // A new record of type M filled from `content`; content that is not a dictionary leaves
  // every property absent.
  template <typename M>
  static std::shared_ptr<M> initWithContent(const base::Value& content) {
    auto model = std::make_shared<M>();
    model->setModelData(content);
    return model;
  }

  // The key table; the base has none.
  virtual std::optional<KeyTable> mapAttributes() const { return std::nullopt; }
  // "set" + the name with its first character upper-cased ("idNum" -> "setIdNum").
  static std::string setterNameMethod(std::string_view propertyName);
  void setModelData(const base::Value& content);

  // Whether the record has the setter of that name, and calling it.
  virtual bool respondsToSetter(std::string_view setterName) const;
  virtual bool performSetter(std::string_view setterName, base::Value value);

  // Typed reads of a stored value, leaving the value as stored: its text form ("" when absent
  // or null) and its integer reading (0 when absent, null or not a number).
  static std::string textOf(const base::Value& v) { return base::textValue(v); }
  static std::int64_t integerOf(const base::Value& v) { return base::integerValue(v); }

 protected:
  // The setter table of a record type: property name -> its member.
  template <typename M>
  using Setters = std::vector<std::pair<std::string_view, base::Value M::*>>;

  // Finds the member whose setter is `setterName` in `table`; null when there is none.
  template <typename M>
  static base::Value M::*findSetter(const Setters<M>& table, std::string_view setterName) {
    for (const auto& [name, member] : table) {
      if (setterNameMethod(name) == setterName) return member;
    }
    return nullptr;
  }
};

// The standard overrides of a record type whose static `setters()` answers its Setters<Self> table.
#define TUOBI_MODEL_SETTERS(Self)                                               \
  bool respondsToSetter(std::string_view setterName) const override {           \
    return findSetter<Self>(setters(), setterName) != nullptr;                  \
  }                                                                             \
  bool performSetter(std::string_view setterName, base::Value value) override { \
    auto member = findSetter<Self>(setters(), setterName);                      \
    if (member == nullptr) return false;                                        \
    this->*member = std::move(value);                                           \
    return true;                                                                \
  }
