#pragma once
#include <string>

#include "tools/BspWriter.h"

// The demo helicopter: a red and white twin-engine rescue helicopter with a
// four-bladed main rotor and wheeled gear, as the meshes the helicopter
// object loads by file name under "models\" (airframe, cockpit, cabin,
// windows, door, rotors, gear, hoist, lights, crew figures and the eleven
// break-up parts with their "_col" collision models), its collision models
// "col_dau.bsp" and "col_rot.bsp", and its textures, appended to
// "lists\textures.tx". Also the helideck ship "ship_helideck", appended to
// "lists\models.tx". Runs after the meshes. Deterministic.
bool GenerateDemoHelicopter(const std::string& dir, std::string& error);

// The meshes by file name, for tests; an empty description for an unknown
// name.
MeshDesc DemoHelicopterMesh(const std::string& file);
// Every mesh file the helicopter loads.
extern const char* const kDemoHelicopterMeshFiles[];
extern const int kDemoHelicopterMeshFileCount;

// The ship's deck top, metres above its origin (the waterline).
constexpr double kDemoHelideckHeight = 4.0;
// An area-file "object" line for the helideck ship in the open water
// nearest the base at (x, z) (by TerrainHeight of the tiles placed now), or
// nothing when no water is found.
std::string BuildDemoHelideckShip(double x, double z);
