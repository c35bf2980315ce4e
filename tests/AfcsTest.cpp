// The AFCS references, holds and the arcade collective the flight model
// uses.
#include <gtest/gtest.h>

#include "heli/afcs/Afcs.h"
#include "heli/flight/FlightModel.h"
#include "tests/FlightModelTestSupport.h"

namespace {

// The expected heights fit the altitude above the ground less 2.6, kept between 0 and 15.24: 110 -
// 100 - 2.6 = 7.4, 101 gives -1.6 and so 0, and 140 gives 37.4 and so 15.24.
TEST(Afcs, HoverHoldHeightAndBeeps) {
  FlightHarness h(Scenario("ground flat 100\n"));
  const struct {
    double altitude, height;
  } cases[] = {{140.0, 15.24}, {101.0, 0.0}, {110.0, 7.4}};  // never below the ground
  for (const auto& c : cases) {
    Afcs::EngageHoverHold(0.0, 0.0, c.altitude);
    EXPECT_NEAR(gAfcs.hoverHeight, c.height, 1e-9) << c.altitude;
  }
  // Engaged just above the ground, a beep down must not climb.
  Afcs::EngageHoverHold(0.0, 0.0, 101.0);
  Afcs::HoverBeepDown();
  EXPECT_EQ(gAfcs.hoverHeight, 0.0);
  // One beep is 0.9144, so a step down from 0.5 would pass zero and has to stop there. The step up
  // from 15.0 goes beyond 15.24, the most that engaging the hold gives.
  gAfcs.hoverHeight = 0.5;
  Afcs::HoverBeepDown();
  EXPECT_EQ(gAfcs.hoverHeight, 0.0);
  gAfcs.hoverHeight = 15.0;
  Afcs::HoverBeepUp();
  EXPECT_DOUBLE_EQ(gAfcs.hoverHeight, 15.9144) << "no upper limit";
}

TEST(Afcs, FlightDirectorSlew) {
  FlightHarness h;
  gAfcs.forwardSpeedTarget = 75.0;
  gAfcs.directorForwardSpeed = 75.0;
  // 300 steps of 1/30 s make 10 s at 2.0576 per second, which takes the director from 75 to
  // 95.576. The target follows the same slew but stops at 77.16.
  for (int i = 0; i < 300; ++i) Afcs::SlewFlightDirector(kActionSlewForward, 1.0 / 30.0);
  EXPECT_DOUBLE_EQ(gAfcs.forwardSpeedTarget, 77.16);
  EXPECT_NEAR(gAfcs.directorForwardSpeed, 95.576, 1e-9);
  Afcs::SlewFlightDirector(kActionSlewLeft, 1.0);
  EXPECT_DOUBLE_EQ(gAfcs.directorLateralSpeed, -2.0576);
  // The 90 passed as the speed must not lift the target over 77.16.
  Afcs::EngageAltitudeHold(300.0, 90.0);
  EXPECT_EQ(gAfcs.altitudeReference, 300.0);
  EXPECT_EQ(gAfcs.forwardSpeedTarget, 77.16);
}

TEST(Afcs, CommandsAreLimited) {
  FlightHarness h;
  // 1 rad is cut to 45 degrees of bank, and below -1 rad is cut to -12 degrees of pitch. Both
  // limits are exact multiples of 0.0174532925.
  Afcs::SetBankCommand(1.0);
  EXPECT_DOUBLE_EQ(gAfcs.bankCommand, 0.7853981624999999);
  Afcs::SetPitchCommand(-1.0);
  EXPECT_DOUBLE_EQ(gAfcs.pitchCommand, -0.20943951);
  // An integral gathered against the old reference would push the roll away from the new one, so
  // setting a reference has to clear it.
  gAfcs.rollIntegral = 3.0;
  Afcs::SetRollReference(0.2);
  EXPECT_EQ(gAfcs.rollReference, 0.2);
  EXPECT_EQ(gAfcs.rollIntegral, 0.0);
}

TEST(Afcs, ArcadeCollectiveTracksTheReference) {
  FlightHarness h;
  Afcs::SetAltitudeReference(100.0);
  // The stick moves the reference by 10 m/s at full deflection, so 0.5 over 1/30 s adds 0.1667 m.
  // The cases below depend on the resulting 100.1667: at 90 m climbing at 2 the output is 0.1 *
  // 10.1667 - 0.1 * 2 = 0.8167, and the errors at 0 and 300 m run into the limits of 1 and -1.
  Afcs::TrackAltitudeReference(0.5, 1.0 / 30.0, 100.0);
  EXPECT_NEAR(gAfcs.arcadeAltitudeReference, 100.0 + 0.5 * 10.0 / 30.0, 1e-12);
  const struct {
    double altitude, verticalSpeed, pitch;
  } cases[] = {{100.0, 0.0, 0.1 * 0.5 / 3.0}, {90.0, 2.0, 0.1 * (10.0 + 0.5 / 3.0) - 0.2},
               {0.0, 0.0, 1.0}, {300.0, 0.0, -1.0}};
  for (const auto& c : cases)
    EXPECT_NEAR(Afcs::ArcadeCollective(c.altitude, c.verticalSpeed), c.pitch, 1e-12);
  // With weight on the wheels the reference stays within a metre below.
  gFlightModel.model.legs[kNoseLeg].compression = 0.1;
  // Full down for 10 s would lower the reference by 100 m, to about 0.17. It stops at 50 - 1 = 49
  // instead.
  Afcs::TrackAltitudeReference(-1.0, 10.0, 50.0);
  EXPECT_EQ(gAfcs.arcadeAltitudeReference, 49.0);
  EXPECT_TRUE(FlightModel::WeightOnWheels());
}

TEST(Afcs, HoldEngagedIsEitherHold) {
  FlightHarness h;
  gFlightModel.altitudeHold = 0, gFlightModel.hoverHold = 0;
  EXPECT_FALSE(Afcs::IsHoldEngaged());
  gFlightModel.hoverHold = 1;
  EXPECT_TRUE(Afcs::IsHoldEngaged());
  gFlightModel.hoverHold = 0, gFlightModel.altitudeHold = 1;
  EXPECT_TRUE(Afcs::IsHoldEngaged());
}

}  // namespace

namespace {

// Kept to the same ten decimals as the expected limits. With pi / 180 in full, the yaw result of
// -525 * kDeg would move by about 1e-8, more than its tolerance of 1e-9.
constexpr double kDeg = 0.0174532925;

TEST(AfcsLaws, AttitudeHoldsFirstStepAndLimits) {
  gAfcs = AfcsState{};
  Afcs::SetRollReference(0.1);
  EXPECT_NEAR(Afcs::RollChannel(0.0), -0.055, 1e-12) << "-0.5 e - 0.05 integral";
  // The roll integral takes the whole error on each call, with no time step. An error of 1.1 would
  // add up to 220 here, so the stop at 10 is what counts; the output, -0.55 - 0.5, is then cut to
  // -10 degrees.
  for (int i = 0; i < 200; ++i) Afcs::RollChannel(-1.0);
  EXPECT_EQ(gAfcs.rollIntegral, 10.0);
  EXPECT_NEAR(Afcs::RollChannel(-1.0), -10.0 * kDeg, 1e-9);
  Afcs::SetPitchReference(0.05);
  // Pitch does scale its integral by the time step: 0.05 * 0.1 = 0.005, weighted by 0.1. Its
  // output also has the opposite sign to that of the roll channel.
  EXPECT_NEAR(Afcs::PitchChannel(0.0, 0.1), 0.05 + 0.1 * 0.005, 1e-12);
  for (int i = 0; i < 1000; ++i) Afcs::PitchChannel(-2.0, 0.1);
  EXPECT_EQ(gAfcs.pitchIntegral, 0.5);
  EXPECT_NEAR(Afcs::PitchChannel(-2.0, 0.1), 10.0 * kDeg, 1e-9);
}

TEST(AfcsLaws, YawHoldDragsTheReferenceAndSwitchesToTurnCoordination) {
  gAfcs = AfcsState{};
  gAfcs.headingHold = true;
  gAfcs.headingReference = 0.0;
  // Heading 10 degrees off: the reference is dragged to 5 degrees behind.
  const double out = Afcs::YawChannel(10.0 * kDeg, 0.0, 1.0 / 30.0, 0.0, 20.0, 0.0, 0.0, false);
  EXPECT_NEAR(gAfcs.headingReference, 5.0 * kDeg, 1e-9);
  EXPECT_NEAR(out, -100.0 * 5.0 * kDeg - 5.0 * 5.0 * kDeg, 1e-9);
  // 41 knots: turn coordination on the sideslip, limited to 1 degree.
  gAfcs.yawIntegral = 0.0;
  // The integral was zeroed just before, as the 5 degrees left from the heading hold would add to
  // the result. The sideslip of -0.5 rad counts as 1 degree, giving -100 and -5 times that.
  const double turn = Afcs::YawChannel(1.0, 0.0, 1.0 / 30.0, 0.0, 41.0, -0.5, 0.0, false);
  EXPECT_NEAR(turn, -100.0 * kDeg - 5.0 * kDeg, 1e-9);
  EXPECT_FALSE(gAfcs.headingHold);
  // Back to 40 knots: the present heading becomes the reference.
  Afcs::YawChannel(0.7, 0.0, 1.0 / 30.0, 0.0, 40.0, 0.0, 0.0, false);
  // A hold still engaged would have dragged the reference to 5 degrees behind, about 0.613.
  // Exactly 0.7 shows a fresh capture, which needs the 41 knot call before it to have dropped the
  // hold.
  EXPECT_EQ(gAfcs.headingReference, 0.7);
  // The hover hold holds the heading at any speed.
  Afcs::YawChannel(0.2, 0.0, 1.0 / 30.0, 0.0, 80.0, 0.0, 0.0, true);
  EXPECT_TRUE(gAfcs.headingHold);
}

TEST(AfcsLaws, CollectiveGainsAreScheduledBySpeed) {
  const struct {
    double speed, kP, limit, kV;
  } cases[] = {{10.0, 0.5, 1.0, -1.0}, {27.5, 0.3, 0.5, -0.6}, {50.0, 0.1, 0.0, -0.2}};
  for (const auto& c : cases) {
    gAfcs = AfcsState{};
    gAfcs.altitudeReference = 100.0;
    // Error 1 m for 10 s: the integral saturates at the limit.
    double out = 0.0;
    for (int i = 0; i < 300; ++i) out = Afcs::CollectiveChannel(99.0, 0.5, c.speed, 1.0 / 30.0);
    EXPECT_NEAR(gAfcs.collectiveIntegral, c.limit, 1e-9) << c.speed;
    EXPECT_NEAR(out, c.kV * 0.5 + c.kP * c.limit + c.kP * 1.0, 1e-9) << c.speed;
  }
  gAfcs.altitudeReference = 1000.0;
  EXPECT_EQ(Afcs::CollectiveChannel(0.0, 0.0, 0.0, 1.0 / 30.0), 1.0) << "limited";
}

TEST(AfcsLaws, SpeedHoldsStayWithinAQuarterStick) {
  gAfcs = AfcsState{};
  gAfcs.forwardSpeedTarget = 10.0;
  EXPECT_NEAR(Afcs::LongitudinalChannel(10.0, 0.5, 1.0 / 30.0, 0.0), 0.15, 1e-12);
  EXPECT_EQ(Afcs::LongitudinalChannel(0.0, 0.0, 1.0 / 30.0, 0.0), -0.25);
  gAfcs.lateralSpeedTarget = 0.2;
  // A step of 1 s makes the integral equal to the error of 0.2, so the two gains give 0.02 + 0.1 =
  // 0.12, still under the limit of 0.25.
  EXPECT_NEAR(Afcs::LateralChannel(0.0, 0.0, 1.0), 0.1 * 0.2 + 0.5 * 0.2, 1e-12);
  EXPECT_EQ(Afcs::LateralChannel(-5.0, 0.0, 1.0 / 30.0), 0.25);
}

TEST(AfcsLaws, ReferencesSlewTowardTheCommands) {
  gAfcs = AfcsState{};
  // No FlightHarness is created in this test, so the global hold flags are cleared by hand; a hold
  // left on would tighten the pitch limit.
  gFlightModel.hoverHold = gFlightModel.altitudeHold = 0;
  Afcs::SetBankCommand(0.3);
  for (int i = 0; i < 30; ++i) Afcs::SlewRollReference(0.0, 1.0 / 30.0);
  EXPECT_NEAR(gAfcs.rollReference, 6.0 * kDeg, 1e-6) << "6 degrees per second";
  Afcs::SlewRollReference(-100.0, 1.0);
  EXPECT_NEAR(gAfcs.rollReference, 60.0 * kDeg - 18.0 * kDeg, 1e-6)
      << "limited to 60, then three times the rate back beyond 45";
  gFlightModel.altitudeHold = 1;
  Afcs::SetPitchCommand(0.0);
  Afcs::SetPitchReference(0.0);
  // The input of 10 for 1 s carries the reference past 12 degrees. It is cut to 12 first and then
  // slews 2.5 degrees back toward the command of 0, ending at 9.5.
  Afcs::SlewPitchReference(10.0, 1.0);
  EXPECT_NEAR(gAfcs.pitchReference, 12.0 * kDeg - 2.5 * kDeg, 1e-6) << "a hold limits to 12";
  gFlightModel.altitudeHold = 0;
}

}  // namespace
