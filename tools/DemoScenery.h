#pragma once
#include <string>

#include "tools/BspWriter.h"

// The demo's scenery: tree, pole and scene-object meshes (listed with the
// other demo meshes), their object scripts, "lists\trees.txt",
// "lists\Poles.txt", "lists\ObjectLists.txt" with "allcars", and the
// per-area forest, pole and object writers.

struct DemoSceneryModel {
  const char* name;
  MeshDesc (*make)();
};
// The meshes for the mesh list and the textures they use.
extern const DemoSceneryModel kDemoSceneryModels[];
extern const int kDemoSceneryModelCount;

// Scripts and lists into the installation folder.
bool GenerateDemoScenery(const std::string& dir, std::string& error);

// An area's tree file: forests around (x, z), their offsets mirrored on
// the diagonal for a transposed area.
std::string BuildDemoForests(double x, double z, bool transposed);
// An area's pole file: one line from (x0, z0) to (x1, z1), poles on the
// ground by TerrainHeight of the tiles placed now.
std::string BuildDemoPoleLine(double x0, double z0, double x1, double z1);
// Area-file "object" lines for the scene objects around (x, z), on the
// ground by TerrainHeight of the tiles placed now.
std::string BuildDemoSceneObjects(double x, double z);
