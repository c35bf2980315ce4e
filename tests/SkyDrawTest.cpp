#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/render/Sprites.h"
#include "engine/render/View.h"
#include "tests/GoldenImage.h"
#include "tests/RendererTestSupport.h"
#include "world/sky/Sky.h"

namespace {

// Sixteen-texel squares of four shades: a period of 32 texels.
TextureRecord* Clouds() {
  TextureRecord* t = CreateTexture("CLOUDS", 32, 32, 8, 1);
  TextureSurface s = GetTextureSurface(t);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) s.pixels[y * s.pitch + x] = uint8_t(1 + (x >= 16) + 2 * (y >= 16));
  uint32_t* pal = GetTexturePalette(t);
  pal[1] = 0xF0F0F0, pal[2] = 0x6080C0, pal[3] = 0x4060A0, pal[4] = 0xC0C8E0;
  return t;
}

// A bright disc on black, the key.
TextureRecord* Disc(const char* name, uint32_t colour) {
  TextureRecord* t = CreateTexture(name, 32, 32, 8, 1);
  TextureSurface s = GetTextureSurface(t);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      double dx = x - 15.5, dy = y - 15.5;
      s.pixels[y * s.pitch + x] = uint8_t(dx * dx + dy * dy < 200 ? 1 : 0);
    }
  uint32_t* pal = GetTexturePalette(t);
  pal[0] = 0, pal[1] = colour;
  return t;
}

class SkyDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(render_.ok, 1);
    sky_.Init();
    sky_.heavenTexture = Clouds();
    sky_.sunTexture = Disc("SUN", 0xFFF0C0);
    for (int i = 0; i < 4; ++i) sky_.lensTexture[i] = Disc(i ? "LENSB" : "LENSA", 0x806040);
    sky_.lensTexture[1] = sky_.lensTexture[3] = FindLoadedTexture("LENSB");
    ASSERT_EQ(InitTextureSlots(), nullptr) << gRenderErrorText;
    SetFullViewport();
    ASSERT_TRUE(SetProjection(60.0, 0.5, 8000.0));
    sky_.flags = kSkyHeavenDome | kSkySun | kSkyLensFlare;
    sky_.SetHeavenFog(1500, 5000, 0x9DB8D0);
    sky_.heavenTiling = 0.4;  // a 2000 m cloud period
    SetFog(1, 1500, 5000, 0x9DB8D0);
  }
  GoldenImage Frame(Vec3 cam, Angles look) {
    SetRenderCamera(cam.x, cam.y, cam.z, look.yaw, look.pitch, look.roll);
    BeginRenderFrame();
    ClearColour(0, 0, 0);
    ClearDepth();
    sky_.DrawBackground(&cam, &look);
    sky_.DrawLensFlare(&cam, 0, 0, 64, 48);
    FlushAllTextures();
    EndRenderFrame();
    return CaptureImage(render_.surfaces, 64, 48);
  }
  ScopedRenderer render_{64, 48};
  Sky sky_{};
};

TEST_F(SkyDrawTest, SunAndLensFlareGolden) {
  // The sun straight ahead and a little up: the whole flare.
  sky_.SetSunVector(0, 1000, -3000);
  sky_.SetSunStrength(1.0);
  const Vec3 cam{100, -200, 100};
  const Angles look{0, std::atan2(1000.0, 3000.0), 0};
  EXPECT_TRUE(MatchesGolden("sky_sun_lens_flare", Frame(cam, look)));
  // A weak sun gives no flare: only the sprite's level changes.
  sky_.SetSunStrength(0.3);
  GoldenImage weak = Frame(cam, look);
  sky_.ClearFlags(kSkyLensFlare);
  EXPECT_EQ(DifferingPixels(weak, Frame(cam, look)), 0);
}

// One view under the four weathers' sky settings.
TEST_F(SkyDrawTest, WeatherSkiesGolden) {
  struct Weather {
    const char* name;
    double sunStrength, fogStart, fogEnd;
    uint32_t fogColour;
    Vec3 sun;
  } weathers[] = {
      {"sky_weather_day", 0.85, 1500, 5000, 0xA0B9D2, {0, 1200, -3000}},
      {"sky_weather_night", 0.15, 1500, 5000, 0x283250, {-1767, 1250, -2500}},
      {"sky_weather_fog", 0.3, 20, 400, 0xAFB2B6, {0, 1200, -3000}},
      {"sky_weather_storm", 0.2, 150, 1200, 0x50555F, {0, 1200, -3000}},
  };
  const Vec3 cam{100, -200, 100};
  const Angles look{0.2, 0.35, 0};
  for (const Weather& w : weathers) {
    sky_.SetSunStrength(w.sunStrength);
    sky_.SetHeavenFog(w.fogStart, w.fogEnd, w.fogColour);
    sky_.SetSunVector(w.sun.x, w.sun.y, w.sun.z);
    SetFog(1, w.fogStart, w.fogEnd, w.fogColour);
    EXPECT_TRUE(MatchesGolden(w.name, Frame(cam, look))) << w.name;
  }
}

// The dome follows the camera but its clouds belong to the world: a move by
// a whole cloud period looks the same, half a period does not, at heading 0
// and a quarter turn alike.
TEST_F(SkyDrawTest, CloudsStayFixedToTheWorld) {
  sky_.flags = kSkyHeavenDome;
  sky_.SetHeavenFog(100000, 100001, 0);
  const double period = sky_.heavenTiling * 5000.0;
  for (double yaw : {0.0, M_PI / 2}) {
    const Angles look{yaw, 0.6, 0};
    GoldenImage here = Frame({100, -200, 100}, look);
    // A pixel or two may round the other way.
    EXPECT_LE(DifferingPixels(here, Frame({100 + period, -200, 100 - period}, look)), 3) << yaw;
    EXPECT_GT(DifferingPixels(here, Frame({100 + period / 2, -200, 100}, look)), 100) << yaw;
    EXPECT_GT(DifferingPixels(here, Frame({100, -200, 100 + period / 2}, look)), 100) << yaw;
  }
}

}  // namespace

namespace {

// The flare's sprite count by the sun's distance from the screen centre.
TEST(LensFlare, SpritesThinOutTowardsFourHundredPixels) {
  ScopedRenderer render(1024, 768);
  ASSERT_EQ(render.ok, 1);
  SetFullViewport();
  ASSERT_TRUE(SetProjection(60.0, 0.5, 8000.0));
  SetRenderCamera(0, 0, 0, 0, 0, 0);
  Sky sky{};
  sky.Init();
  // A point 3000 m ahead whose screen position lies off the centre by d.
  auto pointAt = [](double d) {
    double lo = 0, hi = 3000;
    for (int i = 0; i < 100; ++i) {
      double mid = 0.5 * (lo + hi);
      double x = mid, y = 0, z = 3000;
      ProjectPoint(&x, &y, &z);
      (x - 512 < d ? lo : hi) = mid;
    }
    return Vec3{0.5 * (lo + hi), 0, 3000};
  };
  struct Case {
    double offset;
    int sprites;
  } cases[] = {{0, 14}, {100, 11}, {393, 1}, {399.5, 1}, {400.5, 0}, {600, 0}};
  for (const Case& c : cases) {
    Vec3 p = pointAt(c.offset);
    EXPECT_EQ(DrawLensFlareSprites(sky, &p, 500.0, 100000.0, 0, 0, 1024, 768, 1.0), c.sprites)
        << c.offset;
  }
  Vec3 behind{0, 0, -3000};
  EXPECT_EQ(DrawLensFlareSprites(sky, &behind, 500.0, 100000.0, 0, 0, 1024, 768, 1.0), 0);
}

}  // namespace
