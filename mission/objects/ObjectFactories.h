#pragma once
#include "engine/math/MathLib.h"

// The makers app/ binds into the world's and the helicopter's hooks, so
// those layers create ships, cars and debris without reaching up.

class WorldObject;
struct BspScript;
struct Mesh;
struct CollisionModel;

// gMakeSpecialObject: a Ship template for the object-script name "ship";
// null for any other name.
WorldObject* MakeSceneShip(const BspScript& script);
// gMakeCar: a road car with no road yet.
WorldObject* MakeTrafficCar();
// gMakeDebris: a falling, smoking part.
WorldObject* MakeDebrisPart(Mesh* mesh, CollisionModel* model, double mass, const Vec3& position,
                            const Angles& angles, const Vec3& velocity, const Vec3& angularRate);
