#pragma once
#include <cstdint>

// The choices of one mission: seven 32-bit integers, in this order on disk.
struct MissionRequest {
  int32_t weather = 0;        // 0..5; out of range means random
  int32_t timeOfDay = 2;      // 0..3; out of range means random
  int32_t missionIndex = 0;   // out of range means random
  int32_t timeLimit = 1;      // flag
  int32_t startPosition = 0;
  int32_t physicsMode = 1;
  int32_t crashes = 1;        // flag
};
