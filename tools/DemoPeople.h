#pragma once
#include <string>

#include "tools/BspWriter.h"

// What the demo's people look like in the game: the 18 pose meshes of the
// human figures (a figure of boxes, y down, facing -z, feet or the water's
// surface at y = 0) and the "watereye" ring a swimmer leaves on the sea.
MeshDesc DemoHumanPose(int slot);
// Writes the three figure prefixes' pose meshes and the ring texture, and
// lists the texture; after the texture list exists.
bool GenerateDemoPeople(const std::string& dirName, std::string& error);
