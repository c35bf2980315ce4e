#include "mission/MissionResult.h"

// Until missions exist a finished flight yields an empty result.
MissionResult BuildMissionResult() { return MissionResult{}; }
