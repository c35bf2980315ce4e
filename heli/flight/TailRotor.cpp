// The tail rotor's thrust: pedal (or the yaw hold) times the square of its
// speed, against the yaw, with a little roll and side force.
#include <algorithm>
#include <cmath>

#include "heli/afcs/Afcs.h"
#include "heli/flight/FlightMath.h"
#include "heli/flight/FlightModel.h"

namespace FlightModel {

void ApplyTailRotor() {
  FlightModelState& s = gFlightModel;
  const double u = VecDot(s.F, s.airVelocity);
  const double v = VecDot(s.L, s.airVelocity);
  double c;
  if (!s.yawChannel) {
    c = s.pedal * 8.0;
  } else {
    const double speed = std::sqrt(u * u + v * v);
    double beta = 0.0;
    if (speed >= 1e-9) {
      beta = SafeAcos(u / speed);
      if (v < 0.0) beta = -beta;
    }
    c = Afcs::YawChannel(s.yaw, s.r, s.dt, s.pedal, u * kKnotsPerMetrePerSecond, beta, s.roll,
                         s.hoverHold);
  }
  c = std::clamp(c, -10.0, 10.0);
  const Vec3 tail = s.model.tailRotor;
  const double tipSpeed = s.tailRpm * 0.04712388975000001;
  const double T = tipSpeed * tipSpeed * s.density * c * 0.025 *
                   ((v - (tail.x - s.cg.x) * s.r) * 0.02 + 1.0);
  s.yawSum += tail.x * T / s.izz;
  s.rollSum += (tail.z - s.cg.z) * T / s.ixx;
  s.lateralSum -= 0.3 * T / s.mass;
}

}  // namespace FlightModel
