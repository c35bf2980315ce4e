#pragma once
#include <string>

// The demo map: "map\areas.txt" with two areas, each with its own tile set,
// area file, roads and "Sites.txt". Area 1 (missions) is the island; area 0
// (free flight) lies west of it with the island mirrored on its diagonal.
bool GenerateDemoAreas(const std::string& dir, std::string& error);

// The map's areas: the folder under map\ and the grid position.
struct DemoAreaDesc {
  const char* folder;
  int gx, gz;
  bool transposed;
};
inline constexpr DemoAreaDesc kDemoAreas[] = {
    {"coast", 0, 0, true},
    {"island", 1, 0, false},
};
