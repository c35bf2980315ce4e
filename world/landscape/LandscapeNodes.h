#pragma once
#include <cstdint>

#include "world/terrain/Landscape.h"

// The drawing data of one landscape map: its implicit quadtree of node
// bounds and textures and the cell detail tables. Kept beside the map, made
// on first use and forgotten when the tile set is freed.

constexpr int kLandscapeNodeCount = 5461;  // 1 + 4 + ... + 4096
constexpr int kFirstLeafNode = 1365;
constexpr int kTileCellCount = kTileCells * kTileCells;

struct LandscapeNode {
  uint32_t flags;  // bit 0: bounds must be recomputed from the children
  uint32_t image;
  float minHeight, maxHeight;  // post units
  float uvScale;
  float lodWeight;
};

struct LandscapeMapData {
  const LandscapeMap* map = nullptr;
  int32_t assignedDetail = -1;  // the detail value D the node textures are for
  LandscapeNode nodes[kLandscapeNodeCount];
  TextureRecord* cellDetail[kTileCellCount];  // index 64 z + x
  uint8_t cellFlags[kTileCellCount];
};

// The node of cell (x, z), 0 <= x, z < 64.
int LeafNodeOf(int x, int z);

// The data of a map, made on first use (leaf bounds from its posts, every
// node dirty, textures for the current detail). Null for a null map.
LandscapeMapData* MapDataOf(const LandscapeMap* map);
// Forgets every map's data when the tile set changed since the last call;
// the texture cache is reset with it. 1 when it did.
int SyncLandscapeData();

void UpdateNodeBounds(LandscapeMapData* data, int n, int x0, int z0, int s);
void MarkNodeDirty(LandscapeMapData* data, int n);
