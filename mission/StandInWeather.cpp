#include "mission/StandInWeather.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/game/ConfigBlock.h"
#include "mission/Simulation.h"
#include "platform/Random.h"
#include "world/sky/Sky.h"
#include "world/weather/WeatherServer.h"

namespace {
const char* const kTimesOfDay[4] = {"Morning ", "Day ", "Evening ", "Night "};
const char* const kWeatherKinds[6] = {"Clear", "OverCast", "Fog", "Rain", "Thunder", "Storm"};
const double kHours[4] = {8.0, 13.0, 18.5, 23.0};

Vec3 gEye{};
Vec3 gEyeVelocity{};
Angles gEyeAngles{};
bool gEyeKnown = false;
}  // namespace

int InitStandInWeather() {
  gSky.Init();
  gSky.LoadHeavenTexture("sky");
  gSky.LoadSunTexture("sun");
  gSky.SetSunVector(0, 1170, -3000);
  gSky.LoadLensTextures("lens1", "lens2", "lens3", "lens4");
  gSky.SetFlags(kSkyLandscape);
  RegisterSkyHooks();
  if (!gWeatherServer) gWeatherServer = new WeatherServer();
  if (!gWeatherServer->LoadTypes("lists\\weather.txt")) {
    Log("unable to load weathertypes");
    return 0;
  }
  Log("weatherserver created and weathertypes loaded");
  gWeatherServer->eye = {&gEye, &gEyeVelocity, &gEyeAngles};
  return 1;
}

void StartStandInWeather(const MissionRequest& request) {
  if (!gWeatherServer) return;
  int time = request.timeOfDay >= 0 && request.timeOfDay < 4 ? request.timeOfDay : Rand() % 4;
  int kind = request.weather >= 0 && request.weather < 6 ? request.weather : Rand() % 6;
  char name[32];
  std::snprintf(name, sizeof name, "%s%s", kTimesOfDay[time], kWeatherKinds[kind]);
  if (!gWeatherServer->SetWeather(name)) gWeatherServer->SetWeather("day clear");
  gWeatherServer->SetTimeOfDay(kHours[time]);
  gEyeKnown = false;
}

void RecordStandInWeather(const Vec3& eye, const Angles& look) {
  if (!gWeatherServer) return;
  // Per second, as the rain's lead expects.
  gEyeVelocity = gEyeKnown ? Vec3{30.0 * (eye.x - gEye.x), 30.0 * (eye.y - gEye.y),
                                   30.0 * (eye.z - gEye.z)}
                            : kZeroVector;
  gEye = eye;
  gEyeAngles = look;
  gEyeKnown = true;
  const ConfigBlock& config = *gSimulationServices.config();
  gWeatherServer->lensFlareSwitch = config.lensFlare;
  gWeatherServer->Update(1.0 / 30.0);
  gWeatherServer->Apply();
  gSky.SetTerrainFactor(config.terrainFactor);
  gSky.SetTerrainDetail(config.terrainDetail);
  gSky.Publish();
}

double StandInFlightHeight(double t) {
  return 30.0 + 135.0 * (1.0 - std::cos(0.03 * t));
}
