// The realistic mode's rotors and mixing on the stub world, against the
// anchors helicopter-aerodynamics texts give: momentum theory in hover, the
// figure of merit, ground effect, autorotation descent rates.
#include <gtest/gtest.h>

#include <cmath>

#include "heli/afcs/Afcs.h"
#include "heli/flight/Airfoil.h"
#include "heli/flight/FlightMath.h"
#include "heli/flight/FlightModel.h"
#include "tests/FlightModelTestSupport.h"

namespace {

constexpr double kDiscArea = kFmPi * 36.0;  // R = 6 m
constexpr int kPerSecond = 30;

std::string Realistic(const std::string& extra) {
  return "mode 3\nground flat 0\nduration 600\n" + extra;
}

// Runs the scenario's own inputs for this many seconds.
FlightModelOutput Fly(FlightHarness& h, double seconds) {
  FlightModelOutput out{};
  const int steps = int(seconds * kPerSecond);
  for (int i = 0; i < steps && !::testing::Test::HasFatalFailure(); ++i) out = h.StepScenario();
  return out;
}

// Hover induced velocity of momentum theory for the present weight.
double MomentumInducedVelocity() {
  const FlightModelState& s = gFlightModel;
  return std::sqrt(s.mass * kFlightGravity / (2.0 * s.density * kDiscArea));
}

// Shaft power the engines give the rotor, W.
double RotorPower(const FlightModelOutput& out) {
  const FlightModelState& s = gFlightModel;
  const double torque = (s.model.engines[0].torque + s.model.engines[1].torque) * 0.85;
  return torque * out.rotorRpm * kFmPi / 30.0;
}

TEST(FlightRotor, HoverOutOfGroundEffectFollowsMomentumTheory) {
  FlightHarness h(Scenario(Realistic("start 2 500\naltitude-hold 1\n")));
  Fly(h, 30.0);
  const double torque30 = gFlightModel.model.engines[0].torque;
  const FlightModelOutput out = Fly(h, 5.0);
  const FlightModelState& s = gFlightModel;
  EXPECT_NEAR(s.position.z, 500.0, 1.0);
  EXPECT_NEAR(s.velocity.z, 0.0, 0.2);
  EXPECT_NEAR(out.rotorRpm, 350.0, 3.5) << "the governor holds the rotor";
  // Steady, but for the slow sideways drift the tail rotor's side force
  // gives with the roll held level.
  EXPECT_NEAR(s.model.engines[0].torque, torque30, 0.03 * torque30) << "steady torque";
  EXPECT_GT(s.collectiveStick, -0.2);
  EXPECT_LT(s.collectiveStick, 0.8);

  // Momentum theory: vh = sqrt(T / (2 rho A)); the model's is downward.
  const double vh = MomentumInducedVelocity();
  EXPECT_NEAR(-s.inducedVelocity, vh, 0.1 * vh);
  // Figure of merit: ideal induced power over the power spent; real rotors
  // reach 0.6 to 0.8.
  const double merit = s.mass * kFlightGravity * vh / RotorPower(out);
  EXPECT_GT(merit, 0.5);
  EXPECT_LT(merit, 0.9);
}

TEST(FlightRotor, HoverInGroundEffectNeedsLessPower) {
  // The hub 6 m (one radius) over the ground, and far above it.
  FlightHarness low(Scenario(Realistic("start 2 5\naltitude-hold 1\n")));
  const FlightModelOutput in = Fly(low, 30.0);
  const double inducedLow = gFlightModel.inducedVelocity;
  const double powerLow = RotorPower(in);
  EXPECT_NEAR(gFlightModel.velocity.z, 0.0, 0.2);

  FlightHarness high(Scenario(Realistic("start 2 500\naltitude-hold 1\n")));
  const FlightModelOutput out = Fly(high, 30.0);
  const double inducedHigh = gFlightModel.inducedVelocity;
  EXPECT_LT(powerLow, 0.9 * RotorPower(out));
  // Kept as the model has it: the factor h^2 / (h^2 + R^2) halves the
  // induced velocity at one radius, where the Cheeseman-Bennett curve
  // 1 - (R / 4h)^2 takes off only 6 per cent.
  const double ratio = inducedLow / inducedHigh;
  EXPECT_NEAR(ratio, 0.5, 0.08);
  EXPECT_LT(ratio, 1.0 - 1.0 / 16.0 - 0.2);
}

TEST(FlightRotor, HandsOffHoverWithStabilityHoldsAttitudeAndHeading) {
  FlightHarness h(Scenario(Realistic("start 2 500\nat 0 collective 0.46\n")));
  double largestYaw = 0.0;
  for (int i = 0; i < 60 * kPerSecond && !HasFailure(); ++i) {
    h.StepScenario();
    const FlightModelState& s = gFlightModel;
    ASSERT_LT(std::fabs(s.roll), 0.02) << "step " << i;
    ASSERT_LT(std::fabs(s.pitch), 0.02) << "step " << i;
    largestYaw = std::max(largestYaw, std::fabs(s.yaw));
  }
  // The heading hold lets the heading lag at most 5 degrees.
  EXPECT_LT(largestYaw, 5.0 * kRadiansPerDegree);
  EXPECT_LT(std::fabs(gFlightModel.yaw), 0.01);
  EXPECT_LT(std::fabs(gFlightModel.r), 0.01);
}

TEST(FlightRotor, WithoutStabilityASmallDisturbanceStaysBounded) {
  FlightHarness h(Scenario(Realistic("start 2 500\nat 0 collective 0.46\n")));
  gFlightModel.rollChannel = gFlightModel.pitchChannel = gFlightModel.yawChannel = 0;
  gFlightModel.p = 0.02;  // a small gust
  for (int i = 0; i < 10 * kPerSecond && !HasFailure(); ++i) {
    h.StepScenario();
    ASSERT_LT(std::fabs(gFlightModel.roll), 0.5) << "step " << i;
    ASSERT_LT(std::fabs(gFlightModel.pitch), 0.5) << "step " << i;
  }
}

TEST(FlightRotor, YawPedalTurnsTheHoveringHelicopter) {
  // Without the yaw hold: the right pedal (positive) adds tail thrust and
  // turns the nose right (r below 0), the left one lets the torque reaction
  // turn it left; after 2 s the rates are well apart.
  double rate[3];
  const double pedals[] = {-0.3, 0.0, 0.3};
  for (int i = 0; i < 3; ++i) {
    FlightHarness h(Scenario(Realistic("start 2 500\nat 0 collective 0.46\nat 0 pedal " +
                                       std::to_string(pedals[i]) + "\n")));
    gFlightModel.yawChannel = 0;
    Fly(h, 2.0);
    rate[i] = gFlightModel.r;
  }
  EXPECT_GT(rate[0], rate[1] + 0.05);
  EXPECT_GT(rate[1], rate[2] + 0.05);
  EXPECT_LT(rate[2], 0.0);
}

TEST(FlightRotor, YawHoldTakesTheTorqueReactionInHover) {
  FlightHarness h(Scenario(Realistic("start 2 500\naltitude-hold 1\n")));
  Fly(h, 20.0);
  EXPECT_LT(std::fabs(gFlightModel.r), 0.01);
  EXPECT_LT(std::fabs(gFlightModel.yaw), 5.0 * kRadiansPerDegree);
}

std::string EnginesOff(const std::string& extra) {
  return Realistic(extra +
                   "at 0 collective 0.46\n"
                   "at 1 press \"Shift modifier\"\n"
                   "at 1 tap \"Fuel Engine 1\"\nat 1.2 tap \"Fuel Engine 1\"\n"
                   "at 1.4 tap \"Fuel Engine 2\"\nat 1.6 tap \"Fuel Engine 2\"\n"
                   "at 2 release \"Shift modifier\"\n"
                   "at 4 collective -0.4\n");
}

TEST(FlightRotor, DoubleEngineFailureThenVerticalAutorotation) {
  FlightHarness h(Scenario(EnginesOff("start 2 2500\n")));
  const FlightModelOutput failing = Fly(h, 4.0);
  EXPECT_EQ(failing.engineState[0], kEngineOff);
  EXPECT_EQ(failing.engineState[1], kEngineOff);
  EXPECT_LT(failing.rotorRpm, 0.85 * 350.0) << "the rotor loses speed with the collective up";

  Fly(h, 26.0);
  const double rpm30 = gFlightModel.rotorRpm;
  const FlightModelOutput out = Fly(h, 20.0);
  EXPECT_NEAR(out.rotorRpm, 350.0, 0.1 * 350.0) << "the collective low holds the rotor";
  EXPECT_NEAR(out.rotorRpm, rpm30, 0.05 * rpm30) << "steady";
  // A steady vertical autorotation sinks at about 1.5 to 2 hover induced
  // velocities (the windmill-brake state of the momentum texts).
  const double sink = -gFlightModel.velocity.z / MomentumInducedVelocity();
  EXPECT_GT(sink, 1.3);
  EXPECT_LT(sink, 2.2);
}

TEST(FlightRotor, ForwardAutorotationSinksSlowerThanVertical) {
  FlightHarness vertical(Scenario(EnginesOff("start 2 2500\n")));
  Fly(vertical, 30.0);
  const double sinkVertical = -gFlightModel.velocity.z;
  FlightHarness forward(Scenario(EnginesOff("start 2 2500\nvelocity 0 0 30\n")));
  Fly(forward, 30.0);
  EXPECT_GT(gFlightModel.velocity.x, 10.0);
  EXPECT_LT(-gFlightModel.velocity.z, 0.9 * sinkVertical);
}

TEST(FlightRotor, LevelFlightPowerCurveHasABucket) {
  // Altitude hold at each forward speed; power falls from hover to a
  // minimum at moderate speed (induced power) and rises again (parasite).
  const double speeds[] = {0.0, 25.0, 60.0};
  double power[3];
  for (int i = 0; i < 3; ++i) {
    FlightHarness h(Scenario(Realistic("start 2 500\naltitude-hold 1\nvelocity 0 0 " +
                                       std::to_string(speeds[i]) + "\n")));
    power[i] = RotorPower(Fly(h, 15.0));
  }
  EXPECT_LT(power[1], 0.9 * power[0]);
  EXPECT_GT(power[2], power[1]);
}

TEST(FlightRotor, GovernorRecoversAfterACollectiveStep) {
  FlightHarness h(Scenario(Realistic("start 2 500\nat 0 collective 0.46\nat 10 collective 0.9\n")));
  Fly(h, 10.5);
  EXPECT_LT(gFlightModel.rotorRpm, 348.0) << "the step draws the rotor down";
  Fly(h, 10.0);
  EXPECT_NEAR(gFlightModel.rotorRpm, 350.0, 1.0);
}

TEST(FlightRotor, OverspeedShakesThenDestroysTheRotor) {
  const struct {
    double ratio;
    uint8_t crashes;
    bool destroyed;
    double shake;  // (k - 0.1)^4 - 1
  } cases[] = {{1.05, 1, false, 0.0},
               {1.2, 0, false, std::pow(1.1, 4) - 1.0},
               {1.4, 0, false, std::pow(1.3, 4) - 1.0},
               {1.4, 1, true, std::pow(1.3, 4) - 1.0}};
  for (const auto& c : cases) {
    FlightHarness h(Scenario(Realistic("start 2 500\n")));
    h.Step();  // mass and inertias
    FlightModelState& s = gFlightModel;
    s.crashes = c.crashes;
    s.rotorRpm = c.ratio * 350.0;
    s.azimuth = 0.0;
    s.rollSum = s.pitchSum = 0.0;
    FlightModel::CheckRotorOverspeed();
    EXPECT_EQ(s.rotorDestroyed != 0, c.destroyed) << c.ratio;
    EXPECT_EQ(s.warning[kWarningMainRotor] != 0, c.destroyed) << c.ratio;
    EXPECT_NEAR(s.rollSum, c.shake * 30000.0 / s.ixx, 1e-12) << c.ratio;
    EXPECT_NEAR(s.pitchSum, 0.0, 1e-12) << "sin(0)";
  }
}

TEST(FlightRotor, OverspeedInFlightVibratesAtTheAzimuthRate) {
  FlightHarness h(Scenario(Realistic("start 2 2500\nat 0 collective -1\n")));
  gFlightModel.model.engines[0].state = gFlightModel.model.engines[1].state = kEngineOff;
  double largest = 0.0;
  for (int i = 0; i < 40 * kPerSecond && !HasFailure(); ++i) {
    h.StepScenario();
    if (gFlightModel.rotorRpm > 1.3 * 350.0) largest = std::max(largest, std::fabs(gFlightModel.p));
  }
  EXPECT_GT(gFlightModel.rotorRpm, 1.35 * 350.0) << "no collective: the rotor runs away";
  EXPECT_EQ(gFlightModel.rotorDestroyed, 0) << "crashes off";
  EXPECT_GT(largest, 0.01) << "shaking";
}

TEST(FlightRotor, NoThrustLetsTheInducedVelocityDecay) {
  // A stopped rotor or air without density: no thrust, and no division by it.
  const struct {
    const char* what;
    double thrust, density;
  } cases[] = {{"zero thrust", 0.0, 1.225}, {"zero density", 30000.0, 0.0},
               {"tiny thrust", 1e-300, 1.225}};
  for (const auto& c : cases) {
    FlightHarness h(Scenario(Realistic("start 2 500\n")));
    h.Step();
    FlightModelState& s = gFlightModel;
    s.density = c.density;
    s.inducedStore = -40.0;
    s.vortexRing = 0.7;
    FlightModel::UpdateInducedVelocity(c.thrust, 0.0, 0.0, 0.0);
    EXPECT_EQ(s.vortexRing, 0.0) << c.what;
    EXPECT_DOUBLE_EQ(s.inducedStore, -30.0) << c.what;
    EXPECT_DOUBLE_EQ(s.inducedVelocity, -7.5) << c.what;
    for (int i = 0; i < 200; ++i) FlightModel::UpdateInducedVelocity(c.thrust, 0.0, 0.0, 0.0);
    EXPECT_EQ(s.inducedStore, 0.0) << c.what << ": flushed";
    EXPECT_EQ(s.inducedVelocity, 0.0) << c.what;
  }
}

TEST(FlightRotor, StoppedRotorFliesOnFiniteValues) {
  FlightHarness h(Scenario(Realistic("start 2 500\n")));
  gFlightModel.rotorRpm = 0.0;
  for (EngineRecord& e : gFlightModel.model.engines) e.state = kEngineOff;
  h.Run(90);  // the harness fails on any value that is not finite
  EXPECT_EQ(gFlightModel.rotorRpm, 0.0) << "the falling air never turns it backward";
}

TEST(FlightRotor, GroundEffectStaysFiniteWithTheHubOnTheGround) {
  for (double hubHeight : {0.0, 0.005, -2.0}) {
    FlightHarness h(Scenario(Realistic("start 2 500\n")));
    gFlightModel.position.z = hubHeight - gFlightModel.model.rotor.hub.z;
    const double g = FlightModel::GroundEffect();
    EXPECT_TRUE(std::isfinite(g)) << hubHeight;
    EXPECT_NEAR(g, 1e-4 / (1e-4 + 36.0), 1e-12) << hubHeight << ": the height clamped at 0.01 m";
  }
}

TEST(FlightRotor, VortexRingPeaksSinkingAtTheHoverInducedVelocity) {
  const double vh = std::sqrt(3129.7 * kFlightGravity / (2.0 * 1.225 * kDiscArea));
  const struct {
    double sink;
    double low, high;
  } cases[] = {{vh, 0.3, 1.0}, {0.0, 0.0, 0.02}, {3.0 * vh, 0.0, 0.02}};
  for (const auto& c : cases) {
    FlightHarness h(Scenario(Realistic("start 2 500\n")));
    h.Step();  // the air's density
    gFlightModel.velocity = {0.0, 0.0, -c.sink};
    FlightModel::UpdateInducedVelocity(3129.7 * kFlightGravity, 0.0, 0.0, -c.sink);
    EXPECT_GE(gFlightModel.vortexRing, c.low) << c.sink;
    EXPECT_LE(gFlightModel.vortexRing, c.high) << c.sink;
  }
}

TEST(FlightMixing, CollectiveStickFollowsAtTwoPerSecondIntoBladePitch) {
  FlightHarness h(Scenario(Realistic("start 1 500\n")));
  gFlightModel.collectiveStick = -0.5;
  PilotControls c{};
  c.collective = 1.0;
  h.Step(c);
  EXPECT_NEAR(gFlightModel.collectiveStick, -0.5 + 2.0 / 30.0, 1e-12);
  EXPECT_NEAR(gFlightModel.theta0, (2.0 / 30.0) * 0.12217304750000002, 1e-12);
  h.Run(30, c);
  EXPECT_EQ(gFlightModel.collectiveStick, 1.0);
}

TEST(FlightMixing, ChannelsOffSticksDriveTheCrossedSamples) {
  FlightHarness h(Scenario(Realistic("start 1 500\n")));
  gFlightModel.rollChannel = gFlightModel.pitchChannel = 0;
  PilotControls c{};
  c.cyclicPitch = 0.5;
  c.cyclicBank = -0.25;
  h.Step(c);
  EXPECT_NEAR(gFlightModel.thetaL, 0.5 * 0.06981317, 1e-12);
  EXPECT_NEAR(gFlightModel.thetaF, -0.25 * -0.06981317, 1e-12);
}

TEST(FlightMixing, HoverHoldStickOverrideKeepsTheExcess) {
  FlightHarness h(Scenario(Realistic("start 2 10\nhover-hold 1\n")));
  PilotControls c{};
  c.cyclicBank = 0.6;
  h.Step(c);
  EXPECT_NEAR(gFlightModel.lateralStick, 0.35, 1e-12);
  c.cyclicBank = 0.2;
  h.Step(c);
  EXPECT_LE(std::fabs(gFlightModel.lateralStick), 0.25) << "the hold's own stick";
}

}  // namespace

namespace {

TEST(FlightRotor, InducedDragIsAddedToTheTablesDragAsSpecified) {
  // Kept as the model has it: the section table's drag already holds the
  // induced part, and CL^2 / (pi AR) is added on top. With the table's drag
  // at 0 the added term alone must brake a rotor in still air.
  FlightHarness h(Scenario(Realistic("start 2 500\n")));
  h.Step();
  const AirfoilTable saved = gAirfoilTable;
  for (float& d : gAirfoilTable.drag) d = 0.0f;
  FlightModelState& s = gFlightModel;
  s.velocity = s.airVelocity = kZeroVector;
  s.p = s.q = s.r = 0.0;
  s.inducedVelocity = s.vortexRing = s.turbulenceAmplitude = 0.0;
  s.theta0 = 0.1;
  s.thetaL = s.thetaF = 0.0;
  s.rotorRpm = 350.0;
  s.rotorBrake = 0;
  const RotorData& rotor = s.model.rotor;
  const double omega0 = -350.0 * kFmPi / 30.0;
  double expected = 0.0;
  for (int i = 0; i < kRotorStationCount; ++i) {
    const double f = rotor.stationRadius[i];
    const double r = rotor.radius * f;
    const double angle = (0.1 + (1.0 - f) * rotor.rootTwist) * kDegreesPerRadian;
    const double cl = AirfoilLift(static_cast<float>(angle));
    const double drag = 0.5 * s.density * r * r * omega0 * omega0 * rotor.bladeArea * cl * cl /
                        (rotor.aspectRatio * kFmPi);
    expected += 4.0 * drag * rotor.blades * rotor.stationWidth[i] * 0.25 * r;
  }
  FlightModel::ApplyMainRotor();
  const double omega1 = -s.rotorRpm * kFmPi / 30.0;
  const double torque =
      (omega1 - omega0 - rotor.frictionTorque / rotor.inertia) * rotor.inertia / s.dt;
  gAirfoilTable = saved;
  EXPECT_GT(expected, 100.0);
  EXPECT_NEAR(torque, expected, 1e-6 * expected);
}

TEST(FlightRotor, AltitudeHoldCapturesANewReference) {
  FlightHarness h(Scenario(Realistic("start 2 500\naltitude-hold 1\n")));
  Fly(h, 5.0);
  gAfcs.altitudeReference = 520.0;
  Fly(h, 40.0);
  EXPECT_NEAR(gFlightModel.position.z, 520.0, 0.5);
  EXPECT_NEAR(gFlightModel.velocity.z, 0.0, 0.2);
}

}  // namespace
