// The hoist cable's points for the flight model: both frames, the drag on a
// point, its free step, and the rope's pull on the helicopter.
#include "heli/flight/RopeNodes.h"

#include <cmath>

#include "heli/flight/FlightMath.h"
#include "heli/flight/FlightModel.h"

namespace {

Vec3 ToFlight(Vec3 v) { return {v.z, v.x, -v.y}; }
Vec3 ToWorld(Vec3 v) { return {v.y, -v.z, v.x}; }

RopeNode gWorldNodes[kRopeNodeCount];
FlightRopeNode gFlightNodes[kRopeNodeCount];
RopeParams gRopeParams;

double StepLength() {
  // Before the first step the model has no step length yet.
  return gFlightModel.dt > 0.0 ? gFlightModel.dt : 1.0 / 30.0;
}

}  // namespace

FlightRopeNode RopeNodeToFlightFrame(const RopeNode& n) {
  return {ToFlight(n.position), ToFlight(n.previous), ToFlight(n.velocity), ToFlight(n.force),
          n.mass, n.restLength};
}

RopeNode RopeNodeToWorldFrame(const FlightRopeNode& n) {
  return {ToWorld(n.position), ToWorld(n.previous), ToWorld(n.velocity), ToWorld(n.force),
          n.mass, n.restLength, 0};
}

Vec3 RopeNodeAirDrag(const FlightRopeNode& n) {
  const FlightModelState& s = gFlightModel;
  const double speed = VecLength(n.velocity);
  if (speed <= 1e-9) return kZeroVector;
  const Vec3 relative =
      VecSub(VecAdd(n.velocity, s.wind), VecScale(s.inducedVelocity, s.N));
  const double magnitude = speed * speed * n.restLength * 0.01 * s.density * 0.25;
  return VecScale(-magnitude / speed, relative);
}

namespace FlightModel {

RopeNode AdvanceRopeNode(const RopeNode& node) {
  const FlightModelState& s = gFlightModel;
  const double dt = StepLength();
  FlightRopeNode n = RopeNodeToFlightFrame(node);
  n.force.z -= kFlightGravity;
  const double mass = n.mass > 0.0 ? n.mass : 1.0;
  n.force = VecAdd(n.force, VecScale(1.0 / mass, RopeNodeAirDrag(n)));
  n.velocity = VecAdd(n.velocity, VecScale(dt, n.force));
  n.velocity = VecAdd(s.velocity, VecScale(1.0 - 2.0 * dt, VecSub(n.velocity, s.velocity)));
  n.position = VecAdd(n.position, VecScale(dt, n.velocity));
  n.force = kZeroVector;
  RopeNode out = RopeNodeToWorldFrame(n);
  out.collided = node.collided;
  return out;
}

void StoreRopeNode(const RopeNode& node, int index) {
  if (index < 0 || index >= kRopeNodeCount) return;
  gWorldNodes[index] = node;
  gFlightNodes[index] = RopeNodeToFlightFrame(node);
}

void SetRopeParams(const RopeParams& params) { gRopeParams = params; }

const FlightRopeNode& StoredRopeNode(int index) {
  return gFlightNodes[index < 0 ? 0 : (index >= kRopeNodeCount ? kRopeNodeCount - 1 : index)];
}

const RopeParams& StoredRopeParams() { return gRopeParams; }

void ApplyRopeTension() {
  FlightModelState& s = gFlightModel;
  const int j = gRopeParams.firstNode;
  if (j < 1 || j > 39) return;  // nothing paid out
  double restLength = 0.1;
  for (int i = j - 1; i <= 38; ++i) restLength += gFlightNodes[i].restLength;
  const Vec3 top = gFlightNodes[j - 1].position;
  const double ratio = (VecLength(VecSub(gFlightNodes[39].position, top)) + 0.1) / restLength;
  if (!(ratio > 0.9)) return;
  const double k = std::fmin(1.0, (ratio - 0.9) * 10.0);
  const double tension = gRopeParams.loadMass * k * kFlightGravity;
  Vec3 direction = kZeroVector;
  if (j < 39) direction = VecSub(gFlightNodes[j + 1].position, gFlightNodes[j].position);
  direction = VecSub(direction, VecScale(0.1, s.N));
  const double length = VecLength(direction);
  if (length <= 1e-12) return;
  const Vec3 pull = VecScale(tension / length, direction);

  // Levers from the centre of gravity, right-positive like L: the model's
  // y is left-positive, so its centre of gravity is added, not subtracted.
  const Vec3 r = VecSub(top, s.position);
  const double ax = VecDot(s.F, r) - s.cg.x;
  const double ay = VecDot(s.L, r) + s.cg.y;
  const double az = VecDot(s.N, r) - s.cg.z;
  const double PF = VecDot(s.F, pull), PL = VecDot(s.L, pull), PN = VecDot(s.N, pull);
  s.verticalSum += PN / s.mass;
  s.forwardSum += PF / s.mass;
  s.lateralSum += PL / s.mass;
  s.rollSum += (ay * PN - az * PL) / s.ixx;
  s.pitchSum += ax * PN / s.iyy;
  // A rearward pull right of the centre of gravity turns the nose right, as
  // in the gear drag, the brakes and the surfaces.
  s.yawSum += ay * PF / s.izz;
}

}  // namespace FlightModel
