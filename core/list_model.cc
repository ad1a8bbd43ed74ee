/*
 * Describes ListModel's properties in one static table and sums its five outgoing prices without
 * wrapping. Each table row pairs a property with its JSON key, member pointer, kind and, for some
 * texts, a TextBound. priceOutSum reads the members with integerOf and saturates on overflow.
 */
#include "core/list_model.h"

std::span<const ListModel::Property> ListModel::properties() {
  using P = Property;
  // Static constexpr storage lasts for the whole program, so the span returned never dangles. The
  // rows follow declaration order, and idNum is the only row whose key differs from its name.
  static constexpr P table[] = {
      {"title", "title", &ListModel::title, P::Text},
      {"payCon", "payCon", &ListModel::payCon, P::Text, TextBound::kDescription},
      {"memo", "memo", &ListModel::memo, P::Text, TextBound::kDescription},
      {"icoImg", "icoImg", &ListModel::icoImg, P::Text, TextBound::kAddress},
      {"detailsUrl", "detailsUrl", &ListModel::detailsUrl, P::Text, TextBound::kAddress},
      {"summary", "summary", &ListModel::summary, P::Text, TextBound::kDescription},
      {"packageName", "packageName", &ListModel::packageName, P::Text},
      {"idNum", "id", &ListModel::idNum, P::Integer},
      {"status", "status", &ListModel::status, P::Integer},
      {"taskType", "taskType", &ListModel::taskType, P::Integer},
      {"sort", "sort", &ListModel::sort, P::Integer},
      {"recommend", "recommend", &ListModel::recommend, P::Integer},
      {"priceOut5", "priceOut5", &ListModel::priceOut5, P::Integer},
      {"priceOut4", "priceOut4", &ListModel::priceOut4, P::Integer},
      {"priceOut3", "priceOut3", &ListModel::priceOut3, P::Integer},
      {"priceOut2", "priceOut2", &ListModel::priceOut2, P::Integer},
      {"priceOut1", "priceOut1", &ListModel::priceOut1, P::Integer},
      {"priceIn5", "priceIn5", &ListModel::priceIn5, P::Integer},
      {"priceIn4", "priceIn4", &ListModel::priceIn4, P::Integer},
      {"priceIn3", "priceIn3", &ListModel::priceIn3, P::Integer},
      {"priceIn2", "priceIn2", &ListModel::priceIn2, P::Integer},
      {"priceIn1", "priceIn1", &ListModel::priceIn1, P::Integer},
      {"isSteps", "isSteps", &ListModel::isSteps, P::Integer},
      {"difficulty", "difficulty", &ListModel::difficulty, P::Integer},
      {"deviceIdType", "deviceIdType", &ListModel::deviceIdType, P::Integer},
      {"appByte", "appByte", &ListModel::appByte, P::Integer},
  };
  return table;
}

std::int64_t ListModel::priceOutSum() const {
  // Each amount is a reward in points; wrap-free sum of five readings.
  std::int64_t sum = 0;
  for (const auto* v : {&priceOut1, &priceOut2, &priceOut3, &priceOut4, &priceOut5}) {
    const std::int64_t n = integerOf(*v);
    // __builtin_add_overflow reports a wrap, and the sign of the addend tells which end was
    // passed. For example, a running INT64_MAX - 1 plus 5 returns INT64_MAX at once and skips the
    // remaining readings.
    if (__builtin_add_overflow(sum, n, &sum)) return n > 0 ? INT64_MAX : INT64_MIN;
  }
  return sum;
}
