// The flight model's state, step order and output record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "heli/afcs/Afcs.h"
#include "heli/flight/Airfoil.h"
#include "heli/flight/FlightMath.h"
#include "heli/flight/FlightModel.h"
#include "tests/FlightModelTestSupport.h"
#include "tests/TestSupport.h"
#include "tools/AirfoilTableWriter.h"

namespace {

// Checks how the flight model is placed, what a step does to it and what the output record then
// holds. Most tests place gFlightModel from a scenario text through FlightHarness, advance it in
// steps of 1/30 s with given controls or button presses, and compare the state with hand-worked
// numbers. Others edit the state and call one stage directly, such as MakeOutput, ApplyArcadeRotor
// or GroundEffect, and must then prepare what that stage reads. The model, gAfcs, gAirfoilTable
// and gFlightWorld are globals: the harness resets the world when it is destroyed, and the Init
// test saves and restores the airfoil table itself.
TEST(FlightModelOutput, FieldsInTheirOrder) {
  using O = FlightModelOutput;
  const struct {
    const char* name;
    size_t offset, size;
  } fields[] = {
      {"rotor speed", offsetof(O, rotorRpm), sizeof(double)},
      {"tail rotor speed", offsetof(O, tailRotorRpm), sizeof(double)},
      {"gear legs", offsetof(O, legs), 12 * sizeof(double)},
      {"position", offsetof(O, position), 3 * sizeof(double)},
      {"velocity", offsetof(O, velocity), 3 * sizeof(double)},
      {"attitude", offsetof(O, attitude), 3 * sizeof(double)},
      {"centre of gravity", offsetof(O, centreOfGravity), 3 * sizeof(double)},
      {"airspeed", offsetof(O, airspeed), sizeof(double)},
      {"vertical speed", offsetof(O, verticalSpeed), sizeof(double)},
      {"altitude", offsetof(O, altitude), sizeof(double)},
      {"radar altitude", offsetof(O, radarAltitude), sizeof(double)},
      {"engine states", offsetof(O, engineState), 2 * sizeof(int32_t)},
      {"rotor brake", offsetof(O, rotorBrake), 1},
      {"gas-generator speeds", offsetof(O, gasGeneratorSpeed), 2 * sizeof(double)},
      {"temperatures", offsetof(O, engineTemperature), 2 * sizeof(double)},
      {"fuel dump", offsetof(O, fuelDump), 2},
      {"engine torques", offsetof(O, engineTorque), 2 * sizeof(double)},
      {"total torque", offsetof(O, totalTorque), sizeof(double)},
      {"free-turbine speeds", offsetof(O, freeTurbineSpeed), 2 * sizeof(double)},
      {"rotor speed percent", offsetof(O, rotorSpeedPercent), sizeof(double)},
      {"fuel", offsetof(O, fuel), sizeof(double)},
      {"fuel tank 1", offsetof(O, fuelTank1), sizeof(double)},
      {"fuel tank 2", offsetof(O, fuelTank2), sizeof(double)},
      {"gear down commanded", offsetof(O, gearDownCommanded), 1},
      {"legs down and locked", offsetof(O, legDownLocked), 3},
      {"gear in transit", offsetof(O, gearInTransit), 1},
      {"wheel brakes", offsetof(O, wheelBrakes), 1},
      {"master warning", offsetof(O, masterWarning), 1},
      {"deck-lock switch", offsetof(O, deckLockSwitch), 1},
      {"deck lock engaged", offsetof(O, deckLockEngaged), 1},
      {"SAS", offsetof(O, sas), 1},
      {"altitude hold", offsetof(O, altitudeHold), 1},
      {"hover hold", offsetof(O, hoverHold), 1},
      {"ground speed", offsetof(O, groundSpeed), sizeof(double)},
      {"spare", offsetof(O, spare), 10 * sizeof(double)},
  };
  size_t end = 0;
  for (const auto& f : fields) {
    // At least, not equal, because alignment may leave padding, for example between the one-byte
    // rotor brake and the doubles after it. The check covers order and overlap, not absolute
    // offsets.
    EXPECT_GE(f.offset, end) << f.name << " follows the field before it";
    end = f.offset + f.size;
  }
  EXPECT_LE(end, sizeof(O));
  // The table above gives these array sizes as plain numbers, so a changed element count stops the
  // build here.
  static_assert(sizeof(O{}.spare) == 10 * sizeof(double));
  static_assert(sizeof(O{}.legs) == 12 * sizeof(double));
}

TEST(FlightModelOutput, ValuesFromTheState) {
  FlightHarness h(Scenario("mode 0\nstart 1 100\nground flat 0\nfuel 50\nheading 30\n"
                           "velocity 3 -2 10\nweather 90 5 0 15 1013.25\n"));
  const FlightModelOutput o = h.Step();
  const FlightModelState& s = gFlightModel;
  // World axes (x, y down, z) = (Y, -Z, X).
  EXPECT_DOUBLE_EQ(o.position.x, s.position.y);
  EXPECT_DOUBLE_EQ(o.position.y, -s.position.z);
  EXPECT_DOUBLE_EQ(o.position.z, s.position.x);
  // The scenario gives velocity in world axes, so 3 -2 10 is model (10, 3, 2). Mode 0 has no
  // gravity, and the values come through the step unchanged.
  EXPECT_DOUBLE_EQ(o.velocity.x, 3.0);
  EXPECT_DOUBLE_EQ(o.velocity.y, -2.0);
  EXPECT_DOUBLE_EQ(o.velocity.z, 10.0);
  EXPECT_DOUBLE_EQ(o.attitude.yaw, s.yaw);
  EXPECT_DOUBLE_EQ(o.attitude.roll, -s.roll);
  EXPECT_NEAR(o.attitude.yaw, 30 * kRadiansPerDegree, 1e-9);
  EXPECT_DOUBLE_EQ(o.airspeed, VecDot(s.airVelocity, s.F) * 1.944012441679627);
  EXPECT_DOUBLE_EQ(o.groundSpeed, VecDot(s.velocity, s.F) * 1.944012441679627);
  EXPECT_NE(o.airspeed, o.groundSpeed) << "the wind is in one, not the other";
  // World y points down, so a velocity of -2 is a climb of 2 m/s and reads about 0.394.
  EXPECT_DOUBLE_EQ(o.verticalSpeed, 2.0 * 0.19685039370078738);
  EXPECT_DOUBLE_EQ(o.altitude, s.position.z * 3.280839895013123);
  EXPECT_DOUBLE_EQ(o.fuel, (s.model.tanks[0].content + s.model.tanks[1].content) * 1.835);
  // The two tank readings are fixed shares of the total, 49 and 51 per cent, not the contents of
  // tanks[0] and tanks[1].
  EXPECT_DOUBLE_EQ(o.fuelTank1, o.fuel * 0.49);
  EXPECT_DOUBLE_EQ(o.fuelTank2, o.fuel * 0.51);
  EXPECT_EQ(o.engineState[0], kEngineFlight);
  EXPECT_DOUBLE_EQ(o.engineTorque[1], s.model.engines[1].torque * 100.0 / 15070.0);
  // The reading is not rotorRpm alone: the term from s.r is added first, so a rotorRpm of 350
  // reads exactly 100 only while s.r is 0.
  EXPECT_DOUBLE_EQ(o.rotorSpeedPercent, (s.r * 9.549296596425382 + s.rotorRpm) * 100.0 / 350.0);
  EXPECT_EQ(o.sas, 1);
  EXPECT_EQ(o.gearDownCommanded, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(o.legDownLocked[i], 1);
  EXPECT_EQ(o.gearInTransit, 0);
  for (double spare : o.spare) EXPECT_EQ(spare, 0.0);

  // MakeOutput is called without a step, so the gear logic can't move the leg on. Halfway between
  // 0 (up) and 1 (down), it counts as in transit and not locked.
  gFlightModel.model.legs[1].extension = 0.5;
  gFlightModel.model.legs[0].steeringAngle = 10.0;
  const FlightModelOutput t = FlightModel::MakeOutput();
  EXPECT_EQ(t.gearInTransit, 1);
  EXPECT_EQ(t.legDownLocked[1], 0);
  // The shortened factor is part of the expected value: EXPECT_DOUBLE_EQ allows only 4 units in
  // the last place, and a full-precision pi / 180 would miss by more.
  EXPECT_DOUBLE_EQ(t.legs[0].steering, 10.0 * 0.0174532925);
}

TEST(FlightModelOutput, TotalTorqueOfTwoEnginesAtFullTorque) {
  FlightHarness h;
  gFlightModel.model.engines[0].torque = gFlightModel.model.engines[1].torque = 15070.0;
  // Each engine alone reads 100 at this torque, but the total is neither their sum nor their mean;
  // it has a scale of its own.
  EXPECT_NEAR(FlightModel::MakeOutput().totalTorque, 113.6, 0.01);
}

TEST(FlightModelSetState, StartKinds) {
  {
    FlightHarness h(Scenario("start 0 0\nfuel 40\n"));
    const FlightModelState& s = gFlightModel;
    // A stopped rotor is placed at 0.1, not 0. With the brake on, stepping brings it to exactly 0,
    // as the free-fall test shows.
    EXPECT_EQ(s.rotorRpm, 0.1);
    EXPECT_EQ(s.rotorBrake, 1);
    EXPECT_EQ(s.collectiveStick, -0.5);
    EXPECT_EQ(s.keyCollective, -0.5);
    for (const EngineRecord& e : s.model.engines) {
      EXPECT_EQ(e.state, kEngineOff);
      EXPECT_EQ(e.fuelValve, 0);
      EXPECT_EQ(e.ng, 0.0);
    }
    // 40 per cent of the 1072 that both tanks hold together, so 428.8.
    EXPECT_DOUBLE_EQ(s.model.tanks[0].content + s.model.tanks[1].content, 0.4 * 1072);
  }
  for (int kind : {1, 2}) {
    FlightHarness h(Scenario("start " + std::to_string(kind) + " 30\n"));
    const FlightModelState& s = gFlightModel;
    EXPECT_EQ(s.rotorRpm, 350.0);
    EXPECT_EQ(s.tailRpm, 3665.0);
    EXPECT_EQ(s.rotorBrake, 0);
    // The checks that differ between kinds 1 and 2 come down to this one: collective at 0 for kind
    // 1 and 0.45 for kind 2.
    EXPECT_EQ(s.collectiveStick, kind == 1 ? 0.0 : 0.45);
    for (const EngineRecord& e : s.model.engines) {
      EXPECT_EQ(e.state, kEngineFlight);
      EXPECT_EQ(e.fuelValve, 1);
      EXPECT_EQ(e.nf, 100.0);
      EXPECT_EQ(e.temperature, 700.0);
    }
  }
}

TEST(FlightModelSetState, GearFuelHoldsAndArcadeReference) {
  FlightHarness h(Scenario("mode 2\ngear up\nfuel 150\nbrakes 1\naltitude-hold 1\n"
                           "hover-hold 1\nstart 2 40\nground flat 10\n"));
  const FlightModelState& s = gFlightModel;
  // 1 means up here, the opposite sense of the output's gearDownCommanded. The legs are placed
  // fully retracted, with no transit.
  EXPECT_EQ(s.gearCommand, 1);
  for (const GearLeg& g : s.model.legs) EXPECT_EQ(g.extension, 0.0);
  EXPECT_DOUBLE_EQ(s.model.tanks[0].content, 536.0) << "fuel beyond 100 % is clamped";
  EXPECT_EQ(s.wheelBrakes, 1);
  EXPECT_EQ(s.hoverHold, 1);
  EXPECT_EQ(s.altitudeHold, 0) << "the hover hold excludes the altitude hold";
  EXPECT_EQ(s.arcadeCollective, 1);
  // The start height counts from the ground: 40 m above ground at 10 m gives 50.
  EXPECT_DOUBLE_EQ(gAfcs.arcadeAltitudeReference, 50.0);
  EXPECT_DOUBLE_EQ(gAfcs.hoverHeight, 15.24) << "40 m over the ground";
}

TEST(FlightModelStep, CountersWrap) {
  FlightHarness h;
  // Both counters stand at their last value: stepA runs from 0 to 1023 and stepB from 0 to 4095.
  gFlightModel.stepA = 1023;
  gFlightModel.stepB = 4095;
  h.Step();
  EXPECT_EQ(gFlightModel.stepA, 0);
  EXPECT_EQ(gFlightModel.stepB, 0);
  EXPECT_EQ(gFlightModel.firstStep, 0);
}

TEST(FlightModelStep, ArcadeLiftHoldsTheWeightAtZeroBladePitch) {
  FlightHarness h(Scenario("mode 1\nground sea\nstart 2 0\n"));
  gFlightModel.position.z = 0.0;
  FlightModel::UpdateBodyAxes();
  // No step runs in this test, so the body axes and the mass are brought up to date by hand before
  // the rotor stage is called.
  FlightModel::UpdateMassProperties();
  ASSERT_NEAR(gFlightModel.density, 1.225, 1e-9);
  // Equal to the present altitude, so no height error adds to the lift.
  Afcs::SetAltitudeReference(0.0);
  FlightModel::ApplyArcadeRotor();
  EXPECT_EQ(gFlightModel.theta0, 0.0);
  // The sum is an acceleration, so lift equal to the weight reads 9.82 whatever the mass.
  EXPECT_NEAR(gFlightModel.verticalSum, 9.82, 1e-8);
}

TEST(FlightModelStep, ArcadeHoverAtZeroCollectiveHoldsItsAltitude) {
  FlightHarness h(Scenario("mode 1\nstart 2 50\nground flat 20\nfuel 80\n"));
  const double start = gFlightModel.position.z;
  FlightModelOutput o{};
  // An ASSERT that fails inside the harness only leaves the helper it stands in, so the loop
  // itself has to ask whether to stop. 300 steps are 10 s.
  for (int i = 0; i < 300 && !HasFatalFailure(); ++i) {
    o = h.Step();
    EXPECT_NEAR(gFlightModel.position.z, start, 0.6) << "step " << i;
  }
  EXPECT_NEAR(gFlightModel.velocity.z, 0.0, 0.02);
  EXPECT_NEAR(o.rotorRpm, 350.0, 1.0);
  EXPECT_EQ(gFlightModel.contactCount, 0);
}

TEST(FlightModelStep, ArcadeCollectiveClimbsAndSinks) {
  FlightHarness h(Scenario("mode 1\nstart 2 100\n"));
  const double start = gFlightModel.position.z;
  PilotControls up{};
  up.collective = 1.0;
  h.Run(90, up);
  EXPECT_GT(gFlightModel.position.z, start + 5.0);
  EXPECT_GT(gFlightModel.velocity.z, 1.0);
  PilotControls down{};
  down.collective = -1.0;
  // 5 s against 3 s of climbing, as the climb has to be stopped before the sink can build up.
  h.Run(150, down);
  EXPECT_LT(gFlightModel.velocity.z, -1.0);
}

TEST(FlightModelStep, FreeFallWithTheRotorStopped) {
  FlightHarness h(Scenario("mode 1\nstart 0 500\n"));
  const double z0 = gFlightModel.position.z;
  h.Step();
  EXPECT_NEAR(gFlightModel.lastAcceleration.z, -9.82, 0.01);
  h.Run(29);
  // Semi-implicit Euler over 30 steps: g dt^2 (1 + 2 + ... + 30); the
  // arcade modes' air damping takes a few per cent.
  EXPECT_NEAR(gFlightModel.velocity.z, -9.82, 0.5);
  // 465 is the sum of 1 to 30 and 900 is 30 squared, so the fall is 5.07 m. The continuous formula
  // g t^2 / 2 would give 4.91 m.
  EXPECT_NEAR(z0 - gFlightModel.position.z, 9.82 * 465.0 / 900.0, 0.25);
  EXPECT_EQ(gFlightModel.rotorRpm, 0.0) << "the brake holds the rotor";
}

TEST(FlightModelStep, DirectModeHasNoGravityAndRatesFromTheSticks) {
  FlightHarness h(Scenario("mode 0\nstart 1 100\nvelocity 0 0 5\n"));
  const double radar = h.Step().radarAltitude;
  PilotControls c{};
  c.cyclicBank = 0.5;
  c.cyclicPitch = -0.25;
  c.pedal = 1.0;
  const FlightModelOutput o = h.Run(30, c);
  EXPECT_DOUBLE_EQ(gFlightModel.velocity.z, 0.0);
  // The scenario's world z is model x. The velocity stays along x while the pedal is held, so it
  // does not turn with the helicopter.
  EXPECT_NEAR(gFlightModel.velocity.x, 5.0, 1e-9);
  EXPECT_DOUBLE_EQ(o.radarAltitude, radar) << "mode 0 never filters the height";
  EXPECT_LT(gFlightModel.p, 0.0);
  EXPECT_LT(gFlightModel.q, 0.0);
  EXPECT_LT(gFlightModel.r, 0.0);
  // Full pedal steers the nose leg by -12.73 degrees, about -0.222 rad.
  EXPECT_DOUBLE_EQ(o.legs[0].steering, -12.73239546190051 * 0.0174532925);
}

TEST(FlightModelStep, SticksAreTakenWithinTheirRange) {
  FlightHarness h(Scenario("mode 1\nstart 2 100\n"));
  PilotControls c{};
  c.cyclicBank = NAN;
  c.cyclicPitch = 7.0;
  c.pedal = -INFINITY;
  c.collective = NAN;
  h.Run(5, c);
  // Values that are not finite become 0, even minus infinity, which is not clamped to -1. A finite
  // value out of range is clamped, so 7 becomes 1.
  EXPECT_EQ(gFlightModel.lateralStick, 0.0);
  EXPECT_EQ(gFlightModel.longitudinalStick, 1.0);
  EXPECT_EQ(gFlightModel.pedal, 0.0);
  EXPECT_EQ(gFlightModel.collectiveInput, 0.0);
}

TEST(FlightModelStep, KeySticksEaseInAndSnapBack) {
  FlightHarness h(Scenario("mode 1\nstart 2 100\n"));
  PilotControls c{};
  c.cyclicBank = 1.0;
  c.bankFromKeys = 1;
  h.Step(c);
  const double first = gFlightModel.lateralStick;
  // Keys move the stick at 1.5 per second, so one step gives 0.05 of the full deflection asked
  // for. Letting go takes it to 0 in a single step.
  EXPECT_NEAR(first, 1.5 / 30.0, 1e-12);
  h.Step(c);
  EXPECT_GT(gFlightModel.lateralStick, first);
  c.cyclicBank = 0.0;
  h.Step(c);
  EXPECT_EQ(gFlightModel.lateralStick, 0.0);
}

TEST(FlightModelStep, SwitchActions) {
  FlightHarness h(Scenario("mode 1\nstart 0 0\nground flat 0\n"));
  // A reference to the global state, so it shows the result of each tap below. The taps build on
  // one another and their order matters.
  FlightModelState& s = gFlightModel;
  h.Tap(kActionAutoStabilize);
  // One action switches off all three channels.
  EXPECT_EQ(s.rollChannel + s.pitchChannel + s.yawChannel, 0);
  EXPECT_EQ(h.Tap(kActionGearToggleStick2).gearDownCommanded, 0);
  EXPECT_EQ(h.Tap(kActionWheelBrakes).wheelBrakes, 1);
  EXPECT_EQ(h.Tap(kActionFuelDump).fuelDump[1], 1);
  EXPECT_EQ(h.Tap(kActionDeckLock).deckLockSwitch, 1);
  EXPECT_EQ(h.Tap(kActionToggleAutopilot).altitudeHold, 1);
  FlightModelOutput o = h.Tap(kActionToggleHoverHold);
  EXPECT_EQ(o.hoverHold, 1);
  // Engaging the hover hold drops the altitude hold that the tap before switched on.
  EXPECT_EQ(o.altitudeHold, 0);
  const double height = gAfcs.hoverHeight;
  h.Tap(kActionHoverBeepUp);
  // One tap raises the held height by one fixed increment.
  EXPECT_DOUBLE_EQ(gAfcs.hoverHeight, height + 0.9144);

  // Engines: off to idle opens the valve; idle to flight needs the brake off.
  h.Tap(kActionFuelEngine1);
  EXPECT_EQ(s.model.engines[0].state, kEngineIdle);
  EXPECT_EQ(s.model.engines[0].fuelValve, 1);
  h.Tap(kActionFuelEngine1);
  EXPECT_EQ(s.model.engines[0].state, kEngineIdle) << "the rotor brake is on";
  h.Tap(kActionRotorBrake);
  EXPECT_EQ(s.rotorBrake, 0);
  h.Tap(kActionFuelEngine1);
  EXPECT_EQ(s.model.engines[0].state, kEngineFlight);
  h.Tap(kActionRotorBrake);
  EXPECT_EQ(s.rotorBrake, 0) << "not with an engine in flight";
  // With Shift held: flight to idle, idle to off with the valve closed.
  h.TapWithShift(kActionFuelEngine1);
  EXPECT_EQ(s.model.engines[0].state, kEngineIdle);
  h.TapWithShift(kActionFuelEngine1);
  EXPECT_EQ(s.model.engines[0].state, kEngineOff);
  EXPECT_EQ(s.model.engines[0].fuelValve, 0);
}

TEST(FlightModelStep, TrimReleaseActsOnReleaseAndAccumulates) {
  FlightHarness h(Scenario("mode 1\nstart 2 100\n"));
  PilotControls c{};
  c.cyclicPitch = 0.6;
  h.Step(c);
  EXPECT_EQ(gFlightModel.longitudinalTrim, 0.0) << "every button starts up, not just released";
  FlightHarness::Press(kActionTrimRelease);
  h.Step(c);
  // Holding the button changes nothing; the trim is taken on the step that finds it up after being
  // down.
  EXPECT_EQ(gFlightModel.longitudinalTrim, 0.0);
  FlightHarness::Release(kActionTrimRelease);
  h.Step(c);
  EXPECT_DOUBLE_EQ(gFlightModel.longitudinalTrim, 0.6);
  h.Tap(kActionTrimRelease, c);
  // Tap releases the button only after its own step, so the release takes effect here. The stick
  // is still at 0.6, and 0.6 + 0.6 = 1.2 is cut to 1.
  h.Step(c);
  EXPECT_DOUBLE_EQ(gFlightModel.longitudinalTrim, 1.0) << "limited to 1";
}

TEST(FlightModelInit, FailsWithoutTheAirfoilTable) {
  ScopedTempDir dir;
  // Init loads into this shared table, which other tests also read, so the copy is put back at the
  // end.
  const AirfoilTable saved = gAirfoilTable;
  EXPECT_EQ(FlightModel::Init(), 0);
  WriteTestFile("dat/naca0012.dat", BuildAirfoilTableText());
  EXPECT_EQ(FlightModel::Init(), 1);
  // Fatal, because the lines below dereference the pointer.
  ASSERT_NE(gFlightModel.inputMap, nullptr);
  EXPECT_STREQ(gFlightModel.inputMap->bindings[kActionFuelEngine1].name, "Fuel Engine 1");
  EXPECT_EQ(gFlightModel.inputMap->bindings[kActionKeyCollective].minusKey, 'A');
  gAirfoilTable = saved;
}

}  // namespace

namespace {

// Something below the rotor at 5 m, its surface tilted.
int DeckBelow(const Vec3*, const Vec3*, CollisionResult* out) {
  *out = CollisionResult{};
  // A fraction of the queried segment. The 5 m used in the last expectation means that the segment
  // is 100 m long.
  out->fraction = 0.05;
  out->normal = {0.0, -0.8, 0.6};  // world axes, up and tilted toward world z
  out->kind = kContactObject;
  return 1;
}

TEST(FlightGroundEffect, FactorOverTheGroundAndOverObjects) {
  FlightHarness h(Scenario("ground flat 0\nstart 2 5\n"));  // hub 6 m up: one radius
  FlightModelState& s = gFlightModel;
  // GroundEffect is called without a step, so the time step its height filter uses is set by hand.
  s.dt = 1.0 / 30.0;
  s.filteredHeight = 12.0;
  // The factor is h^2 / (h^2 + R^2) = 36 / 72, from the height of this call. The old filtered
  // height of 12 plays no part in it.
  EXPECT_NEAR(FlightModel::GroundEffect(), 0.5, 1e-12);
  // The new height enters with weight 5 dt = 1/6, so 1 + 10 = 11.
  EXPECT_NEAR(s.filteredHeight, 5.0 / 30.0 * 6.0 + (1.0 - 5.0 / 30.0) * 12.0, 1e-12);
  s.position.z = 29.0;  // hub at 30 m
  EXPECT_NEAR(FlightModel::GroundEffect(), 900.0 / (900.0 + 36.0), 1e-12);

  // The harness destructor puts the default world back, so the replaced query does not reach later
  // tests.
  gFlightWorld.querySegment = DeckBelow;
  const double c = 0.8;  // the hit normal (world y -0.8) against N
  // V fades the effect out as the surface tilts: 1 when parallel to the rotor, here 10^-1.296,
  // about 0.051. The factor is then about 0.970, almost none of the reduction to 0.41 that level
  // ground at 5 m would give.
  const double V = std::pow(10.0, -10.0 * (c * c - 1.0) * (c * c - 1.0));
  EXPECT_NEAR(FlightModel::GroundEffect(), (1.0 - V) + V * 25.0 / (25.0 + 36.0), 1e-12);
}

TEST(FlightGroundEffect, SlopedGroundUsesItsUnitNormal) {
  FlightHarness h(Scenario("ground slope 0 0.5 0\nstart 2 5\n"));
  gFlightModel.dt = 1.0 / 30.0;
  // Ground rising 0.5 m per metre: tilted by atan 0.5 against the level
  // rotor.
  const double c = 1.0 / std::sqrt(1.25);
  // c^2 is 0.8, so V = 10^-0.4, about 0.398, and the factor about 0.801. An unnormalised normal
  // with an upward part of 1 would give c = 1 and the full effect, 0.5.
  const double V = std::pow(10.0, -10.0 * (c * c - 1.0) * (c * c - 1.0));
  EXPECT_NEAR(FlightModel::GroundEffect(), (1.0 - V) + V * 0.5, 1e-12);
}

}  // namespace
