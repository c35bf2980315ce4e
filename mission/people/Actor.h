#pragma once
#include <cstdint>

#include "world/objects/WorldObject.h"

// Everything in a mission that moves by itself: ships, road vehicles and
// people. The object grid updates it; its class's Update calls Move once a
// step. No class of this family asks the grid to delete it.
class Actor : public WorldObject {
 public:
  Actor() = default;

  virtual void SetState(int32_t value) { state = value; }
  // The goal; on a parent it is also kept in the parent's frame.
  virtual void SetTarget(const Vec3& p);
  // One motion step; always 0.
  virtual int Move(double dt) { return 0; }

  int32_t state = -1;
  Vec3 target = kZeroVector;
  Vec3 targetInParent = kZeroVector;  // only while a parent is set
  double speed = 0.0;                 // m/s along the heading
  // The speed's rate of change, m/s^2 (WorldObject::acceleration is the
  // vector one).
  double speedChange = 0.0;
  double push = 0.0;  // extra input of this step, cleared after use
};

// p in the frame of a parent at position and angles: R^T (p - position).
Vec3 WorldToParent(const Vec3& p, const Vec3& parentPosition, const Angles& parentAngles);
