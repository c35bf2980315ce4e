/*
 * Checks how lightning bolts and rain drops are built, age and draw. Objects are created directly
 * or through a strike, and the tests read their fields, the dynamic objects in the fixture's grid
 * and the quads and trails that Draw adds to the shared packet. Since the packet accumulates, a
 * test that draws repeatedly clears it in between. World y points down, so the top of a bolt has a
 * negative y.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "engine/frame/HandOverData.h"
#include "engine/frame/Recorders.h"
#include "tests/TestSupport.h"
#include "tests/WeatherTestSupport.h"
#include "world/weather/Lightning.h"
#include "world/weather/Rain.h"

namespace {

class LightningRainTest : public RecordingWorldTest {
};

TEST_F(LightningRainTest, StrikeOverTheSeaMakesBoltsOfHalvingCounts) {
  LightningStrike strike({5000, 123, 6000});
  // The given height of 123 is replaced by that of the surface, which is 0 over the sea.
  EXPECT_DOUBLE_EQ(strike.position.y, 0.0);
  auto bolts = DynamicObjects<LightningBolt>(grid_.grid);
  // This must stop the test on failure, because counts has room for just four entries.
  ASSERT_EQ(bolts.size(), 4u);
  int counts[4], i = 0;
  for (LightningBolt* b : bolts) counts[i++] = b->count;
  // The grid's order does not matter after sorting. Integer halving from 14 gives 7, 3 and 1, and
  // the bolt with one point starts no further branch.
  std::sort(counts, counts + 4);
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(counts[1], 3);
  EXPECT_EQ(counts[2], 7);
  EXPECT_EQ(counts[3], 14);
  for (LightningBolt* b : bolts)
    if (b->count == 14) {
      // The first point stands on the surface and the last is 200 m above it.
      EXPECT_DOUBLE_EQ(b->points[0].y, 0.0);
      EXPECT_DOUBLE_EQ(b->points[13].y, -200.0);
      EXPECT_DOUBLE_EQ(b->jitter, 20.0);
    }
}

TEST_F(LightningRainTest, BoltCountIsClampedToItsPoints) {
  struct Case {
    int asked, kept;
  } cases[] = {{1, 1}, {14, 14}, {15, 14}, {1000, 14}, {0, 1}, {-3, 1}};
  // Counts outside 1 to 14 are moved to the nearer limit. The last kept point is still the end
  // point, also when it is the only one.
  for (const Case& c : cases) {
    LightningBolt bolt({0, 0, 0}, {0, -140, 0}, c.asked, nullptr, 20.0);
    EXPECT_EQ(bolt.count, c.kept) << c.asked;
    EXPECT_DOUBLE_EQ(bolt.points[bolt.count - 1].y, -140.0) << c.asked;
  }
}

TEST_F(LightningRainTest, SinglePointBoltHasNoBranchAndFadesInAndOut) {
  auto* bolt = new LightningBolt({1, 2, 3}, {4, 5, 6}, 1, nullptr, 2.5);
  grid_.grid.Add(bolt, 1);
  EXPECT_EQ(DynamicObjects<LightningBolt>(grid_.grid).size(), 1u);
  // The single point is the end point, not the start.
  EXPECT_DOUBLE_EQ(bolt->points[0].x, 4.0);
  EXPECT_DOUBLE_EQ(bolt->Level(), 0.0);
  // The level climbs from 0 to its peak at 0.1 s. At 0.2 s the bolt is still alive, and just past
  // that Update returns 1. Drawing happens at the peak, since a new bolt has level 0.
  EXPECT_EQ(bolt->Update(0.1), 0);
  EXPECT_NEAR(bolt->Level(), 1.0, 1e-12);
  bolt->Draw();
  ASSERT_EQ(packet->trailCount, 1);
  EXPECT_EQ(packet->trails[0].pointCount, 1);
  ASSERT_EQ(packet->quadCount, 1);
  EXPECT_DOUBLE_EQ(packet->quads[0].width, 50.0);
  EXPECT_EQ(bolt->Update(0.1), 0);
  EXPECT_EQ(bolt->Update(0.01), 1);
}

// The rain sheet faces the camera horizontally, also when it looks
// straight up or down.
TEST_F(LightningRainTest, RainNormalIsHorizontalAtEveryPitch) {
  const double pitches[] = {0.0, 0.7, -0.7, M_PI / 2, -M_PI / 2};
  const double yaws[] = {0.0, 1.0, -2.5};
  Vec3 eye{1000, -50, 1000}, vel{0, 0, 0};
  for (double yaw : yaws)
    for (double pitch : pitches) {
      // At a pitch of plus or minus 90 degrees the view direction has no horizontal part, so the
      // normal cannot come from that axis alone.
      Angles a{yaw, pitch, 0};
      Transform r;
      OrientationFromAngles(&a, &r);
      Vec3 ax[4];
      const Vec3 local[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}};
      for (int i = 0; i < 4; ++i) RotateVector(&r, &local[i], &ax[i]);
      RainDrop drop(nullptr, ax[3], &eye, &vel, ax[0], ax[1], ax[2], 1.0);
      double h = std::hypot(drop.normal.x, drop.normal.z);
      EXPECT_GT(h, 1e-3) << yaw << " " << pitch;
      EXPECT_DOUBLE_EQ(drop.normal.y, 0.0);
      // Back along the heading: against the heading's forward direction.
      double along = -(drop.normal.x * std::sin(yaw) + drop.normal.z * std::cos(yaw)) / h;
      EXPECT_GT(along, 0.99) << yaw << " " << pitch;
    }
}

TEST_F(LightningRainTest, RainLevelByDistance) {
  Vec3 eye{0, 0, 0}, vel{0, 0, 0};
  RainDrop drop(nullptr, {0, 0, -1}, &eye, &vel, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1.0);
  // The levels fit a rise of distance / 20 up to 20 m and a fall of (70 - distance) / 50 beyond
  // it: 45 m gives 25 / 50 = 0.5. A level of 0.05 is too faint to be drawn.
  struct Case {
    double distance, level;
    bool drawn;
  } cases[] = {{1.0, 0.05, false}, {10.0, 0.5, true}, {20.0, 1.0, true},
               {45.0, 0.5, true},  {67.5, 0.05, false}, {100.0, 0.0, false}};
  for (const Case& c : cases) {
    // Without this the quads of earlier distances would still be counted.
    ClearHandOverData();
    drop.SetPosition({0, 0, c.distance});
    EXPECT_NEAR(drop.ComputeLevel(), c.level, 1e-9) << c.distance;
    drop.Draw();
    EXPECT_EQ(packet->texturedQuadCount, c.drawn ? 1 : 0) << c.distance;
  }
  // A drop lasts for two updates of a thirtieth of a second.
  EXPECT_EQ(drop.Update(1.0 / 30.0), 0);
  EXPECT_EQ(drop.Update(1.0 / 30.0), 1);
}

TEST_F(LightningRainTest, HeavyRainStandsNearTheEye) {
  Vec3 eye{0, 0, 0}, vel{0, 0, 0};
  RainDrop heavy(nullptr, {0, 0, -1}, &eye, &vel, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1.0);
  // The distance is tested as a band of half a metre, not as one value. Strength 0.5 moves that
  // band from 5 m out to 30 m.
  EXPECT_GE(heavy.position.z, 5.0);
  EXPECT_LE(heavy.position.z, 5.5);
  RainDrop light(nullptr, {0, 0, -1}, &eye, &vel, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0.5);
  EXPECT_GE(light.position.z, 30.0);
  EXPECT_LE(light.position.z, 30.5);
  EXPECT_DOUBLE_EQ(light.repeat, 40.0);
}

}  // namespace
