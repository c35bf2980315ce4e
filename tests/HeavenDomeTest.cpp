#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/render/HeavenDome.h"
#include "tests/GoldenImage.h"
#include "tests/RendererTestSupport.h"

namespace {

// Cloud-ish checker of four shades.
TextureRecord* Clouds() {
  TextureRecord* t = CreateTexture("CLOUDS", 32, 32, 8, 1);
  TextureSurface s = GetTextureSurface(t);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) s.pixels[y * s.pitch + x] = uint8_t(1 + (x >= 16) + 2 * (y >= 16));
  uint32_t* pal = GetTexturePalette(t);
  pal[1] = 0xF0F0F0, pal[2] = 0x8090C0, pal[3] = 0x5060A0, pal[4] = 0xC0C8E0;
  return t;
}

class HeavenDomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(render_.ok, 1);
    clouds_ = Clouds();
    ASSERT_EQ(InitTextureSlots(), nullptr) << gRenderErrorText;
    SetFullViewport();
  }
  // One frame looking up at the dome from 100 m above sea level.
  GoldenImage Frame(double yaw, double radius, double height, double fogStart, double fogEnd,
                    double pitch = 0.45, const std::function<void()>& before = {}) {
    SetRenderCamera(30, -100, 70, yaw, pitch, 0);
    BeginRenderFrame();
    ClearColour(0, 0, 0);
    ClearDepth();
    SetRenderPass(kPassOpaque);
    if (before) before();
    DrawHeavenDome(clouds_, 500, height, radius, fogStart, fogEnd, 0x406080);
    EndRenderFrame();
    return CaptureImage(render_.surfaces, 64, 48);
  }
  ScopedRenderer render_{64, 48};
  TextureRecord* clouds_ = nullptr;
};

TEST_F(HeavenDomeTest, TurnsWithTheHeadingGolden) {
  SetFog(1, 200, 3000, 0x102030);
  for (double yaw : {0.0, 0.7}) {
    GoldenImage img = Frame(yaw, 5000, 1500, 1000, 4500);
    const std::string name = yaw == 0 ? "packet_dome_heading_0" : "packet_dome_heading_40";
    EXPECT_TRUE(MatchesGolden(name, img)) << yaw;
  }
}

TEST_F(HeavenDomeTest, LeavesFogDepthAndColourKeyAsTheyWere) {
  SetFog(1, 200, 3000, 0x102030);
  Frame(0, 5000, 1500, 1000, 4500, 0.45, [] {
    SetDepthMode(1);
    SetColorKeyEnable(1);
  });
  EXPECT_EQ(gFog.mode, 1);
  EXPECT_EQ(gFog.start, 200);
  EXPECT_EQ(gFog.end, 3000);
  EXPECT_EQ(gFog.colour, 0x102030u);
  EXPECT_EQ(gDepthMode, 1);
  EXPECT_EQ(gColourKeyEnable, 1u);
  // It wrote no depth: everything drawn later covers it.
  EXPECT_EQ(gRenderDevice->DepthAt(32, 10), 0.0f);
  EXPECT_NE(render_.surfaces.Rgb(32, 10), 0u);

  SetFog(0, 0, 0, 0);
  Frame(0, 5000, 1500, 1000, 4500);
  EXPECT_EQ(gFog.mode, 0);
  EXPECT_EQ(gFog.colour, 0x102030u);  // untouched while off
}

TEST_F(HeavenDomeTest, AFogStartBeyondTheRimKeepsTheDomeAndItsFogRange) {
  // Fog off: only the geometry depends on the fog start, and it stops at
  // the rim.
  SetFog(0, 0, 0, 0);
  const GoldenImage atRim = Frame(0.3, 400, 300, 400, 2000, -0.3);
  const GoldenImage beyond = Frame(0.3, 400, 300, 900, 2000, -0.3);
  EXPECT_EQ(DifferingPixels(atRim, beyond), 0);

  // Fog on from beyond the whole dome: no pixel of it is fogged, so the
  // range was not pulled in to the rim.
  SetFog(1, 0, 100, 0);
  EXPECT_EQ(DifferingPixels(atRim, Frame(0.3, 400, 300, 900, 2000, -0.3)), 0);
  EXPECT_GT(DifferingPixels(atRim, Frame(0.3, 400, 300, 50, 300, -0.3)), 0);
}

}  // namespace
