/*
 * Owns the flight model's single global state and drives each step through it. Init prepares the
 * input map and airfoil table, Reset clears the state, and SetState then writes the placement,
 * converting world axes to the flight frame. Step refreshes gear, axes, mass and wind, reads the
 * controls, sums accelerations according to the mode, then handles collisions, integrates and
 * returns MakeOutput's conversion back to world axes, knots and feet. The modules share data
 * through gFlightModel instead of arguments, so their call order matters.
 */
#include "heli/flight/FlightModel.h"

#include <cmath>
#include <cstring>

#include "heli/afcs/Afcs.h"
#include "heli/flight/Airfoil.h"
#include "heli/flight/FlightMath.h"

void BindFlightActions(InputMap* map);

// The air before the mission sets the weather: calm, 15 degrees, 1013.25 hPa.
FlightModelState InitialFlightModelState() {
  FlightModelState s{};
  s.temperature = 15.0;
  s.pressure = 1013.25;
  // Matches a wind direction of 0 degrees: (cos 0, sin 0, 0).
  s.windUnit = {1.0, 0.0, 0.0};
  s.F = {1.0, 0.0, 0.0};
  s.L = {0.0, 1.0, 0.0};
  s.N = {0.0, 0.0, 1.0};
  s.gearCommand = 2;
  s.rollChannel = s.pitchChannel = s.yawChannel = 1;
  for (ActionState& a : s.actions) a.counter = -1;  // up, not just released
  return s;
}

FlightModelState gFlightModel = InitialFlightModelState();

namespace FlightModel {

int Init() {
  // The map is created once and kept by later calls. If creation fails it stays null, and Step
  // then skips reading input events.
  if (!gFlightModel.inputMap) {
    gFlightModel.inputMap = CreateInputMap(1);
    if (gFlightModel.inputMap) BindFlightActions(gFlightModel.inputMap);
  }
  const int airfoil = LoadAirfoilTable();
  Reset();
  return airfoil;
}

void Reset() {
  FlightModelState& s = gFlightModel;
  s.yaw = s.pitch = s.roll = 0.0;
  s.position = kZeroVector;
  s.p = s.q = s.r = 0.0;
  s.lastAcceleration = kZeroVector;
  s.stepA = 0;
  s.stepB = 0;
  // Holds off the rope tension during the first realistic step; Step clears it at its end.
  s.firstStep = 1;
  s.areaEntry = 0;
  s.density = 0.0;
  s.inducedVelocity = s.inducedStore = s.vortexRing = 0.0;
  s.turbulenceAmplitude = 0.0;
  s.gustTimer = 0.0;
  s.filteredHeight = 0.0;
  s.energyReference = 0.0;
  s.collectiveStick = s.keyCollective = 0.0;
  s.smoothLongitudinal = s.smoothLateral = s.smoothPedal = 0.0;
  s.longitudinalTrim = s.lateralTrim = 0.0;
  s.governorIntegral = 0.0;
  s.rollChannel = s.pitchChannel = s.yawChannel = 1;
  s.gearCommand = 2;
  s.altitudeHold = s.hoverHold = s.arcadeCollective = 0;
  s.wheelBrakes = s.fuelDump = 0;
  s.masterWarning = 0;
  InitModelData();
  ClearPayload();
  ClearWarnings();
  BuildTurbulence();
}

void SetState(Vec3 position, Vec3 velocity, Angles angles, int32_t mode, uint8_t crashes,
              int32_t startKind, double fuelPercent, uint8_t gearDown, uint8_t brakes,
              uint8_t deckLock, uint8_t altitudeHold, uint8_t hoverHold) {
  FlightModelState& s = gFlightModel;
  // World (10, -50, 200) becomes (200, 10, 50), an altitude of 50 m. MakeOutput applies the
  // inverse, so both mappings must change together.
  s.position = {position.z, position.x, -position.y};
  s.velocity = {velocity.z, velocity.x, -velocity.y};
  s.yaw = angles.yaw;
  s.pitch = angles.pitch;
  s.roll = -angles.roll;
  s.mode = mode;
  s.crashes = crashes;

  // Hands the AFCS the attitude just stored, so these calls must follow the assignments above; the
  // roll passed is already negated.
  Afcs::SetRollReference(s.roll);
  Afcs::SetPitchReference(s.pitch);
  Afcs::SetBankCommand(s.roll);
  Afcs::SetPitchCommand(s.pitch);
  Afcs::SetHeadingReference(s.yaw);

  if (mode == kModeArcade || mode == kModeArcade2) {
    s.arcadeCollective = 1;
    Afcs::SetAltitudeReference(s.position.z);
  } else {
    s.arcadeCollective = 0;
  }

  if (startKind == kStartOnGround) {
    s.rotorRpm = 0.1;
    s.tailRpm = 0.0;
    s.rotorBrake = 1;
    for (EngineRecord& e : s.model.engines) {
      e.state = kEngineOff;
      e.fuelValve = 0;
      e.ng = e.nf = 0.0;
      e.temperature = 0.0;
    }
    s.keyCollective = s.collectiveStick = -0.5;
  } else if (startKind == kStartRunning || startKind == kStartInFlight) {
    s.rotorRpm = 350.0;
    // The tail gearing gives 350 x 10.47 = 3664.5, rounded up here.
    s.tailRpm = 3665.0;
    s.rotorBrake = 0;
    for (EngineRecord& e : s.model.engines) {
      e.state = kEngineFlight;
      e.fuelValve = 1;
      e.ng = e.nf = 100.0;
      e.temperature = 700.0;
    }
    s.keyCollective = s.collectiveStick = startKind == kStartRunning ? 0.0 : 0.45;
  }

  // Fills the tanks that InitModelData left empty; 50 percent is passed as 0.5.
  SetFuelFraction(fuelPercent * 0.01);

  s.gearCommand = gearDown ? 2 : 1;
  // Legs start at an end position, so MakeOutput reports no transit after a placement.
  for (GearLeg& g : s.model.legs) g.extension = gearDown ? 1.0 : 0.0;

  s.wheelBrakes = brakes;
  s.deckLockSwitch = deckLock;

  if (altitudeHold) {
    s.altitudeHold = 1;
    s.hoverHold = 0;
    Afcs::EngageAltitudeHold(s.position.z, VecLength(s.velocity));
  } else {
    s.altitudeHold = 0;
  }
  // Hover hold wins when both holds are requested, because this block runs second and clears the
  // altitude flag set above.
  if (hoverHold) {
    s.hoverHold = 1;
    s.altitudeHold = 0;
    Afcs::EngageHoverHold(s.position.x, s.position.y, s.position.z);
  } else {
    s.hoverHold = 0;
  }
}

namespace {

// Mission payload slots not given a mass since the previous step are empty:
// their people have left the cabin.
void DropStalePayload() {
  FlightModelState& s = gFlightModel;
  for (int i = kCrewPayloadSlots; i < kPayloadSlotCount; ++i) {
    // Emptying a slot also zeroes its position, so a returning passenger needs both position and
    // mass set again.
    if (!s.payloadSet[i]) s.payload[i] = {};
    s.payloadSet[i] = 0;
  }
}

// Modes 1 and 2: the rotor slows by itself, and the brake stops it without
// ever turning it backward.
void DecayArcadeRotor() {
  FlightModelState& s = gFlightModel;
  // A positive RPM gives a negative angular speed here: 350 RPM is about -36.65 rad/s. The last
  // line undoes the sign.
  const double w = s.rotorRpm * -kFmPi / 30.0;
  double w1 = (1.0 - 0.1 * s.dt) * w;
  // The brake takes a fixed 400 / 3596.4 = 0.111 rad/s, about 1.06 RPM, per step, without a factor
  // of dt. From 0.1 RPM that would overshoot zero, so the sign test below stops the rotor instead.
  // At rest Sign gives 0 and the brake adds nothing.
  if (s.rotorBrake) w1 -= Sign(w) * s.model.rotor.brakeTorque / s.model.rotor.inertia;
  if (Sign(w1) * Sign(w) < 0.0) w1 = 0.0;
  s.rotorRpm = w1 * -30.0 / kFmPi;
}

void UpdateMasterWarning() {
  FlightModelState& s = gFlightModel;
  s.masterWarning = 0;
  for (int i = 0; i < kFlightWarningCount; ++i) {
    if (s.warning[i] && !s.acknowledged[i]) s.masterWarning = 1;
    // Dropping the acknowledgement once a warning ends lets the same warning raise the master
    // warning again if it returns.
    if (!s.warning[i]) s.acknowledged[i] = 0;
  }
}

}  // namespace

FlightModelOutput Step(double dt, PilotControls controls) {
  FlightModelState& s = gFlightModel;
  s.stepA = (s.stepA + 1) % 1024;
  s.stepB = (s.stepB + 1) % 4096;
  // Stored before any module runs, because they take the step length from the state, as
  // DecayArcadeRotor does.
  s.dt = dt;

  if (s.inputMap) ReadInputEvents(s.inputMap->events, s.actions, kFlightActionCount);

  // Runs before the mass update, so people who left stop weighing in this very step.
  DropStalePayload();
  UpdateGearRetraction();
  UpdateBodyAxes();
  UpdateMassProperties();
  UpdateWind();
  UpdateDeckLock();

  ReadControls(controls);

  const bool arcade = s.mode == kModeArcade || s.mode == kModeArcade2;
  // Outside the arcade modes, trim is added here only with both roll and pitch channels off; one
  // active channel is enough to leave it out.
  if ((!s.rollChannel && !s.pitchChannel) || arcade) {
    s.longitudinalStick += s.longitudinalTrim;
    s.lateralStick += s.lateralTrim;
  }

  if (s.mode == kModeDirect) {
    // The sums hold accelerations, so the moment of 3000 per unit of control is divided by the
    // inertia of its axis.
    s.rollSum -= s.lateralStick * 3000.0 / s.ixx;
    s.pitchSum += s.longitudinalStick * 3000.0 / s.iyy;
    s.yawSum -= s.pedal * 3000.0 / s.izz;
    // Steering is kept in degrees: half pedal, 0.5, gives about -6.37.
    s.model.legs[kNoseLeg].steeringAngle = s.pedal * -12.73239546190051;
    RunGovernor();
  } else if (arcade) {
    ApplyArcadeRotor();
    ApplyAeroSurfaces();
    ApplyGearDrag();
    UpdateEngines();
    UpdateTorque();
    DecayArcadeRotor();
    GroundEffect();  // only for the filtered height over ground
    ApplyDeckLock();
    ApplyGearContact();
  } else if (s.mode == kModeRealistic) {
    MixControls();
    ApplyAeroSurfaces();
    ApplyGearDrag();
    UpdateEngines();
    UpdateTorque();
    ApplyMainRotor();
    ApplyTailRotor();
    ApplyDeckLock();
    ApplyGearContact();
    if (!s.firstStep) ApplyRopeTension();
  }

  s.contactCount = HandleCollisions();
  UpdateMasterWarning();
  IntegrateVelocity();
  IntegratePose();
  // Contact bleeds off speed and rotation: at 1/30 s, 30 m/s drops to 29. This comes after
  // IntegratePose, so the reduced values show in this step's output but move the helicopter only
  // from the next one.
  if (s.contactCount > 0) {
    s.velocity = VecScale(1.0 - dt, s.velocity);
    s.p *= 1.0 - dt;
    s.q *= 1.0 - dt;
    s.r *= 1.0 - dt;
  }
  GuardEnergy();

  FlightModelOutput out = MakeOutput();
  s.firstStep = 0;
  s.areaEntry = 0;
  return out;
}

bool WeightOnWheels() {
  for (const GearLeg& g : gFlightModel.model.legs)
    if (g.compression > 0.0) return true;
  return false;
}

// Reads the state without changing it, and the value initialisation leaves the spare fields at 0.
FlightModelOutput MakeOutput() {
  const FlightModelState& s = gFlightModel;
  FlightModelOutput o{};
  o.rotorRpm = s.rotorRpm;
  o.tailRotorRpm = s.tailRpm;
  for (int i = 0; i < kGearLegCount; ++i) {
    const GearLeg& g = s.model.legs[i];
    o.legs[i] = {g.extension, g.compression, g.steeringAngle * kRadiansPerDegree, g.wheelSpin};
  }
  o.position = {s.position.y, -s.position.z, s.position.x};
  o.velocity = {s.velocity.y, -s.velocity.z, s.velocity.x};
  o.attitude = {s.yaw, s.pitch, -s.roll};
  // Helicopter axes: x to the right is minus model y.
  o.centreOfGravity = {-s.cg.y, -s.cg.z, s.cg.x};
  // Projected on the nose direction, so sideways flow does not count and flying backward reads
  // negative.
  o.airspeed = VecDot(s.airVelocity, s.F) * kKnotsPerMetrePerSecond;
  // 5 m/s gives 0.984, in thousands of feet per minute.
  o.verticalSpeed = s.velocity.z * 0.19685039370078738;
  o.altitude = s.position.z * kFeetPerMetre;
  // A filtered height of 3.6 m reads as 0 feet, and lower values go negative: right after Reset it
  // is -11.8.
  o.radarAltitude = (s.filteredHeight - 3.6) * kFeetPerMetre;
  const double referenceTorque = s.model.engines[0].referenceTorque;
  for (int i = 0; i < kEngineCount; ++i) {
    const EngineRecord& e = s.model.engines[i];
    o.engineState[i] = e.state;
    o.gasGeneratorSpeed[i] = e.ng;
    o.engineTemperature[i] = e.temperature;
    o.engineTorque[i] = e.torque * 100.0 / e.referenceTorque;
    o.freeTurbineSpeed[i] = e.nf;
  }
  o.rotorBrake = s.rotorBrake;
  o.fuelDump[0] = o.fuelDump[1] = s.fuelDump;
  // Reads 100 percent when the engines together deliver 1.76 times one engine's reference torque;
  // both at their reference give about 113.6.
  o.totalTorque = (s.model.engines[0].torque + s.model.engines[1].torque) * 100.0 /
                  (referenceTorque * 1.760544217687075);
  // The body's yaw rate is added to the rotor's own speed: 350 RPM with r = 0.5 rad/s gives 354.77
  // RPM, or 101.4 percent.
  o.rotorSpeedPercent =
      (s.r * kRadPerSecondPerRpm + s.rotorRpm) * 100.0 / s.model.rotor.nominalRpm;
  double content = 0.0;
  for (const FuelTank& t : s.model.tanks) content += t.content;
  o.fuel = content * 1.835;
  // The split is a fixed 49 to 51 share of the total, whatever each tank really holds.
  o.fuelTank1 = o.fuel * 0.49;
  o.fuelTank2 = o.fuel * 0.51;
  o.gearDownCommanded = s.gearCommand == 2;
  o.gearInTransit = 0;
  for (int i = 0; i < kGearLegCount; ++i) {
    const double x = s.model.legs[i].extension;
    // The comparison is exact: a leg at 0.999 counts as in transit and not locked, so extension
    // has to reach exactly 0 or 1.
    o.legDownLocked[i] = x == 1.0;
    if (x != std::floor(x)) o.gearInTransit = 1;
  }
  o.wheelBrakes = s.wheelBrakes;
  o.masterWarning = s.masterWarning;
  o.deckLockSwitch = s.deckLockSwitch;
  o.deckLockEngaged = s.deckLockEngaged;
  o.sas = s.rollChannel || s.pitchChannel || s.yawChannel;
  o.altitudeHold = s.altitudeHold;
  o.hoverHold = s.hoverHold;
  o.groundSpeed = VecDot(s.velocity, s.F) * kKnotsPerMetrePerSecond;
  return o;
}

}  // namespace FlightModel
