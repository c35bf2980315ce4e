/*
 * Fills the global tables for a language one after another: each is cleared, loaded and logged.
 * The first failure returns 0 and leaves the tables after it untouched.
 */
#include "mission/data/MissionTables.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/LoadSteps.h"
#include "mission/RankRecord.h"
#include "mission/data/HumanModels.h"
#include "mission/data/Injuries.h"
#include "mission/data/MissionList.h"

int LoadInjuryAndRankTables(int languageIndex) {
  char line[64];
  gInjuries.Clear();
  if (!gInjuries.Load(InjuriesFileName(languageIndex))) {
    Log("unable to load injuries");
    return 0;
  }
  std::snprintf(line, sizeof line, "%d injury types loaded", gInjuries.typeCount);
  Log(line);
  ++gLoadStepCount;
  // RankTable::Load appends, so without this a second call would keep the old language's ranks in
  // front and could reach the capacity limit.
  gRankTable.Clear();
  if (!gRankTable.Load(RanksFileName(languageIndex))) {
    Log("unable to load Ranks");
    return 0;
  }
  std::snprintf(line, sizeof line, "%d ranks loaded", gRankTable.count);
  Log(line);
  ++gLoadStepCount;
  return 1;
}

int LoadHumanModelsAndMissionList(int languageIndex) {
  gHumanModels.Clear();
  if (!gHumanModels.Load("lists\\TextureSets.txt")) {
    Log("Unable to int human models");
    return 0;
  }
  Log("Human models loaded");
  // Restarts the ids at 0 and frees the old entries.
  gMissionList.Clear();
  if (!gMissionList.Load(MissionListFileName(languageIndex))) {
    Log("Unable to load mission groups");
    return 0;
  }
  char line[64];
  std::snprintf(line, sizeof line, "%d missionsgroups loaded", gMissionList.count);
  Log(line);
  return 1;
}
