// The map's start-up load (AreaServer::Load of the demo "map\areas.txt":
// both area files, their tile sets read and checked, roads and sites) and
// one area activation (the tile set opened again and 49 tiles placed, as at
// every area switch).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tools/DemoAreas.h"
#include "world/areas/AreaServer.h"
#include "world/areas/SiteLists.h"
#include "world/terrain/Landscape.h"

namespace {

bool Generated() {
  static bool done = [] {
    char dir[] = "/tmp/kvl2bench.XXXXXX";
    if (!::mkdtemp(dir) || ::chdir(dir) != 0) return false;
    std::string error;
    return GenerateDemoAreas(".", error);
  }();
  return done;
}

void BM_WorldLoad(benchmark::State& state) {
  if (!Generated()) {
    state.SkipWithError("demo areas not generated");
    return;
  }
  for (auto _ : state) {
    gAreaServer = new AreaServer();
    if (!gAreaServer->Load("map\\areas.txt")) state.SkipWithError("load failed");
    state.PauseTiming();
    delete gAreaServer;
    gAreaServer = nullptr;
    gSiteLists.Clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WorldLoad)->Unit(benchmark::kMillisecond);

void BM_AreaActivation(benchmark::State& state) {
  if (!Generated()) {
    state.SkipWithError("demo areas not generated");
    return;
  }
  gAreaServer = new AreaServer();
  if (!gAreaServer->Load("map\\areas.txt")) {
    state.SkipWithError("load failed");
    return;
  }
  int next = 0;
  for (auto _ : state) {
    if (!gAreaServer->SelectArea(next)) state.SkipWithError("select failed");
    next = 1 - next;
  }
  delete gAreaServer;
  gAreaServer = nullptr;
  gSiteLists.Clear();
  FreeTileLists();
}
BENCHMARK(BM_AreaActivation)->Unit(benchmark::kMillisecond);

}  // namespace
