#pragma once
#include <cstdint>

#include "engine/game/MissionRequest.h"
#include "mission/data/MissionDefinition.h"

// The mission start the game-state switch calls (mission/core). The running
// mission itself, and what the simulation step calls of it and where, is
// gMission in mission/core/MissionState.h.

// Loads the mission a request names and resolves its random choices in the
// request; null with a log line on failure. The definition stays owned here
// until the next call.
MissionDefinition* PrepareMission(MissionRequest* request);
// Resets the world and builds the mission into it; 1 ready to fly, 0 when
// its site or its build failed (the caller retries with another seed).
int StartMission(MissionRequest request, MissionDefinition* mission);
void SetMissionSeed(MissionDefinition* mission, uint32_t seed);
