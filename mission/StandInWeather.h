#pragma once
#include "engine/game/MissionRequest.h"

// The flight's part of a mission start until the mission core builds it:
// the request's "<time of day> <weather>" (random when out of range, "day
// clear" when no such weather exists) at the time of day's hour, the flight
// settings, the helicopter on the ground at the current area's drop-off
// site, the chase view and the flight axes from the control settings.
void StartStandInWeather(const MissionRequest& request);
