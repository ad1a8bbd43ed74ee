#include "core/list_model.h"

std::optional<BaseModel::KeyTable> ListModel::mapAttributes() const {
  return KeyTable{{"title", "title"},
                  {"payCon", "payCon"},
                  {"memo", "memo"},
                  {"icoImg", "icoImg"},
                  {"detailsUrl", "detailsUrl"},
                  {"summary", "summary"},
                  {"packageName", "packageName"},
                  {"idNum", "id"},
                  {"status", "status"},
                  {"taskType", "taskType"},
                  {"sort", "sort"},
                  {"recommend", "recommend"},
                  {"priceOut5", "priceOut5"},
                  {"priceOut4", "priceOut4"},
                  {"priceOut3", "priceOut3"},
                  {"priceOut2", "priceOut2"},
                  {"priceOut1", "priceOut1"},
                  {"priceIn5", "priceIn5"},
                  {"priceIn4", "priceIn4"},
                  {"priceIn3", "priceIn3"},
                  {"priceIn2", "priceIn2"},
                  {"priceIn1", "priceIn1"},
                  {"isSteps", "isSteps"},
                  {"difficulty", "difficulty"},
                  {"deviceIdType", "deviceIdType"},
                  {"appByte", "appByte"}};
}

const BaseModel::Setters<ListModel>& ListModel::setters() {
  static const Setters<ListModel> table{{"title", &ListModel::title},
                                        {"payCon", &ListModel::payCon},
                                        {"memo", &ListModel::memo},
                                        {"icoImg", &ListModel::icoImg},
                                        {"detailsUrl", &ListModel::detailsUrl},
                                        {"summary", &ListModel::summary},
                                        {"packageName", &ListModel::packageName},
                                        {"idNum", &ListModel::idNum},
                                        {"status", &ListModel::status},
                                        {"taskType", &ListModel::taskType},
                                        {"sort", &ListModel::sort},
                                        {"recommend", &ListModel::recommend},
                                        {"priceOut5", &ListModel::priceOut5},
                                        {"priceOut4", &ListModel::priceOut4},
                                        {"priceOut3", &ListModel::priceOut3},
                                        {"priceOut2", &ListModel::priceOut2},
                                        {"priceOut1", &ListModel::priceOut1},
                                        {"priceIn5", &ListModel::priceIn5},
                                        {"priceIn4", &ListModel::priceIn4},
                                        {"priceIn3", &ListModel::priceIn3},
                                        {"priceIn2", &ListModel::priceIn2},
                                        {"priceIn1", &ListModel::priceIn1},
                                        {"isSteps", &ListModel::isSteps},
                                        {"difficulty", &ListModel::difficulty},
                                        {"deviceIdType", &ListModel::deviceIdType},
                                        {"appByte", &ListModel::appByte}};
  return table;
}

std::int64_t ListModel::priceOutSum() const {
  // Each amount is a reward in points; wrap-free sum of five readings.
  std::int64_t sum = 0;
  for (const auto* v : {&priceOut1, &priceOut2, &priceOut3, &priceOut4, &priceOut5}) {
    const std::int64_t n = integerOf(*v);
    if (__builtin_add_overflow(sum, n, &sum)) return n > 0 ? INT64_MAX : INT64_MIN;
  }
  return sum;
}
