#pragma once
#include <cstdint>

// The landscape drawn as a continuous level-of-detail terrain: each tile an
// implicit quadtree over its cells, split near the camera, with vertices
// that appear on a split blended from the coarse surface to their true
// height, culled against the view and emitted into the texture batches.
// Render thread only; drawn inside render pass 0, after the view of the
// viewport has been set (SetRenderCamera).

struct LandscapeStats {
  int32_t triangles = 0;  // handed to the clipper
  int32_t vertices = 0;   // pool vertices fetched, over all tiles
  int32_t nodesVisited = 0;
  int32_t tilesCulled = 0;  // rejected at the root
  int32_t maxTileVertices = 0;
};
extern LandscapeStats gLandscapeStats;  // of the last DrawLandscape

// One vertex per post of a tile, so the pool can never run out.
constexpr int kLandscapeVertexPool = 65 * 65;

// Draws every placed tile; the number of triangles handed to the clipper.
int32_t DrawLandscape(double camX, double camY, double camZ, double yaw, double pitch,
                      double roll);
// Factor clamped to 0..1; level-of-detail factor 4^(factor + 1).
void SetTerrainFactor(double factor);
double LandscapeDetailFactor();
// The vertex-cache stamp back to 0 (the tile set changed).
void ResetLandscapeVertexStamp();
