#pragma once
#include "engine/math/MathLib.h"

// The loose parts a break-up or an explosion throws are mission objects
// (they smoke, burn and bounce), so the helicopter asks for them through
// this hook, which app/ binds. Unbound it makes nothing and a crash throws
// no parts. The caller files what it gets in the grid as dynamic.

class WorldObject;
struct Mesh;
struct CollisionModel;

// Velocities in m/s, the angular rate as (yaw, pitch, roll) in rad/s.
using DebrisFactory = WorldObject* (*)(Mesh* mesh, CollisionModel* model, double mass,
                                       const Vec3& position, const Angles& angles,
                                       const Vec3& velocity, const Vec3& angularRate);
extern DebrisFactory gMakeDebris;

// gMakeDebris when bound, else null.
WorldObject* MakeDebris(Mesh* mesh, CollisionModel* model, double mass, const Vec3& position,
                        const Angles& angles, const Vec3& velocity, const Vec3& angularRate);
