/*
 * Supplies the helicopter's fixed data and edits the parts of the global state that hold payload
 * and warnings. Reset calls InitModelData, ClearPayload and ClearWarnings, after which SetState
 * overwrites the engine, fuel and gear values written here. Between steps, the payload setters
 * fill slots, and the flag raised with each mass tells Step to keep that slot once more.
 */
#include "heli/flight/FlightModelData.h"

#include <cmath>
#include <cstring>

#include "heli/flight/FlightModel.h"
#include "heli/flight/FlightWorld.h"

HelicopterModelData StandardModelData() {
  HelicopterModelData d{};
  // The points add up to 2240 kg, centred about 0.15 m ahead of and 0.12 m above the origin.
  // Sideways offsets come in mirrored pairs, so they cancel.
  const PointMass masses[kPointMassCount] = {
      {{2.5, 0.8, -1.0}, 275},  {{2.5, -0.8, -1.0}, 275}, {{-1.5, 0.8, -1.0}, 200},
      {{-1.5, -0.8, -1.0}, 200}, {{1.0, 0.5, 1.0}, 300},  {{1.0, -0.5, 1.0}, 300},
      {{-0.5, 0.5, 1.0}, 200},  {{-0.5, -0.5, 1.0}, 200}, {{0.0, 0.0, 1.5}, 150},
      {{-6.0, 0.0, 0.0}, 140},
  };
  std::memcpy(d.masses, masses, sizeof masses);
  d.tanks[0] = {{-1.0, -0.5, -0.5}, 536.0, 0.0};
  d.tanks[1] = {{-1.0, 0.5, -0.5}, 536.0, 0.0};

  // Fuselage, horizontal stabiliser, fin.
  d.surfaces[0] = {2.0, 0.3, {0.5, 0, 0}, {0.5, 0, 0}, 5.0, 0.5, 0, 0, 0.5, 0.5, 5.0, 0.5, 0, 0.5};
  // Values follow the field order of AeroSurface; reordering that struct would silently reassign
  // them.
  d.surfaces[1] = {0.15, 0.1, {-5, 0, 0}, {-5, 0, 0}, 0.5, 2.0, 0, 0, 0.7, 0.6, 0.0, 10, 0, 0.1};
  d.surfaces[2] = {0.15, 0.1, {-5, 0, 1}, {-5, 0, 1}, 0.0, 10, 0, 0, 0.1, 0.1, 2.0, 5.0, 0, 1.0};

  for (EngineRecord& e : d.engines) {
    e = {};
    e.spoolRate = 50.0;
    e.idleSpeed = 75.0;
    e.referenceTorque = 15070.0;
    e.idleFuelFlow = 0.0151;
    e.flightFuelFlow = 0.0492;
  }

  const Vec3 attachments[kGearLegCount] = {{3.11, 0, -0.5}, {-0.5, 0.95, -0.5}, {-0.5, -0.95, -0.5}};
  for (int i = 0; i < kGearLegCount; ++i) {
    GearLeg& g = d.legs[i];
    g = {};
    g.attachment = attachments[i];
    g.strutLength = 0.5;
    g.wheelOffset = 0.2;
    g.stiffness = 120000.0;
    // Multiplied by the stiffness, this gives 0.05 x 120000 = 6000 N per m/s.
    g.damping = 0.05;
    g.extension = 1.0;
    g.retractionRate = 0.3;
    g.steerable = i == kNoseLeg ? 1.0 : 0.0;
    g.brake = i == kNoseLeg ? 0.0 : 1.0;
    g.dragArea = 0.2;
    g.dragCoefficient = 1.0;
    g.wheelRadius = 0.15;
    g.wheelInertia = 0.019602;
  }

  RotorData& r = d.rotor;
  r.hub = {0, 0, 1.0};
  r.inertia = 3596.4;
  r.radius = 6.0;
  r.nominalRpm = 350.0;
  r.blades = 4;
  r.stationRadius[0] = 0.4, r.stationRadius[1] = 0.7, r.stationRadius[2] = 0.9;
  r.stationWidth[0] = 0.4, r.stationWidth[1] = 0.2, r.stationWidth[2] = 0.2;
  r.bladeArea = 2.0;
  r.aspectRatio = 10.0;
  r.frictionTorque = 50.0;
  // Six degrees in radians.
  r.rootTwist = 0.10471975500000001;
  r.brakeTorque = 400.0;

  d.tailRotor = {-7.0, 0, 0};
  d.tailRotorGearing = 10.47;
  d.deckLockProbe = {-0.5, 0, -0.5};
  return d;
}

namespace FlightModel {

void InitModelData() {
  FlightModelState& s = gFlightModel;
  // Replaces the whole model, leaving tanks empty, engines off and legs extended, so it must run
  // before SetState.
  s.model = StandardModelData();
  s.rotorDestroyed = 0;
  s.azimuth = 0.0;
  s.deckLockSwitch = 0;
  s.deckLockEngaged = 0;
  // A draw of 0 gives 500 and one of 32767 gives 1500; the engines below span 250 to 1250
  // likewise.
  s.transmissionEndurance = 500.0 + gFlightWorld.random() * 1000.0 / 32767.0;
  s.tailDriveEndurance = 500.0 + gFlightWorld.random() * 1000.0 / 32767.0;
  for (double& e : s.engineEndurance) e = 250.0 + gFlightWorld.random() * 1000.0 / 32767.0;
}

void ClearPayload() {
  for (int i = 0; i < kPayloadSlotCount; ++i) {
    gFlightModel.payload[i] = {};
    gFlightModel.payloadSet[i] = 0;
  }
}

int SetPayloadPosition(int slot, double x, double y, double z) {
  if (slot < 0 || slot >= kPayloadSlotCount) return 0;
  PayloadSlot& p = gFlightModel.payload[slot];
  // Helicopter (0.5, 0.2, 1.0) is stored as (1.0, -0.5, -0.2). The set flag stays untouched, so a
  // position alone does not keep a mission slot filled.
  p.x = z;
  p.y = -x;  // model y points left, the helicopter's x right
  p.z = -y;
  return 1;
}

int SetPayloadMass(int slot, double kg) {
  // The negated comparison also rejects NaN, and isfinite rejects infinity.
  if (slot < 0 || slot >= kPayloadSlotCount || !(kg >= 0.0) || !std::isfinite(kg)) return 0;
  gFlightModel.payload[slot].mass = kg;
  gFlightModel.payloadSet[slot] = 1;
  return 1;
}

void ClearWarnings() {
  for (int i = 0; i < kFlightWarningCount; ++i) {
    gFlightModel.warning[i] = 0;
    gFlightModel.acknowledged[i] = 0;
  }
}

}  // namespace FlightModel
