#include "core/ad_model.h"

std::optional<BaseModel::KeyTable> ADModel::mapAttributes() const {
  // "stype" has no property: it fills nothing. advId has no key: it is never filled.
  return KeyTable{{"adType", "adType"},     {"idNum", "id"},
                  {"status", "status"},     {"taskIn", "taskIn"},
                  {"taskOut", "taskOut"},   {"answer", "answer"},
                  {"img", "img"},           {"options", "options"},
                  {"question", "question"}, {"title", "title"},
                  {"endTime", "endTime"},   {"startTime", "startTime"},
                  {"url", "url"},           {"hasReward", "hasReward"},
                  {"pageLink", "pageLink"}, {"stype", "stype"}};
}

const BaseModel::Setters<ADModel>& ADModel::setters() {
  static const Setters<ADModel> table{
      {"adType", &ADModel::adType},       {"advId", &ADModel::advId},   {"idNum", &ADModel::idNum},
      {"status", &ADModel::status},       {"taskIn", &ADModel::taskIn}, {"taskOut", &ADModel::taskOut},
      {"answer", &ADModel::answer},       {"img", &ADModel::img},       {"options", &ADModel::options},
      {"question", &ADModel::question},   {"title", &ADModel::title},   {"endTime", &ADModel::endTime},
      {"startTime", &ADModel::startTime}, {"url", &ADModel::url},       {"hasReward", &ADModel::hasReward},
      {"pageLink", &ADModel::pageLink}};
  return table;
}
