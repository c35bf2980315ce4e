// The running mission's costs: one Mission::Update with UpdateCarried in the
// demo mission with the most objects (its tasks, place lists and stages),
// and the build of each demo mission into a flat, empty area (object
// creation, free-spot search, registration, tasks).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "mission/core/MissionState.h"
#include "mission/data/Injuries.h"
#include "mission/data/MissionDefinition.h"
#include "mission/data/MissionList.h"
#include "platform/Random.h"
#include "tests/RendererTestSupport.h"
#include "tests/TestSupport.h"
#include "tools/DemoMeshes.h"
#include "tools/DemoMissions.h"
#include "tools/DemoScenery.h"
#include "world/areas/Area.h"
#include "world/areas/SiteLists.h"
#include "world/collision/CollisionModel.h"
#include "world/objects/ObjectGrid.h"
#include "world/scenery/ObjectLists.h"

namespace {

// Shared position of the five site lists added in the loop below. The hospital and the drop-off
// site lie 2000 m away from it along x and z.
constexpr Vec3 kSite = {10000, 0, 10000};

struct Demo {
  ScopedTempDir dir;
  ScopedRenderer renderer;
  ObjectGrid grid;
  std::vector<std::unique_ptr<MissionDefinition>> missions;
  bool ok = false;
};

// Built on the first call and deliberately kept on the heap without a delete, so gObjectGrid stays
// valid until the process ends. A failed step returns the half-filled Demo with ok still false,
// and later calls return that same object.
Demo& GetDemo() {
  static Demo* demo = [] {
    auto* d = new Demo;
    std::string error;
    OpenLog("bench.log", "start");
    SetMeshPath("models\\", 0);
    SetTexturePath("textures\\", 0);
    if (!GenerateDemoMeshes(".", error) || !GenerateDemoScenery(".", error) ||
        !GenerateDemoMissions(".", error))
      return d;
    SetCollisionModelPath("models\\", 0);
    LoadMeshList(kMeshListFile);
    LoadListedCollisionModels();
    gInjuries.Load("lists\\Injuries_english.txt");
    gObjectLists.Load("lists\\ObjectLists.txt");
    for (const char* list : {"landsite", "platformsite", "seasite", "freeflight", "base"})
      gSiteLists.Add(list, 1, kSite);
    gSiteLists.Add("hospital", 1, {12000, 0, 10000});
    gSiteLists.Add("dropoffsite", 1, {10000, 0, 12000});
    // Only area 1 exists here, at grid cell (0, 0). For area 2 the outputs are also set to 0, but
    // the result is false.
    gSiteAreaGrid = [](int number, int* gx, int* gz) {
      *gx = *gz = 0;
      return number == 1;
    };
    gObjectGrid = &d->grid;
    gCurrentAreaNumber = 1;
    MissionList list;
    if (!list.Load("lists\\Missions_english.txt")) return d;
    for (MissionListEntry* e = list.head; e; e = e->next) {
      // Load hands back a raw pointer that the unique_ptr takes over. One failed definition
      // abandons the whole set, so with ok true the indices in missions follow the order of the
      // list.
      std::unique_ptr<MissionDefinition> m(MissionDefinition::Load(e->path.c_str()));
      if (!m) return d;
      // All three areas become 1 to match gCurrentAreaNumber and the one number gSiteAreaGrid
      // accepts.
      m->siteArea = m->baseArea = m->startArea = 1;
      m->base = m->start = {14000, 0, 14000};
      d->missions.push_back(std::move(m));
    }
    d->ok = true;
    return d;
  }();
  return *demo;
}

// Clears the last mission's state and dynamic objects first, so that repeated builds do not add up
// in the grid. The fixed seed restarts the random sequence, which gives each iteration the same
// draws. Build is reached only if PickSite succeeds.
bool BuildMission(Demo& d, MissionDefinition* m) {
  gMission.Reset();
  d.grid.DeleteAllDynamic();
  SRand(7);
  return m->PickSite() && m->Build();
}

void BM_MissionBuild(benchmark::State& state) {
  Demo& d = GetDemo();
  // DenseRange(0, 11) asks for twelve missions; an index beyond those loaded is reported as an
  // error instead of being read.
  if (!d.ok || state.range(0) >= int64_t(d.missions.size())) {
    state.SkipWithError("demo missions did not load");
    return;
  }
  MissionDefinition* m = d.missions[size_t(state.range(0))].get();
  state.SetLabel(m->title);
  // The time includes clearing away the previous build, since BuildMission does both.
  for (auto _ : state)
    if (!BuildMission(d, m)) state.SkipWithError("the build failed");
}
BENCHMARK(BM_MissionBuild)->DenseRange(0, 11)->Unit(benchmark::kMicrosecond);

void BM_MissionUpdate(benchmark::State& state) {
  Demo& d = GetDemo();
  if (!d.ok) {
    state.SkipWithError("demo missions did not load");
    return;
  }
  MissionDefinition* busiest = d.missions[0].get();
  // The strict comparison keeps the earlier mission on a tie: counts of 5, 9 and 9 choose the
  // second.
  for (auto& m : d.missions)
    if (m->objectCount > busiest->objectCount) busiest = m.get();
  if (!BuildMission(d, busiest)) {
    state.SkipWithError("the build failed");
    return;
  }
  gMission.SetStage(kStageAtSite);
  state.SetLabel(busiest->title);
  // The mission is built once and keeps running across the iterations, so its state moves on by
  // 1/30 s a pass; 300 passes are 10 s of mission time.
  for (auto _ : state) {
    gMission.Update(1.0 / 30.0);
    gMission.UpdateCarried(1.0 / 30.0);
  }
}
BENCHMARK(BM_MissionUpdate)->Unit(benchmark::kNanosecond);

}  // namespace
