/*
 * Fills a record by name: each key-table entry becomes a setter name, called when the record
 * responds to it.
 */
#include "core/base_model.h"

std::string BaseModel::setterNameMethod(std::string_view propertyName) {
  std::string name(propertyName);
  // Only ASCII a–z is upper-cased: "idNum" -> "setIdNum", "_x" -> "set_x".
  if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return "set" + name;
}

void BaseModel::fillProperties(const base::Json* content) {
  const auto table = mapAttributes();
  if (!table) return;
  for (const auto& [property, key] : *table) {
    const std::string setter = setterNameMethod(property);
    if (!respondsToSetter(setter)) continue;
    // Absent content still calls each setter, with an empty value.
    performSetter(setter,
                  content ? base::keptValue(base::findValue(*content, key), TextBound::kTitle, key) : base::Value());
  }
}

bool BaseModel::respondsToSetter(std::string_view /*setterName*/) const { return false; }

bool BaseModel::performSetter(std::string_view /*setterName*/, base::Value /*value*/) { return false; }
