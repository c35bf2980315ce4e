/*
 * Brings the simulation up in one long sequence: keys and data file first, then meshes, textures,
 * landscape and collision, then the tables of scenery, areas and missions, and last the
 * helicopter, camera and weather. Nearly every step can end the start: it logs a line and returns
 * 0, and nothing already loaded is undone here. Only when the missing-model checks pass is the
 * first area selected and the step callback registered; the result is then 1. The language must be
 * chosen beforehand, since keys, tables and the mission list depend on it.
 */
#include <cstdio>

#include "engine/core/LoadSteps.h"
#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "engine/files/VFile.h"
#include "engine/frame/FrameMailbox.h"
#include "engine/frame/HandOverData.h"
#include "engine/frame/Recorders.h"
#include "engine/game/ConfigBlock.h"
#include "engine/input/RawInput.h"
#include "engine/language/Language.h"
#include "engine/mesh/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/sound/AudioMixer.h"
#include "engine/texture/TextDrawQueue.h"
#include "engine/texture/Texture.h"
#include "engine/window/MessageDraw.h"
#include "heli/cockpit/Cockpit.h"
#include "mission/RankRecord.h"
#include "mission/Simulation.h"
#include "mission/data/HumanModels.h"
#include "mission/data/MissionList.h"
#include "mission/data/MissionTables.h"
#include "mission/sim/FrameSize.h"
#include "mission/sim/MessageConsole.h"
#include "mission/sim/SimKeys.h"
#include "mission/sim/SimMissionLinks.h"
#include "mission/crew/CrewVoice.h"
#include "mission/procedure/ProcedureErrors.h"
#include "mission/sim/SimParts.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "world/areas/AreaServer.h"
#include "world/areas/SiteLists.h"
#include "world/collision/CollisionSystem.h"
#include "world/landscape/LandscapeHooks.h"
#include "world/poles/Poles.h"
#include "world/scenery/ObjectLists.h"
#include "world/scenery/Primitives.h"
#include "world/sky/Sky.h"
#include "world/trees/TreeManager.h"
#include "world/weather/WeatherServer.h"

namespace {
// The area the first flight starts in until the mission start picks one.
constexpr int kFirstArea = 1;

// The format must hold exactly one %d. snprintf cuts a line longer than 95 characters instead of
// overrunning the buffer.
void LogCount(const char* format, int count) {
  char line[96];
  std::snprintf(line, sizeof line, format, count);
  Log(line);
}

void SetSearchPaths() {
  SetMeshPath("models\\", 0);
  SetTexturePath("textures\\", 0);
  SetCollisionModelPath("models\\", 0);
}

// Gives back 0, InitSimulation's failure result, so a failing step can log and leave in one
// statement.
int Fail(const char* line) {
  Log(line);
  return 0;
}
}  // namespace

// The three parameters are unnamed because nothing here reads them; settings come from the config
// block instead.
int InitSimulation(WindowHandle, const char*, int) {
  ConfigBlock& config = *gSimulationServices.config();
  // Seeded from the clock, so random draws differ from one run to the next.
  SRand(GetTickCount());
  CreateMessageFonts();

  if (!CreateSimulationKeys(gLanguageIndex)) return Fail("input init failed");
  Log("input init done");

  // The data file is assigned before the first list is read. The \xB4 escape ends at the t, which
  // is no hex digit.
  if (!vassign(kDataFileName)) return Fail("couldn\xB4t find data file (\"dat\\kvl2.dat\")");
  Log("kvl2.dat datafile assigned");
  SetSearchPaths();
  // Copies texts out of gLanguage, so the language table has to be filled before this function is
  // called.
  if (!gProcedureErrors.LoadTexts()) return 0;

  // Emptied before loading, as most tables below are, so that a repeated start begins with fresh
  // lists.
  ClearResourceLists();
  if (!LoadMeshList(kMeshListFile)) return Fail("Could`nt load meshes");
  LogCount("%d models loaded", MeshCount());
  // Each listed mesh names its collision model; they are read with the list.
  LogCount("%d collision models loaded", LoadListedCollisionModels());
  if (!LoadTextureList(kTextureListFile)) return Fail("Could`nt load textures");
  LogCount("%d textures loaded", TextureCount());
  if (!LoadDetailTextureList(kDetailListFile)) return Fail("Could`nt load detailtextures");
  LogCount("%d detailtextures loaded", DetailTextureCount());
  SetTexturePath("textures\\", 0);

  if (!InitLandscapeDrawing()) return Fail("couldn\xB4t init landscape engine");
  Log("Landscape engine inited");
  if (!InitCollisionSystem()) return Fail("Could`nt init collision system");
  Log("Collision system inited");
  SetSearchPaths();

  gSky.Init();
  gSky.LoadHeavenTexture("sky");
  gSky.LoadSunTexture("sun");
  gSky.SetSunVector(0.0, 1170.0, -3000.0);
  gSky.LoadLensTextures("lens1", "lens2", "lens3", "lens4");
  gSky.SetFlags(kSkyLandscape);
  RegisterSkyHooks();

  InitTextDrawQueue();
  if (!gMessageConsole.LoadFont()) return Fail("Couln\xB4t init colsole");
  gMessageConsole.shown = config.showConsole;

  gPrimitives.Clear();
  if (!gPrimitives.Load()) return 0;
  LogCount("%d primitives loaded", gPrimitives.count);
  gTreeManager.Reset();
  if (!gTreeManager.LoadTreeTypes("lists\\trees.txt")) return Fail("couln\xB4t load trees");
  ++gLoadStepCount;
  LogCount("%d treetypes loaded", gTreeManager.typeCount());
  gPoleTypes.Reset();
  if (!gPoleTypes.Load("lists\\Poles.txt")) return Fail("unable to parse PoleTypes");
  LogCount("%d poletypes loaded", gPoleTypes.count);
  ++gLoadStepCount;
  gPolesEnabled = config.poles;
  if (!LoadInjuryAndRankTables(gLanguageIndex)) return 0;

  // A server left from an earlier start is replaced; deleting null does nothing on the first one.
  delete gAreaServer;
  gSiteLists.Clear();
  gAreaServer = new AreaServer();
  if (!gAreaServer->Load("map\\areas.txt")) return Fail("couldn\xB4t load areas");
  LogCount("%d areas loaded", gAreaServer->count);

  gHumanModels.Clear();
  if (!gHumanModels.Load("lists\\TextureSets.txt")) return Fail("Unable to int human models");
  Log("Human models loaded");
  gObjectLists.Clear();
  if (!gObjectLists.Load("lists\\ObjectLists.txt")) return Fail("unable to parse Objectlists");
  Log("Objectlists loaded");
  gMissionList.Clear();
  // The file name follows the language, so each language can have its own mission list.
  if (!gMissionList.Load(MissionListFileName(gLanguageIndex)))
    return Fail("Unable to load mission groups");
  LogCount("%d missionsgroups loaded", gMissionList.count);

  // Created before BindMissionToFlight, which joins the mission to the flight's parts.
  if (!SimCreateHelicopter()) return Fail("unable to create the helicopter");
  int width = FlightFrameWidth();
  int height = FlightFrameHeight();
  SimCreateCamera(width, height, config.show2dInstruments);
  SimInitViewCamera(7);
  if (!LoadHsvdFont()) return Fail("unable to init computer");
  BindMissionToFlight();
  ++gLoadStepCount;

  // Unlike the area server, an existing weather server is kept and only its types are loaded
  // again.
  if (!gWeatherServer) gWeatherServer = new WeatherServer();
  if (!gWeatherServer->LoadTypes("lists\\weather.txt")) return Fail("unable to load weathertypes");
  Log("weatherserver created and weathertypes loaded");
  gWeatherServer->eye = SimWeatherEye();

  // The music volume lives in the CD line; the others come from the settings.
  config.musicVolume = gAudioMixer.GetMusicVolume();
  gAudioMixer.SetSpeechVolume(config.speechVolume);
  gAudioMixer.SetEffectsVolume(config.effectsVolume);
  gTreeManager.SetTreeDetail(config.treeDetail);

  // Missing meshes are counted only now, after the lists, scenery and helicopter have been set up,
  // so the log can name them together rather than stop at the first.
  int missing = 0;
  const char* missingText = GetMissingMeshes(&missing);
  if (missing) {
    Log("Unable to load all models");
    Log(missingText);
    return 0;
  }
  // Reuses the counter, which is 0 at this point because a missing mesh has already returned.
  missingText = MissingCollisionModels(&missing);
  if (missing) {
    Log("Unable to load all collision-models");
    Log(missingText);
    return 0;
  }
  // The first flight's area, until a mission start selects its own.
  gAreaServer->SelectArea(kFirstArea);
  // A non-null result is an error text. It is logged but does not stop the start, unlike the
  // failures above.
  if (const char* error = InitTextureSlots()) Log(error);
  Log("DoneLoadingModels");
  // Registered last, so SimCallback is not installed while the objects it works on are still being
  // loaded. The size passed is that of the HandOverData record.
  if (!SetSimulationHooks(SimCallback, 30.0, sizeof(HandOverData), GameMessageHook)) return 0;
  LogHandOverDataSize();
  return 1;
}
