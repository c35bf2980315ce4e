// The area switch: the flight between two map areas is not flown but paid
// for in fuel and time, and the helicopter arrives level at 120 knots.
#include <algorithm>
#include <cmath>

#include "heli/afcs/Afcs.h"
#include "heli/flight/FlightMath.h"
#include "heli/flight/FlightModel.h"

namespace {
constexpr double kTransitSpeed = 61.7328;            // m/s, 120 knots
// Close to the inverse of kTransitSpeed, 1000 m taking 16.2 s, so the two change together.
constexpr double kSecondsPerMetre = 0.016200103680663557;
constexpr double kPoundsPerKg = 2.204585537918871;
}  // namespace

namespace FlightModel {

// Distance is in metres and heading in radians; the result is the transit time in seconds. The
// map's z becomes the flight frame's x, and its x the flight frame's y.
double EnterArea(double x, double altitude, double z, double distance, double heading) {
  FlightModelState& s = gFlightModel;
  double total = 0.0;
  for (const FuelTank& t : s.model.tanks) total += t.content;
  double fuel = ((s.mass * kPoundsPerKg * 0.0277 + 287.0) -
                 s.position.z * kFeetPerMetre * 0.00833) *
                0.000151 * distance * kSecondsPerMetre;
  // Leaves one unit in the tanks. With less than one unit aboard the limit is negative, and the
  // next line turns it into no burn at all.
  fuel = std::min(fuel, total - 1.0);
  if (!(fuel > 0.0)) fuel = 0.0;  // also a NaN distance burns nothing
  double half = fuel / 2.0;
  FuelTank* tanks = s.model.tanks;
  // Both tanks of a pair give the same amount, and what a pair lacks passes to the next: a half of
  // 30 with 20 in the first pair takes 20 there and 10 from the second.
  for (int k = 0; k + 1 < kFuelTankCount; k += 2) {
    if (tanks[k].content > 0.0) {
      const double take = std::min(tanks[k].content, half);
      tanks[k].content -= take;
      tanks[k + 1].content = std::max(tanks[k + 1].content - take, 0.0);
      half -= take;
    }
  }

  s.position = {z, x, altitude};
  s.velocity = {kTransitSpeed * std::cos(heading), kTransitSpeed * std::sin(heading), 0.0};
  s.yaw = heading;
  s.pitch = s.roll = 0.0;
  s.p = s.q = s.r = 0.0;
  s.previousP = s.previousQ = s.previousR = 0.0;
  s.previousVelocity = s.velocity;
  s.rotorRpm = 350.0;
  s.tailRpm = 3665.0;
  s.rotorBrake = 0;
  for (EngineRecord& e : s.model.engines) {
    e.state = kEngineFlight;
    e.fuelValve = 1;
    e.ng = e.nf = 100.0;
    e.temperature = 700.0;
  }
  s.gearCommand = 1;
  for (GearLeg& g : s.model.legs) {
    g.extension = 0.0;
    g.compression = 0.0;
    g.anchored = 0;
  }
  s.hoverHold = 0;
  s.deckLockEngaged = 0;
  // The holds take their height from the position, so they are set only after the move.
  if (s.altitudeHold) Afcs::EngageAltitudeHold(s.position.z, kTransitSpeed);
  if (s.mode == kModeArcade || s.mode == kModeArcade2) Afcs::SetAltitudeReference(s.position.z);
  s.theta0 = 0.1;
  // In the realistic mode MixControls slews the collective up from here at 2 units per second.
  s.collectiveStick = -1.0;
  Afcs::SetRollReference(0.0);
  s.areaEntry = 1;
  return distance * kSecondsPerMetre;
}

}  // namespace FlightModel
