/*
 * Steps effect objects by hand with chosen time steps and compares their size, level and end of
 * life with worked values. Update returns 0 while an effect lives and 1 once it is over. The
 * fixture supplies the packet that Draw writes into and the grid that updates and removes world
 * objects, so drawing and spawning are checked by counting what arrives there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "engine/frame/HandOverData.h"
#include "engine/frame/Recorders.h"
#include "tests/TestSupport.h"
#include "tests/WeatherTestSupport.h"
#include "world/effects/Effects.h"

namespace {

class EffectsTest : public RecordingWorldTest {
 protected:
  // A made-up non-null address with no texture behind it. It serves for constructors and null
  // checks; code that reads through it would crash.
  TextureRecord* const someTexture = reinterpret_cast<TextureRecord*>(uintptr_t(64));
};

TEST_F(EffectsTest, FaderSizeAndLevelOverItsLife) {
  Vec3 p{0, 0, 0};
  SpriteFader f(someTexture, &p, 1.0, 3.0, 2.0, 1.0, 0.0, 1);
  EXPECT_EQ(f.Update(1.0), 0);
  // Half of the 2 s life has passed: size is 1 + (3 - 1) / 2 = 2 and the level has fallen from 1
  // to 0.5. The next step reaches exactly 2 s, which already counts as over.
  EXPECT_DOUBLE_EQ(f.size, 2.0);
  EXPECT_DOUBLE_EQ(f.Level(), 0.5);
  EXPECT_EQ(f.Update(1.0), 1);
}

// A lifetime of zero or less would divide by zero in the level and growth.
TEST_F(EffectsTest, NonPositiveLifetimesAreClamped) {
  // The last value is positive but still below the minimum, so a test for zero or less alone would
  // not be enough.
  const double lifetimes[] = {0.0, -1.0, -1e9, 1e-9};
  Vec3 p{0, 0, 0}, n{0, 0, 1}, u{0, -1, 0};
  for (double life : lifetimes) {
    SpriteFader f(someTexture, &p, 1.0, 2.0, life, 1.0, 0.0, 1);
    EXPECT_DOUBLE_EQ(f.lifetime, kMinEffectLifetime) << life;
    EXPECT_TRUE(std::isfinite(f.growth) && std::isfinite(f.Level())) << life;
    EXPECT_EQ(f.Update(1.0 / 30.0), 1);
    Particle q(someTexture, &p, &n, &u, 1.0, 2.0, life, 1.0);
    EXPECT_DOUBLE_EQ(q.lifetime, kMinEffectLifetime) << life;
    EXPECT_TRUE(std::isfinite(q.growth) && std::isfinite(q.Level())) << life;
  }
}

TEST_F(EffectsTest, FaderWithoutTextureLogsOnce) {
  Vec3 p{0, 0, 0};
  SpriteFader f(nullptr, &p, 1.0, 1.0, 5.0, 1.0, 0.0, 1);
  for (int i = 0; i < 5; ++i) f.Draw();
  std::string log = ReadTestFile("test.log");
  const std::string line = "3dspritefader mangler texture.. k\xE6mpe fejl";
  EXPECT_NE(log.find(line), std::string::npos);
  // First and last match at the same place means one line, although Draw ran five times.
  EXPECT_EQ(log.find(line), log.rfind(line));
  EXPECT_EQ(packet->billboardCount, 0);
}

TEST_F(EffectsTest, ParticleAndSourcePuffLevelsOverTime) {
  Vec3 p{0, 0, 0}, n{0, 0, 1}, u{0, -1, 0};
  Particle q(someTexture, &p, &n, &u, 1.0, 1.0, 1.0, 1.0);
  SourceSmokePuff s(&p, 1.0);
  // The particle rises as 2t up to half its life. The puff reaches 0.5 at 0.4 s and then fades in
  // a straight line to zero at 2 s: at 0.5 s it is 0.5 * 1.5 / 1.6 = 0.46875.
  struct Row {
    double t, particle, puff;
  } rows[] = {{0.0, 0.0, 0.0}, {0.4, 0.8, 0.5}, {0.5, 1.0, 0.46875}, {1.0, 0.0, 0.3125}};
  double at = 0.0;
  for (const Row& r : rows) {
    // Rows hold absolute times but Update takes a step, so the time already reached is subtracted:
    // 0.5 - 0.4 = 0.1 s for the third row.
    q.Update(r.t - at);
    s.Update(r.t - at);
    at = r.t;
    if (r.t < 1.0) EXPECT_NEAR(q.Level(), r.particle, 1e-9) << r.t;
    EXPECT_NEAR(s.Level(), r.puff, 1e-9) << r.t;
  }
  SourceSmokePuff end(&p, 1.0);
  EXPECT_EQ(end.Update(1.99), 0);
  EXPECT_NEAR(end.Level(), 0.003125, 1e-9);
  EXPECT_EQ(end.Update(0.02), 1);
}

TEST_F(EffectsTest, WeakSmokeSourceEmitsOnceAndGoes) {
  Vec3 p{100, 0, 100};
  auto* weak = new SmokeSource(&p, 0.05);
  grid_.grid.Add(weak, 1);
  // One update has to emit a single puff and drop the source from the grid, so weak must not be
  // used after it.
  grid_.grid.Update(1.0 / 30.0);
  EXPECT_TRUE(DynamicObjects<SmokeSource>(grid_.grid).empty());
  EXPECT_EQ(DynamicObjects<SourceSmokePuff>(grid_.grid).size(), 1u);
  SmokeSource strong(&p, 2.0);
  EXPECT_EQ(strong.Update(1.0 / 30.0), 0);
  // The clone takes its strength from the source and its place from the argument. The caller owns
  // it and deletes it through the base pointer.
  WorldObject* copy = strong.Clone({1, 2, 3}, {0.5, 0, 0});
  auto* clone = dynamic_cast<SmokeSource*>(copy);
  ASSERT_NE(clone, nullptr);
  EXPECT_DOUBLE_EQ(clone->strength, 2.0);
  EXPECT_DOUBLE_EQ(clone->position.y, 2.0);
  delete copy;
}

TEST_F(EffectsTest, FlamesAndFiresBurnOut) {
  Vec3 p{0, 0, 0};
  FireFlame flame(&p, 100.0, 100.0);
  BurningFire fire(&p, 100.0, 100.0);
  SmokePuff puff(&p, 2.0);
  int steps[3] = {0, 0, 0};
  for (int i = 0; i < 60; ++i) {
    // Zero means still burning. Once a step number is stored, the short circuit stops further
    // Update calls on that effect.
    if (!steps[0] && flame.Update(1.0 / 30.0)) steps[0] = i + 1;
    if (!steps[1] && fire.Update(1.0 / 30.0)) steps[1] = i + 1;
    if (!steps[2] && puff.Update(1.0 / 30.0)) steps[2] = i + 1;
  }
  EXPECT_EQ(steps[0], 25);  // about 0.83 s
  EXPECT_EQ(steps[1], 17);  // about 0.56 s
  // Thirty additions of 1/30 need not sum to exactly 1, so one step either way is accepted.
  EXPECT_NEAR(steps[2], 30, 1);
  flame.Draw();
  EXPECT_EQ(packet->trailCount, 1);
  EXPECT_EQ(packet->trails[0].pointCount, 2);
}

}  // namespace
