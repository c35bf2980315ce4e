#pragma once
#include <string>

// The mission's marker textures: "gul_spot", the yellow ring that pulses
// over a delivery place. Appended to the texture list.
bool GenerateDemoMarkers(const std::string& dirName, std::string& error);
