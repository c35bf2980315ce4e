/*
 * Generates the demo meshes and collision models into a temporary directory, loads them through
 * the game's readers and tests the result with geometry queries. The fixture sets up the paths and
 * the mesh list, but each test loads the collision models itself, either from the list or through
 * InitCollisionSystem. Mesh lists, models, the ground plate and the object grid are global state,
 * so they are cleared between tests. Up is negative y throughout, so a box's minimum y is its top.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "engine/mesh/Mesh.h"
#include "engine/texture/Texture.h"
#include "tests/RendererTestSupport.h"
#include "tests/TestSupport.h"
#include "tools/DemoMeshes.h"
#include "world/collision/CollisionSystem.h"
#include "world/objects/ObjectGrid.h"
#include "world/objects/StandInObjects.h"
#include "world/objects/WorldObject.h"
#include "world/terrain/Landscape.h"

namespace {

// The generated meshes and collision models read back through the game's
// own readers, as start-up reads them.
class DemoCollisionModelsTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running. Old lists and models are dropped
  // before the new mesh list is read, so the counts in the tests refer to the generated files
  // alone.
  void SetUp() override {
    ASSERT_EQ(render_.ok, 1);
    OpenLog("test.log", "start");
    std::string error;
    ASSERT_TRUE(GenerateDemoMeshes(".", error)) << error;
    FreeTileLists();
    ResetCollisionModels();
    SetMeshPath("models\\", 0);
    SetTexturePath("textures\\", 0);
    ClearResourceLists();
    ASSERT_EQ(LoadMeshList(kMeshListFile), 1);
    SetCollisionModelPath("models\\", 0);
  }
  void TearDown() override {
    // The grid a test installs is a local of its body and is already gone here, so the global must
    // not keep pointing at it.
    gObjectGrid = nullptr;
    SetGroundCollisionModel(nullptr);
    ClearResourceLists();
    ResetCollisionModels();
  }
  // Skips six characters, the five of "start" and its line end.
  static std::string LogAfterStart() { return ReadTestFile("test.log").substr(6); }

  // Declared before the renderer, so the directory is created first and removed last.
  ScopedTempDir dir_;
  ScopedRenderer render_;
};

TEST_F(DemoCollisionModelsTest, EveryListedMeshHasACollisionModelThatStopsASegment) {
  ASSERT_GE(MeshCount(), 5);
  EXPECT_EQ(LoadListedCollisionModels(), MeshCount());
  // Starting from -1 shows that the call really writes the count, since 0 is the expected answer.
  int missing = -1;
  MissingCollisionModels(&missing);
  EXPECT_EQ(missing, 0);
  for (int i = 0; i < MeshCount(); ++i) {
    const char* name = GetNameFromNumber(i);
    CollisionModel* model = FindCollisionMesh(name);
    ASSERT_NE(model, nullptr) << name;
    EXPECT_EQ(std::string(GetCollisionFileName(i)), std::string(name) + "_col.bsp");
    // Straight down through the middle of the mesh's box.
    const double* lo = GetMeshBoundsMin(FindMesh(name));
    const double* hi = GetMeshBoundsMax(FindMesh(name));
    // The 0.01 shift keeps the segment off an edge or corner lying exactly at the middle.
    Vec3 mid{(lo[0] + hi[0]) / 2 + 0.01, 0, (lo[2] + hi[2]) / 2 + 0.01};
    CollisionResult r;
    // Runs from 10 above the top to 10 below the bottom, so it crosses the whole box.
    ASSERT_EQ(SegmentVsModel({mid.x, lo[1] - 10, mid.z}, {mid.x, hi[1] + 10, mid.z}, model,
                             kIdentityTransform, kIdentityTransform, &r),
              1)
        << name;
    EXPECT_NEAR(r.normal.y, -1.0, 1e-6) << name << ": a top, facing up";
    // The contact may lie up to 0.05 above the mesh's top, with 1e-6 for rounding, but must be
    // above its bottom.
    EXPECT_GE(r.contactPoint.y, lo[1] - 0.05 - 1e-6) << name;
    EXPECT_LT(r.contactPoint.y, hi[1]) << name;
  }
  EXPECT_STREQ(GetNameFromNumber(0), "fallback");
  EXPECT_LT(CollisionModelRadius(FindCollisionMesh("fallback")), 1.0) << "entry 0 a small box";
}

TEST_F(DemoCollisionModelsTest, TheGroundPlateIsOneUpwardNodeWithItsPolygonInListA) {
  ASSERT_EQ(InitCollisionSystem(), 1);
  const CollisionModel* plate = GroundCollisionModel();
  ASSERT_NE(plate, nullptr);
  ASSERT_EQ(plate->nodes.size(), 1u);
  ASSERT_EQ(plate->polygons.size(), 1u);
  // Normal (0, -1, 0) with distance 0 is the plane y = 0 facing up.
  const BspNode& n = plate->nodes[0];
  EXPECT_EQ(n.plane[0], 0.0);
  EXPECT_EQ(n.plane[1], -1.0);
  EXPECT_EQ(n.plane[2], 0.0);
  EXPECT_EQ(n.planeD, 0.0);
  // Has to stop the test on failure, because listA is used as an index next; -1 in the fields
  // below means no list or no child.
  ASSERT_GE(n.listA, 0);
  EXPECT_EQ(plate->links[size_t(n.listA)].polygon, 0u);
  EXPECT_EQ(n.listB, -1);
  EXPECT_EQ(n.childA, -1);
  EXPECT_EQ(n.childB, -1);
  // The node's box must enclose the plate, or a query that checks the box first would miss the
  // ground near its edges.
  for (const Vec3& v : plate->vertices) {
    EXPECT_GE(v.x, n.boxMin[0]);
    EXPECT_LE(v.x, n.boxMax[0]);
    EXPECT_EQ(v.y, 0.0);
    EXPECT_GE(v.z, n.boxMin[2]);
    EXPECT_LE(v.z, n.boxMax[2]);
  }
  EXPECT_EQ(n.boxMax[0], kDemoGroundPlateHalfSize);
  int missing = -1;
  MissingCollisionModels(&missing);
  EXPECT_EQ(missing, 0);
}

TEST_F(DemoCollisionModelsTest, AMissingModelIsRecordedForStartUpToRefuse) {
  std::filesystem::remove("models/cube_col.bsp");
  std::filesystem::remove("models/flade.bsp");
  // Only the cube is lost from the listed models. The missing flade.bsp does not lower this count,
  // but it is in the record after InitCollisionSystem, which returns 0.
  EXPECT_EQ(LoadListedCollisionModels(), MeshCount() - 1);
  EXPECT_EQ(FindCollisionMesh("cube"), nullptr);
  EXPECT_EQ(InitCollisionSystem(), 0);
  int missing = 0;
  EXPECT_STREQ(MissingCollisionModels(&missing), " - cube_col.bsp - flade.bsp");
  EXPECT_EQ(missing, 2);
  // The whole log is compared, so neither missing file may be named there; they are reported
  // through MissingCollisionModels.
  EXPECT_EQ(LogAfterStart(), "ERROR: mesh 'cube.bsp' is not loaded\n");
}

TEST_F(DemoCollisionModelsTest, StandInObjectsStandOnTheGroundWithTheirBodies) {
  // Loaded before the objects are placed, so that each body can be given its model.
  ASSERT_EQ(LoadListedCollisionModels(), MeshCount());
  ObjectGrid grid;
  // CollideSegment below takes no grid argument, so the global has to point at this one.
  gObjectGrid = &grid;
  const double x = 9000, z = 9000;  // open sea: the ground lies at 0
  int placed = PlaceStandInObjects(&grid, x, z);
  EXPECT_GE(placed, 5);
  int seen = 0;
  for (int ix = 0; ix < kGridCells; ++ix)
    for (int iz = 0; iz < kGridCells; ++iz)
      for (WorldObject* o = grid.Cell(ix, iz).staticList; o; o = o->nextInCell) {
        ++seen;
        ASSERT_NE(o->mesh, nullptr);
        ASSERT_NE(o->body, nullptr);
        EXPECT_NE(o->body->model, nullptr) << o->name;
        // The box's maximum y is its lowest point, so this sum is the height of the object's
        // underside, which must equal the terrain's.
        EXPECT_NEAR(o->position.y + GetMeshBoundsMax(o->mesh)[1], TerrainHeight(o->position.x, o->position.z),
                    1e-9)
            << o->name;
      }
  // Equal counts mean that no placed object was left out of the cells or linked in twice.
  EXPECT_EQ(seen, placed);
  // A segment dropped onto the first cube meets its top.
  WorldObject* cube = nullptr;
  for (int ix = 0; ix < kGridCells && !cube; ++ix)
    for (int iz = 0; iz < kGridCells && !cube; ++iz)
      for (WorldObject* o = grid.Cell(ix, iz).staticList; o && !cube; o = o->nextInCell)
        if (std::string(o->name) == "cube") cube = o;
  ASSERT_NE(cube, nullptr);
  CollisionResult r;
  // Falls from 50 above the sea to 10 below it, so the cube's top is met before the ground.
  Vec3 above{cube->position.x, -50, cube->position.z}, below{cube->position.x, 10, cube->position.z};
  ASSERT_EQ(CollideSegment(above, below, &r, nullptr), 1);
  EXPECT_EQ(r.hitObject, cube);
  // The ground is at 0 and up is negative, so the contact is 2.05 above it.
  EXPECT_NEAR(r.contactPoint.y, -2.05, 1e-9);
}

}  // namespace
