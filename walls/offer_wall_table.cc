/*
 * Keeps one static table that maps each offer-wall task identifier to its network and name. find
 * scans it in order, and networkFor and opensTaskDetail are built on find, so whether a task opens
 * and which wall it opens come from the same list.
 */
#include "walls/offer_wall_table.h"

const std::vector<OfferWallTask>& OfferWallTable::tasks() {
  using N = OfferWallNetwork;
  // The table is built once, on the first call. Identifiers must stay unique, because find returns
  // the first match.
  static const std::vector<OfferWallTask> table = {
      {15, N::Adwo, "Adwo"},         {32, N::DianJoy, "DianJoy"}, {17, N::DianRu, "DianRu"}, {11, N::Domob, "Domob"},
      {45, N::Yijifen, "Yijifen"},   {35, N::GuoMob, "GuoMob"},   {68, N::Limei, "Limei"},   {18, N::Miidi, "Miidi"},
      {16, N::MobiSage, "MobiSage"}, {47, N::Mopan, "Mopan"},     {34, N::Qumi, "Qumi"},     {13, N::Waps, "Waps"},
      {12, N::YouMi, "YouMi"},       {46, N::ZhiMeng, "ZhiMeng"}, {60, N::CoolAd, "CoolAd"}, {56, N::Jupeng, "Jupeng"},
      {10, std::nullopt, ""},
  };
  return table;
}

const OfferWallTask* OfferWallTable::find(std::int64_t idNum) {
  for (const auto& task : tasks()) {
    if (task.idNum == idNum) return &task;
  }
  return nullptr;
}

std::optional<OfferWallNetwork> OfferWallTable::networkFor(std::int64_t idNum) {
  const OfferWallTask* task = find(idNum);
  // An unknown identifier and identifier 10, whose entry holds no network, both come back empty.
  return task ? task->network : std::nullopt;
}
