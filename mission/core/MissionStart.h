#pragma once
#include <cstdint>

#include "engine/game/MissionRequest.h"
#include "engine/math/MathLib.h"

struct MissionDefinition;

// What the mission start drew for the flight: the wind the flight model was
// given (knots, degrees it comes from) and the hour of the day (22 to 29 at
// night: the weather server takes it as drawn).
struct MissionWind {
  double speed, gust, direction;
};
extern MissionWind gMissionWind;
extern double gMissionHour;
extern char gTimeOfDayText[100];
extern char gWeatherText[100];
extern MissionDefinition* gMissionDefinition;

// The start's hooks into the helicopter, the cameras and the flight axes;
// the simulation binds them (the defaults place the mission's stand-in
// helicopter and do nothing else).
struct MissionStartHooks {
  void (*resetCameras)();
  void (*resetCabin)();
  void (*placeHelicopter)(int32_t physicsMode, int32_t crashes, int32_t startKind, double x,
                          double z, double height, double fuelPercent, const Vec3& velocity,
                          const Angles& angles);
  void (*setFlightAxes)();
};
extern MissionStartHooks gMissionStartHooks;
MissionStartHooks DefaultMissionStartHooks();

// Expands the %-keywords of the definition's text for this flight and, once
// per definition, appends the estimated time.
void BuildBriefingText(MissionDefinition* definition, int hour);
