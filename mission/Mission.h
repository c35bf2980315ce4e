#pragma once
#include <cstdint>

#include "engine/game/MissionRequest.h"
#include "mission/data/MissionDefinition.h"

// Loads the mission a request names; null with a log line on failure.
MissionDefinition* PrepareMission(MissionRequest* request);
// Sets the mission up from the request; 1 on success, 0 when it could not be
// placed (the caller retries with another seed).
int StartMission(MissionRequest request, MissionDefinition* mission);
void SetMissionSeed(MissionDefinition* mission, uint32_t seed);
