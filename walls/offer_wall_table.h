#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// The sixteen ad networks whose offer walls the task detail screen opens.
enum class OfferWallNetwork {
  Adwo,
  DianJoy,
  DianRu,
  Domob,
  Yijifen,
  GuoMob,
  Limei,
  Miidi,
  MobiSage,
  Mopan,
  Qumi,
  Waps,
  YouMi,
  ZhiMeng,
  CoolAd,
  Jupeng,
};

// One task identifier that the task list sends to the task detail screen, and the network whose
// wall that screen's button "应用列表" opens for it. No network (idNum 10): the screen shows the
// task, and its button puts the progress HUD up with nothing to take it down but the back button.
struct OfferWallTask {
  std::int64_t idNum;
  std::optional<OfferWallNetwork> network;
  const char* name;  // the network's name, "" when there is none
};

// The one list of offer-wall task identifiers: the task list asks it which taps open the task
// detail screen, the detail screen asks it which wall a task's button opens.
//
//   if (OfferWallTable::opensTaskDetail(record->idNumValue())) { ... push the detail screen ... }
//   switch (*OfferWallTable::networkFor(idNum)) { case OfferWallNetwork::Adwo: ... }
class OfferWallTable {
 public:
  OfferWallTable() = delete;

  // Every identifier, in the order the detail screen tests them (10 last).
  static const std::vector<OfferWallTask>& tasks();
  // The entry of `idNum`, or null when the identifier is no offer-wall task.
  static const OfferWallTask* find(std::int64_t idNum);
  // Whether a tap on a task of this identifier opens the task detail screen.
  static bool opensTaskDetail(std::int64_t idNum) { return find(idNum) != nullptr; }
  // The network whose wall the detail screen opens for `idNum`; none for 10 and for every
  // identifier outside the table.
  static std::optional<OfferWallNetwork> networkFor(std::int64_t idNum);
};
