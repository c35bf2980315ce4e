// Integration, attitude, collision impulses and the energy guard.
#include <gtest/gtest.h>

#include <cmath>

#include "heli/flight/FlightMath.h"
#include "heli/flight/FlightModel.h"
#include "tests/FlightModelTestSupport.h"

namespace {

// v turned about the unit axis k by angle t.
Vec3 Rotate(Vec3 v, Vec3 k, double t) {
  return VecAdd(VecAdd(VecScale(std::cos(t), v), VecScale(std::sin(t), VecCross(k, v))),
                VecScale(VecDot(k, v) * (1.0 - std::cos(t)), k));
}

void ExpectNear(Vec3 a, Vec3 b, double tolerance, const char* what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST(FlightIntegratePose, OneStepIsTheComposedRotation) {
  const struct {
    double yaw, pitch, roll, p, q, r;
  } cases[] = {
      {0, 0, 0, 0.9, 0, 0},     {0, 0, 0, 0, 0.9, 0},     {0, 0, 0, 0, 0, 0.9},
      {0, 0, 0, 0.9, 0.6, 0},   {0, 0, 0, -1.2, 0.7, 0},  {0.4, 0.2, -0.3, 0.9, -0.6, 0.3},
      {-2.5, -0.4, 0.8, 2.0, 1.5, -2.2}, {3.0, 0.1, 0.1, 0.3, 0.3, 0.3},
  };
  for (const auto& c : cases) {
    FlightHarness h;
    FlightModelState& s = gFlightModel;
    // Exactly orthonormal axes of that attitude.
    Vec3 F = {1, 0, 0}, L = {0, 1, 0}, N = {0, 0, 1};
    F = Rotate(F, N, c.yaw), L = Rotate(L, N, c.yaw);
    F = Rotate(F, L, -c.pitch), N = Rotate(N, L, -c.pitch);
    L = Rotate(L, F, c.roll), N = Rotate(N, F, c.roll);
    s.F = F, s.L = L, s.N = N;
    s.p = c.p, s.q = c.q, s.r = c.r;
    s.dt = 1.0 / 30.0;
    s.velocity = kZeroVector;
    // Roll about F, pitch about the rolled L, yaw about the new N.
    const double a = c.p * s.dt, b = c.q * s.dt, t = c.r * s.dt;
    const Vec3 L1 = Rotate(L, F, a), N1 = Rotate(N, F, a);
    const Vec3 F2 = Rotate(F, L1, -b), N2 = Rotate(N1, L1, -b);
    const Vec3 F3 = Rotate(F2, N2, -t), L3 = Rotate(L1, N2, -t);
    FlightModel::IntegratePose();
    ExpectNear(s.F, F3, 1e-12, "F");
    ExpectNear(s.L, L3, 1e-12, "L");
    ExpectNear(s.N, N2, 1e-12, "N");
    EXPECT_NEAR(VecLength(s.F), 1.0, 1e-12);
    EXPECT_NEAR(VecLength(s.L), 1.0, 1e-12);
    EXPECT_NEAR(VecLength(s.N), 1.0, 1e-12);
    EXPECT_NEAR(VecDot(s.F, s.L), 0.0, 1e-12);
    EXPECT_NEAR(VecDot(s.F, s.N), 0.0, 1e-12);
    EXPECT_NEAR(VecDot(s.L, s.N), 0.0, 1e-12);
    EXPECT_NEAR(s.yaw, std::atan2(F3.y, F3.x), 1e-8) << "yaw of the composed rotation";
    EXPECT_NEAR(s.pitch, std::asin(F3.z), 1e-9);
    // The angles rebuild the same axes (to the truncated pi/2 of the axes).
    FlightModel::UpdateBodyAxes();
    ExpectNear(s.F, F3, 1e-8, "F from the angles");
    ExpectNear(s.L, L3, 1e-8, "L from the angles");
  }
}

TEST(FlightIntegratePose, RateSenses) {
  const struct {
    double p, q, r;
    double dYaw, dPitch, dRoll;  // signs
  } cases[] = {{0.5, 0, 0, 0, 0, 1}, {0, 0.5, 0, 0, 1, 0}, {0, 0, 0.5, -1, 0, 0}};
  for (const auto& c : cases) {
    FlightHarness h;
    FlightModelState& s = gFlightModel;
    FlightModel::UpdateBodyAxes();
    s.p = c.p, s.q = c.q, s.r = c.r;
    s.dt = 1.0 / 30.0;
    FlightModel::IntegratePose();
    EXPECT_EQ(Sign(s.yaw), c.dYaw);
    EXPECT_EQ(Sign(s.pitch), c.dPitch);
    EXPECT_EQ(Sign(s.roll), c.dRoll);
  }
  // Positive roll lifts the right side (L).
  FlightHarness h;
  gFlightModel.roll = 0.3;
  FlightModel::UpdateBodyAxes();
  EXPECT_GT(gFlightModel.L.z, 0.0);
}

TEST(FlightIntegratePose, HeadingOfStraightFlight) {
  for (double heading = -3.14; heading <= 3.1415926535; heading += 0.17) {
    FlightHarness h;
    FlightModelState& s = gFlightModel;
    s.yaw = heading;
    FlightModel::UpdateBodyAxes();
    s.dt = 1.0 / 30.0;
    FlightModel::IntegratePose();
    // Within the truncated pi of the angle formulas.
    EXPECT_NEAR(s.yaw, heading, 1e-8);
    EXPECT_NEAR(s.pitch, 0.0, 1e-12);
    EXPECT_NEAR(s.roll, 0.0, 1e-7);
  }
}

// One contact, placed by the test, in the flight frame.
struct TestContact {
  Vec3 normal;  // flight frame
  Vec3 offset;  // body axes (F, L, N) from the model origin
  Vec3 velocity;  // the other body's, flight frame
} gContact;

Vec3 ToWorld(Vec3 v) { return {v.y, -v.z, v.x}; }

int ContactImpact(const Vec3*, const Vec3*, const Angles*, const Angles*, CollisionResult* out) {
  const FlightModelState& s = gFlightModel;
  const Vec3 point =
      VecAdd(s.position, VecAdd(VecAdd(VecScale(gContact.offset.x, s.F), VecScale(gContact.offset.y, s.L)),
                                VecScale(gContact.offset.z, s.N)));
  *out = CollisionResult{};
  out->fraction = 0.0;
  out->contactPoint = ToWorld(point);
  out->normal = ToWorld(gContact.normal);
  out->contactVelocity = ToWorld(gContact.velocity);
  return 1;
}

TEST(FlightCollision, ImpulsesTurnTheWayTheyPush) {
  // Body axes at level: F = X, L = Y (right), N = Z.
  const Vec3 back = {-1, 0, 0}, up = {0, 0, 1}, left = {0, -1, 0};
  const struct {
    const char* what;
    Vec3 normal, offset, velocity;  // offset along F, L (right), N
    double yaw, pitch, rightSideUp;  // signs of the turn over the step
  } cases[] = {
      {"rearward, right of the centre: nose right", back, {0, 2, 0}, {5, 0, 0}, 1, 0, 0},
      {"rearward, left of the centre: nose left", back, {0, -2, 0}, {5, 0, 0}, -1, 0, 0},
      {"upward on the right: the right side rises", up, {0, 2, -1}, {0, 0, -3}, 0, 0, 1},
      {"upward on the left: the left side rises", up, {0, -2, -1}, {0, 0, -3}, 0, 0, -1},
      {"upward ahead: nose up", up, {3, 0, -1}, {0, 0, -3}, 0, 1, 0},
      {"upward behind: nose down", up, {-3, 0, -1}, {0, 0, -3}, 0, -1, 0},
      {"leftward below: the right side sinks", left, {0, 0, -2}, {0, 3, 0}, 0, 0, -1},
  };
  for (const auto& c : cases) {
    FlightHarness h(Scenario("mode 3\nfuel 0\nstart 1 100\n"));
    gFlightWorld.respondToImpact = ContactImpact;
    // The centre of gravity at the model origin, so the levers are the
    // offsets.
    for (PointMass& m : gFlightModel.model.masses) m.position = VecSub(m.position, {0.1495535714285714, 0, 0.1227678571428571});
    gContact = {c.normal, c.offset, kZeroVector};
    FlightModel::UpdateMassProperties();
    ASSERT_NEAR(VecLength(gFlightModel.cg), 0.0, 1e-9);
    gFlightModel.velocity = c.velocity;
    const double lz = gFlightModel.L.z;
    h.Step();
    EXPECT_EQ(gFlightModel.contactCount, 1) << c.what;
    // Signs of the turns, rounding noise of the lever away.
    auto turn = [](double v) { return Sign(std::round(v * 1e9)); };
    EXPECT_EQ(turn(gFlightModel.yaw), c.yaw) << c.what;
    EXPECT_EQ(turn(gFlightModel.pitch), c.pitch) << c.what;
    EXPECT_EQ(turn(gFlightModel.L.z - lz), c.rightSideUp) << c.what;
    // The impulse pushes away from the surface.
    EXPECT_GT(VecDot(gFlightModel.velocity, c.normal), VecDot(c.velocity, c.normal)) << c.what;
  }
}

TEST(FlightCollision, ContactStepHasNoGravityAndIsDamped) {
  FlightHarness h(Scenario("mode 1\nstart 1 100\n"));
  gFlightWorld.respondToImpact = ContactImpact;
  gContact = {{0, 0, 1}, {0, 0, -1}, kZeroVector};
  gFlightModel.velocity = {0, 0, -2.0};
  h.Step();
  const FlightModelState& s = gFlightModel;
  EXPECT_EQ(s.contactCount, 1);
  EXPECT_GT(s.lastAcceleration.z, 0.0) << "the impulse alone";
  EXPECT_NEAR(s.lastAcceleration.z * s.dt, s.verticalSum * s.dt, 1e-12);
}

TEST(FlightEnergyGuard, FiresOnlyOnContactSteps) {
  // Without contact a fast climb gains over a megawatt and is kept.
  {
    FlightHarness h(Scenario("mode 0\nstart 1 500\nvelocity 0 -100 0\n"));
    h.Step();
    h.Step();
    EXPECT_DOUBLE_EQ(gFlightModel.velocity.z, 100.0);
  }
  // A contact with a fast object below would fling the helicopter up.
  {
    FlightHarness h(Scenario("mode 1\nstart 1 100\n"));
    h.Step();
    gFlightWorld.respondToImpact = ContactImpact;
    gContact = {{0, 0, 1}, {0, 0, -1}, {0, 0, 60.0}};
    const Vec3 before = gFlightModel.velocity;
    const double r = gFlightModel.r;
    h.Step();
    EXPECT_EQ(gFlightModel.contactCount, 1);
    EXPECT_DOUBLE_EQ(gFlightModel.velocity.z, before.z) << "the step's change is undone";
    EXPECT_DOUBLE_EQ(gFlightModel.velocity.x, before.x);
    EXPECT_DOUBLE_EQ(gFlightModel.r, r);
  }
  // A gentle touch-down is not an energy surge: the bounce is kept.
  {
    FlightHarness h(Scenario("mode 1\nstart 1 100\n"));
    gFlightWorld.respondToImpact = ContactImpact;
    gContact = {{0, 0, 1}, {0, 0, -1}, kZeroVector};
    gFlightModel.velocity = {0, 0, -1.0};
    h.Step();
    EXPECT_GT(gFlightModel.velocity.z, 0.0);
    EXPECT_LT(gFlightModel.velocity.z, 1.0);
  }
}

TEST(FlightEnergyGuard, ClipsTheRates) {
  FlightHarness h(Scenario("mode 0\nstart 1 100\n"));
  FlightModelState& s = gFlightModel;
  s.p = -7.0, s.q = 6.0, s.r = 13.0;
  s.dt = 1.0 / 30.0;
  FlightModel::GuardEnergy();
  EXPECT_DOUBLE_EQ(s.p, -2.0 * 3.14159265);
  EXPECT_DOUBLE_EQ(s.q, 6.0);
  EXPECT_DOUBLE_EQ(s.r, 4.0 * 3.14159265);
}

TEST(FlightEnergyGuard, AreaEntryTakesAFreshReference) {
  FlightHarness h(Scenario("mode 1\nstart 1 100\n"));
  h.Step();
  gFlightModel.position.z += 5000.0;  // a transit to a higher entry point
  gFlightModel.areaEntry = 1;
  gFlightWorld.respondToImpact = ContactImpact;
  gContact = {{0, 0, 1}, {0, 0, -1}, kZeroVector};
  gFlightModel.velocity = {0, 0, -1.0};
  h.Step();
  EXPECT_GT(gFlightModel.velocity.z, 0.0) << "not mistaken for a surge";
  EXPECT_EQ(gFlightModel.areaEntry, 0);
}

}  // namespace
