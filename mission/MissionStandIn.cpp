#include "engine/game/MissionResult.h"
#include "mission/Mission.h"
#include "mission/RankRecord.h"
#include "platform/Clock.h"
#include "platform/Random.h"

// The smallest missions that let the game run until the mission subsystem
// arrives: every request yields one definition that always starts.
namespace {
MissionDefinition gPreparedMission;
}

MissionDefinition* PrepareMission(MissionRequest* request) {
  gPreparedMission.randomSeed = GetTickCount();
  gPreparedMission.missionIndex = request ? request->missionIndex : 0;
  return &gPreparedMission;
}

int StartMission(MissionRequest, MissionDefinition* mission) {
  if (!mission) return 0;
  SRand(mission->randomSeed);
  return 1;
}

void SetMissionSeed(MissionDefinition* mission, uint32_t seed) {
  if (mission) mission->randomSeed = seed;
}

MissionResult BuildMissionResult() { return MissionResult{}; }

int RankRecord::PickWeather() const { return Rand() % 6; }
int RankRecord::PickTimeOfDay() const { return Rand() % 4; }
