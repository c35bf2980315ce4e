/*
 * Wraps the constructors of ships, cars and debris in plain functions that return a new object, so
 * callers need not know the classes.
 */
#include "mission/objects/ObjectFactories.h"

#include "mission/objects/Debris.h"
#include "mission/objects/RoadVehicle.h"
#include "mission/objects/Ship.h"
#include "platform/AsciiCase.h"
#include "world/scenery/Primitives.h"

// The name is compared without regard to case.
WorldObject* MakeSceneShip(const BspScript& script) {
  return EqualNoCase(script.specialName, "ship") ? new Ship() : nullptr;
}

WorldObject* MakeTrafficCar() { return new Car(); }

WorldObject* MakeDebrisPart(Mesh* mesh, CollisionModel* model, double mass, const Vec3& position,
                            const Angles& angles, const Vec3& velocity, const Vec3& angularRate) {
  return new Debris(mesh, model, mass, position, angles, velocity, angularRate);
}
