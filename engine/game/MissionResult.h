#pragma once
#include <cstdint>

// The record of a finished mission handed to the debriefing and the pilot's
// log. The mission issue fills in its fields; the skeleton only passes it on.
struct MissionResult {
  int32_t outcome = 0;
  int32_t score = 0;
  double missionTime = 0.0;
};

// The result of the mission just ended.
MissionResult BuildMissionResult();
