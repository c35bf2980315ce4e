#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Sprites.h"
#include "tests/RendererTestSupport.h"

namespace {

constexpr uint32_t kGround = 0x0000FF, kDecal = 0xFF0000;

TextureRecord* Plain(const char* name, uint32_t rgb) {
  TextureRecord* t = CreateTexture(name, 32, 32, 8, 1);
  TextureSurface s = GetTextureSurface(t);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) s.pixels[y * s.pitch + x] = 1;
  GetTexturePalette(t)[1] = rgb;
  return t;
}

// Sea tiles of 20 m, the size a landscape cell near the camera comes to,
// and one large decal 0.3 m above them, as the downwash's water ring lies:
// the depth of a point inside the large quad must come out of its own
// distance, not from its corners, or the tiles win there.
TEST(DepthInterpolation, ALargeDecalJustAboveSmallGroundTilesCoversThemEverywhere) {
  ScopedRenderer render(160, 120);
  ASSERT_EQ(render.ok, 1);
  TextureRecord* ground = Plain("GROUND", kGround);
  TextureRecord* decal = Plain("DECAL", kDecal);
  ASSERT_EQ(InitTextureSlots(), nullptr) << gRenderErrorText;
  SetFullViewport();
  ASSERT_EQ(SetProjection(60.0, 0.175, 5000.0), 1);
  SetRenderCamera(0, -15, 0, 0, -0.35, 0);  // 15 m up, looking down ahead
  BeginRenderFrame();
  ClearColour(0, 0, 0);
  ClearDepth();
  SetRenderPass(kPassOpaque);

  const Vec3 upward = {0, -1, 0}, ahead = {0, 0, 1};
  for (int ix = -10; ix < 10; ++ix)
    for (int iz = -2; iz < 15; ++iz) {
      const Vec3 c = {20.0 * ix + 10.0, 0.0, 20.0 * iz + 10.0};
      DrawOrientedQuad(ground, &c, &upward, &ahead, 20, 20, 0, 0, 1);
    }
  const Vec3 centre = {0, -0.3, 60};
  DrawOrientedQuad(decal, &centre, &upward, &ahead, 300, 200, 0, 0, 1);
  FlushAllTextures();
  EndRenderFrame();

  // Rows below the ground 150 m ahead look at the decal only.
  double x = 0, y = 0, z = 150;
  ASSERT_EQ(ProjectPoint(&x, &y, &z), 1);
  const int firstRow = int(std::ceil(y)) + 1;
  ASSERT_GT(firstRow, 10);
  ASSERT_LT(firstRow, 100);
  int ground_seen = 0;
  for (int py = firstRow; py < 120; ++py)
    for (int px = 0; px < 160; ++px) {
      const uint32_t rgb = render.surfaces.Rgb(px, py);
      EXPECT_TRUE(rgb == kDecal || rgb == kGround) << px << " " << py;
      ground_seen += rgb != kDecal;
    }
  EXPECT_EQ(ground_seen, 0);
}

}  // namespace
