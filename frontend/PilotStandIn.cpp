#include "frontend/Pilot.h"

// Campaign pilots arrive with the front end; until then a pilot keeps nothing.
Pilot::Pilot() = default;
void Pilot::LogMission(MissionResult, int) {}
int Pilot::Save() { return 1; }
int Pilot::PickNextMission() { return 0; }
