#pragma once
#include <cstdint>

#include "engine/game/MissionResult.h"
#include "mission/RankRecord.h"

// The part of a campaign pilot's save block the skeleton reads.
struct PilotSaveBlock {
  uint8_t timeLimit = 1;
  int32_t physicsModel = 1;
  uint8_t crashes = 1;
  double realism = 1.0;      // 0.5 .. 1.0
  uint8_t replayOption = 0;  // campaign missions may be replayed
};

// The current campaign pilot.
class Pilot {
 public:
  Pilot();
  void LogMission(MissionResult result, int trainingMission);
  // 1, or 0 when the save file cannot be written.
  int Save();
  // A mission index of the pilot's rank.
  int PickNextMission();

  PilotSaveBlock save;
  RankRecord rank;
};
