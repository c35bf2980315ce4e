/*
 * Keeps one drawing record per landscape map, found by the map's address and built on first
 * request. The quadtree has no child pointers: node n has children 4n + 1 to 4n + 4, numbered low
 * x low z, high x, high z, both high. Height bounds flow from leaves to root, and dirty flags let
 * UpdateNodeBounds skip unchanged subtrees. A new tile set generation drops all records, so
 * pointers from MapDataOf must not be kept across it.
 */
#include "world/landscape/LandscapeNodes.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "world/landscape/LandscapeTextures.h"

namespace {

std::vector<std::unique_ptr<LandscapeMapData>> gMapData;
uint32_t gDataGeneration = 0;

struct SpreadTable {
  int v[kTileCells];
  constexpr SpreadTable() : v() {
    for (int i = 0; i < kTileCells; ++i) {
      int s = 0;
      // Moves bit k to bit 2k, leaving gaps for the other axis: 5 (101) becomes 17 (10001).
      for (int k = 0; k < 6; ++k) s |= ((i >> k) & 1) << (2 * k);
      v[i] = s;
    }
  }
};
constexpr SpreadTable kSpread;

void InitData(LandscapeMapData* d, const LandscapeMap* map) {
  d->map = map;
  for (LandscapeNode& n : d->nodes) n = LandscapeNode{1, 0, 0.0f, 0.0f, 1.0f / 64, 1.0f};
  for (int x = 0; x < kTileCells; ++x)
    for (int z = 0; z < kTileCells; ++z) {
      const float* p = map->post + kTilePosts * x + z;
      float a = p[0], b = p[1], c = p[kTilePosts], e = p[kTilePosts + 1];
      LandscapeNode& leaf = d->nodes[LeafNodeOf(x, z)];
      leaf.flags = 0;
      leaf.minHeight = std::min(std::min(a, b), std::min(c, e));
      leaf.maxHeight = std::max(std::max(a, b), std::max(c, e));
    }
  UpdateNodeBounds(d, 0, 0, 0, kTileCells);
  std::fill(std::begin(d->cellDetail), std::end(d->cellDetail), nullptr);
  std::fill(std::begin(d->cellFlags), std::end(d->cellFlags), uint8_t(0));
  // No detail value is -1, so the next AssignMapTextures is sure to run.
  d->assignedDetail = -1;
}

}  // namespace

// Interleaves the bits of x and z to match the child numbering: cell (3, 1) gives 1365 + 5 + 2 * 1
// = 1372.
int LeafNodeOf(int x, int z) { return kFirstLeafNode + kSpread.v[x] + 2 * kSpread.v[z]; }

int SyncLandscapeData() {
  if (gDataGeneration == gTileSetGeneration) return 0;
  gDataGeneration = gTileSetGeneration;
  gMapData.clear();
  ResetTileTextureCache();
  return 1;
}

LandscapeMapData* MapDataOf(const LandscapeMap* map) {
  if (!map) return nullptr;
  // Done before the search, so a new map at a freed map's address cannot match the old record.
  SyncLandscapeData();
  for (auto& d : gMapData)
    if (d->map == map) return d.get();
  gMapData.push_back(std::make_unique<LandscapeMapData>());
  LandscapeMapData* d = gMapData.back().get();
  InitData(d, map);
  AssignMapTextures(d);
  return d;
}

void UpdateNodeBounds(LandscapeMapData* d, int n, int x0, int z0, int s) {
  LandscapeNode& node = d->nodes[n];
  if (!(node.flags & 1)) return;
  node.flags &= ~1u;
  int h = s / 2;
  // At s = 2 the children are leaves, whose bounds are read as they stand and not recomputed.
  if (h > 1) {
    UpdateNodeBounds(d, 4 * n + 1, x0, z0, h);
    UpdateNodeBounds(d, 4 * n + 2, x0 + h, z0, h);
    UpdateNodeBounds(d, 4 * n + 3, x0, z0 + h, h);
    UpdateNodeBounds(d, 4 * n + 4, x0 + h, z0 + h, h);
  }
  float lo = d->nodes[4 * n + 1].minHeight, hi = d->nodes[4 * n + 1].maxHeight;
  for (int c = 2; c <= 4; ++c) {
    lo = std::min(lo, d->nodes[4 * n + c].minHeight);
    hi = std::max(hi, d->nodes[4 * n + c].maxHeight);
  }
  node.minHeight = lo;
  node.maxHeight = hi;
}

// Marks the ancestors too, since UpdateNodeBounds stops at the first clean node: 1372, 342, 85,
// 21, 5, 1, 0.
void MarkNodeDirty(LandscapeMapData* d, int n) {
  for (;;) {
    d->nodes[n].flags |= 1;
    if (n == 0) return;
    n = (n - 1) / 4;
  }
}
