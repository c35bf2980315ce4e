#pragma once
#include <string>

#include "tools/BspWriter.h"

// The demo installation's meshes under "models\" (a fallback cube, a cube,
// a two-sided plate, a figure with a "body.pcx" material and a first
// helicopter body), their textures under "textures\", the detail textures
// under "map\dtextures\" and the lists naming them: "lists\models.tx",
// "lists\textures.tx" and "map\detail.txt", each starting with a fallback
// entry. Deterministic. Returns false with a reason on failure.
bool GenerateDemoMeshes(const std::string& dir, std::string& error);

// The mesh descriptions, for tests.
MeshDesc DemoCube(const char* texture, double halfSize);
MeshDesc DemoPlate(const char* front, const char* back, double halfSize);
MeshDesc DemoFigure();
MeshDesc DemoHeliBody();
