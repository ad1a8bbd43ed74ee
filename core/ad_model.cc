/*
 * Lists ADModel's properties once; RecordModel derives from this table the key table, the setters
 * and the filling. Most properties read the JSON key of their own name, idNum reads "id", and text
 * bounds default to TextBound::kTitle.
 */
#include "core/ad_model.h"

std::span<const ADModel::Property> ADModel::properties() {
  using P = Property;
  // advId has no key, so nothing fills it; "stype" has a key but no member, so mapAttributes lists
  // it while it gets no setter and no slot.
  static constexpr P table[] = {
      {"adType", "adType", &ADModel::adType, P::Integer},
      {"advId", nullptr, &ADModel::advId, P::Integer},
      {"idNum", "id", &ADModel::idNum, P::Integer},
      {"status", "status", &ADModel::status, P::Integer},
      {"taskIn", "taskIn", &ADModel::taskIn, P::Integer},
      {"taskOut", "taskOut", &ADModel::taskOut, P::Integer},
      {"answer", "answer", &ADModel::answer, P::Text},
      {"img", "img", &ADModel::img, P::Text, TextBound::kAddress},
      {"options", "options", &ADModel::options, P::Text, TextBound::kDescription},
      {"question", "question", &ADModel::question, P::Text, TextBound::kDescription},
      {"title", "title", &ADModel::title, P::Text},
      {"endTime", "endTime", &ADModel::endTime, P::Text},
      {"startTime", "startTime", &ADModel::startTime, P::Text},
      {"url", "url", &ADModel::url, P::Text, TextBound::kAddress},
      {"hasReward", "hasReward", &ADModel::hasReward, P::Text},
      {"pageLink", "pageLink", &ADModel::pageLink, P::Text, TextBound::kAddress},
      {"stype", "stype", nullptr, P::Integer},
  };
  return table;
}
