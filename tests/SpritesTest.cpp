/*
 * Checks how sprites, billboards and oriented quads become vertices and pixels on a 64 x 48
 * target. The fixture opens a frame with the camera at the origin looking along +z, and the draw
 * calls add corners to the batch of one four-coloured texture. Tests look at the queued vertices
 * before the flush, or call Finish and read the pixels afterwards. The batch grows with each call
 * until it is flushed, so a count of 8 means two quads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/render/Sprites.h"
#include "tests/RendererTestSupport.h"

namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// A 32 x 32 texture in four quadrants: red top left, green top right, blue
// bottom left, white bottom right.
TextureRecord* Quadrants() {
  TextureRecord* t = CreateTexture("QUADRANTS", 32, 32, 8, 1);
  TextureSurface s = GetTextureSurface(t);
  // The index is 1, plus 1 in the right half and plus 2 in the lower half, so (20, 5) gets 2 and
  // (20, 20) gets 4. Rows are stepped by the surface's pitch, which need not equal the width.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) s.pixels[y * s.pitch + x] = uint8_t(1 + (x >= 16) + 2 * (y >= 16));
  uint32_t* pal = GetTexturePalette(t);
  pal[1] = kRed, pal[2] = kGreen, pal[3] = kBlue, pal[4] = kWhite;
  return t;
}

class SpritesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(render_.ok, 1);
    texture_ = Quadrants();
    ASSERT_EQ(InitTextureSlots(), nullptr) << gRenderErrorText;
    SetFullViewport();
    SetRenderCamera(0, 0, 0, 0, 0, 0);
    BeginRenderFrame();
    ClearColour(0, 0, 0);
    SetRenderPass(kPassOpaque);
  }
  void Finish() {
    // Queued sprites reach the target only through the flush, so it must come before the frame
    // ends and before pixels are read.
    FlushAllTextures();
    EndRenderFrame();
  }
  // Screen corners of the fan queued last for the texture.
  int Queued() const { return texture_->batch.vertexCount; }
  const RenderVertex& V(int i) const { return texture_->batch.vertices[size_t(i)]; }

  ScopedRenderer render_{64, 48};
  TextureRecord* texture_ = nullptr;
};

TEST_F(SpritesTest, FlagsMirrorAndSwapTheWindow) {
  struct Case {
    uint32_t flags;
    uint32_t topLeft, topRight, bottomLeft;
  } cases[] = {
      {0, kRed, kGreen, kBlue},
      {kMirrorU, kGreen, kRed, kWhite},
      {kMirrorV, kBlue, kWhite, kRed},
      {kMirrorU | kMirrorV, kWhite, kBlue, kGreen},  // turned by 180 degrees
      {kSwapUV, kRed, kBlue, kGreen},                // transposed
  };
  for (const Case& c : cases) {
    // Finish ended the frame of the round before, so each round opens and clears one of its own.
    // Otherwise the old sprite's colours could pass for the new one's.
    BeginRenderFrame();
    ClearColour(0, 0, 0);
    DrawScreenSprite(texture_, 32, 24, 32, 32, 0, c.flags, 1.0, 0, 1, 0, 1, 1.0);
    Finish();
    // The sprite is centred on (32, 24) and 32 wide, covering x 16 to 48 and y 8 to 40. The three
    // points lie well inside its top left, top right and bottom left quarters.
    EXPECT_EQ(render_.surfaces.Rgb(20, 12), c.topLeft) << c.flags;
    EXPECT_EQ(render_.surfaces.Rgb(43, 12), c.topRight) << c.flags;
    EXPECT_EQ(render_.surfaces.Rgb(20, 35), c.bottomLeft) << c.flags;
  }
}

TEST_F(SpritesTest, AScreenSpriteNeedsADepthAboveZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN fails every ordered comparison, so a plain test for depth <= 0 would let it through.
  // Infinity is above zero but is refused as well.
  for (double depth : {0.0, -1.0, nan, std::numeric_limits<double>::infinity()}) {
    DrawScreenSprite(texture_, 32, 24, 10, 10, 0, 0, 1, 0, 1, 0, 1, depth);
    EXPECT_EQ(Queued(), 0) << depth;
  }
  DrawScreenSprite(texture_, 32, 24, 10, 10, 0, 0, 1, 0, 1, 0, 1, 0.17875);
  ASSERT_EQ(Queued(), 4);
  // The reciprocal depth goes into the vertex, which is why a depth of 0 can't be drawn.
  EXPECT_NEAR(V(0).rhw, 1 / 0.17875, 1e-3);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(V(i).sz));
  Finish();
}

TEST_F(SpritesTest, OnlySpritesWhoseCircleReachesTheClipRectangleAreDrawn) {
  SetClipRect(16, 12, 32, 24);
  // Half diagonal 5: at x = 16 - 5 the circle only touches the edge.
  DrawScreenSprite(texture_, 11, 24, 6, 8, 0, 0, 1, 0, 1, 0, 1, 1);
  EXPECT_EQ(Queued(), 0);
  // At x = 15 the sprite spans 12 to 18 and crosses the edge at 16. It is cut there, so the number
  // of corners may differ from 4 and only their positions are checked.
  DrawScreenSprite(texture_, 15, 24, 6, 8, 0, 0, 1, 0, 1, 0, 1, 1);
  ASSERT_GT(Queued(), 0);
  for (int i = 0; i < Queued(); ++i) EXPECT_GE(V(i).sx, 16.0f);
  Finish();
}

TEST_F(SpritesTest, ARotatedSpriteTurnsOnTheScreen) {
  DrawScreenSprite(texture_, 32, 24, 20, 10, M_PI / 2, 0, 1, 0, 1, 0, 1, 1);
  ASSERT_EQ(Queued(), 4);
  // The top-left corner (-10, -5) turned a quarter: (+5, -10), y down.
  EXPECT_NEAR(V(0).sx, 37, 1e-4);
  EXPECT_NEAR(V(0).sy, 14, 1e-4);
  Finish();
}

TEST_F(SpritesTest, BillboardsKeepTheirSizeInMetresAndNeedTheirCentreInRange) {
  DrawBillboard(texture_, 0, 0, 0.1, 100, 100, 0, 0, 1);  // nearer than near
  DrawBillboard(texture_, 0, 0, 6000, 100, 100, 0, 0, 1);  // beyond far
  EXPECT_EQ(Queued(), 0);
  DrawBillboard(texture_, 0, 0, 10, 2, 1, 0, 0, 0.5);
  ASSERT_EQ(Queued(), 4);
  // Pixels per metre at depth 10 are gProjScale / 10. The width of 2 m is scaled by that and
  // halved to get the distance from the centre to a side.
  const double half = 2 * gProjScale / 10 / 2;
  EXPECT_NEAR(V(0).sx, 32 - half, 1e-3);
  EXPECT_NEAR(V(2).sx, 32 + half, 1e-3);
  EXPECT_NEAR(V(0).rhw, 0.1, 1e-6);
  // A brightness of 0.5 is 127.5 of 255, cut down to 127. Multiplying by 0x010101 repeats it in
  // all three colour bytes.
  EXPECT_EQ(V(0).diffuse & 0xFFFFFF, 127u * 0x010101u);
  Finish();
}

TEST_F(SpritesTest, OrientedQuadsFaceTheirNormal) {
  // y points down here, so up is negative y, and a normal with negative z looks back at the
  // camera.
  const Vec3 centre = {0, 0, 10}, towards = {0, 0, -1}, away = {0, 0, 1}, up = {0, -1, 0};
  DrawOrientedQuad(texture_, &centre, &away, &up, 4, 4, 0, 0, 1);  // back to the camera
  EXPECT_EQ(Queued(), 0);
  // With kTwoSided the same quad is kept even though its back is seen.
  DrawOrientedQuad(texture_, &centre, &away, &up, 4, 4, 0, kTwoSided, 1);
  EXPECT_EQ(Queued(), 4);
  DrawOrientedQuad(texture_, &centre, &towards, &up, 4, 4, 0, 0, 1);
  EXPECT_EQ(Queued(), 8);
  Finish();
  // Both are counter-clockwise on the screen: none was culled.
  EXPECT_EQ(render_.Counters().culled, 0u);
  // This point lies up and to the left of the centre, so red shows that the picture is neither
  // mirrored nor upside down.
  EXPECT_EQ(render_.surfaces.Rgb(28, 20), kRed);
}

TEST_F(SpritesTest, AnUpNotAcrossTheNormalIsSquaredUp) {
  const Vec3 centre = {0, 0, 10}, normal = {0, 0, -1};
  // The part of this up vector along the normal is its z of 2. Without it (0, -3, 0) is left,
  // which has the direction of the square one, so the corners must match and the length must not
  // matter.
  const Vec3 square = {0, -1, 0}, tilted = {0, -3, 2};
  DrawOrientedQuad(texture_, &centre, &normal, &square, 4, 2, 0, 0, 1);
  DrawOrientedQuad(texture_, &centre, &normal, &tilted, 4, 2, 0, 0, 1);
  ASSERT_EQ(Queued(), 8);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(V(i).sx, V(i + 4).sx, 1e-3);
    EXPECT_NEAR(V(i).sy, V(i + 4).sy, 1e-3);
  }
  EXPECT_LT(V(0).sy, V(1).sy);  // the first corner is the top one
  Finish();
}

TEST_F(SpritesTest, QuadsSeenFromBehindAreLitWithTheNegatedNormal) {
  // A light travelling away from the camera lights what faces the camera.
  const Vec3 travel = {0, 0, 1};
  SetDirectionalLight(nullptr, 1, 0xFFFFFF, 1.0, &travel);
  const Vec3 centre = {0, 0, 10}, up = {0, -1, 0};
  const Vec3 front = {0, 0, -1}, back = {0, 0, 1};
  DrawOrientedQuad(texture_, &centre, &front, &up, 4, 4, 0, 0, 1);
  // Its own normal points away from the camera and would leave it unlit. Seen from behind, the
  // negated normal (0, 0, -1) is used, the same as for the first quad.
  DrawOrientedQuad(texture_, &centre, &back, &up, 4, 4, 0, kTwoSided, 1);
  ASSERT_EQ(Queued(), 8);
  // Either way the camera sees the lit face.
  EXPECT_EQ(V(0).diffuse, V(4).diffuse);
  // Equal colours alone would also fit two dark quads, so this makes sure that the light really
  // arrived.
  EXPECT_GT(V(0).diffuse & 0xFF, 200u);
  Finish();
}

TEST_F(SpritesTest, ProjectedPointsOrNothingBehindTheCamera) {
  double x = 1, y = 2, z = -5;
  // A point behind the camera gives 0 and leaves the three values as they were, so a caller must
  // look at the result before using them as screen positions.
  EXPECT_EQ(ProjectPoint(&x, &y, &z), 0);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(z, -5);
  x = 0, y = 0, z = 20;
  ASSERT_EQ(ProjectPoint(&x, &y, &z), 1);
  EXPECT_NEAR(x, 32, 1e-9);
  EXPECT_NEAR(y, 24, 1e-9);
  // On success z no longer holds the depth but the number of pixels per metre there.
  EXPECT_NEAR(z, gProjScale / 20, 1e-9);
  double size = 0;
  // The first call overwrote its arguments with the result, so they are set again. This variant
  // keeps the depth in z and returns the scale separately.
  x = 0, y = 0, z = 20;
  ASSERT_EQ(ProjectPointDepth(&x, &y, &z, &size), 1);
  EXPECT_NEAR(z, 20, 1e-9);
  EXPECT_NEAR(size, gProjScale / 20, 1e-9);
  Finish();
}

}  // namespace
