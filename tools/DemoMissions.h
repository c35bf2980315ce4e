#pragma once
#include <string>

// The demo's mission data: twelve mission files and the fallback, the mission
// lists, injuries and ranks in five languages, the texture sets, and the 54
// human pose meshes with their clothing textures.
bool GenerateDemoMissions(const std::string& dirName, std::string& error);
