#pragma once
#include <cstdint>

#include "engine/math/MathLib.h"

// The one helicopter type the flight model simulates: its point masses,
// tanks, aerodynamic surfaces, engines, gear legs and rotors, written by
// FlightModel::InitModelData on every reset. Model coordinates: x forward,
// y to the LEFT, z up, metres from the model origin; a model point (x, y, z)
// lies at position + x F - y L + z N in the flight frame. So leg 1 at
// y = +0.95 is the left main leg and tank 1 at y = +0.5 the left tank.

constexpr int kPointMassCount = 10;
constexpr int kFuelTankCount = 2;
constexpr int kSurfaceCount = 3;
constexpr int kEngineCount = 2;
constexpr int kGearLegCount = 3;
constexpr int kPayloadSlotCount = 10;
constexpr int kCrewPayloadSlots = 2;  // slots 0 and 1: the crew, set at placement
constexpr int kFlightWarningCount = 8;
constexpr int kRotorStationCount = 3;
constexpr double kFuelKgPerUnit = 0.83;

struct PointMass {
  Vec3 position;  // model coordinates
  double mass;    // kg
};

struct FuelTank {
  Vec3 position;  // model coordinates
  double capacity;
  double content;  // same unit as the capacity; 0.83 kg per unit
};

struct PayloadSlot {
  double x, y, z;  // model coordinates
  double mass;     // kg
};

struct AeroSurface {
  double parasiticDrag;  // Cd0
  double frontalArea;
  Vec3 liftPoint;  // model coordinates
  Vec3 dragPoint;
  double horizontalArea;
  double horizontalAspect;
  double horizontalIncidence;  // degrees
  double flap;                 // degrees
  double efficiency;           // induced-drag factor of the horizontal part
  double verticalCrossDrag;    // Cz, on the horizontal area
  double sideArea;
  double sideAspect;
  double sideIncidence;  // degrees
  double sideCrossDrag;  // Cy, on the side area
};

enum EngineState : int32_t { kEngineOff = 0, kEngineIdle = 1, kEngineFlight = 2 };

struct EngineRecord {
  double demand;  // percent, the governor's, copied in every step
  double ng;      // gas-generator speed, percent
  double nf;      // free-turbine speed, percent
  double spoolRate;  // percent per second
  double idleSpeed;  // percent of Ng
  double referenceTorque;  // N m at 100 per cent
  double torque;           // N m, this step's output
  double idleFuelFlow;     // per second
  double flightFuelFlow;   // per second at 100 per cent demand
  double temperature;
  int32_t state;  // EngineState
  uint8_t fuelValve;  // 1 open
};

struct GearLeg {
  Vec3 attachment;  // model coordinates
  double strutLength;
  double wheelOffset;
  double compression;  // m, state
  double stiffness;    // N/m
  double damping;      // s: damping force = damping x stiffness x speed
  double extension;    // 0 retracted .. 1 down, state
  double retractionRate;  // per second
  double steerable;
  double brake;
  double dragArea;
  double dragCoefficient;
  double steeringAngle;  // degrees, state
  double wheelRadius;
  double wheelSpin;  // rad/s, state
  double wheelInertia;
  uint8_t collapsed;
  uint8_t anchored;
  Vec3 anchor;  // flight frame
};

struct RotorData {
  Vec3 hub;  // model coordinates
  double inertia;  // kg m^2
  double radius;
  double nominalRpm;
  int32_t blades;
  double stationRadius[kRotorStationCount];  // fractions of the radius
  double stationWidth[kRotorStationCount];
  double bladeArea;
  double aspectRatio;
  double frictionTorque;  // once per step
  double rootTwist;       // rad, falling linearly to 0 at the tip
  double brakeTorque;     // once per step
};

struct HelicopterModelData {
  PointMass masses[kPointMassCount];
  FuelTank tanks[kFuelTankCount];
  AeroSurface surfaces[kSurfaceCount];
  EngineRecord engines[kEngineCount];
  GearLeg legs[kGearLegCount];  // 0 nose, 1 left main, 2 right main
  RotorData rotor;
  Vec3 tailRotor;         // model coordinates
  double tailRotorGearing;  // tail rotor RPM per main rotor RPM
  Vec3 deckLockProbe;     // model coordinates
};

// Gear legs by index, and the helicopter parts they damage.
constexpr int kNoseLeg = 0;
constexpr int kLeftMainLeg = 1;
constexpr int kRightMainLeg = 2;

// FlightWarning indices.
enum FlightWarning : int {
  kWarningEngine1FlameOut = 0,
  kWarningEngine2FlameOut = 1,
  kWarningMainRotor = 2,
  kWarningTailRotor = 3,
  kWarningLeftGearCollapsed = 4,
  kWarningRightGearCollapsed = 5,
  kWarningNoseGearCollapsed = 6,
  kWarningOverTorque = 7,
};

// The model data of the one helicopter type, as InitModelData writes it.
HelicopterModelData StandardModelData();

namespace FlightModel {

// Writes the model data, clears the legs' collapse and anchor flags, the
// rotor-destroyed flag, the rotor azimuth and the deck-lock bytes, and draws
// the component endurances.
void InitModelData();
// Zeroes the ten payload slots.
void ClearPayload();
// Slot 0..9; x right, y down, z forward in helicopter axes, stored in model
// coordinates as (z, -x, -y). 1, or 0 for a bad slot (nothing stored).
int SetPayloadPosition(int slot, double x, double y, double z);
// 1, or 0 for a bad slot or a mass that is not a finite value of at least 0
// (nothing stored). The mission slots (2 and up) must be set again before
// every step: a slot not set since the previous step is emptied, so people
// who left the cabin no longer weigh on the helicopter.
int SetPayloadMass(int slot, double kg);
// Clears the eight warnings and their acknowledgements.
void ClearWarnings();

}  // namespace FlightModel
