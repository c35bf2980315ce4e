// One object-grid step of the moving mission objects on the demo island:
// 20 traffic cars driving the island's roads (each looking for obstacles
// ahead) and 30 break-up parts falling onto the ground by the base, the
// heavy third of them trailing smoke and flames. The parts are lifted again
// every 90 steps (untimed), so the figure mixes flight, impacts and rest.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "mission/objects/Debris.h"
#include "mission/objects/RoadVehicle.h"
#include "platform/Random.h"
#include "tools/BspWriter.h"
#include "tools/DemoAreas.h"
#include "tools/DemoMeshes.h"
#include "tools/DemoTerrain.h"
#include "world/collision/CollisionSystem.h"
#include "world/objects/ObjectGrid.h"
#include "world/roads/RoadNet.h"
#include "world/terrain/Landscape.h"

namespace {

constexpr int kCars = 20;
constexpr int kParts = 30;

struct Scene {
  bool ok = false;
  std::unique_ptr<CollisionModel> car, part, plate;
  std::unique_ptr<ObjectGrid> grid;
  RoadNet roads;
  std::vector<Debris*> parts;
  double x = 0, z = 0;
};

std::unique_ptr<CollisionModel> Load(const MeshDesc& desc, const char* name) {
  if (!WriteBsp(name, BuildBsp(desc))) return nullptr;
  return std::unique_ptr<CollisionModel>(LoadCollisionModel(name));
}

MeshDesc Box(double h) {
  MeshDesc m;
  m.materials = {""};
  AddBox(&m, {-h, -h, -h}, {h, h, h}, 0);
  return m;
}

void Lift(Scene& s) {
  for (int i = 0; i < kParts; ++i) {
    Debris* p = s.parts[size_t(i)];
    p->position = {s.x + 4.0 * (i % 6), TerrainHeight(s.x, s.z) - 20.0 - i, s.z + 4.0 * (i / 6)};
    p->velocity = {3.0 - i % 7, -5.0, 2.0 - i % 5};
    p->angularRate = {0.5 * (i % 3), 1.0, -0.3 * (i % 4)};
    p->UpdateMatrix();
  }
}

void Build(Scene& s) {
  char dir[] = "/tmp/kvl2bench.XXXXXX";
  std::string error;
  if (!::mkdtemp(dir) || ::chdir(dir) != 0 || !GenerateDemoAreas(".", error) ||
      !OpenTileSet("map/island/landscape.dat"))
    return;
  PlaceDemoAreaTiles();
  if (!s.roads.Load("map/island/roads.txt")) return;
  s.roads.BuildGraph();
  gCurrentRoadNet = &s.roads;
  s.car = Load(Box(2.0), "car.bsp");
  s.part = Load(Box(0.6), "part.bsp");
  s.plate = Load(DemoGroundPlate(), "flade.bsp");
  if (!s.car || !s.part || !s.plate) return;
  SetGroundCollisionModel(s.plate.get());
  s.grid = std::make_unique<ObjectGrid>();
  gObjectGrid = s.grid.get();
  SRand(1);
  for (int i = 0; i < kCars; ++i) {
    Car* car = new Car();
    car->body = new CollisionBody(car, s.car.get());
    s.grid->Add(car, 1);
  }
  const DemoPad& base = kDemoPads[0];
  s.x = DemoPadX(base);
  s.z = DemoPadZ(base);
  for (int i = 0; i < kParts; ++i) {
    auto* p = new Debris(nullptr, s.part.get(), i % 3 == 0 ? 1200.0 : 150.0, kZeroVector,
                         kZeroVector, kZeroVector);
    s.parts.push_back(p);
    s.grid->Add(p, 1);
  }
  Lift(s);
  // The cars onto their roads and under way.
  for (int i = 0; i < 150; ++i) s.grid->Update(1.0 / 30.0);
  Lift(s);
  s.ok = true;
}

Scene& GetScene() {
  static Scene scene;
  static bool built = (Build(scene), true);
  (void)built;
  return scene;
}

void BM_ObjectsStep(benchmark::State& state) {
  Scene& s = GetScene();
  if (!s.ok) {
  state.SkipWithError("scene not built");
  return;
  }
  int step = 0;
  for (auto _ : state) {
  s.grid->Update(1.0 / 30.0);
  if (++step % 90 == 0) {
    state.PauseTiming();
    Lift(s);
    state.ResumeTiming();
  }
  }
}
BENCHMARK(BM_ObjectsStep)->Unit(benchmark::kMicrosecond);

}  // namespace
