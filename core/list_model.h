#pragma once

#include <span>

#include "core/base_model.h"

// One task as the service lists it.
class ListModel : public RecordModel<ListModel> {
 public:
  base::Value title, payCon, memo, icoImg, detailsUrl, summary, packageName;
  base::Value idNum, status, taskType, sort, recommend;
  base::Value priceOut5, priceOut4, priceOut3, priceOut2, priceOut1;
  base::Value priceIn5, priceIn4, priceIn3, priceIn2, priceIn1;
  base::Value isSteps, difficulty, deviceIdType, appByte;

  // The 26 properties in declaration order: name, JSON key ("id" fills idNum), member, and
  // whether it is a text or a number. The task cache names its columns after the properties.
  static std::span<const Property> properties();

  std::string titleText() const { return textOf(title); }
  std::int64_t idNumValue() const { return integerOf(idNum); }
  std::int64_t taskTypeValue() const { return integerOf(taskType); }
  std::int64_t statusValue() const { return integerOf(status); }
  // Sum of priceOut1..priceOut5 read as 64-bit integers, saturating (the register task's
  // reward). The task cell shows a sum of its own: the 32-bit readings, wrapping in 32 bits.
  std::int64_t priceOutSum() const;
};
