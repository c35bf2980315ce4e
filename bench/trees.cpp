// Trees generated per step: TreeManager::Generate over eight forests of 300
// trees around the camera on the demo island, recorded into a frame packet,
// at the default tree detail and at full detail.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/frame/HandOverData.h"
#include "engine/frame/Recorders.h"
#include "tools/DemoTerrain.h"
#include "world/terrain/Landscape.h"
#include "world/trees/TreeManager.h"

namespace {

// Builds the island once per process: the static's initialiser runs on the first call, and later
// calls return the stored result, a failure included. The process stays in the new temporary
// folder, where the relative paths resolve.
bool LoadIsland() {
  static bool loaded = [] {
    char dir[] = "/tmp/kvl2bench.XXXXXX";
    if (!::mkdtemp(dir) || ::chdir(dir) != 0) return false;
    std::string error;
    if (!GenerateDemoTerrain(".", error) || !OpenTileSet(kDemoTileSetPath)) return false;
    PlaceDemoAreaTiles();
    return true;
  }();
  return loaded;
}

void BM_TreesPerStep(benchmark::State& state) {
  if (!LoadIsland()) {
    state.SkipWithError("demo island");
    return;
  }
  gTreeManager.Reset();
  Mesh* meshes[kTreeLevels] = {};
  CollisionModel* models[kTreeLevels] = {};
  double h[kTreeLevels] = {8, 9, 10, 11, 12}, w[kTreeLevels] = {3, 3, 4, 4, 5};
  gTreeManager.AddTreeType("pine", meshes, models, nullptr, h, w);
  gTreeManager.AddTreeType("birch", meshes, models, nullptr, h, w);
  ForestList list;
  const double cx = 14336, cz = 14336;
  for (int i = 0; i < 8; ++i) {
    // Angles step by about 45 degrees while the distance grows from 120 to 750 (120 + 90 * 7), so
    // the forests spiral out around the camera point.
    double a = i * 0.785, r = 120.0 + 90.0 * i;
    ForestType* f = gTreeManager.AddForest(&list, cx + r * std::sin(a), cz + r * std::cos(a), 60, 300);
    f->types[0] = 0;
    f->types[1] = 1;
    f->typeCount = 2;
  }
  gTreeManager.SetCurrentForests(&list);
  gTreeManager.SetTreeDetail(state.range(0) / 100.0);
  auto packet = std::make_unique<HandOverData>();
  SetHandOverData(packet.get());
  long long trees = 0;
  for (auto _ : state) {
    // Each step starts from an empty packet, or the recorded draws would pile up across
    // iterations.
    ClearHandOverData();
    // Heights grow downwards, so subtracting 40 puts the camera above the ground.
    gTreeManager.Generate({cx, TerrainHeight(cx, cz) - 40, cz}, {0.4, 0, 0}, 60);
    trees += gTreeManager.meshesDrawn + gTreeManager.billboardsDrawn;
  }
  // Both globals point at locals of this function, so they are cleared before those are destroyed.
  SetHandOverData(nullptr);
  gTreeManager.SetCurrentForests(nullptr);
  state.counters["trees/step"] = double(trees) / double(state.iterations());
  state.counters["trees/s"] = benchmark::Counter(double(trees), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TreesPerStep)->Arg(45)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
