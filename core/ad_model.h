#pragma once

#include "core/base_model.h"

// A banner of the home screen or a favourite ad.
class ADModel : public BaseModel {
 public:
  base::Value adType, advId, idNum, status, taskIn, taskOut;
  base::Value answer, img, options, question, title, endTime, startTime, url, hasReward, pageLink;

  std::optional<KeyTable> mapAttributes() const override;
  TUOBI_MODEL_SETTERS(ADModel)

  std::string titleText() const { return textOf(title); }
  std::string imgText() const { return textOf(img); }
  std::string pageLinkText() const { return textOf(pageLink); }
  std::int64_t idNumValue() const { return integerOf(idNum); }

 private:
  static const Setters<ADModel>& setters();
};
