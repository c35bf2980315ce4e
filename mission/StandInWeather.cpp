/*
 * Prepares a flight from a mission request: weather, sound, messages, flight flags, the
 * helicopter's place, the view and the controls. The time of day is chosen once and then decides
 * the weather name, the hour and the night lights together. The settings block is read without a
 * null test, so gSimulationServices must be bound and return a block before the call.
 */
#include "mission/StandInWeather.h"

#include <cstdio>

#include "engine/game/ConfigBlock.h"
#include "engine/sound/AudioMixer.h"
#include "heli/flight/FlightAxes.h"
#include "mission/Simulation.h"
#include "mission/sim/CrewStandIns.h"
#include "mission/sim/FlightFlags.h"
#include "mission/sim/MessageConsole.h"
#include "mission/sim/SimKeys.h"
#include "mission/sim/SimParts.h"
#include "platform/Random.h"
#include "world/areas/AreaServer.h"
#include "world/areas/SiteLists.h"
#include "world/sky/Sky.h"
#include "world/weather/WeatherServer.h"

namespace {
// The trailing spaces join the two parts: "Evening " and "Fog" make "Evening Fog". The index also
// selects the hour in kHours.
const char* const kTimesOfDay[4] = {"Morning ", "Day ", "Evening ", "Night "};
const char* const kWeatherKinds[6] = {"Clear", "OverCast", "Fog", "Rain", "Thunder", "Storm"};
const double kHours[4] = {8.0, 13.0, 18.5, 23.0};
constexpr int kStartArea = 1;
constexpr int kChaseView = 1;
}  // namespace

void StartStandInWeather(const MissionRequest& request) {
  const ConfigBlock& config = *gSimulationServices.config();
  // Drawn outside the weather server's test because the night lights need it even without a
  // server.
  int time = request.timeOfDay >= 0 && request.timeOfDay < 4 ? request.timeOfDay : Rand() % 4;
  if (gWeatherServer) {
    int kind = request.weather >= 0 && request.weather < 6 ? request.weather : Rand() % 6;
    char name[32];
    std::snprintf(name, sizeof name, "%s%s", kTimesOfDay[time], kWeatherKinds[kind]);
    // A false result means the name was not accepted, and the fixed weather takes its place.
    if (!gWeatherServer->SetWeather(name)) gWeatherServer->SetWeather("day clear");
    gWeatherServer->SetTimeOfDay(kHours[time]);
  }
  if (config.lensFlare) gSky.SetFlags(kSkyLensFlare);
  else gSky.ClearFlags(kSkyLensFlare);
  gAudioMixer.Reset();
  gMessageConsole.Reset();
  StandInMission::Start();

  FlightFlags& f = gFlightFlags;
  f.physicsMode = request.physicsMode;
  f.crashes = request.crashes;
  f.startPosition = request.startPosition;
  f.missionIndex = request.missionIndex;
  f.timeLimit = request.timeLimit;
  // Indices 2 and 3, evening and night, switch the lights on.
  f.nightLights = time >= 2 ? 1 : 0;
  f.crashTimer = 0.0;

  if (gAreaServer && gAreaServer->FindArea(kStartArea)) gAreaServer->SelectArea(kStartArea);
  // Used when the area has no drop-off site to offer.
  double x = 12032.0, z = 12544.0;
  if (Site* site = gSiteLists.RandomSite("dropoffsite", kStartArea)) {
    x = site->position.x;
    z = site->position.z;
  }
  SimPlaceHelicopter(request.physicsMode, request.crashes, 0, x, z, 0.0, 100.0, kZeroVector,
                     Angles{0.0, 0.0, 0.0});
  SimInitViewCamera(kChaseView);
  SimResetCamera();
  BindFlightAxes(gCrewKeys,
                 FlightAxisFromSettings(0, config.axisSource[0], config.axisInvert[0],
                                        request.physicsMode),
                 FlightAxisFromSettings(1, config.axisSource[1], config.axisInvert[1],
                                        request.physicsMode),
                 FlightAxisFromSettings(2, config.axisSource[2], config.axisInvert[2],
                                        request.physicsMode),
                 FlightAxisFromSettings(3, config.axisSource[3], config.axisInvert[3],
                                        request.physicsMode));
}
