#pragma once

#include <span>

#include "core/base_model.h"

// A banner of the home screen or a favourite ad.
class ADModel : public RecordModel<ADModel> {
 public:
  base::Value adType, advId, idNum, status, taskIn, taskOut;
  base::Value answer, img, options, question, title, endTime, startTime, url, hasReward, pageLink;

  // The 16 properties in declaration order, then the key "stype" that fills nothing; advId
  // has no key and is never filled.
  static std::span<const Property> properties();

  std::string titleText() const { return textOf(title); }
  std::string imgText() const { return textOf(img); }
  std::string pageLinkText() const { return textOf(pageLink); }
  std::int64_t idNumValue() const { return integerOf(idNum); }
};
