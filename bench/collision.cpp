// CollideMovingObject calls per second: the demo helicopter's collision
// model over the demo island's base pad, against the ground plate and the
// bodies of six grid cells filled with boxes (16 per cell, 4 m cubes on the
// ground). Three moves of one simulation step: hovering (nothing touched),
// settling onto the pad (a ground contact with its bisection) and sliding
// into a box (an object contact).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/BspWriter.h"
#include "tools/DemoMeshes.h"
#include "tools/DemoTerrain.h"
#include "world/collision/CollisionSystem.h"
#include "world/objects/ObjectGrid.h"
#include "world/objects/WorldObject.h"
#include "world/terrain/Landscape.h"

namespace {

constexpr double kBoxHalf = 2.0;

struct Scene {
  bool ok = false;
  std::unique_ptr<CollisionModel> heli, box, plate;
  std::unique_ptr<ObjectGrid> grid;
  double padX = 0, padZ = 0, padY = 0;
  WorldObject* nearBox = nullptr;
};

std::unique_ptr<CollisionModel> Load(const MeshDesc& desc, const char* name) {
  if (!WriteBsp(name, BuildBsp(desc))) return nullptr;
  return std::unique_ptr<CollisionModel>(LoadCollisionModel(name));
}

Scene& GetScene() {
  static Scene scene = [] {
    Scene s;
    char dir[] = "/tmp/kvl2bench.XXXXXX";
    std::string error;
    if (!::mkdtemp(dir) || ::chdir(dir) != 0 || !GenerateDemoTerrain(".", error) ||
        !OpenTileSet(kDemoTileSetPath))
      return s;
    PlaceDemoAreaTiles();
    MeshDesc box;
    box.materials = {""};
    AddBox(&box, {-kBoxHalf, -kBoxHalf, -kBoxHalf}, {kBoxHalf, kBoxHalf, kBoxHalf}, 0);
    s.heli = Load(DemoHeliBody(), "heli.bsp");
    s.box = Load(box, "box.bsp");
    s.plate = Load(DemoGroundPlate(), "flade.bsp");
    if (!s.heli || !s.box || !s.plate) return s;
    SetGroundCollisionModel(s.plate.get());

    const DemoPad& pad = kDemoPads[0];
    s.padX = DemoPadX(pad);
    s.padZ = DemoPadZ(pad);
    s.padY = TerrainHeight(s.padX, s.padZ);
    s.grid = std::make_unique<ObjectGrid>();
    gObjectGrid = s.grid.get();
    // The pad's cell and its eight neighbours, 16 boxes each, kept 20 m off
    // the pad's centre so that only the box placed below is within reach.
    int cx = GridCellIndex(s.padX), cz = GridCellIndex(s.padZ);
    for (int ix = cx - 1; ix <= cx + 1; ++ix)
      for (int iz = cz - 1; iz <= cz + 1; ++iz)
        for (int k = 0; k < 16; ++k) {
          double x = kGridOrigin + kGridCellSize * ix + 32 + 64 * (k % 4);
          double z = kGridOrigin + kGridCellSize * iz + 32 + 64 * (k / 4);
          if (std::abs(x - s.padX) < 20 && std::abs(z - s.padZ) < 20) continue;
          WorldObject* o = new WorldObject();
          o->position = {x, TerrainHeight(x, z) - kBoxHalf, z};
          o->UpdateMatrix();
          o->body = new CollisionBody(o, s.box.get());
          s.grid->Add(o, 0);
        }
    // One box on the pad, 3 m to the side of the helicopter's cabin.
    s.nearBox = new WorldObject();
    s.nearBox->position = {s.padX + 0.9 + 3.0 + kBoxHalf, s.padY - 4.0, s.padZ};
    s.nearBox->UpdateMatrix();
    s.nearBox->body = new CollisionBody(s.nearBox, s.box.get());
    s.grid->Add(s.nearBox, 0);
    s.ok = true;
    return s;
  }();
  return scene;
}

// One step's move from a pose height above the pad (the model's lowest
// point is its origin: y = 0 at the skids).
void Run(benchmark::State& state, double height, Vec3 move, Vec3 turn, int wantContact) {
  Scene& s = GetScene();
  if (!s.ok) {
    state.SkipWithError("cannot build the scene");
    return;
  }
  Transform start = kIdentityTransform;
  start.m[0][3] = s.padX;
  start.m[1][3] = s.padY - height;
  start.m[2][3] = s.padZ;
  int contacts = 0;
  for (auto _ : state) {
    Transform m = start;
    Vec3 d = move, r = turn;
    CollisionResult result;
    contacts += CollideMovingObject(s.heli.get(), &m, &d, &r, &result, nullptr);
    benchmark::DoNotOptimize(m);
  }
  if (contacts != (wantContact ? int(state.iterations()) : 0))
    state.SkipWithError("the move did not do what the case is about");
  state.SetItemsProcessed(state.iterations());
}

void BM_CollideHover(benchmark::State& state) {
  Run(state, 3.0, {0.2, 0.05, 0.3}, {0.0, 0.01, 0.0}, 0);
}
void BM_CollideSettleOnPad(benchmark::State& state) {
  Run(state, 0.1, {0.0, 0.3, 0.05}, {0.0, 0.005, 0.0}, 1);
}
void BM_CollideSlideIntoBox(benchmark::State& state) {
  Run(state, 1.0, {3.3, 0.0, 0.0}, {0.0, 0.0, 0.0}, 1);
}

}  // namespace

BENCHMARK(BM_CollideHover);
BENCHMARK(BM_CollideSettleOnPad);
BENCHMARK(BM_CollideSlideIntoBox);
