// TerrainHeight queries per second over the demo island laid out as an area
// (25 named tiles and the ring of 24 fillers: a walk of up to 49
// placements per query). Points are drawn once, spread over the case's
// region, so the figure is the query and not the point generation.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/DemoTerrain.h"
#include "world/terrain/Landscape.h"

namespace {

struct Point {
  double x, z;
};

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

std::vector<Point> Points(double lo, double hi) {
  std::vector<Point> p(4096);
  uint32_t s = 12345;
  auto next = [&] {
    s = s * 1664525u + 1013904223u;
    return lo + (hi - lo) * (s >> 8) / double(1u << 24);
  };
  for (Point& q : p) q = {next(), next()};
  return p;
}

void Run(benchmark::State& state, const std::vector<Point>& points) {
  if (!LoadIsland()) {
    state.SkipWithError("cannot load the demo island");
    return;
  }
  size_t i = 0;
  for (auto _ : state) {
    const Point& p = points[i++ & 4095];
    benchmark::DoNotOptimize(TerrainHeight(p.x, p.z));
  }
  state.SetItemsProcessed(state.iterations());
}

// The named core, where flights happen.
void BM_TerrainHeightCore(benchmark::State& state) { Run(state, Points(4096, 24576)); }
// The whole area, ring included.
void BM_TerrainHeightArea(benchmark::State& state) { Run(state, Points(0, 28672)); }
// Beyond the area: every placement is walked and none answers.
void BM_TerrainHeightOutside(benchmark::State& state) { Run(state, Points(30000, 60000)); }

void BM_TerrainNormalCore(benchmark::State& state) {
  if (!LoadIsland()) {
    state.SkipWithError("cannot load the demo island");
    return;
  }
  std::vector<Point> points = Points(4096, 24576);
  size_t i = 0;
  for (auto _ : state) {
    const Point& p = points[i++ & 4095];
    Vec3 n;
    TerrainNormal(p.x, p.z, &n);
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_TerrainHeightCore);
BENCHMARK(BM_TerrainHeightArea);
BENCHMARK(BM_TerrainHeightOutside);
BENCHMARK(BM_TerrainNormalCore);

}  // namespace
