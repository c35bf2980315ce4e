#pragma once
#include <string>

#include "tools/BspWriter.h"

// The demo's moving objects: a coaster that rocks in the harbour, the
// traffic's cars (a red saloon, a white van and a green pick-up, facing -z
// as road vehicles do), and the mission boat that sinks, pointed bow,
// cabin and all, so it still reads as a boat half under water. Ships face
// +z with their origin on the waterline; cars stand on y = 0.

MeshDesc DemoShip();
MeshDesc DemoSedan();
MeshDesc DemoVan();
MeshDesc DemoPickup();
MeshDesc DemoBoat();

// The first point on the water west of (x, z) along z, by TerrainHeight of
// the tiles placed now; false when there is none within 6 km.
bool FindDemoShore(double x, double z, double* shoreX);
