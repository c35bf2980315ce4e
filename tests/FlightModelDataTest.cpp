// Model data, payload slots, warnings and the vector helpers of the flight
// model.
#include <gtest/gtest.h>

#include <cmath>

#include "heli/flight/FlightMath.h"
#include "heli/flight/FlightModel.h"
#include "tests/FlightModelTestSupport.h"

namespace {

// Checks the data behind the flight model's mass, centre of gravity, endurances and warnings, and
// the small vector and angle helpers. Except for the leg data and the helpers, a test builds a
// FlightHarness, which places the shared gFlightModel from a scenario. It then calls the static
// setters or edits the state directly, and reads gFlightModel or the output of a step. Setter
// values use helicopter axes and the state uses model axes, so the signs and the order of the
// components matter throughout.
TEST(FlightModelData, EmptyModelWeighs2240KgAndCrewAndFullTanksAdd) {
  FlightHarness h(Scenario("fuel 0\n"));
  h.Step();
  EXPECT_DOUBLE_EQ(gFlightModel.mass, 2240.0);

  FlightModel::SetFuelFraction(1.0);
  ASSERT_EQ(FlightModel::SetPayloadMass(0, 200.0), 1);
  ASSERT_EQ(FlightModel::SetPayloadMass(1, 200.0), 1);
  FlightModel::SetPayloadPosition(0, 0.0, 0.0, 1.0);
  FlightModel::SetPayloadPosition(1, 0.0, 0.0, -1.0);
  FlightModel::UpdateMassProperties();
  // 2240 empty plus 2 x 200 for the crew leaves 889.76 kg for the fuel in full tanks.
  EXPECT_NEAR(gFlightModel.mass, 3529.76, 1e-9);
}

TEST(FlightModelData, PayloadPositionMapsHelicopterAxesToModelAxes) {
  FlightHarness h;
  // Helicopter axes: x right, y down, z forward; model: x forward, y left,
  // z up.
  ASSERT_EQ(FlightModel::SetPayloadPosition(2, 0.0, 0.9498, -0.0825), 1);
  EXPECT_DOUBLE_EQ(gFlightModel.payload[2].x, -0.0825);
  // Negating a right offset of 0.0 can give -0.0, which still compares equal to 0.0.
  EXPECT_DOUBLE_EQ(gFlightModel.payload[2].y, 0.0);
  EXPECT_DOUBLE_EQ(gFlightModel.payload[2].z, -0.9498);
  ASSERT_EQ(FlightModel::SetPayloadPosition(3, 0.7, 0.0, 0.0), 1);
  EXPECT_DOUBLE_EQ(gFlightModel.payload[3].y, -0.7) << "right of the centre line";
}

TEST(FlightModelData, PayloadSettersFollowTheOneForSuccessConvention) {
  FlightHarness h;
  // Slots run from 0 to 9. A mass of zero is valid, while a negative, NaN or infinite one is
  // refused.
  const struct {
    int slot;
    double kg;
    int result;
  } cases[] = {{0, 80.0, 1}, {9, 0.0, 1},  {10, 80.0, 0},          {-1, 80.0, 0},
               {2, -1.0, 0}, {2, NAN, 0}, {2, INFINITY, 0}};
  for (const auto& c : cases) {
    // Seeded afresh for each case, so a refused call that still wrote to slot 2 would show.
    gFlightModel.payload[2].mass = 5.0;
    EXPECT_EQ(FlightModel::SetPayloadMass(c.slot, c.kg), c.result) << c.slot << " " << c.kg;
    if (!c.result && c.slot == 2) EXPECT_EQ(gFlightModel.payload[2].mass, 5.0);
  }
  EXPECT_EQ(FlightModel::SetPayloadPosition(10, 1, 2, 3), 0);
  EXPECT_EQ(FlightModel::SetPayloadPosition(-1, 1, 2, 3), 0);
}

TEST(FlightModelData, PeopleWhoLeaveTheCabinNoLongerWeigh) {
  FlightHarness h(Scenario("fuel 0\n"));
  FlightModel::SetPayloadMass(0, 200.0);  // crew: set once at placement
  for (int step = 0; step < 3; ++step) {
    FlightModel::SetPayloadMass(2, 80.0);
    FlightModel::SetPayloadMass(3, 80.0);
    h.Step();
    // A step weighs the passenger slots set since the step before, so the mission has to set them
    // again each time. Slot 0 is set once and keeps counting: 2240 + 200 + 160 = 2600 on all three
    // steps.
    EXPECT_DOUBLE_EQ(gFlightModel.mass, 2240.0 + 200.0 + 160.0);
  }
  // One person left: the mission sets only slot 2 from now on.
  FlightModel::SetPayloadMass(2, 80.0);
  h.Step();
  EXPECT_DOUBLE_EQ(gFlightModel.mass, 2240.0 + 200.0 + 80.0);
  h.Step();
  // Nothing was set before this step, so slot 2 drops out as well.
  EXPECT_DOUBLE_EQ(gFlightModel.mass, 2240.0 + 200.0) << "the crew slot stays";
}

TEST(FlightModelData, LegsAndTanksOnTheirSides) {
  const HelicopterModelData d = StandardModelData();
  // Model y points left.
  EXPECT_GT(d.legs[kLeftMainLeg].attachment.y, 0.0);
  EXPECT_LT(d.legs[kRightMainLeg].attachment.y, 0.0);
  EXPECT_EQ(d.legs[kNoseLeg].steerable, 1.0);
  EXPECT_EQ(d.legs[kNoseLeg].brake, 0.0);
  double total = 0.0;
  for (const PointMass& m : d.masses) total += m.mass;
  EXPECT_DOUBLE_EQ(total, 2240.0);
}

TEST(FlightModelData, CentreOfGravityOutputInHelicopterAxes) {
  FlightHarness h(Scenario("fuel 0\n"));
  // A heavy load on the right, forward and low.
  FlightModel::SetPayloadPosition(2, 2.0, 1.0, 3.0);
  // As heavy as the empty helicopter, so the centre of gravity moves halfway from its empty place
  // towards the load at model (3, -2, -1).
  FlightModel::SetPayloadMass(2, 2240.0);
  const FlightModelOutput out = h.Step();
  const Vec3 cg = gFlightModel.cg;  // model axes
  EXPECT_LT(cg.y, 0.0) << "right is minus model y";
  EXPECT_DOUBLE_EQ(out.centreOfGravity.x, -cg.y);
  EXPECT_DOUBLE_EQ(out.centreOfGravity.y, -cg.z);
  EXPECT_DOUBLE_EQ(out.centreOfGravity.z, cg.x);
  EXPECT_GT(out.centreOfGravity.x, 0.0);
  EXPECT_GT(out.centreOfGravity.y, 0.0);
  EXPECT_GT(out.centreOfGravity.z, 0.0);
}

TEST(FlightModelData, ResetsDrawEndurancesWithinTheirRanges) {
  FlightHarness h;
  double first[4];
  for (int reset = 0; reset < 2; ++reset) {
    FlightModel::Reset();
    const double e[4] = {gFlightModel.transmissionEndurance, gFlightModel.tailDriveEndurance,
                         gFlightModel.engineEndurance[0], gFlightModel.engineEndurance[1]};
    for (int i = 0; i < 4; ++i) {
      // The transmission and tail drive draw from 500 to 1500, the two engines from 250 to 1250.
      const double lo = i < 2 ? 500.0 : 250.0;
      EXPECT_GE(e[i], lo);
      EXPECT_LE(e[i], lo + 1000.0);
      if (reset == 0) first[i] = e[i];
    }
    // A single value may repeat by chance; the test fails only when all four do.
    if (reset == 1)
      EXPECT_FALSE(first[0] == e[0] && first[1] == e[1] && first[2] == e[2] && first[3] == e[3]);
  }
}

TEST(FlightModelData, AcknowledgedWarningClearsTheMasterUntilItComesBack) {
  FlightHarness h;
  gFlightModel.warning[kWarningTailRotor] = 1;
  EXPECT_EQ(h.Step().masterWarning, 1);
  EXPECT_EQ(h.Tap(kActionWarningAcknowledge).masterWarning, 0);
  EXPECT_EQ(h.Step().masterWarning, 0);
  gFlightModel.warning[kWarningTailRotor] = 0;
  // The acknowledgement is dropped by a step that finds the warning off. Without this step the
  // warning set again below would still count as acknowledged.
  h.Step();
  EXPECT_EQ(gFlightModel.acknowledged[kWarningTailRotor], 0);
  gFlightModel.warning[kWarningTailRotor] = 1;
  EXPECT_EQ(h.Step().masterWarning, 1);
  FlightModel::ClearWarnings();
  EXPECT_EQ(h.Step().masterWarning, 0);
}

TEST(FlightMath, Helpers) {
  const Vec3 c = VecCross({1, 0, 0}, {0, 1, 0});
  EXPECT_EQ(c.x, 0.0);
  EXPECT_EQ(c.y, 0.0);
  EXPECT_EQ(c.z, 1.0);
  EXPECT_EQ(SafeAcos(1.0000001), 0.0);
  EXPECT_DOUBLE_EQ(SafeAsin(-1.5), -std::asin(1.0));
  EXPECT_EQ(Sign(2.5), 1.0);
  EXPECT_EQ(Sign(0.0), 0.0);
  EXPECT_EQ(Sign(-0.0), 0.0);
  EXPECT_EQ(Sign(-3.0), -1.0);
  // NaN gives -1, not 0 or NaN, so the result of Sign can't reveal a bad input.
  EXPECT_EQ(Sign(NAN), -1.0);
}

}  // namespace
