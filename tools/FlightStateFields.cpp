/*
 * Walks the flight model's state, the AFCS state and the output record, and hands each value to a
 * callback under a fixed name. VisitFlightState wraps the callback in a Visitor, which breaks
 * vectors and arrays into single numbers, and leaves the helicopter's own data to VisitModel.
 * FirstNonFiniteFlightValue is a callback on top of that walk, so it reports the first bad value
 * in visiting order. VisitFlightOutput is a separate, flat walk whose order is also the column
 * order of the trace's CSV.
 */
#include "tools/FlightStateFields.h"

#include <cmath>
#include <string>

#include "heli/afcs/Afcs.h"

// A field added to either state must be visited below.
static_assert(sizeof(FlightModelState) == 11416, "visit the new flight-model state field");
// Eighteen doubles, then the heading-hold flag (not a value that can go bad).
static_assert(sizeof(AfcsState) == 19 * sizeof(double), "visit the new AFCS state field");

namespace {

// Picks an overload by the type of the member: a scalar is reported with index -1, a vector with 0
// to 2 for x, y and z, an array with its element number. It holds only a reference to the
// callback, so it must not outlive it. The name pointer is good for the duration of one call,
// since the string behind it is often a temporary; a callback that keeps the name has to copy it.
struct Visitor {
  const FlightValueVisitor& f;
  void operator()(const std::string& name, double v) const { f(name.c_str(), -1, v); }
  void operator()(const std::string& name, const Vec3& v) const {
    f(name.c_str(), 0, v.x);
    f(name.c_str(), 1, v.y);
    f(name.c_str(), 2, v.z);
  }
  void operator()(const std::string& name, const double* v, int n) const {
    for (int i = 0; i < n; ++i) f(name.c_str(), i, v[i]);
  }
};

// Item("legs", 1, "anchor") gives "legs[1].anchor".
std::string Item(const char* array, int i, const char* field) {
  return std::string(array) + "[" + std::to_string(i) + "]." + field;
}

// Names here carry no "model." prefix, so a bad mass reads "masses[3].mass". All elements up to
// the counts are visited, with no test of whether they are in use.
void VisitModel(const HelicopterModelData& m, const Visitor& v) {
  for (int i = 0; i < kPointMassCount; ++i) {
    v(Item("masses", i, "position"), m.masses[i].position);
    v(Item("masses", i, "mass"), m.masses[i].mass);
  }
  for (int i = 0; i < kFuelTankCount; ++i) {
    const FuelTank& t = m.tanks[i];
    v(Item("tanks", i, "position"), t.position);
    v(Item("tanks", i, "capacity"), t.capacity);
    v(Item("tanks", i, "content"), t.content);
  }
  for (int i = 0; i < kSurfaceCount; ++i) {
    const AeroSurface& a = m.surfaces[i];
    // Pairs each scalar with its name so that one loop can build the full names. The braces do not
    // allow an integer member to become a double without a cast, as that would be a narrowing
    // conversion. Vectors do not fit the table and are passed on their own below it.
    const struct {
      const char* name;
      double value;
    } fields[] = {{"parasiticDrag", a.parasiticDrag},   {"frontalArea", a.frontalArea},
                  {"horizontalArea", a.horizontalArea}, {"horizontalAspect", a.horizontalAspect},
                  {"horizontalIncidence", a.horizontalIncidence}, {"flap", a.flap},
                  {"efficiency", a.efficiency},         {"verticalCrossDrag", a.verticalCrossDrag},
                  {"sideArea", a.sideArea},             {"sideAspect", a.sideAspect},
                  {"sideIncidence", a.sideIncidence},   {"sideCrossDrag", a.sideCrossDrag}};
    for (const auto& f : fields) v(Item("surfaces", i, f.name), f.value);
    v(Item("surfaces", i, "liftPoint"), a.liftPoint);
    v(Item("surfaces", i, "dragPoint"), a.dragPoint);
  }
  for (int i = 0; i < kEngineCount; ++i) {
    const EngineRecord& e = m.engines[i];
    const struct {
      const char* name;
      double value;
    } fields[] = {{"demand", e.demand},           {"ng", e.ng},
                  {"nf", e.nf},                   {"spoolRate", e.spoolRate},
                  {"idleSpeed", e.idleSpeed},     {"referenceTorque", e.referenceTorque},
                  {"torque", e.torque},           {"idleFuelFlow", e.idleFuelFlow},
                  {"flightFuelFlow", e.flightFuelFlow}, {"temperature", e.temperature}};
    for (const auto& f : fields) v(Item("engines", i, f.name), f.value);
  }
  for (int i = 0; i < kGearLegCount; ++i) {
    const GearLeg& g = m.legs[i];
    const struct {
      const char* name;
      double value;
    } fields[] = {{"strutLength", g.strutLength},     {"wheelOffset", g.wheelOffset},
                  {"compression", g.compression},     {"stiffness", g.stiffness},
                  {"damping", g.damping},             {"extension", g.extension},
                  {"retractionRate", g.retractionRate}, {"steerable", g.steerable},
                  {"brake", g.brake},                 {"dragArea", g.dragArea},
                  {"dragCoefficient", g.dragCoefficient}, {"steeringAngle", g.steeringAngle},
                  {"wheelRadius", g.wheelRadius},     {"wheelSpin", g.wheelSpin},
                  {"wheelInertia", g.wheelInertia}};
    for (const auto& f : fields) v(Item("legs", i, f.name), f.value);
    v(Item("legs", i, "attachment"), g.attachment);
    v(Item("legs", i, "anchor"), g.anchor);
  }
  const RotorData& r = m.rotor;
  v("rotor.hub", r.hub);
  v("rotor.inertia", r.inertia);
  v("rotor.radius", r.radius);
  v("rotor.nominalRpm", r.nominalRpm);
  v("rotor.bladeArea", r.bladeArea);
  v("rotor.aspectRatio", r.aspectRatio);
  v("rotor.frictionTorque", r.frictionTorque);
  v("rotor.rootTwist", r.rootTwist);
  v("rotor.brakeTorque", r.brakeTorque);
  // The array overload adds the element number as the index, so the third entry is reported as
  // "rotor.stationRadius" with index 2. The length passed must not exceed the array's own, as
  // nothing checks it.
  v("rotor.stationRadius", r.stationRadius, kRotorStationCount);
  v("rotor.stationWidth", r.stationWidth, kRotorStationCount);
  v("tailRotor", m.tailRotor);
  v("tailRotorGearing", m.tailRotorGearing);
  v("deckLockProbe", m.deckLockProbe);
}

}  // namespace

// The visiting order decides which value FirstNonFiniteFlightValue names when several are bad at
// once. The comma operators keep that order too, because each left side is finished before the
// right one starts.
void VisitFlightState(const FlightModelState& s, const FlightValueVisitor& visit) {
  const Visitor v{visit};
  v("position", s.position);
  v("velocity", s.velocity);
  v("yaw", s.yaw), v("pitch", s.pitch), v("roll", s.roll);
  v("p", s.p), v("q", s.q), v("r", s.r);
  v("F", s.F), v("L", s.L), v("N", s.N);
  v("lastAcceleration", s.lastAcceleration);
  v("previousVelocity", s.previousVelocity);
  v("previousP", s.previousP), v("previousQ", s.previousQ), v("previousR", s.previousR);
  v("dt", s.dt);
  v("forwardSum", s.forwardSum), v("lateralSum", s.lateralSum), v("verticalSum", s.verticalSum);
  v("rollSum", s.rollSum), v("pitchSum", s.pitchSum), v("yawSum", s.yawSum);
  v("mass", s.mass), v("cg", s.cg);
  v("ixx", s.ixx), v("iyy", s.iyy), v("izz", s.izz), v("density", s.density);
  v("windDirection", s.windDirection), v("windSpeed", s.windSpeed);
  v("gustStrength", s.gustStrength), v("temperature", s.temperature);
  v("pressure", s.pressure);
  v("windUnit", s.windUnit), v("wind", s.wind), v("airVelocity", s.airVelocity);
  v("inducedVelocity", s.inducedVelocity), v("inducedStore", s.inducedStore);
  v("vortexRing", s.vortexRing), v("turbulenceAmplitude", s.turbulenceAmplitude);
  v("turbulence", s.turbulence, kTurbulenceTableSize);
  v("gustTimer", s.gustTimer), v("gustDelay", s.gustDelay);
  v("gustAmplitude", s.gustAmplitude), v("gustDuration", s.gustDuration);
  v("gustDirection", s.gustDirection), v("worldWind", s.worldWind);
  v("filteredHeight", s.filteredHeight), v("energyReference", s.energyReference);
  v("longitudinalStick", s.longitudinalStick), v("lateralStick", s.lateralStick);
  v("pedal", s.pedal), v("collectiveStick", s.collectiveStick);
  v("collectiveInput", s.collectiveInput), v("keyCollective", s.keyCollective);
  v("smoothLongitudinal", s.smoothLongitudinal), v("smoothLateral", s.smoothLateral);
  v("smoothPedal", s.smoothPedal);
  v("longitudinalTrim", s.longitudinalTrim), v("lateralTrim", s.lateralTrim);
  v("theta0", s.theta0), v("thetaL", s.thetaL), v("thetaF", s.thetaF);
  v("governorIntegral", s.governorIntegral), v("governorDemand", s.governorDemand);
  v("rotorRpm", s.rotorRpm), v("tailRpm", s.tailRpm), v("azimuth", s.azimuth);
  VisitModel(s.model, v);
  // The coordinates are passed as three scalars, so they appear as "payload[2].x" with index -1
  // and not as a vector with an index.
  for (int i = 0; i < kPayloadSlotCount; ++i) {
    const PayloadSlot& p = s.payload[i];
    v(Item("payload", i, "x"), p.x);
    v(Item("payload", i, "y"), p.y);
    v(Item("payload", i, "z"), p.z);
    v(Item("payload", i, "mass"), p.mass);
  }
  v("transmissionEndurance", s.transmissionEndurance);
  v("tailDriveEndurance", s.tailDriveEndurance);
  v("engineEndurance", s.engineEndurance, kEngineCount);
  v("deckLockPoint", s.deckLockPoint);

  // This part comes from the global gAfcs and not from s. Passing a saved copy of the state
  // therefore still visits the AFCS values of the moment.
  const AfcsState& a = gAfcs;
  // Eighteen rows match the eighteen doubles; with the flag and its padding they make the nineteen
  // doubles' worth of bytes asserted at the top. A new double needs a row here as well as a new
  // size there.
  const struct {
    const char* name;
    double value;
  } afcs[] = {{"afcs.rollReference", a.rollReference},
              {"afcs.rollIntegral", a.rollIntegral},
              {"afcs.pitchReference", a.pitchReference},
              {"afcs.pitchIntegral", a.pitchIntegral},
              {"afcs.headingReference", a.headingReference},
              {"afcs.bankCommand", a.bankCommand},
              {"afcs.pitchCommand", a.pitchCommand},
              {"afcs.altitudeReference", a.altitudeReference},
              {"afcs.collectiveIntegral", a.collectiveIntegral},
              {"afcs.forwardSpeedTarget", a.forwardSpeedTarget},
              {"afcs.lateralSpeedTarget", a.lateralSpeedTarget},
              {"afcs.longitudinalIntegral", a.longitudinalIntegral},
              {"afcs.lateralIntegral", a.lateralIntegral},
              {"afcs.directorForwardSpeed", a.directorForwardSpeed},
              {"afcs.directorLateralSpeed", a.directorLateralSpeed},
              {"afcs.hoverHeight", a.hoverHeight},
              {"afcs.arcadeAltitudeReference", a.arcadeAltitudeReference},
              {"afcs.yawIntegral", a.yawIntegral}};
  for (const auto& f : afcs) v(f.name, f.value);
}

// The walk cannot be stopped early, so once bad is filled the callback ignores the remaining
// values. A NaN in the y of velocity gives "velocity[1]", and one in the x of a leg's anchor gives
// "legs[2].anchor[0]".
std::string FirstNonFiniteFlightValue(const FlightModelState& s) {
  std::string bad;
  VisitFlightState(s, [&](const char* name, int index, double value) {
    if (!bad.empty() || std::isfinite(value)) return;
    bad = name;
    if (index >= 0) bad += "[" + std::to_string(index) + "]";
  });
  return bad;
}

// Makes the same calls in the same order whatever the values are. TraceCsvHeader relies on this:
// it visits a default record for the names alone, and TraceCsvRow visits the real one for the
// numbers. Moving a line here moves a CSV column. Members that are not doubles are converted by
// the call.
void VisitFlightOutput(const FlightModelOutput& o, const FlightOutputVisitor& visit) {
  visit("rotor_rpm", o.rotorRpm);
  visit("tail_rotor_rpm", o.tailRotorRpm);
  // The rows are written out for three legs. With a larger kGearLegCount the added rows would hold
  // null names, which the header code cannot append.
  static const char* const kLegColumns[kGearLegCount][4] = {
      {"leg0_extension", "leg0_compression", "leg0_steering", "leg0_wheel_spin"},
      {"leg1_extension", "leg1_compression", "leg1_steering", "leg1_wheel_spin"},
      {"leg2_extension", "leg2_compression", "leg2_steering", "leg2_wheel_spin"},
  };
  for (int i = 0; i < kGearLegCount; ++i) {
    visit(kLegColumns[i][0], o.legs[i].extension);
    visit(kLegColumns[i][1], o.legs[i].compression);
    visit(kLegColumns[i][2], o.legs[i].steering);
    visit(kLegColumns[i][3], o.legs[i].wheelSpin);
  }
  visit("position_x", o.position.x), visit("position_y", o.position.y);
  visit("position_z", o.position.z);
  visit("velocity_x", o.velocity.x), visit("velocity_y", o.velocity.y);
  visit("velocity_z", o.velocity.z);
  visit("attitude_yaw", o.attitude.yaw), visit("attitude_pitch", o.attitude.pitch);
  visit("attitude_roll", o.attitude.roll);
  visit("cg_x", o.centreOfGravity.x), visit("cg_y", o.centreOfGravity.y);
  visit("cg_z", o.centreOfGravity.z);
  // The unit in a column name only labels the value; nothing is converted here.
  visit("airspeed_kt", o.airspeed);
  visit("vertical_speed_kfpm", o.verticalSpeed);
  visit("altitude_ft", o.altitude);
  visit("radar_altitude_ft", o.radarAltitude);
  // Engine and tank columns count from 1 while the arrays count from 0, so engine1 is element 0.
  // The leg columns keep the array's own numbers.
  visit("engine1_state", o.engineState[0]), visit("engine2_state", o.engineState[1]);
  visit("rotor_brake", o.rotorBrake);
  visit("engine1_ng", o.gasGeneratorSpeed[0]), visit("engine2_ng", o.gasGeneratorSpeed[1]);
  visit("engine1_temperature", o.engineTemperature[0]);
  visit("engine2_temperature", o.engineTemperature[1]);
  visit("fuel_dump1", o.fuelDump[0]), visit("fuel_dump2", o.fuelDump[1]);
  visit("engine1_torque", o.engineTorque[0]), visit("engine2_torque", o.engineTorque[1]);
  visit("total_torque", o.totalTorque);
  visit("engine1_nf", o.freeTurbineSpeed[0]), visit("engine2_nf", o.freeTurbineSpeed[1]);
  visit("rotor_speed_percent", o.rotorSpeedPercent);
  visit("fuel", o.fuel), visit("fuel_tank1", o.fuelTank1), visit("fuel_tank2", o.fuelTank2);
  visit("gear_down_commanded", o.gearDownCommanded);
  visit("leg0_down_locked", o.legDownLocked[0]), visit("leg1_down_locked", o.legDownLocked[1]);
  visit("leg2_down_locked", o.legDownLocked[2]);
  visit("gear_in_transit", o.gearInTransit);
  visit("wheel_brakes", o.wheelBrakes);
  visit("master_warning", o.masterWarning);
  visit("deck_lock_switch", o.deckLockSwitch);
  visit("deck_lock_engaged", o.deckLockEngaged);
  visit("sas", o.sas);
  visit("altitude_hold", o.altitudeHold);
  visit("hover_hold", o.hoverHold);
  visit("ground_speed_kt", o.groundSpeed);
  // The spare values are visited like the others, so they get columns and take part in the
  // finiteness check in FlightTraceRun::Step. The names and the loop both assume ten elements.
  static const char* const kSpare[10] = {"spare0", "spare1", "spare2", "spare3", "spare4",
                                         "spare5", "spare6", "spare7", "spare8", "spare9"};
  for (int i = 0; i < 10; ++i) visit(kSpare[i], o.spare[i]);
}
