#include "engine/game/MissionResult.h"
#include "mission/Mission.h"
#include "mission/data/MissionList.h"
#include "mission/StandInWeather.h"
#include "platform/Clock.h"
#include "platform/Random.h"

// Until the mission build arrives, a request loads its mission file (or the
// fallback) and always starts; a file that does not load still flies empty.
namespace {
MissionDefinition* gPreparedMission = nullptr;
}

MissionDefinition* PrepareMission(MissionRequest* request) {
  delete gPreparedMission;
  MissionListEntry* entry = request ? gMissionList.FindById(request->missionIndex) : nullptr;
  gPreparedMission = MissionDefinition::Load(entry ? entry->path.c_str()
                                                   : "lists\\missions\\pontons.txt");
  if (!gPreparedMission) {
    gPreparedMission = new MissionDefinition;
    gPreparedMission->loadTicks = GetTickCount();
  }
  return gPreparedMission;
}

int StartMission(MissionRequest request, MissionDefinition* mission) {
  if (!mission) return 0;
  SRand(mission->loadTicks);
  StartStandInWeather(request);
  return 1;
}

void SetMissionSeed(MissionDefinition* mission, uint32_t seed) {
  if (mission) mission->loadTicks = seed;
}

MissionResult BuildMissionResult() { return MissionResult{}; }
