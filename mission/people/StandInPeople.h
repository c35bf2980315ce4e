#pragma once
#include "engine/math/MathLib.h"

class ObjectGrid;

// Until the missions place people of every kind, the flight shows them by
// the base of the active area (40 m ahead of the helicopter when it starts
// there): one person of each movement state on land,
// a few spectators roaming around the base, and people in the sea beside
// it, two of them swimming. They live in the area's object grid, whose
// update moves them and whose render draws them.

// Places them in the active area when the area has a base, its grid is up
// and none of them is left there (a mission start clears the grid); and
// points the people at the mission's helicopter. Cheap: call it every step
// before the grid's update.
void PlaceStandInPeople();

// The placement itself around a base point of the grid's area; the number
// of people placed (tests).
int PlaceStandInPeopleAt(ObjectGrid* grid, const Vec3& base);

// Where the sea begins near a point: the first point of rings around it
// with water under it and 20 m beyond; false when none lies within range.
bool FindNearbySea(const Vec3& from, double range, Vec3* out);
