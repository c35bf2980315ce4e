/*
 * Checks the landscape code from the bytes of a tile set file up to the heights and slopes it
 * answers. A typical test builds a TileSetFile in memory, has the fixture encode it to tiles.dat
 * and open it, places tiles by name at grid indices and then queries world points. The open tile
 * set and the list of placed tiles are globals, so the fixture frees them after a test, and tiles
 * must be placed after the open because opening a set drops earlier placements. Posts are written
 * in metres upwards while world y points down, so a post of 100 is expected as -100.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/TestSupport.h"
#include "tools/TileSetWriter.h"
#include "world/terrain/Landscape.h"

namespace {

// A record whose post (x, z) holds f(x, z) metres.
template <typename F>
TileSetFileTile Tile(const char* name, F f) {
  // Posts are stored row by row with x running fastest, so post (3, 5) lands at index kTilePosts *
  // 5 + 3.
  TileSetFileTile t;
  t.name = name;
  t.post.resize(kTilePostCount);
  for (int z = 0; z < kTilePosts; ++z)
    for (int x = 0; x < kTilePosts; ++x) t.post[size_t(kTilePosts * z + x)] = float(f(x, z));
  return t;
}

// The lambda ignores the post position, so the whole tile lies at one height and the answer to a
// query tells which tile or record gave it.
TileSetFileTile Flat(const char* name, double metres) {
  return Tile(name, [=](int, int) { return metres; });
}

// The tests look at image numbers, not at pixels, so one constant picture will do. An image number
// must be below the count of images in the file, which is why a set holds several of these when a
// tile names image 1 or 2.
TileSetFileImage Image() {
  TileSetFileImage i;
  i.pixels.assign(16384, 1);
  i.palette.assign(768, 0);
  return i;
}

// dir_ is built before SetUp runs and destroyed after TearDown, so the tile set file is closed
// before its directory goes.
class LandscapeTest : public ::testing::Test {
 protected:
  void SetUp() override { OpenLog("test.log", "start"); }
  void TearDown() override { FreeTileLists(); }

  // Returns 1 for an accepted file and 0 for a refused one.
  static int Open(const TileSetFile& f) {
    WriteTestFile("tiles.dat", EncodeTileSet(f));
    return OpenTileSet("tiles.dat");
  }
  // Writes the bytes as they are, without the encoder, so that a test can hand in a damaged file.
  static int OpenBytes(const std::string& bytes) {
    WriteTestFile("tiles.dat", bytes);
    return OpenTileSet("tiles.dat");
  }
  static std::string LogText() { return ReadTestFile("test.log"); }
  // The line that OpenLog writes is taken off, so a fresh log counts 0.
  static int LogLines() {
    std::string t = LogText();
    return int(std::count(t.begin(), t.end(), '\n')) - 1;
  }
  // Counts placements, not maps: tiles that share a map count separately.
  static int TileCount() {
    int n = 0;
    for (LandscapeTile* t = gLandscapeTiles; t; t = t->next) ++n;
    return n;
  }
  ScopedTempDir dir_;
};

// One tile at index (1, 1) whose cell (3, 5) has the posts h00 = 10,
// h10 = 30, h01 = 50, h11 = 90 metres; every other post is 0.
class CellTest : public LandscapeTest {
 protected:
  void SetUp() override {
    LandscapeTest::SetUp();
    TileSetFile f;
    f.images = {Image()};
    // The four heights do not lie in one plane, since 30 + 50 - 10 is 70 and not 90. The two
    // triangles therefore slope differently, and picking the wrong one shows in the result.
    f.tiles = {Tile("cell", [](int x, int z) {
      if (x == 3 && z == 5) return 10.0;
      if (x == 4 && z == 5) return 30.0;
      if (x == 3 && z == 6) return 50.0;
      if (x == 4 && z == 6) return 90.0;
      return 0.0;
    })};
    ASSERT_EQ(Open(f), 1);
    PlaceTile(1, 1, "cell");
  }
  // World point at (fx, fz) inside the cell.
  static double X(double fx) { return kTileSize + kPostSpacing * (3 + fx); }
  // With tiles of 4096 m and posts 64 m apart, Z(0.5) is 4096 + 64 * 5.5 = 4448.
  static double Z(double fz) { return kTileSize + kPostSpacing * (5 + fz); }
};

TEST_F(CellTest, HeightsLieOnThePlaneOfEachTriangle) {
  // The planes through the triangle corners, written out: lower triangle
  // (0,0) (1,0) (1,1) and upper triangle (0,0) (0,1) (1,1); world y is down.
  auto lower = [](double fx, double fz) { return -(10 + 20 * fx + 60 * fz); };
  // The lower triangle climbs h10 - h00 = 20 along x and h11 - h10 = 60 along z. The upper one
  // climbs h11 - h01 = 40 along x and h01 - h00 = 40 along z.
  auto upper = [](double fx, double fz) { return -(10 + 40 * fx + 40 * fz); };
  struct Case {
    double fx, fz;
    bool upperTriangle;
  } cases[] = {
      {0.0, 0.0, false},  {1.0, 0.0, false}, {1.0, 1.0, false}, {0.75, 0.25, false},
      {0.9, 0.1, false},  {0.5, 0.5, false}, {0.25, 0.75, true}, {0.1, 0.9, true},
      {0.0, 0.999, true}, {0.3, 0.6, true},
  };
  // At (0.75, 0.25) the lower plane gives 10 + 15 + 15 = 40, so y is -40, where a bilinear blend
  // of the four posts would give 38.75. Points with fx or fz of 1 lie on posts shared with the
  // next cell, so the answer is the same whichever cell gives it.
  for (const Case& c : cases) {
    double want = c.upperTriangle ? upper(c.fx, c.fz) : lower(c.fx, c.fz);
    EXPECT_NEAR(TerrainHeight(X(c.fx), Z(c.fz)), want, 1e-9) << c.fx << ", " << c.fz;
  }
  // On the diagonal both planes agree.
  for (double t : {0.0, 0.2, 0.5, 0.8})
    EXPECT_NEAR(TerrainHeight(X(t), Z(t)), upper(t, t), 1e-9) << t;
}

// The normal is not scaled to unit length: y is -1, and x and z carry the negated climb per metre.
// A climb of 20 m over one 64 m cell gives n.x = -0.3125.
TEST_F(CellTest, NormalsFollowTheTriangleUnderThePoint) {
  Vec3 n;
  TerrainNormal(X(0.7), Z(0.2), &n);  // lower: 20 m per 64 m along x, 60 along z
  EXPECT_NEAR(n.x, -20.0 / 64, 1e-9);
  EXPECT_EQ(n.y, -1.0);
  EXPECT_NEAR(n.z, -60.0 / 64, 1e-9);
  TerrainNormal(X(0.2), Z(0.7), &n);  // upper: 40 and 40
  EXPECT_NEAR(n.x, -40.0 / 64, 1e-9);
  EXPECT_NEAR(n.z, -40.0 / 64, 1e-9);
}

// The centre of cell (0, 0) lies on the diagonal between a post of 0 and one of 64, so it is 32 m
// high. A bilinear blend would give 16, and a split along the other diagonal 0.
TEST_F(LandscapeTest, TheQuotedCellRisesToMinusThirtyTwoAtItsCentre) {
  TileSetFile f;
  f.images = {Image()};
  f.tiles = {Tile("t", [](int x, int z) { return x == 1 && z == 1 ? 64.0 : 0.0; })};
  ASSERT_EQ(Open(f), 1);
  PlaceTile(0, 0, "t");
  EXPECT_DOUBLE_EQ(TerrainHeight(32.0, 32.0), -32.0);
  EXPECT_DOUBLE_EQ(TerrainHeight(64.0 - 1e-9, 0.0), 0.0);
}

// Two tiles side by side along x whose posts give away which one answers:
// the left one is 100 m high, the right one 200 m.
TEST_F(LandscapeTest, ANearEdgeBelongsToItsTileAndAFarEdgeToTheNext) {
  // A tile covers its near edge but not its far edge, so 2 * kTileSize is answered by the right
  // tile although the left one has a post column there too. At 3 * kTileSize no tile follows and
  // the answer is sea level.
  TileSetFile f;
  f.images = {Image()};
  f.tiles = {Flat("left", 100), Flat("right", 200)};
  ASSERT_EQ(Open(f), 1);
  PlaceTile(1, 1, "left");
  PlaceTile(2, 1, "right");
  // Half way through tile row 1, z is clear of the borders and x alone decides which tile answers.
  const double z = 1.5 * kTileSize;
  struct Case {
    double x, want;
  } cases[] = {
      {kTileSize, -100},          {2 * kTileSize - 0.001, -100}, {2 * kTileSize, -200},
      {3 * kTileSize - 0.001, -200}, {3 * kTileSize, 0},          {kTileSize - 0.001, 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(TerrainHeight(c.x, z), c.want) << c.x;
}

TEST_F(LandscapeTest, EqualSeamPostsMeetWithoutAStep) {
  // A ramp rising along x over two tiles: post x of the left tile is 10 x,
  // of the right tile 640 + 10 x, so the seam column is 640 in both.
  TileSetFile f;
  f.images = {Image()};
  f.tiles = {Tile("a", [](int x, int) { return 10.0 * x; }),
             Tile("b", [](int x, int) { return 640.0 + 10.0 * x; })};
  ASSERT_EQ(Open(f), 1);
  PlaceTile(1, 1, "a");
  PlaceTile(2, 1, "b");
  // On the seam the right tile's column 0 answers; 1e-6 m before it, the last cell of the left
  // tile does. There the ramp is 10 * 1e-6 / 64 m short of 640, well inside the tolerance.
  for (double z : {kTileSize + 100.0, kTileSize + 2047.5, 2 * kTileSize - 0.25}) {
    EXPECT_DOUBLE_EQ(TerrainHeight(2 * kTileSize, z), -640.0);
    EXPECT_NEAR(TerrainHeight(2 * kTileSize - 1e-6, z), -640.0, 1e-5);
    Vec3 n;
    TerrainNormal(2 * kTileSize, z, &n);
    EXPECT_NEAR(n.x, -10.0 / 64, 1e-9);
  }
}

TEST_F(LandscapeTest, OutsideEveryTileIsSeaLevelAndFlat) {
  TileSetFile f;
  f.images = {Image()};
  f.tiles = {Flat("hill", 300)};
  ASSERT_EQ(Open(f), 1);
  PlaceTile(1, 1, "hill");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The tile covers 4096 up to but not including 8192, so 8192 and 4095.999 are both outside.
  // Converting NaN or 1e300 to an integer index would be undefined in C++, yet these points must
  // answer sea level like the rest.
  const double points[][2] = {{-1, 5000},       {5000, -1},         {0, 0},   {8192, 5000},
                              {5000, 8192},     {1e300, 5000},      {nan, 5000}, {5000, nan},
                              {-1e300, -1e300}, {4095.999, 4095.999}};
  for (const auto& p : points) {
    EXPECT_EQ(TerrainHeight(p[0], p[1]), 0.0) << p[0] << ", " << p[1];
    Vec3 n;
    TerrainNormal(p[0], p[1], &n);
    // The slope is compared just for finite points more than 1 m from the tile's border lines,
    // while the height and n.y are checked for all points.
    if (std::isfinite(p[0]) && std::isfinite(p[1]) && std::fabs(p[0] - 4096) > 1 &&
        std::fabs(p[1] - 4096) > 1 && std::fabs(p[0] - 8192) > 1 && std::fabs(p[1] - 8192) > 1) {
      EXPECT_EQ(n.x, 0.0);
      EXPECT_EQ(n.z, 0.0);
    }
    EXPECT_EQ(n.y, -1.0);
  }
  EXPECT_EQ(TerrainHighestAround(100000, 100000, 500, 30, 30), 0.0);
}

TEST_F(LandscapeTest, WithoutATileSetEveryHeightIsZero) {
  // A file that will not open gives 0 without a log line, whereas a damaged one logs its own.
  // Placing a tile without a set is still allowed.
  EXPECT_EQ(OpenTileSet("missing.dat"), 0);
  EXPECT_EQ(LogLines(), 0) << "the caller logs a file that will not open";
  PlaceTile(1, 1, "tile11");
  EXPECT_EQ(TerrainHeight(5000, 5000), 0.0);
}

TEST_F(LandscapeTest, TheLastRecordOfANameWinsAndNamesIgnoreCase) {
  TileSetFile f;
  f.images = {Image(), Image(), Image()};
  f.tiles = {Flat("Twice", 10), Flat("other", 20), Flat("TWICE", 30)};
  // The image number marks the third record, so the test sees that heights and image numbers come
  // from the same record.
  f.tiles[2].image[0] = 2;
  ASSERT_EQ(Open(f), 1);
  PlaceTile(1, 1, "twice");
  EXPECT_DOUBLE_EQ(TerrainHeight(5000, 5000), -30.0);
  ASSERT_TRUE(gLandscapeTiles);
  EXPECT_EQ(gLandscapeTiles->map->image[0], 2u);
  // The map keeps the spelling it was asked for, not the TWICE of the record.
  EXPECT_STREQ(gLandscapeTiles->map->name, "twice");
}

TEST_F(LandscapeTest, SixteenByteNamesNeedNoTerminator) {
  TileSetFile f;
  f.images = {Image()};
  // The first byte after the name, of the first post, is not 0.
  f.tiles = {Flat("abcdefghijklmnop", 12.3)};
  ASSERT_EQ(Open(f), 1);
  // The name fills its 16 bytes with no 0 behind it, so the length has to be given.
  EXPECT_EQ(std::string(gTileSet.records[0].name, 16), "abcdefghijklmnop");
  PlaceTile(1, 1, "abcdefghijklmnop");
  // 12.3 has no exact float, so the expected value goes through the same rounding as the stored
  // post.
  EXPECT_DOUBLE_EQ(TerrainHeight(5000, 5000), -double(12.3f));
  EXPECT_EQ(LogLines(), 0);
  // A comparison that stops after 16 characters would match this name to the record and answer
  // 12.3 m.
  PlaceTile(2, 1, "abcdefghijklmnopq");  // longer than any record name
  EXPECT_EQ(TerrainHeight(9000, 5000), 0.0);
}

TEST_F(LandscapeTest, TheFillerIsFlatAndANameWithoutARecordStartsFlatWithOneLine) {
  TileSetFile f;
  f.images = {Image(), Image()};
  f.tiles = {Flat("land", 50)};
  // Image 1 on the sole file record shows that a flat map does not borrow its image numbers, which
  // are expected to be 0.
  f.tiles[0].image[0] = 1;
  ASSERT_EQ(Open(f), 1);
  for (int tx = 0; tx < 3; ++tx) PlaceTile(tx, 0, kFillerTileName);
  EXPECT_EQ(LogLines(), 0) << "the filler is no missing record";
  PlaceTile(0, 1, "nowhere");
  PlaceTile(1, 1, "nowhere");
  // The second placement reuses the map made by the first, so the missing name is logged once and
  // not per placement.
  EXPECT_EQ(LogLines(), 1) << LogText();
  EXPECT_NE(LogText().find("nowhere"), std::string::npos);
  for (LandscapeTile* t = gLandscapeTiles; t; t = t->next) {
    EXPECT_EQ(t->map->image[0], 0u);
    EXPECT_TRUE(std::all_of(t->map->post, t->map->post + kTilePostCount,
                            [](float p) { return p == 0.0f; }));
  }
  EXPECT_EQ(TerrainHeight(100, 5000), 0.0);
  // One map per name, shared by its placements.
  std::vector<LandscapeMap*> maps;
  for (LandscapeTile* t = gLandscapeTiles; t; t = t->next) maps.push_back(t->map);
  // New placements go to the head of the list, so the two "nowhere" tiles come first and the three
  // fillers last.
  ASSERT_EQ(maps.size(), 5u);
  EXPECT_EQ(maps[0], maps[1]);
  EXPECT_NE(maps[1], maps[2]);
  EXPECT_EQ(maps[2], maps[3]);
  EXPECT_EQ(maps[3], maps[4]);
}

TEST_F(LandscapeTest, AFileRecordOfTheFillerNameReplacesTheFlatFiller) {
  TileSetFile f;
  f.images = {Image()};
  // Names ignore case, so this record answers for kFillerTileName and its 5 m replaces the
  // built-in 0.
  f.tiles = {Flat("supertilen", 5)};
  ASSERT_EQ(Open(f), 1);
  PlaceTile(0, 0, kFillerTileName);
  EXPECT_DOUBLE_EQ(TerrainHeight(100, 100), -5.0);
}

TEST_F(LandscapeTest, ANameTooLongForAMapPlacesNothing) {
  TileSetFile f;
  f.images = {Image()};
  f.tiles = {Flat("t", 10)};
  ASSERT_EQ(Open(f), 1);
  const std::string longName(40, 't');
  EXPECT_EQ(LoadLandscapeMap(longName.c_str()), nullptr);
  PlaceTile(1, 1, longName.c_str());
  EXPECT_EQ(TileCount(), 0);
  // 31 characters are accepted whole, while the 40 above give a null map and PlaceTile then adds
  // no list entry.
  const std::string fits(31, 't');
  ASSERT_NE(LoadLandscapeMap(fits.c_str()), nullptr);
  EXPECT_EQ(std::string(LoadLandscapeMap(fits.c_str())->name), fits);
}

TEST_F(LandscapeTest, PlacingAtAnOccupiedIndexReplacesTheMap) {
  TileSetFile f;
  f.images = {Image()};
  f.tiles = {Flat("low", 10), Flat("high", 90)};
  ASSERT_EQ(Open(f), 1);
  PlaceTile(1, 1, "low");
  PlaceTile(1, 1, "high");
  // The index keeps a single list entry, so no older tile is left to answer the query.
  EXPECT_EQ(TileCount(), 1);
  EXPECT_DOUBLE_EQ(TerrainHeight(5000, 5000), -90.0);
}

TEST_F(LandscapeTest, OpeningAnotherTileSetFreesThePlacements) {
  TileSetFile f;
  f.images = {Image()};
  f.tiles = {Flat("t", 10)};
  ASSERT_EQ(Open(f), 1);
  PlaceTile(1, 1, "t");
  ASSERT_EQ(Open(f), 1);
  EXPECT_EQ(TileCount(), 0);
  EXPECT_EQ(TerrainHeight(5000, 5000), 0.0);
  // Opening the second set has already freed the placement; this call finds none, still returns 1
  // and closes the file.
  EXPECT_EQ(FreeTileLists(), 1);
  EXPECT_EQ(gTileSet.file, nullptr);
}

TEST_F(LandscapeTest, TheHeaderAndImageOffsetComeFromTheCounts) {
  TileSetFile f;
  f.images = {Image(), Image(), Image()};
  f.tiles = {Flat("a", 1), Flat("b", 2)};
  ASSERT_EQ(Open(f), 1);
  EXPECT_EQ(gTileSet.imageCount, 3u);
  EXPECT_EQ(gTileSet.tileCount, 2u);
  // 8 header bytes, 8 bytes for each of the 3 images and 2 records of 17256 bytes put the images
  // at 34544.
  EXPECT_EQ(gTileSet.imageOffset, 8u + 24u + 2u * 17256u);
  // The filler is appended behind the file's two records, so there are 3 entries while tileCount
  // stays 2.
  ASSERT_EQ(gTileSet.records.size(), 3u);
  EXPECT_STREQ(gTileSet.records[2].name, "SuperTilen");
  EXPECT_EQ(gTileSet.imageSlot, std::vector<int32_t>(3, -1));
  EXPECT_NE(gTileSet.file, nullptr) << "kept open for the image reads";
}

TEST_F(LandscapeTest, DamagedTileSetsAreRefusedWithOneLogLine) {
  TileSetFile good;
  good.images = {Image(), Image()};
  good.tiles = {Flat("a", 10), Flat("b", 20)};
  const std::string bytes = EncodeTileSet(good);
  // Changes a copy and writes the low byte first. Offset 0 holds the image count and offset 4 the
  // tile count.
  auto withU32 = [&](size_t offset, uint32_t v) {
    std::string b = bytes;
    for (int i = 0; i < 4; ++i) b[offset + i] = char(v >> (8 * i));
    return b;
  };
  const size_t firstRecord = 8 + 16;
  // A record's posts begin 356 bytes into it.
  const size_t secondPosts = firstRecord + kTileRecordBytes + 356;
  // With two images the highest valid image number is 1, so 2 is refused. 0x7FC00000 and
  // 0xFF800000 are the float bits of NaN and minus infinity; they go into the second record, so
  // checking the first alone would let them pass. A count of 0xFFFFFFFF times 8 wraps in 32 bits,
  // so a size check in that width could be fooled.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"half a header", bytes.substr(0, 6)},
      {"no records", bytes.substr(0, 8)},
      {"truncated record", bytes.substr(0, firstRecord + 1000)},
      {"truncated images", bytes.substr(0, bytes.size() - 1)},
      {"trailing bytes", bytes + "x"},
      {"tile count too large", withU32(4, 3)},
      {"tile count huge", withU32(4, 0xFFFFFFFFu)},
      {"image count huge", withU32(0, 0xFFFFFFFFu)},
      {"both counts huge", withU32(4, 0xFFFFFFFFu).replace(0, 4, "\xff\xff\xff\xff")},
      {"image count too small", withU32(0, 1)},
      {"image number out of range", withU32(firstRecord + 4 * 84, 2)},
      {"height not a number", withU32(secondPosts + 4 * 100, 0x7FC00000u)},
      {"height infinite", withU32(secondPosts, 0xFF800000u)},
  };
  for (const Case& c : cases) {
    // A good set first, so a refusal must also leave no landscape behind.
    ASSERT_EQ(OpenBytes(bytes), 1);
    PlaceTile(1, 1, "a");
    // Opening the log again empties it, so the lines counted below come from the refusal alone.
    OpenLog("test.log", "start");
    EXPECT_EQ(OpenBytes(c.bytes), 0) << c.what;
    EXPECT_EQ(LogLines(), 1) << c.what << "\n" << LogText();
    EXPECT_NE(LogText().find("tiles.dat"), std::string::npos) << c.what;
    EXPECT_EQ(TileCount(), 0) << c.what;
    EXPECT_EQ(gTileSet.file, nullptr) << c.what;
    EXPECT_EQ(gTileSet.tileCount, 0u) << c.what;
    // This name has no record now, so the tile is flat. It is placed after the log check because a
    // missing name writes a line of its own.
    PlaceTile(1, 1, "a");
    EXPECT_EQ(TerrainHeight(5000, 5000), 0.0) << c.what;
    FreeTileLists();
  }
}

TEST_F(LandscapeTest, PostNormalsSeeOnlyThePostsEitherSide) {
  // Post columns step 0, 0, 64, 64, ... metres from x = 2 on.
  TileSetFile f;
  f.images = {Image()};
  f.tiles = {Tile("step", [](int x, int) { return x >= 2 ? 64.0 : 0.0; })};
  ASSERT_EQ(Open(f), 1);
  PlaceTile(0, 0, "step");
  // The two samples lie 1 m either side of the point and take the near post of their cell without
  // interpolation. Cell 1 climbs from 0 to 64 m, yet both samples in it read 0.
  Vec3 n;
  TerrainPostNormal(100, 100, &n);  // both samples in cell 1
  EXPECT_EQ(n.x, 0.0);
  EXPECT_EQ(n.y, -1.0);
  TerrainPostNormal(128, 100, &n);  // 127 in cell 1, 129 in cell 2
  // This is the plain difference 0 - 64, not divided by the distance. Interpolated heights of 63
  // and 64 m would give -1.
  EXPECT_EQ(n.x, -64.0);
  EXPECT_EQ(n.z, 0.0);
  TerrainPostNormal(-1, 100, &n);  // -2 outside every tile, 0 in cell 0
  EXPECT_EQ(n.x, 0.0);
  TerrainPostNormal(4095, 100, &n);  // 4096 outside: 0 against the 64 m post
  EXPECT_EQ(n.x, 64.0);
}

// World y is down, so the highest sample is the smallest value. The centre's -900 would win if it
// were sampled.
TEST_F(LandscapeTest, HighestAroundFindsTheHighestSampleButNotTheCentre) {
  TileSetFile f;
  f.images = {Image()};
  // A 500 m spike at post (40, 32) and a 900 m one at the centre post (32, 32).
  f.tiles = {Tile("peaks", [](int x, int z) {
    if (x == 32 && z == 32) return 900.0;
    return x == 40 && z == 32 ? 500.0 : 0.0;
  })};
  ASSERT_EQ(Open(f), 1);
  PlaceTile(0, 0, "peaks");
  // Ray 0 points along +x and samples every 64 m out to 512 m: it meets the
  // 500 m post at 512 m; the centre, 900 m, is never sampled.
  EXPECT_DOUBLE_EQ(TerrainHighestAround(2048, 2048, 512, 4, 8), -500.0);
  // With no rays or no steps nothing is sampled, and the result stays at sea level.
  EXPECT_DOUBLE_EQ(TerrainHighestAround(2048, 2048, 512, 0, 8), 0.0);
  EXPECT_DOUBLE_EQ(TerrainHighestAround(2048, 2048, 512, 4, 0), 0.0);
}

}  // namespace
