// Landing gear and deck lock on the stub world: static compression, the drop
// test's collapse thresholds, braking, a slope landing, the lock against a
// moving deck, and the area transit's fuel and state.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "heli/flight/FlightMath.h"
#include "heli/flight/FlightModel.h"
#include "tests/FlightModelTestSupport.h"

namespace {

int gDamaged[8];
void CountDamage(int part) {
  if (part >= 0 && part < 8) ++gDamaged[part];
}
void NoExplosion(int, const Vec3*, const Vec3*) {}

double SumCompression() {
  double sum = 0.0;
  for (const GearLeg& g : gFlightModel.model.legs) sum += g.compression;
  return sum;
}

// Standing still on the ground after the start's settling: the legs carry
// the whole weight, shared by the lever rule about the centre of gravity.
TEST(LandingGear, StaticCompressionCarriesTheWeight) {
  for (const char* mode : {"mode 1", "mode 3"}) {
    FlightHarness h(Scenario(std::string(mode) + "\nstart 0 2.5\nground flat 20\nbrakes 1\n"));
    h.Run(240);
    const FlightModelState& s = gFlightModel;
    for (const GearLeg& g : s.model.legs) EXPECT_FALSE(g.collapsed);
    EXPECT_NEAR(SumCompression() * 120000.0, s.mass * kFlightGravity, 0.01 * s.mass * 9.82)
        << mode;
    const GearLeg* legs = s.model.legs;
    const double nose = legs[kNoseLeg].attachment.x, main = legs[kLeftMainLeg].attachment.x;
    EXPECT_NEAR(legs[kNoseLeg].compression / SumCompression(), (s.cg.x - main) / (nose - main),
                0.02)
        << mode;
    EXPECT_NEAR(legs[kLeftMainLeg].compression, legs[kRightMainLeg].compression, 1e-3) << mode;
    EXPECT_LT(VecLength(s.velocity), 0.01) << mode;
    EXPECT_TRUE(FlightModel::WeightOnWheels());
    // The wheels carry the model origin 1.5 m over the ground plus the legs
    // (0.7 m down from the attachments at -0.5 m).
    const double ground = 20.0;
    const double wheelZ = s.position.z + (-0.5 - 0.7) * s.N.z;
    EXPECT_NEAR(wheelZ, ground + 1.5 - (legs[1].compression + legs[2].compression) / 2.0, 0.05)
        << mode;
  }
}

// Dropped with the gear down: a leg compressed beyond 0.85 of its strut
// collapses with crashes on, damaging its part; with crashes off none does.
TEST(LandingGear, DropTestCollapseThresholds) {
  const struct {
    double sink;  // m/s at contact
    int crashes;
    bool collapses;
  } cases[] = {
      {1.0, 1, false}, {2.5, 1, false}, {7.0, 1, true}, {12.0, 1, true}, {12.0, 0, false},
  };
  for (const auto& c : cases) {
    // Engines off, falling from just above the ground at the given speed.
    FlightHarness h(Scenario("mode 3\nstart 0 3.2\nground flat 10\ncrashes " +
                             std::to_string(c.crashes) + "\nvelocity 0 " +
                             std::to_string(c.sink) + " 0\n"));
    for (int& d : gDamaged) d = 0;
    gFlightWorld.damagePart = CountDamage;
    gFlightWorld.explodePart = NoExplosion;
    double deepest = 0.0;
    for (int i = 0; i < 60; ++i) {
      h.Step();
      for (const GearLeg& g : gFlightModel.model.legs) deepest = std::max(deepest, g.compression);
    }
    bool collapsed = false;
    for (const GearLeg& g : gFlightModel.model.legs) collapsed = collapsed || g.collapsed;
    EXPECT_EQ(collapsed, c.collapses) << "sink " << c.sink << " crashes " << c.crashes;
    if (c.collapses) {
      EXPECT_GT(gDamaged[3] + gDamaged[4] + gDamaged[2], 0);
      EXPECT_TRUE(gFlightModel.warning[kWarningLeftGearCollapsed] ||
                  gFlightModel.warning[kWarningRightGearCollapsed] ||
                  gFlightModel.warning[kWarningNoseGearCollapsed]);
    } else {
      if (c.crashes) EXPECT_LE(deepest, 0.425 + 1e-9) << "sink " << c.sink;
      EXPECT_EQ(gDamaged[2] + gDamaged[3] + gDamaged[4], 0);
    }
  }
}

// Rolling at 6 m/s with the engines off: the brakes stop the helicopter far
// sooner than the rolling friction, and it never rolls backward.
TEST(LandingGear, BrakesStopTheRollWithoutReversingIt) {
  double stopDistance[2] = {0, 0};
  for (int brakes = 0; brakes < 2; ++brakes) {
    FlightHarness h(Scenario("mode 3\nstart 0 2.5\nground flat 10\nvelocity 0 0 6\nbrakes " +
                             std::to_string(brakes) + "\n"));
    const double z0 = gFlightModel.position.x;
    double minForward = 1e9;
    for (int i = 0; i < 30 * 20; ++i) {
      const FlightModelOutput out = h.Step();
      minForward = std::min(minForward, out.velocity.z);
    }
    stopDistance[brakes] = gFlightModel.position.x - z0;
    // The body rocks on its springs as it stops, but never rolls back.
    EXPECT_GT(minForward, -0.3) << "brakes " << brakes;
    if (brakes) EXPECT_LT(std::fabs(gFlightModel.velocity.x), 0.05);
  }
  EXPECT_GT(stopDistance[0], 2.0 * stopDistance[1]);
  EXPECT_GT(stopDistance[1], 0.5);
}

// The nose leg has no brake: the brake switch does not stop its wheel in the
// air any faster than the main legs' free spin-down... it spins down at the
// plain rate while the main wheels stop eleven times faster.
TEST(LandingGear, OnlyTheMainLegsBrakeTheirWheels) {
  FlightHarness h(Scenario("mode 3\nstart 1 50\nground flat 0\nbrakes 1\n"));
  FlightModelState& s = gFlightModel;
  s.wheelBrakes = 1;
  for (GearLeg& g : s.model.legs) g.wheelSpin = 20.0;
  s.dt = kTraceStep;
  FlightModel::UpdateGearRetraction();
  EXPECT_NEAR(s.model.legs[kNoseLeg].wheelSpin, 20.0 - kTraceStep * kFmTwoPi, 1e-9);
  EXPECT_NEAR(s.model.legs[kLeftMainLeg].wheelSpin, 20.0 - kTraceStep * 11.0 * kFmTwoPi, 1e-9);
  // Spin-down stops at zero instead of turning the wheel backward.
  for (int i = 0; i < 200; ++i) FlightModel::UpdateGearRetraction();
  for (const GearLeg& g : s.model.legs) EXPECT_EQ(g.wheelSpin, 0.0);
}

// A loaded leg neither retracts nor extends; an unloaded one moves at 0.3/s.
TEST(LandingGear, RetractionOnlyWhileUnloaded) {
  FlightHarness h(Scenario("mode 3\nstart 1 50\nground flat 0\n"));
  FlightModelState& s = gFlightModel;
  s.dt = kTraceStep;
  s.gearCommand = 1;
  s.model.legs[0].compression = 0.02;
  FlightModel::UpdateGearRetraction();
  EXPECT_EQ(s.model.legs[0].extension, 1.0);
  EXPECT_NEAR(s.model.legs[1].extension, 1.0 - 0.3 * kTraceStep, 1e-12);
}

// Without brakes the same slope along the heading rolls the helicopter away.
TEST(LandingGear, SlopeWithoutBrakesRollsAway) {
  FlightHarness h(Scenario("mode 3\nstart 0 2.65\nbrakes 0\nground slope 30 0 0.05\n"));
  gFlightModel.pitch = std::atan(0.05);
  h.Run(300);
  EXPECT_LT(gFlightModel.position.x, -2.0) << "rolled back down the slope";
}

// Set down on a 5 per cent slope with the brakes on, the helicopter stays
// put: the anchors and brakes hold the wheels, and every leg carries load.
// It starts level with the ground under it, a little above it, as after a
// careful descent.
TEST(LandingGear, SlopeLandingHoldsOnTheBrakes) {
  const struct {
    double riseX, riseZ;
  } slopes[] = {{0.05, 0.0}, {-0.05, 0.0}, {0.0, 0.05}, {0.0, -0.05}, {0.035, 0.035}};
  for (const char* mode : {"mode 1", "mode 3"})
  for (const auto& c : slopes) {
    const std::string name =
        std::string(mode) + " " + std::to_string(c.riseX) + " " + std::to_string(c.riseZ);
    FlightHarness h(Scenario(std::string(mode) + "\nstart 0 2.65\nbrakes 1\nground slope 30 " +
                             std::to_string(c.riseX) + " " + std::to_string(c.riseZ) + "\n"));
    FlightModelState& s = gFlightModel;
    // World z forward is the flight frame's X, world x its Y (L).
    s.pitch = std::atan(c.riseZ);
    s.roll = std::atan(c.riseX);
    h.Run(90);
    const Vec3 settled = s.position;
    h.Run(300);
    const Vec3 moved = VecSub(s.position, settled);
    // Along the heading only the brakes hold (no anchor): a slow creep.
    EXPECT_LT(std::hypot(moved.x, moved.y), 0.25) << name;
    for (const GearLeg& g : s.model.legs) EXPECT_GT(g.compression, 0.0) << name;
    EXPECT_LT(VecLength(s.velocity), 0.05) << name;
    // It stands with the slope, not tipped onto its tail.
    EXPECT_NEAR(s.pitch, std::atan(c.riseZ), 0.06) << name;
  }
}

// A flat deck 4 m above the sea with its top at a fixed height, moving
// along world x at a set speed; every segment that crosses it hits.
struct MovingDeck {
  double altitude = 4.0;  // flight frame Z of the deck top
  double speed = 0.0;      // m/s along world x
  double halfSize = 15.0;
  double centreX = 0.0;    // world x of its centre
};
MovingDeck gDeck;

int DeckSegment(const Vec3* start, const Vec3* end, CollisionResult* out) {
  // World y grows downward: the deck top is at y = -altitude.
  const double top = -gDeck.altitude;
  const double a = start->y - top, b = end->y - top;
  if ((a > 0.0) == (b > 0.0) || a == b) return 0;
  const double f = a / (a - b);
  const double x = start->x + f * (end->x - start->x);
  const double z = start->z + f * (end->z - start->z);
  if (std::fabs(x - gDeck.centreX) > gDeck.halfSize || std::fabs(z) > gDeck.halfSize) return 0;
  *out = CollisionResult{};
  out->fraction = f;
  out->kind = kContactObject;
  out->contactPoint = {x, top, z};
  out->normal = {0.0, -1.0, 0.0};
  out->contactVelocity = {gDeck.speed, 0.0, 0.0};
  return 1;
}

// Landed on the deck, the lock holds the helicopter to the moving deck;
// without it the helicopter is left behind on its wheels' slip... and beyond
// 3.5 m from the lock point the lock lets go.
TEST(DeckLock, HoldsTheHelicopterOnAMovingDeck) {
  gDeck = MovingDeck{};
  FlightHarness h(Scenario("mode 3\nstart 0 6.5\nground flat 0\nbrakes 1\n"));
  gFlightWorld.querySegment = DeckSegment;
  // Settle on the still deck.
  h.Run(90);
  EXPECT_EQ(gFlightModel.onObject, 1);
  for (const GearLeg& g : gFlightModel.model.legs) EXPECT_GT(g.compression, 0.0);
  EXPECT_NEAR(gFlightModel.position.z, gDeck.altitude + 1.5 + 1.2, 0.15);

  // The switch is read after the lock's update: it grips the next step.
  h.Tap(kActionDeckLock);
  EXPECT_EQ(gFlightModel.deckLockSwitch, 1);
  h.Step();
  ASSERT_EQ(gFlightModel.deckLockEngaged, 1);

  // The deck sails off at 1 m/s along world x (flight frame Y).
  gDeck.speed = 1.0;
  const double y0 = gFlightModel.position.y;
  for (int i = 0; i < 30 * 8; ++i) {
    gDeck.centreX += gDeck.speed * kTraceStep;
    h.Step();
  }
  const double followed = gFlightModel.position.y - y0;
  EXPECT_NEAR(followed, 8.0, 1.0) << "the locked helicopter rides with the deck";
  EXPECT_EQ(gFlightModel.deckLockEngaged, 1);
  EXPECT_LT(std::fabs(gFlightModel.position.y - gDeck.centreX - y0), 1.0);

  // Dragged 4 m off the lock point, the lock releases and switches off.
  gFlightModel.deckLockPoint.y -= 4.0;
  h.Step();
  EXPECT_EQ(gFlightModel.deckLockEngaged, 0);
  EXPECT_EQ(gFlightModel.deckLockSwitch, 0);
}

// Switched on in the air there is nothing to grip: the switch turns itself
// off and the lock stays open.
TEST(DeckLock, SwitchOnInTheAirTurnsItselfOffOnlyWhenLoaded) {
  gDeck = MovingDeck{};
  FlightHarness h(Scenario("mode 3\nstart 1 40\nground flat 0\n"));
  gFlightWorld.querySegment = DeckSegment;
  gFlightModel.deckLockSwitch = 1;
  h.Step();
  EXPECT_EQ(gFlightModel.deckLockEngaged, 0);
  EXPECT_EQ(gFlightModel.deckLockSwitch, 1) << "no load on the main legs: it waits";
}

double TotalFuel() {
  double sum = 0.0;
  for (const FuelTank& t : gFlightModel.model.tanks) sum += t.content;
  return sum;
}

TEST(AreaTransit, ArrivesLevelAtTransitSpeedWithTheGearUp) {
  FlightHarness h(Scenario("mode 3\nstart 0 3\nground flat 0\n"));
  h.Run(10);
  const double time = FlightModel::EnterArea(100.0, 75.0, -200.0, 5000.0, 0.5);
  EXPECT_NEAR(time, 5000.0 * 0.016200103680663557, 1e-9);
  const FlightModelState& s = gFlightModel;
  EXPECT_EQ(s.position.x, -200.0);
  EXPECT_EQ(s.position.y, 100.0);
  EXPECT_EQ(s.position.z, 75.0);
  EXPECT_NEAR(s.velocity.x, 61.7328 * std::cos(0.5), 1e-9);
  EXPECT_NEAR(s.velocity.y, 61.7328 * std::sin(0.5), 1e-9);
  EXPECT_EQ(s.yaw, 0.5);
  EXPECT_EQ(s.gearCommand, 1);
  for (const GearLeg& g : s.model.legs) EXPECT_EQ(g.extension, 0.0);
  for (const EngineRecord& e : s.model.engines) EXPECT_EQ(e.state, kEngineFlight);
  EXPECT_EQ(s.rotorRpm, 350.0);
  EXPECT_EQ(s.areaEntry, 1);
  // It flies on from there without NaN and without dropping out of the sky.
  const FlightModelOutput out = h.Run(90);
  EXPECT_GT(-out.position.y, 40.0);
}

TEST(AreaTransit, FuelBurnLeavesAtLeastOneUnit) {
  const struct {
    double startFuel;  // units in total
    double distance;
    double wantLeft;  // -1: burned by the formula
  } cases[] = {
      {0.8, 5000.0, 0.8},     // less than one unit aboard: nothing burns
      {50.0, 1e7, 1.0},       // a long transit leaves one unit
      {500.0, 10000.0, -1.0},  // an ordinary one burns by weight and height
      {500.0, 0.0, 500.0},
  };
  for (const auto& c : cases) {
    FlightHarness h(Scenario("mode 3\nstart 1 100\nground flat 0\n"));
    h.Run(1);
    gFlightModel.model.tanks[0].content = c.startFuel / 2.0;
    gFlightModel.model.tanks[1].content = c.startFuel / 2.0;
    const double mass = gFlightModel.mass, Z = gFlightModel.position.z;
    FlightModel::EnterArea(0.0, 100.0, 0.0, c.distance, 0.0);
    double want = c.wantLeft;
    if (want < 0.0)
      want = c.startFuel - ((mass * 2.204585537918871 * 0.0277 + 287.0) -
                            Z * 3.280839895013123 * 0.00833) *
                               0.000151 * c.distance * 0.016200103680663557;
    EXPECT_NEAR(TotalFuel(), want, 1e-6) << c.startFuel << " " << c.distance;
  }
}

}  // namespace
