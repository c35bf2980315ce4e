#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "tests/TestSupport.h"
#include "tools/DemoTerrain.h"
#include "world/terrain/Landscape.h"

namespace {

// The generated tile set read back through the game's reader and laid out
// as an area lays it out.
class DemoTerrainTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new ScopedTempDir;
    OpenLog("test.log", "start");
    std::string error;
    ok_ = GenerateDemoTerrain(".", error);
    EXPECT_TRUE(ok_) << error;
    bytes_ = ReadTestFile("map/island/landscape.dat");
    heights_ = BuildDemoHeights();
  }
  static void TearDownTestSuite() {
    FreeTileLists();
    delete dir_;
  }
  void SetUp() override {
    ASSERT_TRUE(ok_);
    ASSERT_EQ(OpenTileSet(kDemoTileSetPath), 1) << ReadTestFile("test.log");
    PlaceDemoAreaTiles();
  }
  static double GridY(int gx, int gz) {
    return -double(heights_[size_t(kDemoGridPosts) * gz + gx]);
  }
  static double PostX(int gx) { return kDemoGridOrigin + 64.0 * gx; }

  static ScopedTempDir* dir_;
  static bool ok_;
  static std::string bytes_;
  static std::vector<float> heights_;
};
ScopedTempDir* DemoTerrainTest::dir_ = nullptr;
bool DemoTerrainTest::ok_ = false;
std::string DemoTerrainTest::bytes_;
std::vector<float> DemoTerrainTest::heights_;

TEST_F(DemoTerrainTest, TheReaderFindsTheTwentyFiveNamedTilesAndTheRing) {
  EXPECT_EQ(gTileSet.tileCount, 25u);
  for (int tx = 1; tx <= 5; ++tx)
    for (int tz = 1; tz <= 5; ++tz) {
      char name[16];
      std::snprintf(name, sizeof name, "tile%d%d", tx, tz);
      EXPECT_TRUE(std::any_of(gTileSet.records.begin(), gTileSet.records.end(),
                              [&](const TileRecord& r) { return std::string(r.name) == name; }))
          << name;
    }
  int placed = 0;
  for (LandscapeTile* t = gLandscapeTiles; t; t = t->next) ++placed;
  EXPECT_EQ(placed, 49);
  EXPECT_EQ(ReadTestFile("test.log"), "start\n") << "every name has its record";
}

TEST_F(DemoTerrainTest, EveryPostReadsBackAsGeneratedAndSeamsAgree) {
  // Each post is read where it stands; seam posts are found by the tile on
  // their far side, so equal answers mean equal seam posts.
  for (int gz = 0; gz < kDemoGridPosts; ++gz)
    for (int gx = 0; gx < kDemoGridPosts; ++gx)
      ASSERT_EQ(TerrainHeight(PostX(gx), PostX(gz)), GridY(gx, gz)) << gx << ", " << gz;
  // Just before a seam the left tile answers with the same post.
  for (int seam = 64; seam < 320; seam += 64)
    for (int gz = 0; gz < kDemoGridPosts; gz += 7) {
      EXPECT_NEAR(TerrainHeight(PostX(seam) - 1e-7, PostX(gz)), GridY(seam, gz), 1e-3);
      EXPECT_NEAR(TerrainHeight(PostX(gz), PostX(seam) - 1e-7), GridY(gz, seam), 1e-3);
    }
}

TEST_F(DemoTerrainTest, TheSeaIsExactlyZeroAndTheCoreEdgeToo) {
  int sea = 0;
  for (int gz = 0; gz < kDemoGridPosts; ++gz)
    for (int gx = 0; gx < kDemoGridPosts; ++gx) {
      double y = TerrainHeight(PostX(gx), PostX(gz));
      ASSERT_LE(y, 0.0) << "below sea level at " << gx << ", " << gz;
      if (y == 0.0) ++sea;
    }
  for (const TileRecord& r : gTileSet.records)
    for (float post : r.post) ASSERT_FALSE(std::signbit(post)) << r.name;
  for (int i = 0; i < kDemoGridPosts; ++i) {
    EXPECT_EQ(TerrainHeight(PostX(i), PostX(0)), 0.0);
    EXPECT_EQ(TerrainHeight(PostX(i), PostX(320)), 0.0);
    EXPECT_EQ(TerrainHeight(PostX(0), PostX(i)), 0.0);
    EXPECT_EQ(TerrainHeight(PostX(320), PostX(i)), 0.0);
  }
  // The ring and beyond are sea.
  EXPECT_EQ(TerrainHeight(1000, 14000), 0.0);
  EXPECT_EQ(TerrainHeight(27000, 27000), 0.0);
  EXPECT_GT(sea, kDemoGridPosts * kDemoGridPosts / 4) << "an island, not a continent";
}

TEST_F(DemoTerrainTest, TheIslandHasHillsAndAValley) {
  double highest = 0;
  for (int gz = 0; gz < kDemoGridPosts; ++gz)
    for (int gx = 0; gx < kDemoGridPosts; ++gx) highest = std::min(highest, GridY(gx, gz));
  EXPECT_LT(highest, -400.0);
  // Across the valley, half way to the coast: its floor lies well below both
  // sides and above the sea.
  double floor = -GridY(225, 187);
  double side1 = -GridY(225 + 14, 187 - 30), side2 = -GridY(225 - 14, 187 + 30);
  EXPECT_GT(floor, 0.0);
  EXPECT_LT(floor + 20.0, side1);
  EXPECT_LT(floor + 20.0, side2);
}

TEST_F(DemoTerrainTest, PadsAreFlatTwoByTwoCellsAboveTheSea) {
  for (const DemoPad& pad : kDemoPads) {
    double cx = DemoPadX(pad), cz = DemoPadZ(pad);
    double y = TerrainHeight(cx, cz);
    EXPECT_LT(y, -4.0) << pad.name;
    for (double dx = -64.0; dx <= 64.0; dx += 8.0)
      for (double dz = -64.0; dz <= 64.0; dz += 8.0) {
        ASSERT_EQ(TerrainHeight(cx + dx, cz + dz), y) << pad.name << " " << dx << ", " << dz;
        if (std::fabs(dx) < 63.5 && std::fabs(dz) < 63.5) {
          Vec3 n;
          TerrainNormal(cx + dx, cz + dz, &n);
          EXPECT_EQ(n.x, 0.0) << pad.name;
          EXPECT_EQ(n.z, 0.0) << pad.name;
        }
      }
  }
}

TEST_F(DemoTerrainTest, ImagesAreSharedSeaOrTheirOwnAndTheOutputIsDeterministic) {
  EXPECT_GT(gTileSet.imageCount, 25u);
  EXPECT_EQ(EncodeTileSet(BuildDemoTileSet()), bytes_);
  // Image numbers stay in range (the reader checks) and the filler's image
  // 0 is all sea: one colour throughout.
  const size_t image0 = size_t(gTileSet.imageOffset);
  ASSERT_GE(bytes_.size(), image0 + kTileImageBytes);
  const char first = bytes_[image0];
  EXPECT_TRUE(std::all_of(bytes_.begin() + image0, bytes_.begin() + image0 + 16384,
                          [&](char c) { return c == first; }));
}

}  // namespace
