// The demo helideck ship: on open water inside area 1's square, so a flight
// to it never leaves the area, and made a rocking Ship by its script.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/TestSupport.h"
#include "tools/DemoAreas.h"
#include "tools/DemoHelicopter.h"
#include "tools/DemoMeshes.h"
#include "tools/DemoTerrain.h"
#include "world/terrain/Landscape.h"

namespace {

TEST(DemoHelideckShip, FloatsMoreThanThreeKilometresInsideTheIslandAreaAndRocks) {
  ScopedTempDir dir;
  std::string error;
  ASSERT_TRUE(GenerateDemoAreas(".", error)) << error;
  ASSERT_TRUE(GenerateDemoMeshes(".", error)) << error;
  ASSERT_TRUE(GenerateDemoHelicopter(".", error)) << error;
  ASSERT_EQ(OpenTileSet("map/island/landscape.dat"), 1);
  PlaceDemoAreaTiles();
  std::ifstream file("map/island/area.txt");
  std::string line;
  int ships = 0;
  while (std::getline(file, line)) {
    std::istringstream in(line);
    std::string word, name;
    double x, y, z;
    if (!(in >> word >> name >> x >> y >> z) || word != "object" || name != "ship_helideck") continue;
    ++ships;
    EXPECT_GT(x, 7096.0);
    EXPECT_LT(x, 21576.0);
    EXPECT_GT(z, 7096.0);
    EXPECT_LT(z, 21576.0);
    // The whole hull and the water round it: no ground above the sea.
    for (double ox = -40.0; ox <= 40.0; ox += 10.0)
      for (double oz = -60.0; oz <= 60.0; oz += 10.0)
        EXPECT_GE(TerrainHeight(x + ox, z + oz), 0.0) << "land at " << x + ox << ", " << z + oz;
  }
  EXPECT_EQ(ships, 1);
  // The world's special-object hook makes a Ship of an "AI ship" script.
  const std::string script = ReadTestFile("models/ship_helideck.txt");
  EXPECT_NE(script.find("AI ship"), std::string::npos) << script;
}

}  // namespace
