/*
 * Draws a ground shadow over level terrain and reads the vertices queued in its texture's batch,
 * so no pixels are compared. The fixture builds a one-tile landscape and leaves a frame open in
 * the opaque pass. The tests then vary the shadow's height and measure whether anything was
 * queued, how wide it is and how bright. Heights run along negative y, so the ground lies at y =
 * -100 and the camera at y = -400.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/render/View.h"
#include "engine/texture/Texture.h"
#include "tests/RendererTestSupport.h"
#include "tests/TestSupport.h"
#include "tools/TileSetWriter.h"
#include "world/terrain/Landscape.h"

namespace {

// Flat ground 100 m above the sea under a camera 300 m above it, looking
// straight down at the shadow's point.
class GroundShadowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(render_.ok, 1);
    texture_ = CreateTexture("SHADOW", 32, 32, 8, 1);
    TextureSurface s = GetTextureSurface(texture_);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) s.pixels[y * s.pitch + x] = 1;
    GetTexturePalette(texture_)[1] = 0xFFFFFF;
    ASSERT_EQ(InitTextureSlots(), nullptr) << gRenderErrorText;
    TileSetFile f;
    TileSetFileTile t;
    t.name = "flat";
    t.post.assign(kTilePostCount, 100.0f);
    f.tiles = {t};
    f.images = {{std::vector<uint8_t>(16384, 1), std::vector<uint8_t>(768, 0)}};
    WriteTestFile("tiles.dat", EncodeTileSet(f));
    ASSERT_EQ(OpenTileSet("tiles.dat"), 1);
    PlaceTile(0, 0, "flat");
    SetFullViewport();
    SetProjection(60.0, 0.175, 5000.0);
    SetRenderCamera(kX, -400.0, kZ, 0.0, -M_PI / 2, 0.0);
    BeginRenderFrame();
    SetRenderPass(kPassOpaque);
  }
  void TearDown() override {
    EmptyBatch(texture_);
    EndRenderFrame();
    FreeTileLists();
  }
  // Width on the screen of what was queued, 0 when nothing.
  double QueuedWidth() const {
    // Takes the spread of screen x over the whole batch, so the batch must hold a single shadow:
    // empty it before the draw to be measured.
    const TextureBatch& b = texture_->batch;
    if (b.vertexCount == 0) return 0.0;
    float lo = b.vertices[0].sx, hi = lo;
    for (int i = 0; i < b.vertexCount; ++i)
      lo = std::min(lo, b.vertices[size_t(i)].sx), hi = std::max(hi, b.vertices[size_t(i)].sx);
    return hi - lo;
  }
  static constexpr double kX = 2000.0, kZ = 2000.0;
  ScopedTempDir dir_;
  ScopedRenderer render_{256, 256};
  TextureRecord* texture_ = nullptr;
};

TEST_F(GroundShadowTest, DrawnOnlyBetweenTheGroundAndItsMaximumHeight) {
  struct Case {
    double height;  // above the ground
    // Both ends of the range count as inside: 0.0 and 100.0 draw, while half a metre beyond either
    // end does not.
    bool drawn;
  } cases[] = {{-0.5, false}, {0.0, true}, {50.0, true}, {100.0, true}, {100.5, false}};
  for (const Case& c : cases) {
    EmptyBatch(texture_);
    DrawGroundShadow(texture_, kX, -100.0 - c.height, kZ, 0.0, 100.0, 10.0, 10.0, 1.0);
    EXPECT_EQ(texture_->batch.vertexCount > 0, c.drawn) << c.height;
  }
  EmptyBatch(texture_);
  DrawGroundShadow(texture_, kX, -100.0, kZ, 0.0, 0.0, 10.0, 10.0, 1.0);
  EXPECT_EQ(texture_->batch.vertexCount, 0) << "no range, no shadow";
}

TEST_F(GroundShadowTest, GrowsThreefoldAndFadesOutAtItsMaximumHeight) {
  DrawGroundShadow(texture_, kX, -100.0, kZ, 0.0, 100.0, 10.0, 10.0, 5.0);
  const double onGround = QueuedWidth();
  ASSERT_GT(onGround, 0.0);
  // Brightness is capped at 1: full white on the ground.
  EXPECT_EQ(texture_->batch.vertices[0].diffuse & 0xFFFFFF, 0xFFFFFFu);
  EmptyBatch(texture_);
  DrawGroundShadow(texture_, kX, -150.0, kZ, 0.0, 100.0, 10.0, 10.0, 1.0);
  // Halfway up, 50 of 100 m, the width is 1 + 2 * 0.5 = 2 times that on the ground; at 100 m it is
  // 3 times.
  EXPECT_NEAR(QueuedWidth() / onGround, 2.0, 0.02);
  EmptyBatch(texture_);
  DrawGroundShadow(texture_, kX, -200.0, kZ, 0.0, 100.0, 10.0, 10.0, 1.0);
  ASSERT_GT(texture_->batch.vertexCount, 0);
  EXPECT_NEAR(QueuedWidth() / onGround, 3.0, 0.03);
  // At the maximum height the shadow is still queued, but its colour has faded to black.
  EXPECT_EQ(texture_->batch.vertices[0].diffuse & 0xFFFFFF, 0u);
}

}  // namespace
