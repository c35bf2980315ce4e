#pragma once
#include <cstdint>

#include "engine/math/MathLib.h"

// One point of the hoist cable in world axes (y down).
struct RopeNode {
  Vec3 position;
  Vec3 previous;  // carried through the conversions unchanged
  Vec3 velocity;
  Vec3 force;     // accumulator, zero between steps
  double mass;        // kg, above 0
  double restLength;  // m, to the next point
  int32_t collided;   // the cable's own; not carried by the conversions
};

// The same point in flight-model axes (X = world z, Y = world x, Z = -world y).
struct FlightRopeNode {
  Vec3 position;
  Vec3 previous;
  Vec3 velocity;
  Vec3 force;
  double mass;
  double restLength;
};

// What the cable tells the flight model about the paid-out rope each step.
struct RopeParams {
  int32_t firstNode = 40;  // the first paid-out point
  double partialLength = 0.0;
  uint8_t loadAttached = 0;
  double loadMass = 0.0;  // load on the hook plus the rescue device, kg
};

constexpr int kRopeNodeCount = 41;

FlightRopeNode RopeNodeToFlightFrame(const RopeNode& node);
// The trailing collided field comes back 0; the caller restores its own.
RopeNode RopeNodeToWorldFrame(const FlightRopeNode& node);
// Drag on a node from its own speed (a node at rest feels no wind), with
// the wind and the rotor's downwash in the relative air.
Vec3 RopeNodeAirDrag(const FlightRopeNode& node);

namespace FlightModel {

RopeNode AdvanceRopeNode(const RopeNode& node);
// Index 0..40; others are ignored.
void StoreRopeNode(const RopeNode& node, int index);
void SetRopeParams(const RopeParams& params);
// The stored copies (tests and the rope's pull).
const FlightRopeNode& StoredRopeNode(int index);
const RopeParams& StoredRopeParams();

}  // namespace FlightModel
