#pragma once
#include <string>

#include "tools/BspWriter.h"

// The demo cockpit: the instrument textures the panel finds by name (dial
// faces with scales and their needles, the altimeter drum digits, the
// two-colour attitude ball with its mask and bezel, the radar-altitude bar,
// the HSVD face, bezel, compass rose, cross and symbols, the warning lights,
// the tape faces with their lit segments and lamps, the gear indicator and
// the night light) under "textures\", appended to "lists\textures.tx", and
// the lever meshes "gearlev.bsp", "helengh.bsp" and "clever.bsp" under
// "models\". Runs after the meshes. Deterministic.
bool GenerateDemoCockpit(const std::string& dir, std::string& error);

// Every texture name it adds, for tests.
extern const char* const kDemoCockpitTextures[];
extern const int kDemoCockpitTextureCount;
// The lever meshes by file name; empty for another name.
MeshDesc DemoCockpitLever(const std::string& file);
