// A whole recorded flight frame drawn at 1024 x 768 on one core: the
// stand-in flight's packet over the demo island (sky dome, sun and lens
// flare, the landscape, the weather's fog and lights, the grid's objects)
// through RenderHandOverData, as the render thread draws it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/files/ResourceLists.h"
#include "engine/frame/PacketDraw.h"
#include "engine/frame/Recorders.h"
#include "engine/mesh/Mesh.h"
#include "engine/texture/Texture.h"
#include "tests/RendererTestSupport.h"
#include "tools/DemoInstall.h"
#include "tools/DemoTerrain.h"
#include "world/landscape/LandscapeHooks.h"
#include "world/objects/ObjectGrid.h"
#include "world/objects/StandInObjects.h"
#include "world/sky/Sky.h"
#include "world/terrain/Landscape.h"
#include "world/weather/WeatherServer.h"

namespace {

// The pad's x and z in world metres; the objects and the recorded eye point are both placed
// relative to it.
constexpr double kPadX = 12032.0, kPadZ = 12544.0;

// The static makes the installation once per process and remembers a failure as well. The chdir
// matters to later code: the model, texture and list paths in FlightScene are relative to this
// folder.
bool Installed() {
  static bool done = [] {
    char dir[] = "/tmp/kvl2bench.XXXXXX";
    if (!::mkdtemp(dir) || ::chdir(dir) != 0) return false;
    std::string error;
    return GenerateDemoInstallation(".", error);
  }();
  return done;
}

// render is declared first and so destroyed last, after the grid, the weather and the packet.
struct FlightScene {
  std::unique_ptr<ScopedRenderer> render;
  std::unique_ptr<HandOverData> packet = std::make_unique<HandOverData>();
  std::unique_ptr<WeatherServer> weather;
  ObjectGrid grid;
  bool ok = false;

  // Each early return leaves ok false, which the benchmark checks before drawing. The object still
  // counts as constructed then, so the destructor runs and has to cope with a null weather.
  FlightScene(const char* weatherName) {
    if (!Installed()) return;
    RenderDeviceOptions options;
    options.bandThreads = 1;
    // 16 << 20 is 16,777,216 bytes, or 16 MiB.
    options.videoMemoryBytes = size_t(16) << 20;
    render = std::make_unique<ScopedRenderer>(1024, 768, PixelFormat::Rgb565, options);
    SetMeshPath("models\\", 0);
    SetTexturePath("textures\\", 0);
    ClearResourceLists();
    // InitTextureSlots reports failure with a nonzero result, unlike the calls before it, so it is
    // tested without the negation.
    if (!render->ok || !LoadMeshList(kMeshListFile) || !LoadTextureList(kTextureListFile) ||
        !InitLandscapeDrawing() || InitTextureSlots())
      return;
    if (OpenTileSet(kDemoTileSetPath) != 1) return;
    PlaceDemoAreaTiles();
    PlaceStandInObjects(&grid, kPadX, kPadZ);
    PlaceStandInObjects(&grid, kPadX + 140.0, kPadZ + 10.0);
    gSky.Init();
    gSky.LoadHeavenTexture("sky");
    gSky.LoadSunTexture("sun");
    gSky.LoadLensTextures("lens1", "lens2", "lens3", "lens4");
    gSky.SetFlags(kSkyLandscape);
    RegisterSkyHooks();
    weather = std::make_unique<WeatherServer>();
    if (!weather->LoadTypes("lists\\weather.txt") || !weather->SetWeather(weatherName)) return;
    weather->SetTimeOfDay(13.0);
    // Recording comes last because it reads the terrain height, the weather, the sky and the grid
    // prepared above.
    Record();
    ok = true;
  }
  ~FlightScene() {
    // Both hook tables are globals that would outlast this scene, so they return to their defaults
    // before the weather goes. The next scene registers its own.
    gPacketWorldHooks = PacketWorldHooks();
    gSkyLandscapeHooks = SkyLandscapeHooks();
    weather.reset();
    FreeTileLists();
  }
  // The stand-in's view: 60 m above the ground, looking at the pad.
  void Record() {
    SetHandOverData(packet.get());
    ClearHandOverData();
    // The eye stands 45 m along x and 90 m back along z from the pad, and y is negative upwards.
    // Facing the pad from there takes a yaw of atan(-45 / 90), about -0.46, which the -0.45 below
    // approximates.
    Vec3 eye{kPadX + 45.0, TerrainHeight(kPadX + 45.0, kPadZ) - 60.0, kPadZ - 90.0};
    Angles look{-0.45, -0.2, 0.0};
    QueueViewport(&eye, &look, 0, 0, 1024, 768, 0, 0, 1024, 768, 60.0, 0.175, 8000.0, 0, 0);
    weather->Update(1.0 / 30.0);
    weather->Apply();
    gSky.Publish();
    grid.Render(eye);
    // Ends the recording. The packet keeps its contents, and Frame draws it again and again
    // without the weather or the grid being updated in between.
    SetHandOverData(nullptr);
  }
  void Frame() {
    BeginRenderFrame();
    ClearColour(0x9D, 0xB8, 0xD0);
    RenderHandOverData(packet.get());
    FlushAllTextures();
    EndRenderFrame();
  }
};

void BM_FlightFrame(benchmark::State& state, const char* weatherName) {
  FlightScene scene(weatherName);
  if (!scene.ok) {
    state.SkipWithError("no renderer or demo installation");
    return;
  }
  scene.Frame();  // images loaded once
  // Setting up the scene and the first frame lie outside this loop and are not timed.
  for (auto _ : state) scene.Frame();
  state.counters["meshes"] = scene.packet->meshCount;
}
// The quoted name goes to SetWeather; one it refuses ends in the skip message instead of a timing.
BENCHMARK_CAPTURE(BM_FlightFrame, day_clear, "Day Clear")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FlightFrame, day_fog, "Day Fog")->Unit(benchmark::kMillisecond);

}  // namespace
