#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "tests/GoldenImage.h"
#include "tests/RendererTestSupport.h"
#include "tests/TestSupport.h"
#include "tools/TileSetWriter.h"
#include "world/landscape/LandscapeLod.h"
#include "world/landscape/LandscapeNodes.h"
#include "world/landscape/LandscapeTextures.h"
#include "world/terrain/Landscape.h"

namespace {

constexpr int kW = 64, kH = 48;
constexpr uint32_t kBackground = 0xFF00FF;

// Rolling hills over the whole plane, so neighbouring tiles join.
double HillMetres(double wx, double wz) {
  return 260.0 + 180.0 * std::sin(wx / 900.0) * std::cos(wz / 700.0) + 40.0 * std::sin(wz / 230.0);
}

// Image i: a 16-texel checker of two shades of one colour per pyramid level.
TileSetFileImage LevelImage(int level) {
  static const uint32_t kColours[4] = {0x40A040, 0xC0A060, 0x4070C0, 0xA05050};
  TileSetFileImage img;
  img.pixels.resize(16384);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) img.pixels[size_t(y * 128 + x)] = uint8_t(1 + ((x / 16 + y / 16) & 1));
  img.palette.assign(768, 0);
  for (int k = 1; k <= 2; ++k) {
    uint32_t c = kColours[level];
    int shade = k == 1 ? 255 : 190;
    img.palette[size_t(3 * k + 0)] = uint8_t(((c >> 16) & 255) * shade / 255);
    img.palette[size_t(3 * k + 1)] = uint8_t(((c >> 8) & 255) * shade / 255);
    img.palette[size_t(3 * k + 2)] = uint8_t((c & 255) * shade / 255);
  }
  return img;
}

int LevelOfImage(int i) { return i == 0 ? 0 : i < 5 ? 1 : i < 21 ? 2 : 3; }

class LandscapeDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(render_.ok, 1);
    OpenLog("test.log", "start");
    // Loaded before the slots, as the detail list is at start-up: batches
    // flush newest texture first, so overlays land on the base images.
    white_ = CheckerTexture("WHITE", 32, 0xFFFFFF, 0xFFFFFF);
    ASSERT_EQ(InitLandscapeEngine(), 1);
    ASSERT_EQ(InitTextureSlots(), nullptr) << gRenderErrorText;
    SetFullViewport();
    SetProjection(60.0, 0.175, 5000.0);
    TileSetFile f;
    for (int i = 0; i < kTileImageCount; ++i) f.images.push_back(LevelImage(LevelOfImage(i)));
    for (int tx = 0; tx < 3; ++tx)
      for (int tz = 0; tz < 3; ++tz) {
        TileSetFileTile t;
        t.name = "t" + std::to_string(tx) + std::to_string(tz);
        for (int i = 0; i < kTileImageCount; ++i) t.image[i] = uint32_t(i);
        t.post.resize(kTilePostCount);
        for (int z = 0; z < kTilePosts; ++z)
          for (int x = 0; x < kTilePosts; ++x)
            t.post[size_t(kTilePosts * z + x)] =
                float(HillMetres(kTileSize * tx + kPostSpacing * x, kTileSize * tz + kPostSpacing * z));
        f.tiles.push_back(t);
      }
    WriteTestFile("tiles.dat", EncodeTileSet(f));
    ASSERT_EQ(OpenTileSet("tiles.dat"), 1);
    for (int tx = 0; tx < 3; ++tx)
      for (int tz = 0; tz < 3; ++tz)
        PlaceTile(tx, tz, ("t" + std::to_string(tx) + std::to_string(tz)).c_str());
  }
  void TearDown() override {
    FreeTileLists();
    SyncLandscapeData();
    gLandscapeTextures = LandscapeTextureState();
    SetTerrainFactor(0.5);
  }

  // One frame of the landscape alone; the triangle count in *triangles.
  GoldenImage Frame(double x, double y, double z, double yaw, double pitch, int32_t* triangles = nullptr) {
    SetRenderCamera(x, y, z, yaw, pitch, 0);
    BeginRenderFrame();
    ClearColour(0xFF, 0, 0xFF);
    ClearDepth();
    SetRenderPass(kPassOpaque);
    int32_t n = DrawLandscape(x, y, z, yaw, pitch, 0);
    if (triangles) *triangles = n;
    EndRenderFrame();
    return CaptureImage(render_.surfaces, kW, kH);
  }
  static int BackgroundPixels(const GoldenImage& img, int fromRow) {
    int n = 0;
    for (int j = fromRow; j < img.height; ++j)
      for (int i = 0; i < img.width; ++i) n += img.rgb[size_t(j * img.width + i)] == kBackground;
    return n;
  }

  ScopedTempDir dir_;
  ScopedRenderer render_{kW, kH};
  TextureRecord* white_ = nullptr;
};

// Low: 60 m above the hills looking down the slope; grazing: 15 m up,
// almost level, across several tiles and their seams.
struct View {
  const char* name;
  double height, pitch;
};
constexpr View kViews[] = {{"low", 60.0, -0.35}, {"grazing", 15.0, -0.08}};

TEST_F(LandscapeDrawTest, GoldenAtThreeFactorsWithoutGaps) {
  const double cx = 4096.0 - 300.0, cz = 4096.0 - 250.0;  // near a corner where four tiles meet
  for (const View& v : kViews)
    for (double factor : {0.0, 0.5, 1.0}) {
      SetTerrainFactor(factor);
      const double y = -(HillMetres(cx, cz) + v.height);
      GoldenImage img = Frame(cx, y, cz, 0.7, v.pitch);
      const std::string name =
          std::string("landscape_") + v.name + "_f" + std::to_string(int(factor * 10));
      // Every pixel below the top rows is ground: no crack shows the clear colour.
      EXPECT_EQ(BackgroundPixels(img, kH / 2), 0) << name;
      EXPECT_TRUE(MatchesGolden(name, img)) << name;
    }
}

TEST_F(LandscapeDrawTest, MoreTrianglesAtHigherFactors) {
  int32_t last = 0;
  for (double factor : {0.0, 0.25, 0.5, 0.75, 1.0}) {
    SetTerrainFactor(factor);
    int32_t n = 0;
    Frame(4000.0, -(HillMetres(4000, 4000) + 80.0), 4000.0, 0.3, -0.3, &n);
    EXPECT_GT(n, last) << factor;
    last = n;
  }
}

TEST_F(LandscapeDrawTest, TilesBehindTheCameraAreCulledWithFourVertices) {
  // At the low corner of the set looking away from it: every tile is behind.
  int32_t n = -1;
  Frame(-50.0, -400.0, -50.0, M_PI + M_PI_4, 0.0, &n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(gLandscapeStats.tilesCulled, 9);
  EXPECT_EQ(gLandscapeStats.maxTileVertices, 4);
  EXPECT_EQ(gLandscapeStats.vertices, 36);
}

TEST_F(LandscapeDrawTest, AFullySplitTileFetchesEveryPostOnce) {
  // Straight down from low over a tile's centre at the finest factor: every
  // cell is split to size 1, so all 65 x 65 posts are fetched.
  SetTerrainFactor(1.0);
  SetProjection(170.0, 0.175, 5000.0);
  const double c = kTileSize * 1.5;
  Frame(c, -(HillMetres(c, c) + 1500.0), c, 0.0, -M_PI_2 + 1e-6);
  EXPECT_EQ(gLandscapeStats.maxTileVertices, kLandscapeVertexPool);
}

TEST_F(LandscapeDrawTest, ClampAndKeyStatesRestored) {
  SetColorKeyEnable(1);
  Frame(4000.0, -600.0, 4000.0, 0.3, -0.3);
  EXPECT_EQ(gTextureAddress, TextureAddress::Wrap);
  EXPECT_EQ(gColourKeyEnable, 1u);
  EXPECT_EQ(gLandscapeTextures.frame, 1);
}

TEST_F(LandscapeDrawTest, NodeTexturesByDetailLevel) {
  LandscapeMapData* d = MapDataOf(gLandscapeTiles->map);
  ASSERT_NE(d, nullptr);
  // Size of the first node of each depth: 64, 32, 16, 8, 4, 2, 1.
  const int first[7] = {0, 1, 5, 21, 85, 341, 1365};
  struct Case {
    int level;
    int imageLevel[7];
  };
  const Case cases[] = {
      {0, {0, 0, 0, 0, 0, 0, 0}},
      {2, {0, 0, 0, 0, 1, 2, 3}},   // D = 8
      {4, {0, 0, 1, 2, 3, 3, 3}},   // D = 32
  };
  for (const Case& c : cases) {
    SetTerrainDetail(c.level);
    AssignMapTextures(d);
    for (int k = 0; k < 7; ++k) {
      const LandscapeNode& n = d->nodes[first[k]];
      EXPECT_EQ(LevelOfImage(int(n.image)), c.imageLevel[k]) << c.level << " " << k;
      EXPECT_FLOAT_EQ(n.uvScale, float(1 << c.imageLevel[k]) / 64.0f) << c.level << " " << k;
    }
  }
  // The last leaf (cell 63, 63) takes the last level-3 image.
  SetTerrainDetail(2);
  AssignMapTextures(d);
  EXPECT_EQ(d->nodes[LeafNodeOf(63, 63)].image, 84u);
  EXPECT_EQ(d->nodes[LeafNodeOf(8, 0)].image, 22u);
}

TEST_F(LandscapeDrawTest, TintColours) {
  SetLandscapeTint(0xFFFFFF);
  EXPECT_EQ(gLandscapeTextures.overlayColour, 0x7F7F7Fu);
  EXPECT_EQ(gLandscapeTextures.detailOnlyColour, 0xA2A2A2u);
  SetLandscapeTint(0x204080);
  EXPECT_EQ(gLandscapeTextures.baseColour, 0x204080u);
  EXPECT_EQ(gLandscapeTextures.overlayColour, 0x102040u);
  EXPECT_EQ(gLandscapeTextures.detailOnlyColour, 0x142851u);
}

TEST_F(LandscapeDrawTest, CellSpotFindsItsCell) {
  PlaceTile(-1, 0, "t00");  // shares the map of (0, 0)
  TextureRecord* detail = CheckerTexture("DETAIL", 32, 0xFFFFFF, 0);
  SetTileCellSpot(-10.0, 5.0, detail, 5);
  LandscapeMapData* d = MapDataOf(LoadLandscapeMap("t00"));
  EXPECT_EQ(d->cellDetail[63], detail);  // cell (63, 0) of the tile at -64
  EXPECT_EQ(d->cellFlags[63], 5);
  SetTileCellSpot(-1e6, 0.0, detail, 1);  // outside every tile: nothing
  SetTileCellSpot(130.0, 70.0, detail, 8);
  EXPECT_EQ(d->cellDetail[64 * 1 + 2], detail);
  EXPECT_EQ(d->cellFlags[64 * 1 + 2], 8);
}

TEST_F(LandscapeDrawTest, SlotsEvictTheOldestAfterTheLastEviction) {
  // One tile over 140 images: more than the slots hold.
  TileSetFile f;
  for (int i = 0; i < 140; ++i) f.images.push_back(LevelImage(i % 4));
  f.tiles.push_back(TileSetFileTile{});
  f.tiles.back().name = "one";
  WriteTestFile("many.dat", EncodeTileSet(f));
  ASSERT_EQ(OpenTileSet("many.dat"), 1);
  LandscapeTextureState& t = gLandscapeTextures;
  for (int i = 0; i < kTileTextureSlots; ++i) {
    t.frame = i;
    ASSERT_EQ(GetTileTexture(i), t.slots[i].texture) << i;
  }
  // Full: the search starts after the last eviction (0) and wraps, and slot 0
  // is the oldest.
  t.frame = 200;
  EXPECT_EQ(GetTileTexture(128), t.slots[0].texture);
  EXPECT_EQ(gTileSet.imageSlot[0], -1);
  EXPECT_EQ(gTileSet.imageSlot[128], 0);
  EXPECT_EQ(t.lastEvicted, 0);
  // Of equally old slots the first after the last eviction goes.
  for (int i = 1; i < kTileTextureSlots; ++i) t.slots[i].stamp = 5;
  t.slots[3].stamp = 5;
  EXPECT_EQ(GetTileTexture(129), t.slots[1].texture);
  EXPECT_EQ(t.lastEvicted, 1);
  EXPECT_EQ(gTileSet.imageSlot[1], -1);
  // A hit refreshes the stamp and evicts nothing.
  t.frame = 300;
  EXPECT_EQ(GetTileTexture(128), t.slots[0].texture);
  EXPECT_EQ(t.slots[0].stamp, 300);
  EXPECT_EQ(t.lastEvicted, 1);
  // Opening another tile set forgets every slot.
  ASSERT_EQ(OpenTileSet("many.dat"), 1);
  SyncLandscapeData();
  for (const TileTextureSlot& s : t.slots) EXPECT_EQ(s.image, -1);
  EXPECT_EQ(t.frame, 0);
}

// A white detail texture on the cell under a camera looking straight down:
// the pixel below shows which texture and colour the cell was drawn with.
TEST_F(LandscapeDrawTest, DetailCellsOverlayOrReplaceTheBase) {
  TextureRecord* white = white_;
  ASSERT_NE(white, nullptr);
  SetTerrainFactor(1.0);
  const double cx = 64.0 * 40 + 32.0, cz = 64.0 * 20 + 32.0;  // cell (40, 20) of tile (0, 0)
  auto centre = [&](TextureRecord* detail, uint8_t flags) {
    SetTileCellSpot(cx, cz, detail, flags);
    GoldenImage img = Frame(cx, -(HillMetres(cx, cz) + 20.0), cz, 0.0, -M_PI_2 + 1e-6);
    return img.rgb[size_t(kH / 2 * kW + kW / 2)];
  };
  struct Case {
    bool detail;
    uint8_t flags;
    uint32_t expected;
  };
  const Case cases[] = {
      {true, 8, 0x999999},   // replaces the base, detail-only colour
      {true, 13, 0x999999},  // turned and mirrored: still white
      {true, 0, 0x777777},   // drawn over the base in the overlay colour
  };
  for (const Case& c : cases) {
    uint32_t got = centre(c.detail ? white : nullptr, c.flags);
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(int((got >> shift) & 255), int((c.expected >> shift) & 255), 6)
          << std::hex << got << " flags " << int(c.flags);
  }
  // Flags 8 without a detail texture: the base image (a level-3 checker).
  uint32_t base = centre(nullptr, 8);
  EXPECT_NE(base, 0x999999u);
  EXPECT_GT((base >> 16) & 255, (base & 255)) << std::hex << base;
}

TEST_F(LandscapeDrawTest, ImageBeyondTheSetReadsAsTheSeaAndLogsOnce) {
  TextureRecord* sea = GetTileTexture(0);
  EXPECT_EQ(GetTileTexture(500), sea);
  EXPECT_EQ(GetTileTexture(-3), sea);
  std::string log = ReadTestFile("test.log");
  size_t first = log.find("tile image 500 not in the tile set");
  EXPECT_NE(first, std::string::npos);
  EXPECT_EQ(log.find("not in the tile set", first + 40), std::string::npos);
}

}  // namespace
