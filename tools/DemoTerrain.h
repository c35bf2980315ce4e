#pragma once
#include <string>
#include <vector>

#include "tools/TileSetWriter.h"

// The demo island: one global grid of 321 x 321 posts, 64 m apart, over the
// 5 x 5 named tiles of an area (world x and z from 4096 to 24576), with a
// coast, hills, a valley and flat pads for the sites. Sliced into the
// records "tile11" to "tile55", whose seam posts are equal; the grid's outer
// edge and the sea are exactly 0, never below.

inline constexpr char kDemoTileSetPath[] = "map\\island\\landscape.dat";
constexpr int kDemoGridPosts = 321;
constexpr double kDemoGridOrigin = 4096.0;  // world x and z of grid post 0

// A flat pad of 2 x 2 cells around the grid post (gx, gz).
struct DemoPad {
  const char* name;
  int gx, gz;
};
inline constexpr DemoPad kDemoPads[] = {
    {"base", 70, 168},
    {"hospital", 214, 196},
    {"dropoff", 124, 132},
};
inline double DemoPadX(const DemoPad& pad) { return kDemoGridOrigin + 64.0 * pad.gx; }
inline double DemoPadZ(const DemoPad& pad) { return kDemoGridOrigin + 64.0 * pad.gz; }

// The demo's roads, straight, in world metres of the island's frame, with
// the number of road points each has. Two meet at the drop-off pad and a
// third comes from the hospital; the island's images show them as a grey
// band, so the traffic drives on a road a player can see.
struct DemoRoad {
  double x0, z0, x1, z1;
  int points;
};
std::vector<DemoRoad> DemoRoads();

// Metres above sea level, element 321 gz + gx.
std::vector<float> BuildDemoHeights();
TileSetFile BuildDemoTileSet();
// Writes the tile set to kDemoTileSetPath under dir; false with a reason.
bool GenerateDemoTerrain(const std::string& dir, std::string& error);

// Lays the open tile set out as an area does: "tile11" to "tile55" on the
// core, "SuperTilen" on the ring around it. Everything the generator places
// takes its y from TerrainHeight over this layout.
void PlaceDemoAreaTiles();
