// The demo rescue devices: they load with their collision models, and their
// shapes fit the attach offsets where a person rides below the hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "engine/mesh/Mesh.h"
#include "tests/RendererTestSupport.h"
#include "tests/TestSupport.h"
#include "tools/DemoHelicopter.h"
#include "tools/DemoMeshes.h"
#include "tools/DemoRescueDevices.h"
#include "world/collision/CollisionModel.h"

namespace {

// Starts inside out, so the first vertex sets both corners; a mesh without vertices keeps lo above
// hi.
struct Extent {
  Vec3 lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
};
// Takes each axis separately. As y grows downward, lo.y is the highest point and hi.y the lowest.
Extent Bounds(const MeshDesc& m) {
  Extent e;
  for (const Vec3& v : m.vertices) {
    e.lo = {std::min(e.lo.x, v.x), std::min(e.lo.y, v.y), std::min(e.lo.z, v.z)};
    e.hi = {std::max(e.hi.x, v.x), std::max(e.hi.y, v.y), std::max(e.hi.z, v.z)};
  }
  return e;
}

// Depths are y values below the device's origin, which is where it hangs from the hook.
TEST(DemoRescueDevices, ShapesFitTheAttachOffsets) {
  // The basket's floor and the litter's bed are where the rider's origin sits.
  struct Case { const char* file; double riderDepth; } cases[] = {
      {"r_basket.bsp", 0.95}, {"litter.bsp", 0.73}};
  for (const Case& c : cases) {
    const MeshDesc m = DemoRescueDeviceMesh(c.file);
    // An unknown file name gives an empty mesh instead of an error, so a misspelt name is caught
    // here.
    ASSERT_FALSE(m.vertices.empty()) << c.file;
    bool surface = false;
    // One vertex at the rider's depth is enough; the tolerance only absorbs rounding.
    for (const Vec3& v : m.vertices) surface |= std::fabs(v.y - c.riderDepth) < 1e-9;
    EXPECT_TRUE(surface) << c.file;
    const Extent e = Bounds(m);
    EXPECT_LE(e.lo.y, 0.05) << c.file;  // hangs from the hook
    // Little may reach below the rider: the basket ends by 1.05 and the litter by 0.83.
    EXPECT_LE(e.hi.y, c.riderDepth + 0.1) << c.file;
  }
  const Extent sling = Bounds(DemoRescueDeviceMesh("sling.bsp"));
  EXPECT_LT(sling.hi.y, 0.6);
  EXPECT_TRUE(DemoRescueDeviceMesh("other.bsp").vertices.empty());
}

// The generators write the meshes, textures and lists first; then the global registries are
// emptied and filled from those files, so nothing from an earlier test can satisfy a lookup.
TEST(DemoRescueDevices, LoadWithTheirCollisionModelsAndTheRopeTexture) {
  ScopedTempDir dir;
  ScopedRenderer render;
  ASSERT_EQ(render.ok, 1);
  OpenLog("test.log", "start");
  std::string error;
  ASSERT_TRUE(GenerateDemoMeshes(".", error)) << error;
  ASSERT_TRUE(GenerateDemoHelicopter(".", error)) << error;
  ASSERT_TRUE(GenerateDemoRescueDevices(".", error)) << error;
  ResetCollisionModels();
  SetMeshPath("models\\", 0);
  SetTexturePath("textures\\", 0);
  ClearResourceLists();
  ASSERT_EQ(LoadMeshList(kMeshListFile), 1);
  ASSERT_EQ(LoadTextureList(kTextureListFile), 1);
  SetCollisionModelPath("models\\", 0);
  for (const char* file : {"r_basket.bsp", "sling.bsp", "litter.bsp"}) {
    std::unique_ptr<Mesh> mesh(LoadMesh(file));
    EXPECT_NE(mesh, nullptr) << file;
  }
  for (const char* col : {"r_basket_col.bsp", "sling_col.bsp", "litter_col.bsp"}) {
    // Owned by the loop, so each model is freed before the collision registry is reset at the end.
    std::unique_ptr<CollisionModel> model(LoadCollisionModel(col));
    EXPECT_NE(model, nullptr) << col;
  }
  // Found by its name in the texture list, not by a file name.
  EXPECT_NE(FindTexture("reb"), nullptr);
  // Searched after the last load, so it covers the lists, meshes and collision models together.
  EXPECT_EQ(ReadTestFile("test.log").find("not found"), std::string::npos);
  // Emptied inside the test, while the renderer declared above still exists.
  ClearResourceLists();
  ResetCollisionModels();
}

}  // namespace
