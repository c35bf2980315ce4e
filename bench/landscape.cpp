// The landscape alone over the demo island at 1024 x 768 on one core:
// triangles, vertices and milliseconds per frame at the three level-of-detail
// factors from 60 m above the drop-off pad, and the tile images uploaded per
// frame while the camera turns a full circle.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>

#include "tests/RendererTestSupport.h"
#include "tools/DemoTerrain.h"
#include "world/landscape/LandscapeLod.h"
#include "world/landscape/LandscapeNodes.h"
#include "world/landscape/LandscapeTextures.h"
#include "world/terrain/Landscape.h"

namespace {

constexpr double kPadX = 12032.0, kPadZ = 12544.0;

bool Generated() {
  static bool done = [] {
    char dir[] = "/tmp/kvl2bench.XXXXXX";
    if (!::mkdtemp(dir) || ::chdir(dir) != 0) return false;
    std::string error;
    return GenerateDemoTerrain(".", error);
  }();
  return done;
}

struct Scene {
  std::unique_ptr<ScopedRenderer> render;
  bool ok = false;
  Scene() {
    if (!Generated()) return;
    RenderDeviceOptions options;
    options.bandThreads = 1;
    render = std::make_unique<ScopedRenderer>(1024, 768, PixelFormat::Rgb565, options);
    if (!render->ok || !InitLandscapeEngine() || InitTextureSlots()) return;
    SetFullViewport();
    SetProjection(60.0, 0.175, 5000.0);
    SetFog(1, 1500.0, 5000.0, 0x9DB8D0);
    ok = OpenTileSet(kDemoTileSetPath) == 1;
    if (ok) PlaceDemoAreaTiles();
  }
  ~Scene() {
    FreeTileLists();
    SyncLandscapeData();
    gLandscapeTextures = LandscapeTextureState();
  }
  void Frame(double yaw, double pitch) {
    const double y = TerrainHeight(kPadX, kPadZ) - 60.0;
    SetRenderCamera(kPadX, y, kPadZ, yaw, pitch, 0);
    BeginRenderFrame();
    ClearColour(0x9D, 0xB8, 0xD0);
    ClearDepth();
    SetRenderPass(kPassOpaque);
    DrawLandscape(kPadX, y, kPadZ, yaw, pitch, 0);
    EndRenderFrame();
  }
};

void BM_LandscapeFrame(benchmark::State& state) {
  Scene scene;
  if (!scene.ok) {
    state.SkipWithError("no renderer or demo terrain");
    return;
  }
  SetTerrainFactor(double(state.range(0)) / 2.0);
  SetTerrainDetail(2);
  scene.Frame(0.7, -0.15);  // images loaded once
  for (auto _ : state) scene.Frame(0.7, -0.15);
  state.counters["triangles"] = gLandscapeStats.triangles;
  state.counters["vertices"] = gLandscapeStats.vertices;
}
BENCHMARK(BM_LandscapeFrame)->Arg(0)->Arg(1)->Arg(2)->ArgName("factor_x2")->Unit(benchmark::kMillisecond);

void BM_LandscapeTurn(benchmark::State& state) {
  Scene scene;
  if (!scene.ok) {
    state.SkipWithError("no renderer or demo terrain");
    return;
  }
  SetTerrainFactor(0.5);
  SetTerrainDetail(2);
  constexpr int kSteps = 120;  // 3 degrees a frame
  int step = 0;
  int32_t frames = 0, uploads = 0, worst = 0;
  for (auto _ : state) {
    const int32_t before = gLandscapeTextures.uploads;
    scene.Frame(2.0 * M_PI * step / kSteps, -0.15);
    const int32_t n = gLandscapeTextures.uploads - before;
    // The first frame fills the cache; the turn after it is what counts.
    if (frames++ > 0) {
      uploads += n;
      worst = std::max(worst, n);
    }
    step = (step + 1) % kSteps;
  }
  state.counters["uploads_per_frame"] = frames > 1 ? double(uploads) / (frames - 1) : 0.0;
  state.counters["worst_frame_uploads"] = worst;
}
BENCHMARK(BM_LandscapeTurn)->Iterations(240)->Unit(benchmark::kMillisecond);

}  // namespace
