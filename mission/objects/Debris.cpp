/*
 * Carries a loose part through one time step and decides what smoke, fire and dust it gives off.
 * Update integrates the accelerations into velocities, hands the resulting motion to the collision
 * system with the world matrix, then takes the part's placement back from that matrix. A contact
 * does not change the linear velocity at once: it leaves an acceleration that the next step
 * integrates and clears. Damping is applied per step, so the motion depends on the step length.
 */
#include "mission/objects/Debris.h"

#include <algorithm>
#include <cmath>

#include "engine/files/ResourceLists.h"
#include "engine/math/Geometry.h"
#include "platform/Random.h"
#include "world/collision/CollisionSystem.h"
#include "world/effects/Effects.h"
#include "world/objects/ObjectGrid.h"

namespace {

Vec3 Scaled(const Vec3& v, double k) { return {v.x * k, v.y * k, v.z * k}; }
double Length(const Vec3& v) { return std::sqrt(DotProduct(v, v)); }

// Takes ownership of o: the grid gets it or, with no grid, it is deleted here, so callers must not
// use it afterwards.
void AddToActiveGrid(WorldObject* o) {
  if (gObjectGrid)
    gObjectGrid->Add(o, 1);
  else
    delete o;
}

}  // namespace

Debris::Debris(Mesh* m, CollisionModel* model, double kg, const Vec3& p, const Vec3& v,
               const Vec3& w)
    : Debris(m, model, kg, p, Angles{0, 0, 0}, v, w) {}

Debris::Debris(Mesh* m, CollisionModel* model, double kg, const Vec3& p, const Angles& a,
               const Vec3& v, const Vec3& w)
    : collisionModel(model) {
  mesh = m;
  mass = kg;
  position = p;
  angles = a;
  velocity = v;
  angularRate = w;
  gridKind = 1;
  UpdateMatrix();
}

// 500 kg gives 150 / 187.5 = 0.8; Update's cap is reached at 5975 kg.
double Debris::SmokeIntensity(double kg) { return (kg - kDebrisSmokeMass) / kDebrisSmokePerKg; }

int Debris::Update(double dt) {
  // The negated test also turns away a NaN; a zero step would divide by zero in perStep2.
  if (!(dt > 0.0)) return 0;
  // A puff every third to fifth step.
  ++smokeCounter;
  // At 3 the counter drops to 0, -1 or -2, so the next puff comes three, four or five steps later.
  while (smokeCounter > 2) {
    smokeCounter -= 3 + Rand() % 3;
    double intensity = SmokeIntensity(mass);
    if (intensity > 0.0) {
      intensity = std::min(intensity, kDebrisMaxSmoke);
      AddToActiveGrid(new SmokePuff(&position, intensity));
      if (Length(velocity) < kDebrisFireSpeed)
        AddToActiveGrid(new FireFlame(&position, intensity, intensity));
    }
  }

  acceleration.y += kDebrisGravity;
  velocity = {velocity.x + acceleration.x * dt, velocity.y + acceleration.y * dt,
              velocity.z + acceleration.z * dt};
  angularRate = {angularRate.x + angularAcceleration.x * dt,
                 angularRate.y + angularAcceleration.y * dt,
                 angularRate.z + angularAcceleration.z * dt};
  acceleration = kZeroVector;
  angularAcceleration = kZeroVector;

  Vec3 move = Scaled(velocity, dt);
  const Angles turn{angularRate.x * dt, angularRate.y * dt, angularRate.z * dt};
  // Damped only after move and turn are taken, so this step's motion is still undamped.
  velocity = Scaled(velocity, kDebrisDamping);
  angularRate = Scaled(angularRate, kDebrisDamping);

  UpdateMatrix();
  Transform r;
  OrientationFromAngles(&turn, &r);
  double xyz[3];
  MatrixToAnglesXYZ(&r, xyz);
  Vec3 rotation{xyz[0], xyz[1], xyz[2]};
  CollisionResult result;
  if (CollideMovingObject(collisionModel, &world, &move, &rotation, &result, this)) {
    // The contact point's speed against what it hit, in metres per step.
    ContactVelocity(&result);
    Vec3 travel = result.contactTravel;
    travel = {travel.x - result.contactVelocity.x * dt, travel.y - result.contactVelocity.y * dt,
              travel.z - result.contactVelocity.z * dt};
    const double s = Length(travel);
    const Vec3 impulse = Scaled(result.normal, kDebrisBounce * s);
    // Lever and impulse in the part's own axes.
    Vec3 offset{result.contactPoint.x - position.x, result.contactPoint.y - position.y,
                result.contactPoint.z - position.z};
    // Only the lever's direction counts, so its length does not change the spin.
    NormalizeInPlace(&offset);
    Vec3 localOffset, localImpulse, torque;
    Transform axes = world;
    // Offset and impulse are directions: with the translation left in, the part's position would
    // be mixed into both.
    axes.m[0][3] = axes.m[1][3] = axes.m[2][3] = 0.0;
    InverseTransformPoint(&axes, &offset, &localOffset);
    InverseTransformPoint(&axes, &impulse, &localImpulse);
    CrossProduct(&localOffset, &localImpulse, &torque);
    Transform spin = kIdentityTransform;
    RotateX(torque.x, &spin);
    RotateY(torque.y, &spin);
    RotateZ(torque.z, &spin);
    Angles kick;
    MatrixToAngles(&spin, &kick);
    angularRate = Scaled(angularRate, kDebrisContactSpin);
    // The next step multiplies by dt once for the velocity and again for the motion, so this turns
    // the impulse into metres per step. With dt 0.05 and s 0.2, the impulse is 0.09, the
    // acceleration 36 m/s^2 and the speed gained 1.8 m/s.
    const double perStep2 = 1.0 / (dt * dt);
    acceleration = {acceleration.x + impulse.x * perStep2, acceleration.y + impulse.y * perStep2,
                    acceleration.z + impulse.z * perStep2};
    angularAcceleration = {angularAcceleration.x + kick.yaw * perStep2,
                           angularAcceleration.y + kick.pitch * perStep2,
                           angularAcceleration.z + kick.roll * perStep2};
    if (s > kDebrisDustSpeed)
      AddToActiveGrid(new SpriteFader(FindTexture("smoke2"), &result.contactPoint, 2.0,
                                      std::min(5.0 * s, 15.0), 0.4, 0.3, 1.0, 1));
  }
  SetFromMatrix();
  InvertRigid(&world, &inverse);
  return 0;
}
