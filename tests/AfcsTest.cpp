// The AFCS references, holds and the arcade collective the flight model
// uses.
#include <gtest/gtest.h>

#include "heli/afcs/Afcs.h"
#include "heli/flight/FlightModel.h"
#include "tests/FlightModelTestSupport.h"

namespace {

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
  for (int i = 0; i < 300; ++i) Afcs::SlewFlightDirector(kActionSlewForward, 1.0 / 30.0);
  EXPECT_DOUBLE_EQ(gAfcs.forwardSpeedTarget, 77.16);
  EXPECT_NEAR(gAfcs.directorForwardSpeed, 95.576, 1e-9);
  Afcs::SlewFlightDirector(kActionSlewLeft, 1.0);
  EXPECT_DOUBLE_EQ(gAfcs.directorLateralSpeed, -2.0576);
  Afcs::EngageAltitudeHold(300.0, 90.0);
  EXPECT_EQ(gAfcs.altitudeReference, 300.0);
  EXPECT_EQ(gAfcs.forwardSpeedTarget, 77.16);
}

TEST(Afcs, CommandsAreLimited) {
  FlightHarness h;
  Afcs::SetBankCommand(1.0);
  EXPECT_DOUBLE_EQ(gAfcs.bankCommand, 0.7853981624999999);
  Afcs::SetPitchCommand(-1.0);
  EXPECT_DOUBLE_EQ(gAfcs.pitchCommand, -0.20943951);
  gAfcs.rollIntegral = 3.0;
  Afcs::SetRollReference(0.2);
  EXPECT_EQ(gAfcs.rollReference, 0.2);
  EXPECT_EQ(gAfcs.rollIntegral, 0.0);
}

TEST(Afcs, ArcadeCollectiveTracksTheReference) {
  FlightHarness h;
  Afcs::SetAltitudeReference(100.0);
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
