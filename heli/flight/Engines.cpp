/*
 * Closes the loop between rotor speed and engine power. RunGovernor turns the speed error into a
 * demand, UpdateEngines spools the engines toward it while drawing fuel and works out their
 * torque, and UpdateTorque wears the drive train and turns the torque into a new rotor speed.
 * UpdateTorque uses the torques UpdateEngines left in the engine records, so it comes second.
 * SetFuelFraction fills the tanks apart from this loop.
 */
#include <algorithm>
#include <cmath>

#include "heli/flight/FlightMath.h"
#include "heli/flight/FlightModel.h"

namespace {

// Both engines at reference torque make about 114 percent of the transmission's limit, so the
// transmission overloads before the engines do.
constexpr double kTorqueSplit = 1.760544217687075;  // total torque percent divisor
constexpr double kDumpStopContent = 181.0;
constexpr double kDumpRate = 1.235;  // per tank and second

double TotalFuel() {
  double sum = 0.0;
  for (const FuelTank& t : gFlightModel.model.tanks) sum += t.content;
  return sum;
}

// Takes amount from each tank of the first pair whose first tank holds
// fuel, never below empty; false when no pair has fuel.
bool DrawFromTanks(double amount) {
  FuelTank* tanks = gFlightModel.model.tanks;
  for (int k = 0; k + 1 < kFuelTankCount; k += 2) {
    if (tanks[k].content > 0.0) {
      // A shortfall is not passed to the next pair; the call still reports success, and the next
      // draw moves on.
      const double take = std::min(amount, tanks[k].content);
      tanks[k].content = std::max(tanks[k].content - take, 0.0);
      tanks[k + 1].content = std::max(tanks[k + 1].content - take, 0.0);
      return true;
    }
  }
  return false;
}

}  // namespace

namespace FlightModel {

void RunGovernor() {
  FlightModelState& s = gFlightModel;
  const double e = (s.model.rotor.nominalRpm - s.rotorRpm) - s.r * kRadPerSecondPerRpm;
  // The bound stops the integral from winding up, yet at 500 it alone still gives a demand of 100.
  // The error is summed per call, not per second.
  s.governorIntegral = std::clamp(s.governorIntegral + e, -500.0, 500.0);
  s.governorDemand = std::clamp(0.2 * s.governorIntegral + 5.0 * e, 0.0, 110.0);
}

void UpdateEngines() {
  FlightModelState& s = gFlightModel;
  const double dt = s.dt;
  for (int i = 0; i < kEngineCount; ++i) {
    EngineRecord& e = s.model.engines[i];
    e.demand = s.governorDemand;
    double target = 0.0, flow = 0.0;
    if (e.state == kEngineIdle) {
      target = e.idleSpeed;
      flow = e.idleFuelFlow;
    } else if (e.state == kEngineFlight) {
      // With an idle speed of 60 and a demand of 50 the target is 80.
      target = e.idleSpeed + (100.0 - e.idleSpeed) * e.demand / 100.0;
      flow = e.demand / 100.0 * e.flightFuelFlow + e.idleFuelFlow;
    }
    // Half the flow from each tank of the pair makes up the full flow.
    if (!DrawFromTanks(dt * flow * 0.5)) {
      e.demand = 0.0;
      target = 0.0;
      // The closed valve makes the flame-out last: new fuel alone does not restart the engine.
      // SwitchEngine opens it again when the engine leaves the off state.
      e.fuelValve = 0;
      s.warning[i == 0 ? kWarningEngine1FlameOut : kWarningEngine2FlameOut] = 1;
    }
    double heat = 0.0;
    if (!e.fuelValve) {
      target = 0.0;
      e.demand = 0.0;
    } else {
      heat = e.ng * e.ng / 12.0;
    }
    double rate = dt * e.spoolRate;
    // The added 1 lets an engine start from standstill, where the rate would otherwise be zero; at
    // 59 it reaches 0.3 of the normal rate.
    if (e.ng < e.idleSpeed) rate = (e.ng + 1.0) * rate * 0.005;  // a slow start
    e.ng += std::clamp(target - e.ng, -rate, rate);
    double power = (e.ng - e.idleSpeed) / (100.0 - e.idleSpeed);
    // The temperature nears its goal with a time constant of 10 s; full speed aims at about 833.
    e.temperature += (heat - e.temperature) * dt * 0.1;
    const double rotorPercent =
        (s.r * kRadPerSecondPerRpm + s.rotorRpm) * 100.0 / s.model.rotor.nominalRpm;
    if (power > 0.0) {
      // While it delivers power the turbine is locked to the rotor.
      e.nf = rotorPercent;
    } else {
      power = 0.0;
      if (!e.fuelValve) {
        e.nf = std::max(e.nf - 10.0 * dt, 0.0);
      } else {
        e.nf -= dt;
        // The floor of 90 is applied before the rotor's limit, so an idling turbine never outruns
        // a slow rotor: at 40 percent rotor speed it reads 40.
        e.nf = std::max(e.nf, 90.0);
        e.nf = std::min(e.nf, rotorPercent);
      }
    }
    // At 100 percent turbine speed the bracket is 1.
    e.torque = (e.nf * 0.0075 + 0.25) * power * e.referenceTorque * s.density * kPerSeaLevelDensity;
  }
  if (s.fuelDump && TotalFuel() > kDumpStopContent) DrawFromTanks(dt * kDumpRate);
}

void UpdateTorque() {
  FlightModelState& s = gFlightModel;
  const double dt = s.dt;
  if (s.crashes) {
    for (int i = 0; i < kEngineCount; ++i) {
      EngineRecord& e = s.model.engines[i];
      const double pct = e.torque * 100.0 / e.referenceTorque;
      if (pct > 100.0 && s.engineEndurance[i] >= 0.0) {
        // Endurance is spent in percent-seconds over the limit: 110 percent for 5 s costs 50. Once
        // below zero it is not restored here, and the engine's torque stays zero while crashes are
        // on.
        s.engineEndurance[i] -= (pct - 100.0) * dt;
        if (s.engineEndurance[i] < 0.0) s.warning[kWarningOverTorque] = 1;
      }
      if (s.engineEndurance[i] < 0.0) e.torque = 0.0;
    }
  }
  double q = s.model.engines[0].torque + s.model.engines[1].torque;
  if (s.crashes) {
    const double pct = q * 100.0 / (s.model.engines[0].referenceTorque * kTorqueSplit);
    if (pct > 100.0) {
      if (s.transmissionEndurance >= 0.0) s.transmissionEndurance -= (pct - 100.0) * dt;
      if (s.tailDriveEndurance >= 0.0) s.tailDriveEndurance -= (pct - 100.0) * dt;
      if (s.transmissionEndurance < 0.0 || s.tailDriveEndurance < 0.0)
        s.warning[kWarningOverTorque] = 1;
    }
    if (s.transmissionEndurance < 0.0) q = 0.0;
  }
  q *= 0.85;
  if (s.mode == kModeRealistic) s.yawSum += q / s.izz;  // torque reaction
  // The rotor's angular speed is negative for a positive rpm, so subtracting the torque's share
  // speeds the rotor up.
  double omega = s.rotorRpm * -kFmPi / 30.0;
  omega -= dt * q / s.model.rotor.inertia;
  s.rotorRpm = omega * -30.0 / kFmPi;
  if (s.tailDriveEndurance < 0.0)
    s.tailRpm *= 1.0 - dt;
  else
    s.tailRpm = s.rotorRpm * s.model.tailRotorGearing;
}

void SetFuelFraction(double fraction) {
  // The negated test is also true for NaN, which a plain comparison with zero would miss.
  if (!(fraction >= 0.0)) fraction = 0.0;  // NaN too
  if (fraction > 1.0) fraction = 1.0;
  FuelTank* tanks = gFlightModel.model.tanks;
  double capacity = 0.0;
  for (int i = 0; i < kFuelTankCount; ++i) capacity += tanks[i].capacity;
  double fuel = fraction * capacity;
  // Fills from the last pair down, while DrawFromTanks empties from the first up. With 100 units
  // and a last pair of 30 each, that pair takes 60 and the one before gets 20 in each tank if they
  // fit. The tank count must be even.
  for (int k = kFuelTankCount - 2; k >= 0; k -= 2) {
    const double each = std::min(tanks[k + 1].capacity, fuel / 2.0);
    tanks[k].content = tanks[k + 1].content = each;
    fuel -= 2.0 * each;
  }
}

}  // namespace FlightModel
