#pragma once
#include <string>

#include "tools/BspWriter.h"

// The crew's own demo meshes: the "stretcher" the two bearers carry (2 m
// long along z, its canvas at y = 0).
MeshDesc DemoStretcherMesh();
// Writes the stretcher and lists it; after the helicopter's paint textures
// and the mesh list exist.
bool GenerateDemoCrew(const std::string& dirName, std::string& error);
