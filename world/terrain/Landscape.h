#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/math/MathLib.h"

// The ground of the active area: square tiles of 64 x 64 cells of 64 m, each
// with a 65 x 65 grid of height posts, read from a tile-set file and placed
// at tile indices. World y points down, so land above the sea has negative y.
// The tiles change only inside an area switch, after the frame mailbox has
// been drained; the render thread then reads them without a lock.

struct TextureRecord;

constexpr int kTileCells = 64;
constexpr int kTilePosts = 65;
constexpr int kTilePostCount = kTilePosts * kTilePosts;
constexpr double kPostSpacing = 64.0;  // metres between posts
constexpr double kTileSize = kPostSpacing * kTileCells;
constexpr int kTileImageCount = 85;  // the texture pyramid of a tile
constexpr int kTileNameBytes = 16;   // in the file; not always terminated
constexpr int kMapNameBytes = 32;
constexpr int kTileImageSide = 128;
constexpr size_t kTileRecordBytes = 4 * kTileImageCount + kTileNameBytes + 4 * kTilePostCount;
constexpr size_t kTileImageBytes = kTileImageSide * kTileImageSide + 768;
constexpr size_t kTileDirectoryEntryBytes = 8;
constexpr size_t kTileSetHeaderBytes = 8;

inline constexpr char kFillerTileName[] = "SuperTilen";

// One tile record as read from the file.
struct TileRecord {
  uint32_t image[kTileImageCount];
  char name[kTileNameBytes];  // compared over at most 16 bytes
  float post[kTilePostCount];  // metres above sea level, element 65 z + x
};

// The open tile set: the file stays open for the tile images, which are read
// on demand. records holds tileCount + 1 entries, the last the flat filler.
struct TileSet {
  FILE* file = nullptr;
  uint32_t imageCount = 0;
  uint32_t tileCount = 0;
  uint64_t imageOffset = 0;
  std::vector<TileRecord> records;
  std::vector<int32_t> imageSlot;  // image to texture slot, -1 = none
};
extern TileSet gTileSet;

// The heights of one tile name, shared by every placement of that name.
struct LandscapeMap {
  char name[kMapNameBytes];
  uint32_t image[kTileImageCount];
  float post[kTilePostCount];  // post units (metres / 64), up, element 65 x + z
  LandscapeMap* next;
};

struct LandscapeTile {
  int32_t x, z;  // origin in post units: 64 tx, 64 tz
  LandscapeMap* map;
  LandscapeTile* next;
};
// Newest placement first; queries take the first tile containing a point.
extern LandscapeTile* gLandscapeTiles;
// Counts FreeTileLists calls: data kept per map is stale once it changes.
extern uint32_t gTileSetGeneration;

// Frees the landscape, then opens and reads the tile set. 1, or 0 when the
// file cannot be opened (the caller logs) or is refused (logged here); after
// 0 there are no tiles and every height is 0.0.
int OpenTileSet(const char* path);
// Places the map of that name at tile index (tx, tz), replacing a placement
// already there.
void PlaceTile(int32_t tx, int32_t tz, const char* name);
// Closes the tile set and frees every record, map and placement; returns 1.
int FreeTileLists();
// The map of that name (without regard to case), loaded on first use; null
// only when the name does not fit a map.
LandscapeMap* LoadLandscapeMap(const char* name);

// The ground's world y under world point (x, z); 0.0 outside every tile.
double TerrainHeight(double x, double z);
// The unnormalised upward normal from central differences over 1 m.
void TerrainNormal(double x, double z, Vec3* out);
// A coarse unnormalised normal from single posts around whole-metre (x, z).
void TerrainPostNormal(int32_t x, int32_t z, Vec3* out);
// The smallest world y (highest ground) on a polar sample pattern around
// (x, z), never above 0.0; the centre itself is not sampled.
double TerrainHighestAround(double x, double z, double radius, int32_t rays, int32_t steps);

// Render thread: lays the shadow quad under (x, y, z) on the ground.
void DrawGroundShadow(TextureRecord* texture, double x, double y, double z, double rotation,
                      double maxHeight, double width, double length, double brightness);
