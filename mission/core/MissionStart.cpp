#include "mission/core/MissionStart.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/game/ConfigBlock.h"
#include "engine/language/Language.h"
#include "engine/sound/AudioMixer.h"
#include "heli/flight/FlightModel.h"
#include "mission/Mission.h"
#include "mission/core/MissionState.h"
#include "mission/data/MissionDefinition.h"
#include "mission/data/MissionList.h"
#include "mission/sim/FlightFlags.h"
#include "mission/sim/MessageConsole.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "world/areas/Area.h"
#include "world/areas/AreaServer.h"
#include "world/areas/SiteLists.h"
#include "world/objects/ObjectGrid.h"
#include "world/poles/Poles.h"
#include "world/sky/Sky.h"
#include "world/weather/WeatherServer.h"

// Speed and gust are in knots, direction in degrees.
MissionWind gMissionWind = {0.0, 0.0, 0.0};
double gMissionHour = 12.0;
char gTimeOfDayText[100] = "";
char gWeatherText[100] = "";
MissionDefinition* gMissionDefinition = nullptr;

MissionStartHooks DefaultMissionStartHooks() {
  MissionStartHooks h{};
  h.resetCameras = [] {};
  h.resetCabin = [] {};
  h.placeHelicopter = [](int32_t, int32_t, int32_t, double x, double z, double height, double,
                         const Vec3&, const Angles& angles) {
    // Another kind of helicopter is left where it is. Height counts upwards while the world's y
    // axis points down, hence the minus sign.
    if (auto* s = dynamic_cast<StandInHelicopter*>(gMission.helicopter))
      s->Place({x, -height, z}, angles);
  };
  h.setFlightAxes = [] {};
  return h;
}
MissionStartHooks gMissionStartHooks = DefaultMissionStartHooks();

namespace {

// Owns the definition loaded last; PrepareMission deletes it when the next one has loaded.
MissionDefinition* gPreparedMission = nullptr;

struct TimeOfDayRow {
  const char* word;
  int text;
  int first, spread;
  uint8_t nightLights;
};
// The hour is first plus a draw below spread, so night runs from 22 to 29 and hours after midnight
// exceed 24. The words end in a space because the weather word is appended to them.
const TimeOfDayRow kTimesOfDay[4] = {{"Morning ", TXT_Morning, 6, 4, 0},
                                     {"Day ", TXT_Day, 10, 7, 0},
                                     {"Evening ", TXT_Evening, 17, 5, 1},
                                     {"Night ", TXT_Night, 22, 8, 1}};

struct WeatherRow {
  const char* word;
  int text;
  double a, b, c, d;
};
// a to b is the range of the wind speed, c to d that of the gust, both in knots.
const WeatherRow kWeathers[6] = {{"Clear", TXT_Clear, 1, 5, 1, 3},
                                 {"OverCast", TXT_Overcast, 3, 10, 3, 5},
                                 {"Fog", TXT_Fog, 1, 3, 1, 2},
                                 {"Rain", TXT_Rain, 3, 15, 3, 8},
                                 {"Thunder", TXT_Thunder, 5, 15, 5, 25},
                                 {"Storm", TXT_Storm, 15, 30, 10, 20}};

void LogWithName(const char* line, const char* name) {
  Log(line);
  Log(name);
}

Area* FindArea(int number) { return gAreaServer ? gAreaServer->FindArea(number) : nullptr; }

// The horizontal direction from one area's point to another's, unit length
// (zero when they coincide).
Vec3 Towards(const Vec3& from, int fromArea, const Vec3& to, int toArea) {
  Vec3 d = {to.x - from.x, 0.0, to.z - from.z};
  Area* a = FindArea(fromArea);
  Area* b = FindArea(toArea);
  // Each area has its own origin, so without the grid difference a direction across areas would be
  // wrong.
  if (a && b) {
    d.x += kAreaStep * (b->gx - a->gx);
    d.z += kAreaStep * (b->gz - a->gz);
  }
  NormalizeInPlace(&d);
  return d;
}

}  // namespace

// Choices drawn here are written back into the request, so the caller should pass the same one to
// StartMission. The returned definition stays owned here and must not be deleted by the caller.
MissionDefinition* PrepareMission(MissionRequest* request) {
  if (!request) return nullptr;
  int n = gMissionList.count;
  // A list of comments alone has no entry to draw: the fallback file flies.
  if ((request->missionIndex < 0 || request->missionIndex >= n) && n > 0)
    request->missionIndex = Rand() % n;
  MissionListEntry* entry = gMissionList.FindById(request->missionIndex);
  MissionDefinition* m =
      MissionDefinition::Load(entry ? entry->path.c_str() : "lists\\missions\\pontons.txt");
  if (!m) {
    Log("unable to load mission");
    return nullptr;
  }
  // The old definition goes once the new one has loaded, so a failed load leaves it usable. The
  // global pointer is cleared first, or it would point to freed memory.
  if (gMissionDefinition == gPreparedMission) gMissionDefinition = nullptr;
  delete gPreparedMission;
  gPreparedMission = m;
  if (entry) std::snprintf(m->title, sizeof m->title, "%s", entry->title.c_str());
  m->baseArea = 1;
  SiteList* list = gSiteLists.Find(m->siteList);
  if (!list) {
    LogWithName("Error to find sitelist in any areA!!", m->siteList);
    return nullptr;
  }
  if (request->weather < 0 || request->weather > 5) request->weather = Rand() % 6;
  if (request->timeOfDay < 0 || request->timeOfDay > 3) request->timeOfDay = Rand() % 4;
  if (m->type == kMissionFreeFlight) {
    // Free flight stays within one area, and a site from the mission's list serves as its base.
    m->siteArea = m->baseArea = m->startArea = m->freeFlightArea;
    Site* s = gSiteLists.RandomSite(m->siteList, m->freeFlightArea);
    if (!s) return nullptr;
    m->base = s->position;
  } else {
    int area = -1;
    Site* s = list->RandomSiteAnyArea(&area);
    if (!s) {
      LogWithName("Error to find site in any sitelist!!", m->siteList);
      return nullptr;
    }
    m->siteArea = area;
    Site* b = gSiteLists.RandomSite("base", m->baseArea);
    if (!b) {
      Log("couldn\xB4t find random site \"base\" in basearea!");
      return nullptr;
    }
    m->base = b->position;
    m->startArea = request->startPosition == 2 ? m->siteArea : m->baseArea;
  }
  m->baseAreaRec = FindArea(m->baseArea);
  m->startAreaRec = FindArea(m->startArea);
  m->siteAreaRec = FindArea(m->siteArea);
  return m;
}

// Returns 0 without a definition, or if picking the site or building fails; in the latter two
// cases the previous flight's state is already gone.
int StartMission(MissionRequest request, MissionDefinition* m) {
  if (!m) return 0;
  MissionCoreServices& services = gMissionCoreServices;
  FlightFlags& flags = gFlightFlags;
  flags.campaignFlight = services.campaignRunning();
  flags.pilotImmortal = services.pilotImmortal();
  flags.trainingFlight = services.trainingMission();
  flags.physicsMode = request.physicsMode;
  flags.crashes = request.crashes;
  flags.timeLimit = request.timeLimit;
  flags.missionIndex = request.missionIndex;
  flags.startPosition = request.startPosition;
  gMissionDefinition = m;
  gMessageConsole.Reset();
  SRand(m->loadTicks);
  gMissionStartHooks.resetCameras();
  if (const ConfigBlock* config = services.config()) {
    gPolesEnabled = config->poles;
    double density = config->objectDensity;
    // Values near the ends snap to them: 0.97 becomes 1 and 0.03 becomes 0.
    gObjectDensity = density >= 0.95 ? 1.0 : (density <= 0.05 ? 0.0 : density);
    gObjectDrawRange = 500.0 + 1500.0 * config->viewRange;
  }
  if (gAreaServer) {
    gAreaServer->ResetCurrent();
    gAreaServer->RebuildObjects();
  }
  gMission.Reset();
  // The world's objects were just rebuilt: nothing of the last flight may
  // still hang on the hook.
  if (gMission.hoistCable) gMission.hoistCable->AttachLoad(nullptr, 0, 0, 0.0);
  gMissionStartHooks.resetCabin();
  gProcedureErrors.Reset();

  // An out-of-range time falls back to day, and weather below to clear, with no random draw.
  int time = request.timeOfDay >= 0 && request.timeOfDay < 4 ? request.timeOfDay : 1;
  const TimeOfDayRow& t = kTimesOfDay[time];
  int hour = t.first + Rand() % t.spread;
  gMissionHour = hour;
  flags.nightLights = t.nightLights;
  std::snprintf(gTimeOfDayText, sizeof gTimeOfDayText, "%s", gLanguage.Text(t.text));
  if (gAreaServer) gAreaServer->SpawnTraffic(hour);

  int kind = request.weather >= 0 && request.weather < 6 ? request.weather : 0;
  const WeatherRow& w = kWeathers[kind];
  // One draw serves both figures, so strong wind comes with strong gusts: rain at 0.5 gives speed
  // 9 and gust 5.5.
  double draw = (Rand() % 1000) * 0.001;
  gMissionWind.speed = w.a + (w.b - w.a) * draw;
  gMissionWind.gust = w.c + (w.d - w.c) * draw;
  std::snprintf(gWeatherText, sizeof gWeatherText, "%s", gLanguage.Text(w.text));
  gMissionWind.direction = (Rand() % 1000) * 0.36;
  services.setBriefingWind(gMissionWind.speed, gMissionWind.gust, gMissionWind.direction);
  if (gWeatherServer) {
    char name[40];
    std::snprintf(name, sizeof name, "%s%s", t.word, w.word);
    if (!gWeatherServer->SetWeather(name)) gWeatherServer->SetWeather("day clear");
    gWeatherServer->SetTimeOfDay(hour);
  }
  gMission.SetStage(kStageAtSite);
  flags.startPosition = request.startPosition;
  // Comes before the start pose, which is worked out from the site's position.
  if (!m->PickSite()) return 0;

  Vec3 at = {m->base.x, 0.0, m->base.z};
  double height = 50.0;
  Vec3 velocity = kZeroVector;
  Angles angles = {-1.5707963267948966, 0.0, 0.0};
  if (request.startPosition == 2) {
    Vec3 d = Towards(m->base, m->baseArea, gMission.site, m->siteArea);
    // Starts 200 m short of the site on the line from the base. The direction has unit length, so
    // as a velocity it is a slow drift towards the site.
    at = {gMission.site.x - 200.0 * d.x, 0.0, gMission.site.z - 200.0 * d.z};
    height = 25.0;
    velocity = d;
    // Yaw 0 faces along z and a quarter turn faces along x, so the nose points at the site.
    angles.yaw = std::atan2(d.x, d.z);
  } else if (request.startPosition == 1) {
    // Starts in the air over the base, already moving at 25 towards the site.
    Vec3 d = Towards(at, m->startArea, gMission.site, m->siteArea);
    height = 40.0;
    velocity = {25.0 * d.x, 0.0, 25.0 * d.z};
    angles.yaw = std::atan2(d.x, d.z);
  }
  m->start = at;
  if (!m->Build()) return 0;
  if (gAreaServer) gAreaServer->SelectArea(m->startArea);
  gMissionStartHooks.placeHelicopter(request.physicsMode, request.crashes, request.startPosition,
                                     at.x, at.z, height, 100.0, velocity, angles);
  // The flight model takes the wind in m/s.
  FlightModel::SetWeather(gMissionWind.direction, gMissionWind.speed * 0.5144,
                          gMissionWind.gust * 0.5144, 20.0, 1013.25);
  gMission.RebinCarriedObjects();
  if (const ConfigBlock* config = services.config()) {
    if (config->lensFlare) {
      gSky.SetFlags(kSkyLensFlare);
    } else {
      gSky.ClearFlags(kSkyLensFlare);
    }
  }
  // The total against which BuildMissionResult measures the objectives achieved.
  flags.objectivesTotal = gMission.TotalObjectives();
  CrewVoice::Reset();
  gAudioMixer.Reset();
  BuildBriefingText(m, hour);
  gMissionStartHooks.setFlightAxes();
  flags.crashTimer = 0.0;
  return 1;
}

// Takes effect in the next StartMission with this definition; the same seed repeats the same
// sequence of random numbers.
void SetMissionSeed(MissionDefinition* mission, uint32_t seed) {
  if (mission) mission->loadTicks = seed;
}
