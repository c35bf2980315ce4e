// Engines, governor, torque and fuel.
#include <gtest/gtest.h>

#include <cmath>

#include "heli/flight/FlightModel.h"
#include "tests/FlightModelTestSupport.h"

namespace {

// Runs whole simulation steps through the harness, or calls one flight model routine directly, and
// checks the engine, governor, torque and fuel numbers that come out. Nearly everything is read
// from the global flight model state, which each harness sets up from its scenario text, so a
// harness must exist before that state is touched. Steps last a thirtieth of a second, hence the
// 30s in the expected values. Fuel is compared as the sum of both tanks.
double Fuel() { return gFlightModel.model.tanks[0].content + gFlightModel.model.tanks[1].content; }

TEST(FlightEngines, ColdStartToIdleBurnsTheIdleFlow) {
  FlightHarness h(Scenario("mode 1\nstart 0 0\nground flat 0\nfuel 50\n"));
  const EngineRecord& e1 = gFlightModel.model.engines[0];
  const EngineRecord& e2 = gFlightModel.model.engines[1];
  h.Run(30);
  const double full = Fuel();
  EXPECT_EQ(full, 536.0) << "switched-off engines burn nothing";
  h.Tap(kActionFuelEngine1);
  EXPECT_EQ(e1.state, kEngineIdle);
  EXPECT_EQ(e1.fuelValve, 1);
  // Starts at 1 because the tap has already run one step with the valve open, and the fuel check
  // below counts every burning step.
  int steps = 1;
  // Below idle the engine spools at (Ng + 1) x 0.25 per cent per second.
  while (e1.ng < e1.idleSpeed && steps < 30 * 30 && !HasFatalFailure()) {
    const double ng = e1.ng;
    h.Step();
    ++steps;
    // The minimum cuts the last gain short so the engine lands on 75 without overshooting.
    EXPECT_NEAR(e1.ng - ng, std::min((ng + 1.0) * 0.25 / 30.0, 75.0 - ng), 1e-12);
  }
  EXPECT_EQ(e1.ng, 75.0);
  // Ng + 1 grows by 1/120 per step, from 1 to 76: ln 76 / ln(121/120) is about 522 steps, or 17.4
  // seconds.
  EXPECT_NEAR(steps / 30.0, std::log(76.0) / std::log(1.0 + 1.0 / 120.0) / 30.0, 0.1);
  EXPECT_GT(steps, 15 * 30);
  EXPECT_LT(steps, 19 * 30);
  h.Run(60);
  steps += 60;
  EXPECT_EQ(e1.ng, 75.0) << "settles at idle";
  EXPECT_EQ(e1.torque, 0.0) << "no power at idle";
  EXPECT_GT(e1.temperature, 0.0);
  EXPECT_EQ(e2.ng, 0.0);
  EXPECT_NEAR(full - Fuel(), steps * (0.0151 / 30.0), 1e-9);
  EXPECT_EQ(gFlightModel.rotorRpm, 0.0) << "still braked";
}

TEST(FlightEngines, FlightBurnFollowsTheDemand) {
  FlightHarness h(Scenario("mode 1\nstart 2 100\nfuel 60\n"));
  for (int i = 0; i < 120 && !HasFatalFailure(); ++i) {
    const double before = Fuel();
    h.Step();
    // Each engine burns a fixed idle share plus a share proportional to its demand. At demand 100
    // that is 0.0492 + 0.0151 = 0.0643 per second. The demand is read after the step, because that
    // is the value the step burned with.
    double flow = 0.0;
    for (const EngineRecord& e : gFlightModel.model.engines)
      flow += e.demand / 100.0 * 0.0492 + 0.0151;
    EXPECT_NEAR(before - Fuel(), flow / 30.0, 1e-12) << "step " << i;
  }
}

TEST(FlightEngines, RunningDryFlamesOutAndTheEnginesRestartThroughTheirStates) {
  // A few steps of fuel for two engines at full demand.
  FlightHarness h(Scenario("mode 1\nstart 2 300\nfuel 0.0005\n"));
  FlightModelState& s = gFlightModel;
  int steps = 0;
  // The step limit keeps the loop finite if a flame-out never comes; the assertion after it then
  // fails.
  while ((!s.warning[kWarningEngine1FlameOut] || !s.warning[kWarningEngine2FlameOut]) &&
         steps < 300 && !HasFatalFailure()) {
    h.Step();
    ++steps;
    EXPECT_GE(s.model.tanks[0].content, 0.0);
    EXPECT_GE(s.model.tanks[1].content, 0.0);
  }
  ASSERT_LT(steps, 300);
  for (const EngineRecord& e : s.model.engines) {
    EXPECT_EQ(e.fuelValve, 0);
    EXPECT_EQ(e.demand, 0.0);
  }
  EXPECT_EQ(h.Step().masterWarning, 1);
  h.Run(60);
  EXPECT_LT(s.model.engines[0].ng, 75.0) << "spooling down below idle";
  EXPECT_EQ(s.model.engines[0].torque, 0.0);

  // Fuel again: the flamed-out engine goes back to off before it restarts.
  FlightModel::SetFuelFraction(0.5);
  h.Tap(kActionFuelEngine1);
  EXPECT_EQ(s.model.engines[0].fuelValve, 0) << "state 2 with a closed valve needs shutting down";
  // Two shifted taps bring the engine down from flight through idle to off; the two plain taps
  // that follow climb back the same way, and the valve is open again at the end.
  h.TapWithShift(kActionFuelEngine1);
  h.TapWithShift(kActionFuelEngine1);
  EXPECT_EQ(s.model.engines[0].state, kEngineOff);
  h.Tap(kActionFuelEngine1);
  h.Tap(kActionFuelEngine1);
  EXPECT_EQ(s.model.engines[0].state, kEngineFlight);
  EXPECT_EQ(s.model.engines[0].fuelValve, 1);
  h.Run(90);
  EXPECT_GT(s.model.engines[0].ng, 75.0);
  EXPECT_GT(s.model.engines[0].torque, 0.0);
}

TEST(FlightEngines, GovernorHoldsTheRotorSpeed) {
  FlightHarness h(Scenario("mode 1\nstart 2 200\n"));
  h.Run(300);
  EXPECT_NEAR(gFlightModel.rotorRpm, 350.0, 0.5);
  // Knocked down to 300 RPM it spools back up.
  gFlightModel.rotorRpm = 300.0;
  // At 300 RPM the error is 50, far more than the governor can answer, so one step is enough to
  // reach the upper limit.
  h.Step();
  EXPECT_EQ(gFlightModel.governorDemand, 110.0) << "saturated";
  h.Run(600);
  EXPECT_NEAR(gFlightModel.rotorRpm, 350.0, 0.5);
  EXPECT_LE(std::fabs(gFlightModel.governorIntegral), 500.0);
}

// The integral gains the plain RPM error on each call, with no time step, and stays within 500
// either way; demand stays within 0 to 110. An error of 10 from an empty integral gives 10 and a
// demand of 52. Yaw rate r counts as extra rotor speed: 1 radian per second is about 9.55 RPM, so
// at 350 RPM the error is -9.55.
TEST(FlightEngines, GovernorLaw) {
  FlightHarness h;
  FlightModelState& s = gFlightModel;
  const struct {
    double rpm, r, integral;
    double wantIntegral, wantDemand;
  } cases[] = {
      {340.0, 0.0, 0.0, 10.0, 52.0},
      {350.0, 1.0, 0.0, -9.549296596425382, 0.0},  // clamped below at 0
      {100.0, 0.0, 400.0, 500.0, 110.0},           // both limits
      {360.0, 0.0, -495.0, -500.0, 0.0},
  };
  for (const auto& c : cases) {
    s.rotorRpm = c.rpm, s.r = c.r, s.governorIntegral = c.integral;
    FlightModel::RunGovernor();
    EXPECT_NEAR(s.governorIntegral, c.wantIntegral, 1e-12);
    EXPECT_NEAR(s.governorDemand, c.wantDemand, 1e-12);
  }
}

TEST(FlightEngines, OverTorqueWearsOnlyWithCrashesOn) {
  for (uint8_t crashes : {0, 1}) {
    FlightHarness h(Scenario("mode 1\nstart 1 100\n"));
    FlightModelState& s = gFlightModel;
    s.crashes = crashes;
    s.dt = 1.0 / 30.0;
    s.engineEndurance[0] = 1.0;
    s.transmissionEndurance = 1000.0;
    for (int i = 0; i < 2; ++i) {
      // Set again on every pass because the update itself changes the torque: it zeroes that of a
      // failed engine.
      s.model.engines[0].torque = 1.2 * 15070.0;  // 120 per cent
      s.model.engines[1].torque = 0.0;
      FlightModel::UpdateTorque();
    }
    if (crashes) {
      // Wear is the excess over 100 per cent times the step: 20/30 per call. Endurance goes from 1
      // to 1/3 to -1/3, and below zero the engine has failed.
      EXPECT_NEAR(s.engineEndurance[0], 1.0 - 2.0 * 20.0 / 30.0, 1e-12);
      EXPECT_EQ(s.warning[kWarningOverTorque], 1);
      EXPECT_EQ(s.model.engines[0].torque, 0.0) << "a failed engine gives no torque";
    } else {
      EXPECT_EQ(s.engineEndurance[0], 1.0);
      EXPECT_EQ(s.warning[kWarningOverTorque], 0);
    }
  }
}

TEST(FlightEngines, FailedTransmissionAndTailDrive) {
  FlightHarness h(Scenario("mode 1\nstart 1 100\ncrashes 1\n"));
  FlightModelState& s = gFlightModel;
  s.dt = 1.0 / 30.0;
  s.model.engines[0].torque = s.model.engines[1].torque = 10000.0;
  s.rotorRpm = 300.0;
  FlightModel::UpdateTorque();
  EXPECT_GT(s.rotorRpm, 300.0) << "torque spins the rotor up";
  EXPECT_DOUBLE_EQ(s.tailRpm, s.rotorRpm * 10.47);
  // Negative endurance means failed. The rotor then gets nothing from the engines in this call,
  // and the tail rotor leaves its fixed 10.47 ratio and loses 1/30 of its speed per step.
  s.transmissionEndurance = -1.0;
  s.tailDriveEndurance = -1.0;
  const double rpm = s.rotorRpm, tail = s.tailRpm;
  FlightModel::UpdateTorque();
  EXPECT_EQ(s.rotorRpm, rpm);
  EXPECT_DOUBLE_EQ(s.tailRpm, tail * (1.0 - s.dt));
}

TEST(FlightEngines, FuelDumpStopsAt181) {
  FlightHarness h(Scenario("mode 1\nstart 1 100\nfuel 25\n"));
  h.Tap(kActionFuelDump);
  ASSERT_EQ(gFlightModel.fuelDump, 1);
  h.Run(30 * 60);
  EXPECT_LE(Fuel(), 181.0);
  // The lower bound allows one step of dumping past the limit, about 0.08, plus a generous 15.4
  // for what the engines burn in the 60 seconds.
  EXPECT_GT(Fuel(), 181.0 - 2.0 * 1.235 / 30.0 - 2.0 * (2 * 0.0641 / 30.0) * 30 * 60);
  const double settled = Fuel();
  h.Run(30);
  EXPECT_GT(settled - Fuel(), 0.0) << "the engines still burn";
  // One second of dumping would take about 2.5, while two engines at demand 110 burn about 0.14,
  // so 0.2 tells the two apart.
  EXPECT_LT(settled - Fuel(), 0.2) << "but nothing is dumped";
}

TEST(FlightEngines, FuelFractionIsClamped) {
  FlightHarness h;
  const struct {
    double fraction, each;
  } cases[] = {{0.5, 268.0}, {1.0, 536.0}, {2.0, 536.0}, {-1.0, 0.0}, {NAN, 0.0}};
  for (const auto& c : cases) {
    FlightModel::SetFuelFraction(c.fraction);
    EXPECT_DOUBLE_EQ(gFlightModel.model.tanks[0].content, c.each);
    EXPECT_DOUBLE_EQ(gFlightModel.model.tanks[1].content, c.each);
  }
}

}  // namespace
