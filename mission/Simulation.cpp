/*
 * Loads the game data, runs the flight step and draws its result. InitSimulation reads the
 * resources in order of dependence, selects the first area and installs SimCallback;
 * InitRenderSide opens the sound and installs RenderCallback. Each simulation step advances
 * objects and areas, then takes a free frame slot, records the scene into its HandOverData packet
 * and publishes it. RenderCallback draws from such a packet, so what it shows of the scene must be
 * recorded there. Area changes have to come before the slot is taken.
 */
#include "mission/Simulation.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "engine/files/VFile.h"
#include "engine/frame/FrameMailbox.h"
#include "engine/frame/HandOverData.h"
#include "engine/frame/PacketDraw.h"
#include "engine/frame/Recorders.h"
#include "engine/game/ConfigBlock.h"
#include "engine/game/GameState.h"
#include "engine/input/InputMap.h"
#include "engine/input/RawInput.h"
#include "engine/language/Language.h"
#include "engine/math/MathLib.h"
#include "engine/mesh/Mesh.h"
#include "engine/render/Lights.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"
#include "engine/sound/AudioMixer.h"
#include "engine/sound/CdMusic.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundList.h"
#include "engine/texture/TextDrawQueue.h"
#include "engine/texture/TextPage.h"
#include "engine/texture/Texture.h"
#include "engine/window/Display.h"
#include "engine/window/MessageDraw.h"
#include "mission/StandInGround.h"
#include "mission/StandInWeather.h"
#include "mission/data/MissionTables.h"
#include "platform/Clock.h"
#include "platform/WindowMessages.h"
#include "world/areas/Area.h"
#include "world/areas/AreaServer.h"
#include "world/areas/SiteLists.h"
#include "world/collision/CollisionSystem.h"
#include "world/objects/ObjectGrid.h"
#include "world/objects/StandInObjects.h"
#include "world/poles/Poles.h"
#include "world/scenery/ObjectLists.h"
#include "world/scenery/Primitives.h"
#include "world/trees/TreeManager.h"
#include "world/landscape/LandscapeHooks.h"
#include "world/terrain/Landscape.h"

uint32_t gSpeechLoadingTimeMs = 0;

namespace {
// One lasting object, not a fresh copy per call: InitSimulation writes the music volume into the
// block that config() returns.
ConfigBlock gUnboundConfig = [] {
  ConfigBlock block{};
  SetConfigDefaults(block);
  return block;
}();
}
// Unbound, the simulation runs on default settings and its state requests go
// nowhere.
SimulationServices gSimulationServices = {
    [] { return &gUnboundConfig; },
    [](GameState) {},
    [] {},
};

namespace {
// The system keys of a flight: leave the mission, repeat the briefing.
enum SystemAction { kLeaveMission = 0, kRepeatBriefing = 1, kSystemActionCount = 2 };
InputMap* gSystemMap = nullptr;
ActionState gSystemStates[kSystemActionCount];

// The flight's clock: scene time is this count divided by 30, not the sum of dt.
uint32_t gStepCount = 0;
TextPage* gFlightPage = nullptr;
Light gFlightSun;
Light gFlightAmbient;

// The stand-in flight: the demo meshes standing on the island's drop-off pad
// and the slope beyond it, under a camera circling 30 m above the ground, in
// fog and sunlight, with a billboard, a trail and a text page.
// It orbits the current area's drop-off site and, after a while, flies from
// the mission area across the border into the free-flight area.
constexpr int kStartArea = 1, kCrossingArea = 0;
// Step 360, twelve seconds into the flight.
constexpr uint32_t kCrossingStep = 30 * 12;
// Starting values; they stay in use while an area has no drop-off site.
double gPadX = 12032.0, gPadZ = 12544.0;
// -1 matches no area number in use, so the first FollowCurrentArea builds the ground.
int gGroundArea = -1;
constexpr uint32_t kSkyColour = 0x9DB8D0;
Mesh* gStandInGround = nullptr;

// The pad of the active area and the ground around it.
void FollowCurrentArea() {
  // Called each step, but does its work only when the area has changed.
  if (gGroundArea == gCurrentAreaNumber) return;
  gGroundArea = gCurrentAreaNumber;
  if (Site* site = gSiteLists.RandomSite("dropoffsite", gCurrentAreaNumber)) {
    gPadX = site->position.x;
    gPadZ = site->position.z;
  }
  // Activation drained the frame slots: no packet still holds the old mesh.
  delete gStandInGround;
  gStandInGround = BuildStandInGround(gPadX, gPadZ, 48);
  // The objects stand on the ground, so they are placed once the area's
  // tiles are in.
  static bool placed[kMaxSiteAreas] = {};
  // The flags are static, so coming back to an area does not add its groups a second time. The
  // range test guards the array index, and nothing is marked while there is no grid.
  if (gObjectGrid && gCurrentAreaNumber >= 0 && gCurrentAreaNumber < kMaxSiteAreas &&
      !placed[gCurrentAreaNumber]) {
    placed[gCurrentAreaNumber] = true;
    PlaceStandInObjects(gObjectGrid, gPadX, gPadZ);
    // A second group on the hillside beyond the pad.
    PlaceStandInObjects(gObjectGrid, gPadX + 140.0, gPadZ + 10.0);
  }
}

// Records one frame at time t in seconds. The recorders write into the packet bound by
// SetHandOverData, so one must be bound before the call.
void RecordFlightScene(double t) {
  int width = gDisplay ? gDisplay->Width() : 640;
  int height = gDisplay ? gDisplay->Height() : 480;
  // 0.05 radians a second: one round takes about 126 seconds.
  double orbit = 0.05 * t + 4.4;
  Vec3 eye{gPadX + 45.0 * std::sin(orbit), 0.0, gPadZ + 45.0 * std::cos(orbit)};
  // Y grows downward, so subtracting the height lifts the eye above the terrain.
  eye.y = TerrainHeight(eye.x, eye.z) - StandInFlightHeight(t);
  Vec3 target{gPadX, TerrainHeight(gPadX, gPadZ) - 14.0, gPadZ};
  double dx = target.x - eye.x, dz = target.z - eye.z;
  // Pitch is negative when looking down. With the eye 30 above flat ground and the target 14 above
  // it, the drop is 16 over 45, giving -0.34, which the factor below raises to -0.2.
  Angles look{std::atan2(dx, dz), -std::atan2(target.y - eye.y, std::sqrt(dx * dx + dz * dz)),
              0.0};
  // Raised, so the sky shows above the hills.
  look.pitch *= 0.6;
  // The render side clears to the sky colour: a viewport clears blue only.
  QueueViewport(&eye, &look, 0, 0, width, height, 0, 0, width, height, 60.0, 0.175, 8000.0, 0, 0);
  SetFrameFog(1, 500.0, 1900.0, kSkyColour);
  Vec3 sunDirection{0.4, 0.8, 0.3};
  SetFrameSunLight(&gFlightSun, 1, 0xFFF0D0, 0.8, &sunDirection);
  SetFrameAmbientLight(&gFlightAmbient, 1, 0x606878, 0.5);
  // Overrides the settings above once a weather is set.
  RecordStandInWeather(eye, look);

  if (gObjectGrid) gObjectGrid->Render(eye);
  gTreeManager.Generate(eye, look, 60.0);

  double ground = TerrainHeight(gPadX, gPadZ);
  Vec3 above{gPadX, ground - 6.0, gPadZ};
  QueueBillboard(FindTexture("heliglass"), &above, 1.5, 1.5, 0.5 * t, 0, 1.0, 3);
  BeginTrail(FindTexture("cube"), 0.3, 1.0, 0, 3);
  // Ten points, each a quarter radian behind the one before and 0.1 higher, so the trail follows
  // its leading point round the pad.
  for (int i = 0; i < 10; ++i) {
    double a = 0.8 * t - 0.25 * i;
    Vec3 p{gPadX + 6.0 * std::sin(a), ground - 4.0 - 0.1 * i, gPadZ + 6.0 * std::cos(a)};
    AddTrailPoint(&p);
  }
  if (gFlightPage)
    QueueScreenSprite(GetTextPageTexture(gFlightPage), width - 80.0, 80.0, 128, 128, 0.0, 0, 1.0,
                      0, 0.0, 1.0, 0.0, 1.0, 0.2);
}

void WriteFlightPage(uint32_t step) {
  // Writes once a second, at steps 1, 31, 61 and so on, which show 0, 1 and 2 s. The text is only
  // queued here; RenderCallback draws it into the page.
  if (!gFlightPage || step % 30 != 1) return;
  char text[64];
  std::snprintf(text, sizeof text, "KVL2\nFLIGHT %u s", step / 30);
  gTextDrawQueue.Push(gFlightPage, 1, 0x000000, 1, 4, 4, 1, text);
}
}  // namespace

// Returns 0 at the first part that fails, mostly with a log line, and leaves what was loaded
// before in place. The data file is assigned first, ahead of the lists.
int InitSimulation(WindowHandle, const char*, int) {
  if (!vassign(kDataFileName)) {
    Log("couldn\xB4t find data file (\"dat\\kvl2.dat\")");
    return 0;
  }
  Log("kvl2.dat datafile assigned");
  SetMeshPath("models\\", 0);
  SetTexturePath("textures\\", 0);
  ClearResourceLists();
  char line[64];
  if (!LoadMeshList(kMeshListFile)) {
    Log("Could`nt load meshes");
    return 0;
  }
  std::snprintf(line, sizeof line, "%d models loaded", MeshCount());
  Log(line);
  SetCollisionModelPath("models\\", 0);
  std::snprintf(line, sizeof line, "%d collision models loaded", LoadListedCollisionModels());
  Log(line);
  if (!LoadTextureList(kTextureListFile)) {
    Log("Could`nt load textures");
    return 0;
  }
  std::snprintf(line, sizeof line, "%d textures loaded", TextureCount());
  Log(line);
  if (!LoadDetailTextureList(kDetailListFile)) {
    Log("Could`nt load detailtextures");
    return 0;
  }
  std::snprintf(line, sizeof line, "%d detailtextures loaded", DetailTextureCount());
  Log(line);
  SetTexturePath("textures\\", 0);
  CreateMessageFonts();
  if (!InitLandscapeDrawing()) {
    Log("couldn\xB4t init landscape engine");
    return 0;
  }
  Log("Landscape engine inited");
  if (!InitStandInWeather()) return 0;

  gSystemMap = CreateInputMap(1);
  BindButton(gSystemMap, kLeaveMission, "Leave mission", 0, 0, VK_ESCAPE);
  BindButton(gSystemMap, kRepeatBriefing, "Repeat briefing", 0, 0, 'B');
  if (!LoadInjuryAndRankTables(gLanguageIndex)) return 0;
  // Scenery before the areas, which place it.
  gPrimitives.Clear();
  if (!gPrimitives.Load()) return 0;
  std::snprintf(line, sizeof line, "%d primitives loaded", gPrimitives.count);
  Log(line);
  gObjectLists.Clear();
  if (!gObjectLists.Load("lists\\ObjectLists.txt")) {
    Log("unable to parse Objectlists");
    return 0;
  }
  Log("Objectlists loaded");
  gPoleTypes.Reset();
  if (!gPoleTypes.Load("lists\\Poles.txt")) {
    Log("unable to parse PoleTypes");
    return 0;
  }
  std::snprintf(line, sizeof line, "%d poletypes loaded", gPoleTypes.count);
  Log(line);
  gTreeManager.Reset();
  if (!gTreeManager.LoadTreeTypes("lists\\trees.txt")) {
    Log("couln\xB4t load trees");
    return 0;
  }
  std::snprintf(line, sizeof line, "%d treetypes loaded", gTreeManager.typeCount());
  Log(line);
  // Detail settings are read once here; a later change of the config does not reach the trees or
  // poles through this code.
  gTreeManager.SetTreeDetail(gSimulationServices.config()->treeDetail);
  gPolesEnabled = gSimulationServices.config()->poles;
  delete gAreaServer;
  gSiteLists.Clear();
  gAreaServer = new AreaServer();
  if (!gAreaServer->Load("map\\areas.txt")) {
    Log("couldn\xB4t load areas");
    return 0;
  }
  std::snprintf(line, sizeof line, "%d areas loaded", gAreaServer->count);
  Log(line);
  if (!LoadHumanModelsAndMissionList(gLanguageIndex)) return 0;
  if (!InitCollisionSystem()) {
    Log("Could`nt init collision system");
    return 0;
  }
  Log("Collision system inited");

  // The music volume lives in the CD line; the others come from the settings.
  ConfigBlock& config = *gSimulationServices.config();
  config.musicVolume = gAudioMixer.GetMusicVolume();
  gAudioMixer.SetSpeechVolume(config.speechVolume);
  gAudioMixer.SetEffectsVolume(config.effectsVolume);

  // Asked after the lists, scenery and areas have been read. A single missing model stops the
  // start, with the names in the log.
  int missing = 0;
  const char* missingText = GetMissingMeshes(&missing);
  if (missing) {
    Log("Unable to load all models");
    Log(missingText);
    return 0;
  }
  missingText = MissingCollisionModels(&missing);
  if (missing) {
    Log("Unable to load all collision-models");
    Log(missingText);
    return 0;
  }
  // The area must be selected first: FollowCurrentArea reads its number to find the pad and build
  // the ground.
  gAreaServer->SelectArea(kStartArea);
  FollowCurrentArea();
  InitTextDrawQueue();
  gFlightPage = CreateTextPage("HSVDfont.pcx", 128);
  // A failure here is logged but does not stop the start.
  if (const char* error = InitTextureSlots()) Log(error);
  Log("DoneLoadingModels");
  // Installed after the world is built, so the callback finds the areas and the flight page ready.
  // The rate of 30 has to match the 30 steps a second that SimCallback counts with.
  if (!SetSimulationHooks(SimCallback, 30.0, sizeof(HandOverData), GameMessageHook)) return 0;
  LogHandOverDataSize();
  return 1;
}

// Sound and music may fail and the game goes on without them; missing sounds are logged too. Only
// speech that does not load makes the start fail.
int InitRenderSide(WindowHandle window, const char*, int) {
  if (!InitSound(window)) Log("Sound system couldn\xB4t be initialized.... starting without sound");
  if (!CD_Init(window)) Log("Music system couldn\xB4t be initialized.... starting without Music");
  SetListener(0, 1, kZeroVector, Angles{0, 0, 0}, kZeroVector);
  if (LoadSoundList(kSoundListFile)) {
    char line[64];
    std::snprintf(line, sizeof line, "%d sounds loaded", SoundCount());
    Log(line);
  } else {
    Log("Not all sounds is loaded correctly");
  }
  uint32_t start = GetTickCount();
  if (!gAudioMixer.speech.LoadSamples(SpeechFolder(gLanguageIndex))) {
    Log("Error loading speech");
    return 0;
  }
  gSpeechLoadingTimeMs = GetTickCount() - start;
  SetRenderCallback(RenderCallback);
  return 1;
}

void SimCallback(double dt) {
  gSimulationServices.enterFlight();
  if (gSystemMap) {
    ReadInputEvents(gSystemMap->events, gSystemStates, kSystemActionCount);
    // Leaving wins when both keys go down in the same step.
    if (ButtonState(gSystemStates, kLeaveMission) == ButtonPhase::Pressed)
      gSimulationServices.requestState(GameState::Debriefing);
    else if (ButtonState(gSystemStates, kRepeatBriefing) == ButtonPhase::Pressed)
      gSimulationServices.requestState(GameState::Briefing);
  }
  ++gStepCount;
  if (gObjectGrid) gObjectGrid->Update(dt);
  if (gAreaServer) {
    // Tested for equality, so the crossing is tried once; without a site in the target area the
    // flight stays where it is.
    if (gStepCount == kCrossingStep && gCurrentAreaNumber == kStartArea) {
      Site* target = gSiteLists.RandomSite("dropoffsite", kCrossingArea);
      if (target)
        gAreaServer->BeginTransition(Vec3{gPadX, 0.0, gPadZ}, target->position, kCrossingArea);
    }
    // The switch runs before the frame slot is taken: activation drains them.
    gAreaServer->Update(1.0 / 30.0);
    FollowCurrentArea();
  }
  WriteFlightPage(gStepCount);
  auto* packet = static_cast<HandOverData*>(AcquireFrameSlot());
  // With no slot to be had the world has still moved on; just this step's picture is dropped.
  if (!packet) return;
  SetHandOverData(packet);
  ClearHandOverData();
  RecordFlightScene(gStepCount / 30.0);
  // Applied after the scene is recorded and before the packet is handed over.
  if (gAreaServer) gAreaServer->ApplyFade();
  packet->frameNumber = gStepCount;
  packet->gameTime = gStepCount / 30.0;
  // Unbound before publishing, so that nothing more is recorded into a packet the render side may
  // already be reading.
  SetHandOverData(nullptr);
  PublishFrameSlot();
}

// Draws one frame from a published packet. The data may be null; then the scene is left out and
// the text line shows frame 0.
int RenderCallback(int, int, void* data) {
  const auto* packet = static_cast<const HandOverData*>(data);
  // Queued texts go first, so the flight page is up to date when the scene's sprite shows it.
  DrawQueuedTexts();
  // The first three frames are cleared to black. Later ones take the sky colour split into bytes:
  // 0x9DB8D0 gives 157, 184, 208, the same colour the fog is set to in RecordFlightScene.
  if (gRenderFrameCount.load() < 3)
    ClearColour(0, 0, 0);
  else if (packet)
    ClearColour(kSkyColour >> 16, (kSkyColour >> 8) & 0xFF, kSkyColour & 0xFF);
  if (packet) RenderHandOverData(packet);
  FlushAllTextures();
  char text[64];
  std::snprintf(text, sizeof text, "Frame %u  %.1f s", packet ? packet->frameNumber : 0u,
                packet ? packet->gameTime : 0.0);
  DrawGdiText(20, 20, text, 0xFFFFFF);
  DrawMessages();
  return 1;
}
