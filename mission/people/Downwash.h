#pragma once
#include "engine/math/MathLib.h"

class WorldObject;

// The helicopter whose rotor blows on the people and that they may walk up
// to. The simulation points it at the flight's helicopter; null: there is
// none, and nothing is blown.
extern const WorldObject* gPeopleHelicopter;

// The share of the rotor downwash at a point: (1 - d / 30)^2 at distance d
// from the helicopter, 0 from 30 m on.
double DownwashFactorAt(const Vec3& point);
