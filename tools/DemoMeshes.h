#pragma once
#include <string>

#include "tools/BspWriter.h"

// The demo installation's meshes under "models\" (a fallback cube, a cube,
// a two-sided plate, a figure with a "body.pcx" material and a first
// helicopter body) with a collision model each ("<name>_col.bsp") and the
// ground plate "flade.bsp", their textures under "textures\", the detail
// textures under "map\dtextures\" and the lists naming them:
// "lists\models.tx" (name, mesh and collision model), "lists\textures.tx"
// and "map\detail.txt", each starting with a fallback entry. Deterministic.
// Returns false with a reason on failure.
bool GenerateDemoMeshes(const std::string& dir, std::string& error);

// The mesh descriptions, for tests.
MeshDesc DemoCube(const char* texture, double halfSize);
MeshDesc DemoPlate(const char* front, const char* back, double halfSize);
MeshDesc DemoFigure();
MeshDesc DemoHeliBody();
// The collision model laid on the terrain under moving objects: a flat
// square facing up, wide enough for a helicopter on a slope.
constexpr double kDemoGroundPlateHalfSize = 50.0;
MeshDesc DemoGroundPlate();
