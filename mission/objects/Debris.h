#pragma once
#include <cstdint>

#include "world/objects/WorldObject.h"

// A loose part of a broken-up or exploded helicopter: it falls under twice
// the usual gravity, spins, bounces off the ground and objects, and while
// it weighs more than 350 kg trails smoke, and flames once it is slow. It
// stays in the grid until the grid is cleared.

struct CollisionModel;

constexpr double kDebrisGravity = 19.64;       // m/s^2, along y (down)
constexpr double kDebrisDamping = 0.97;        // per step, linear and angular
constexpr double kDebrisBounce = 0.45;         // impulse per contact speed
constexpr double kDebrisContactSpin = 0.95;    // angular rate kept on contact
constexpr double kDebrisSmokeMass = 350.0;     // kg; lighter parts never smoke
constexpr double kDebrisSmokePerKg = 187.5;    // kg per unit of intensity
constexpr double kDebrisMaxSmoke = 30.0;
constexpr double kDebrisFireSpeed = 4.0;       // m/s; slower heavy parts burn
constexpr double kDebrisDustSpeed = 0.3;       // contact speed, m per step

class Debris : public WorldObject {
 public:
  // Velocities in m/s, angular rates (yaw, pitch, roll) in rad/s.
  Debris(Mesh* mesh, CollisionModel* model, double mass, const Vec3& position,
         const Vec3& velocity, const Vec3& angularRate);
  Debris(Mesh* mesh, CollisionModel* model, double mass, const Vec3& position,
         const Angles& angles, const Vec3& velocity, const Vec3& angularRate);
  int Update(double dt) override;

  // The smoke intensity of a part of that mass: 0 or less means none.
  static double SmokeIntensity(double mass);

  CollisionModel* collisionModel;
  int32_t smokeCounter = 0;
};
