/*
 * Checks the shapes and placing of the demo's scenery: cars, cargo box, boat and harbour ship. The
 * fixture generates meshes and scenery, then loads the texture, mesh and object lists that the
 * tests look things up in. Shapes are judged from mesh bounds and vertices, where y grows
 * downward, so a smaller y is higher. The ship test also generates the areas, compares the ship's
 * place with the terrain, and runs the ship's script through the hook that creates special
 * objects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/files/ResourceLists.h"
#include "engine/mesh/Mesh.h"
#include "mission/objects/ObjectFactories.h"
#include "mission/objects/Ship.h"
#include "tests/MeshTestSupport.h"
#include "tests/TestSupport.h"
#include "tools/DemoAreas.h"
#include "tools/DemoMeshes.h"
#include "tools/DemoScenery.h"
#include "tools/DemoTerrain.h"
#include "world/scenery/ObjectLists.h"
#include "world/scenery/Primitives.h"
#include "world/terrain/Landscape.h"

namespace {

class DemoObjects : public MeshFolderTest {
 protected:
  // The base's SetUp runs first and the generators next, since the lists loaded after them are
  // files they have just written.
  void SetUp() override {
    MeshFolderTest::SetUp();
    ClearResourceLists();
    std::string error;
    ASSERT_TRUE(GenerateDemoMeshes(".", error)) << error;
    ASSERT_TRUE(GenerateDemoScenery(".", error)) << error;
    ASSERT_EQ(LoadTextureList(kTextureListFile), 1);
    ASSERT_EQ(LoadMeshList(kMeshListFile), 1);
    ASSERT_EQ(lists_.Load("lists\\ObjectLists.txt"), 1);
  }
  void TearDown() override { ClearResourceLists(); }
  ObjectLists lists_;
};

TEST_F(DemoObjects, TheTrafficsCarsDifferInShapeAndColour) {
  ObjectList* cars = lists_.Find("allcars");
  ASSERT_NE(cars, nullptr);
  ASSERT_GE(cars->count, 2);
  // Sets drop duplicates, so a size equal to the number of cars means that no two share a value.
  std::set<std::string> meshes, textures;
  std::set<long> heights;
  for (ObjectListEntry* e = cars->head; e; e = e->next) {
    ASSERT_NE(e->mesh, nullptr) << e->name;
    meshes.insert(e->meshName);
    textures.insert(e->mesh->materials[0].textureName);
    // Height in whole decimetres, from the top's negative y: tops at -1.46 and -1.52 both round to
    // 15 and would count as the same height.
    heights.insert(std::lround(-10.0 * GetMeshBoundsMin(e->mesh)[1]));
    // Standing on the ground, as the traffic places them.
    EXPECT_NEAR(GetMeshBoundsMax(e->mesh)[1], 0.0, 1e-6) << e->name;
  }
  EXPECT_EQ(int(meshes.size()), cars->count);
  EXPECT_EQ(int(textures.size()), cars->count);
  EXPECT_EQ(int(heights.size()), cars->count);
}

TEST_F(DemoObjects, TheCargoBoxsHookLiesAboveItsTop) {
  ObjectListEntry* box = lists_.RandomEntry("box");
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->mesh, nullptr);
  // The hook must lie above the top, but by less than a metre: with the top at y -1, between -2
  // and -1.
  EXPECT_LT(box->hookpos.y, GetMeshBoundsMin(box->mesh)[1]);
  EXPECT_GT(box->hookpos.y, GetMeshBoundsMin(box->mesh)[1] - 1.0);
}

TEST_F(DemoObjects, TheSinkingBoatStillShowsBowAndCabinHalfUnderWater) {
  Mesh* boat = FindMesh("boat");
  ASSERT_NE(boat, nullptr);
  // Half its height down: the water then lies at half the top's y.
  const double water = 0.5 * GetMeshBoundsMin(boat)[1];
  // With the boat's top at y -6 the water lies at -3, so the bow needs a vertex above -3 beyond z
  // 4, and the cabin one above -4 within 3.5 of the middle.
  bool bow = false, cabin = false, hullBelow = false;
  for (const ClipVertex& v : boat->vertices) {
    if (v.y < water && v.z > 4.0) bow = true;
    if (v.y < water - 1.0 && std::fabs(v.z) < 3.5) cabin = true;
    if (v.y > 0.0) hullBelow = true;
  }
  EXPECT_TRUE(bow);
  EXPECT_TRUE(cabin);
  EXPECT_TRUE(hullBelow);
}

TEST_F(DemoObjects, AShipLiesAfloatAtTheHarbourPierOfTheMissionArea) {
  std::string error;
  ASSERT_TRUE(GenerateDemoAreas(".", error)) << error;
  ASSERT_EQ(OpenTileSet("map/island/landscape.dat"), 1);
  PlaceDemoAreaTiles();
  std::ifstream file("map/island/area.txt");
  std::string line;
  int ships = 0;
  double pierX = 0, pierZ = 0;
  bool pier = false;
  struct Spot {
    double x, z, yaw;
  };
  std::vector<Spot> found;
  while (std::getline(file, line)) {
    std::istringstream in(line);
    std::string word, name;
    Spot s{};
    double y;
    // Lines of another kind, or with too few numbers, are skipped; y is read only to reach the
    // fields after it.
    if (!(in >> word >> name >> s.x >> y >> s.z >> s.yaw) || word != "object") continue;
    if (name == "ship") found.push_back(s);
    if (name == "pier") {
      pier = true;
      pierX = s.x;
      pierZ = s.z;
    }
  }
  ASSERT_TRUE(pier);
  // Ships are checked after the whole file is read, because the pier's line may come after theirs.
  for (const Spot& s : found) {
    ++ships;
    // Its 36 m by 8 m hull all on water, beside the pier.
    for (double along = -18; along <= 18; along += 6)
      for (double across = -4; across <= 4; across += 4) {
        // Turns a hull offset by the ship's yaw, in radians. At yaw 0 the length runs along z, so
        // along 18 and across 4 gives the corner (x + 4, z + 18).
        double x = s.x + along * std::sin(s.yaw) + across * std::cos(s.yaw);
        double z = s.z + along * std::cos(s.yaw) - across * std::sin(s.yaw);
        // Land has negative heights and the sea is 0, so a point at 0 or more is water.
        EXPECT_GE(TerrainHeight(x, z), 0.0) << x << " " << z;
      }
    EXPECT_LT(std::hypot(s.x - pierX, s.z - pierZ), 80.0);
  }
  EXPECT_EQ(ships, 1);
  FreeTileLists();

  // Its script makes a ship once the mission classes are bound.
  BspScript script;
  ASSERT_EQ(script.Parse("models\\ship.txt"), 1);
  gMakeSpecialObject = MakeSceneShip;
  std::unique_ptr<WorldObject> ship(script.CreateSpecialObject());
  // Unset before the assertions, so a failure can't leave the global hook in place for later
  // tests.
  gMakeSpecialObject = nullptr;
  ASSERT_NE(ship, nullptr);
  // Compares the object's actual class, so neither a plain WorldObject nor a class derived from
  // Ship would pass.
  EXPECT_EQ(typeid(*ship), typeid(Ship));
}

}  // namespace
