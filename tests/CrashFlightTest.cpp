// Crashes through the real step: an arcade flight into the sea or into the
// base's hangar at speed breaks the helicopter up with fire and smoke, and
// a gentle touch-down at the base damages nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "heli/damage/DebrisFactory.h"
#include "heli/helicopter/Helicopter.h"
#include "mission/core/MissionState.h"
#include "mission/objects/Debris.h"
#include "mission/objects/ObjectFactories.h"
#include "mission/objects/Ship.h"
#include "mission/procedure/ProcedureErrors.h"
#include "tests/SimulationTestSupport.h"
#include "world/effects/Effects.h"
#include "world/objects/ObjectGrid.h"
#include "world/scenery/Primitives.h"

namespace {

struct EffectCount {
  int debris = 0, fires = 0, puffs = 0, faders = 0;
};

class CrashFlight : public SimulationFixture {
 protected:
  void SetUp() override {
    gMakeSpecialObject = MakeSceneShip;
    gMakeDebris = MakeDebrisPart;
    SimulationFixture::SetUp();
  }
  void TearDown() override {
    gMakeSpecialObject = nullptr;
    gMakeDebris = nullptr;
  }

  // The dynamic objects within 60 m of a point.
  static EffectCount CountAround(const Vec3& at) {
    EffectCount c;
    if (!gObjectGrid) return c;
    for (int ix = 0; ix < kGridCells; ++ix)
      for (int iz = 0; iz < kGridCells; ++iz)
        for (WorldObject* o = gObjectGrid->Cell(ix, iz).dynamicList; o; o = o->nextInCell) {
          const double dx = o->position.x - at.x, dz = o->position.z - at.z;
          if (dx * dx + dz * dz > 60.0 * 60.0) continue;
          c.debris += dynamic_cast<Debris*>(o) != nullptr;
          c.fires += dynamic_cast<BurningFire*>(o) != nullptr;
          c.puffs += dynamic_cast<SmokePuff*>(o) != nullptr;
          c.faders += dynamic_cast<SpriteFader*>(o) != nullptr;
        }
    return c;
  }

  // In flight in arcade physics with crashes on, `height` over the ground
  // at (x, z), heading along (sin h, cos h) at `speed` m/s.
  void PlaceInFlight(double x, double z, double height, double heading, double speed) {
    const Vec3 velocity = {speed * std::sin(heading), 0.0, speed * std::cos(heading)};
    SimPlaceHelicopter(0, 1, 1, x, z, height, 100.0, velocity, Angles{heading, 0.0, 0.0});
  }

  // The collective as given, the cyclic holding the nose `pitch` radians
  // up and the wings level.
  static Stick Attitude(double collective, double pitch) {
    const SimHelicopterPose p = SimHelicopter();
    auto clamp = [](double v) { return std::fmax(-1.0, std::fmin(1.0, v)); };
    return Stick{collective, 0.0, clamp(3.0 * (pitch - p.angles.pitch)),
                 clamp(-3.0 * p.angles.roll)};
  }

  // Flies with the stick until the helicopter is a wreck; the steps taken,
  // or -1 after the limit.
  int FlyIntoWreck(double collective, double pitch, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (gHelicopter->wreckState == kPartDestroyed) return i;
      Step(Attitude(collective, pitch));
      if (HasFatalFailure()) return -1;
    }
    return gHelicopter->wreckState == kPartDestroyed ? limit : -1;
  }

  // The break-up's own effects (the Part's counts, before any has faded)
  // around the wreck, the mission failed, the orbit view, and the wreck
  // frozen through later steps.
  void ExpectBrokenUp(const EffectCount& before) {
    const Vec3 wreck = gHelicopter->position;
    const EffectCount after = CountAround(wreck);
    EXPECT_EQ(gHelicopter->hullState, kPartDestroyed);
    EXPECT_GE(after.debris - before.debris, 9 + 5) << "nine break-up pieces and five blades";
    EXPECT_GE(after.fires - before.fires, 7) << "the fires of the crash";
    EXPECT_GE(after.puffs - before.puffs, 15 + 100) << "the crash's and the hull's smoke";
    EXPECT_GE(after.faders - before.faders, 25) << "the dark smoke of the crash";
    EXPECT_EQ(gMission.stage, kStageFailed);
    EXPECT_EQ(SimViewMode(), 8) << "the orbit view round the wreck";
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_EQ(gHelicopter->position.x, wreck.x);
    EXPECT_EQ(gHelicopter->position.y, wreck.y);
    EXPECT_EQ(gHelicopter->position.z, wreck.z);
  }
};

TEST_F(CrashFlight, IntoTheSeaAtSpeedBreaksUpWithFireAndSmoke) {
  StartFlight(0);
  // Open water beside the helideck ship, flying away from it: of the
  // ships and the headings over sea from 60 to 310 m off each, the one
  // that ends nearest the area's middle (the coaster lies at the pier,
  // near the area's border, where a flight would start a transit).
  auto sea = [](const Vec3& from, double h) {
    for (double d = 60.0; d <= 310.0; d += 10.0)
      if (TerrainHeight(from.x + d * std::sin(h), from.z + d * std::cos(h)) < 0.0) return false;
    return true;
  };
  const Ship* ship = nullptr;
  double heading = 0.0, best = 1e30;
  for (int ix = 0; ix < kGridCells; ++ix)
    for (int iz = 0; iz < kGridCells; ++iz)
      for (WorldObject* o = gObjectGrid->Cell(ix, iz).dynamicList; o; o = o->nextInCell)
        if (auto* s = dynamic_cast<Ship*>(o))
          for (int k = 0; k < 16; ++k) {
            const double h = k * 3.14159265358979 / 8.0;
            const double d = std::hypot(s->position.x + 310.0 * std::sin(h) - 14336.0,
                                        s->position.z + 310.0 * std::cos(h) - 14336.0);
            if (d < best && sea(s->position, h)) best = d, heading = h, ship = s;
          }
  ASSERT_NE(ship, nullptr) << "open water round a ship";
  const double x = ship->position.x + 60.0 * std::sin(heading);
  const double z = ship->position.z + 60.0 * std::cos(heading);
  PlaceInFlight(x, z, 12.0, heading, 45.0);
  const EffectCount before = CountAround({x + 60.0 * std::sin(heading), 0.0, z + 60.0 * std::cos(heading)});
  // Collective off and the nose a little down: the arcade sink of 10 m/s
  // at 45 m/s forward.
  const int steps = FlyIntoWreck(-1.0, -0.1, 150);
  ASSERT_GE(steps, 0) << "still flying at height " << Height();
  ExpectBrokenUp(before);
}

TEST_F(CrashFlight, IntoTheHangarAtSpeedBreaksUp) {
  StartFlight(0);
  // The base's hangar: 28 m wide along x, 9 m tall, 24 m deep.
  const double hangarX = 8536.0, hangarZ = 14888.0;
  PlaceInFlight(hangarX + 130.0, hangarZ, 5.0, -3.14159265358979 / 2.0, 40.0);
  const EffectCount before = CountAround({hangarX, 0.0, hangarZ});
  const int steps = FlyIntoWreck(0.0, 0.0, 150);
  ASSERT_GE(steps, 0) << "no crash; at " << gHelicopter->position.x << ", "
                      << gHelicopter->position.z << " height " << Height();
  EXPECT_NEAR(gHelicopter->position.x, hangarX + 14.0, 8.0) << "at the hangar's east wall";
  ExpectBrokenUp(before);
}

TEST_F(CrashFlight, GentleTouchDownDamagesNothing) {
  StartFlight(0);
  const Vec3 base = gHelicopter->position;
  PlaceInFlight(base.x, base.z, 6.0, 0.0, 0.0);
  const EffectCount before = CountAround(base);
  const int errors = gProcedureErrors.ReportedCount();
  // An in-flight start has the gear up: down with it first.
  Tap('G');
  for (int i = 0; i < 30 * 5 && SimFlightOutput().legs[0].extension < 0.99; ++i) Step();
  ASSERT_GT(SimFlightOutput().legs[0].extension, 0.99);
  // A sink of about a metre a second.
  Stick down{-0.1, 0.0, 0.0, 0.0};
  for (int i = 0; i < 30 * 20 && SimHelicopter().landedState == 0; ++i) {
    Step(down);
    if (HasFatalFailure()) return;
  }
  ASSERT_NE(SimHelicopter().landedState, 0) << "height " << Height();
  for (int k = 0; k < 60; ++k) Step(down);
  const EffectCount after = CountAround(base);
  EXPECT_EQ(gHelicopter->wreckState, kPartIntact);
  EXPECT_EQ(gHelicopter->hullState, kPartIntact);
  for (const LandingGearUnit& u : gHelicopter->gear) EXPECT_EQ(u.state, kPartIntact);
  EXPECT_EQ(after.debris, before.debris);
  EXPECT_EQ(after.fires, before.fires);
  EXPECT_NE(gMission.stage, kStageFailed);
  EXPECT_EQ(gProcedureErrors.ReportedCount(), errors) << "no collision damage error";
}

}  // namespace
