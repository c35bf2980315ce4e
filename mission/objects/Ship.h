#pragma once
#include <cstdint>

#include "mission/people/Actor.h"

// Vessels on the water: a Ship rocks where it lies and, once set going,
// sails to a goal on the water; a SinkingShip goes down while the hook is
// near. Both follow the water surface, TerrainHeight (0 at sea level), and
// live in their area's grid as dynamic objects.

// SetTarget's tries of random points before it keeps the present goal.
constexpr int kShipTargetTries = 64;
// Within this of its goal a sailing ship has arrived and stops, m.
constexpr double kShipArrival = 2.0;
// The sinking pauses while the hook is farther than 700 m.
constexpr double kSinkingRangeSquared = 490000.0;

class Ship : public Actor {
 public:
  Ship();
  WorldObject* Clone(const Vec3& position, const Angles& angles) override;
  void Draw() override;
  int Update(double dt) override;
  void SetState(int32_t value) override { moving = value; }
  // A goal on water: p, or the first of at most kShipTargetTries random
  // points, each within +-250 m of the one before, that lies on water.
  // With none the present goal stays.
  void SetTarget(const Vec3& p) override;
  int Move(double dt) override;

  int32_t moving = 0;
  double bobPhase;
  double topSpeed = 7.0;    // m/s
  double accelLimit = 1.0;  // m/s^2
  double shipSpeed = 0.0;   // m/s
  double turnStep = 0.025;  // rad per step
  Vec3 goal;
};

class SinkingShip : public Actor {
 public:
  // Seconds for one model height, and the share already under water.
  SinkingShip(double sinkDuration, double startFraction);
  void SetPosition(const Vec3& p) override;
  WorldObject* Clone(const Vec3& position, const Angles& angles) override;
  int Update(double dt) override;

  double sinkTime = 0.0;
  double sinkDuration;
  double startFraction;
};

// The mission's sinking vessel from its two AI numbers: null when either is
// missing (-999) or not finite, or when the duration is 0 or less, which
// would divide the height by zero at every step.
SinkingShip* CreateSinkingShip(double sinkDuration, double startFraction);
