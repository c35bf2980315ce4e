/*
 * Draws the placed landscape tiles, each as a quadtree walked from its root and split further
 * where it is near. DrawLandscape sets the render state and hands the tiles to DrawTile, which
 * builds the tile's matrix and planes, empties the vertex pool and fetches the four corners.
 * DrawLandscapeNode then culls the node, splits it, or passes it to DrawLandscapeCell, which
 * textures two triangles and emits them. They share gLod and the vertex pool, so tiles must be
 * drawn one after another.
 */
#include "world/landscape/LandscapeLod.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Clip.h"
#include "engine/render/Renderer.h"
#include "engine/render/View.h"
#include "engine/texture/Texture.h"
#include "world/landscape/LandscapeNodes.h"
#include "world/landscape/LandscapeTextures.h"
#include "world/terrain/Landscape.h"

LandscapeStats gLandscapeStats;

namespace {

// A plane in tile space: a point is outside when n . p + d >= 0.
struct Plane {
  double nx, nz, nh, d;
};
constexpr int kPlaneCount = 6;

struct LodState {
  double factor = 8.0;
  Transform view = kIdentityTransform;  // tile space to camera space (metres), projection in
  Plane planes[kPlaneCount];
  Plane eye;  // depth along the view in post units
  // Bit i set means planes[i] may still cut the current node and has to be tested.
  uint32_t planeMask = 0;
  int camCellX = 0, camCellZ = 0;
  float nudgeX = 0, nudgeY = 0;
  int32_t stamp = 0;
  int poolUsed = 0;
  const LandscapeMapData* data = nullptr;
  int32_t triangles = 0;
};
LodState gLod;

ClipVertex gPool[kLandscapeVertexPool];
ClipVertex gSentinel = [] {
  ClipVertex v{};
  v.drawStamp = uint32_t(-1);
  return v;
}();
ClipVertex* gBuckets[128 * 128];
bool gBucketsReady = false;

// Points the buckets at a sentinel and marks the pool with stamp 0xFFFFFFFF, so Cached can read a
// bucket without a null test and finds no match until NewVertex fills it.
void PrepareBuckets() {
  if (gBucketsReady) return;
  for (ClipVertex*& b : gBuckets) b = &gSentinel;
  for (ClipVertex& v : gPool) v.drawStamp = uint32_t(-1);
  gBucketsReady = true;
}

// Posts of a tile run from 0 to 64 on both axes, so the low 7 bits give each post its own bucket
// and two posts of one tile cannot displace each other.
ClipVertex*& BucketOf(int x, int z) { return gBuckets[(x & 127) + 128 * (z & 127)]; }

bool Cached(ClipVertex* v, int x, int z) {
  return v->drawStamp == uint32_t(gLod.stamp) && int(v->x) == x && int(v->z) == z;
}

// Takes the next pool record without a bounds check: DrawTile fetches its four corners from an
// empty pool, and DrawLandscapeNode asks SplitFits before fetching more.
ClipVertex* NewVertex(int x, int z, double h) {
  ClipVertex* v = &gPool[gLod.poolUsed++];
  v->drawStamp = uint32_t(gLod.stamp);
  v->x = x;
  v->z = z;
  v->y = h;
  BucketOf(x, z) = v;
  const Transform& m = gLod.view;
  v->cx = m.m[0][0] * x + m.m[0][1] * h + m.m[0][2] * z + m.m[0][3];
  v->cy = m.m[1][0] * x + m.m[1][1] * h + m.m[1][2] * z + m.m[1][3];
  v->cz = m.m[2][0] * x + m.m[2][1] * h + m.m[2][2] * z + m.m[2][3];
  v->projected = 0;
  return v;
}

// Heights are stored with x as the major index, unlike the cell tables, which are indexed 64 z +
// x.
double PostHeight(int x, int z) { return gLod.data->map->post[kTilePosts * x + z]; }

ClipVertex* FetchLandscapeVertex(int x, int z, double h) {
  ClipVertex* v = BucketOf(x, z);
  if (Cached(v, x, z)) return v;
  return NewVertex(x, z, h);
}

// Blends a split vertex between its true height h and the midpoint of a and b, the surface drawn
// before the split. With range 64, a depth of 32 or less gives h, 64 or more the midpoint, and 48
// gives t = 2 * 48 / 64 - 1 = 0.5, halfway. If the post is already cached, the first caller's
// height stands, so nodes sharing an edge agree on it.
ClipVertex* FetchMorphedVertex(int x, int z, double h, const ClipVertex* a, const ClipVertex* b,
                               double range) {
  ClipVertex* v = BucketOf(x, z);
  if (Cached(v, x, z)) return v;
  const double d = (a->cz + b->cz) * (0.5 / kPostSpacing);
  const double coarse = 0.5 * (a->y + b->y);
  bool band = false;
  if (d >= range) {
    h = coarse;
  } else if (d > 0.5 * range) {
    double t = 2.0 * d / range - 1.0;
    h = (1.0 - t) * h + t * coarse;
    band = true;
  }
  v = NewVertex(x, z, h);
  // The shift is multiplied by depth because projection divides by it, which leaves the same
  // offset on screen at any distance.
  if (band) {
    // Half a pixel towards world down, so the blend does not shimmer.
    v->cx += v->cz * gLod.nudgeX;
    v->cy += v->cz * gLod.nudgeY;
  }
  return v;
}

// Whether the pool holds the vertices a split at (x0, z0) of half size h
// would add. With one record per post it always does; never overrun it.
bool SplitFits(int x0, int z0, int h) {
  const int at[5][2] = {{h, 0}, {2 * h, h}, {h, 2 * h}, {0, h}, {h, h}};
  int fresh = 0;
  for (const auto& p : at) fresh += !Cached(BucketOf(x0 + p[0], z0 + p[1]), x0 + p[0], z0 + p[1]);
  return gLod.poolUsed + fresh <= kLandscapeVertexPool;
}

double PlaneValue(const Plane& p, double x, double z, double h) {
  return p.nx * x + p.nz * z + p.nh * h + p.d;
}

// Linear functions of tile space from the rows of the view matrix.
Plane RowPlane(double a, int ra, double b, int rb, double c) {
  const Transform& m = gLod.view;
  auto coef = [&](int col) { return a * m.m[ra][col] + (rb >= 0 ? b * m.m[rb][col] : 0.0); };
  Plane p;
  p.nx = coef(0);
  // The matrix takes tile space in the order x, h, z, so column 1 belongs to nh and column 2 to
  // nz.
  p.nh = coef(1);
  p.nz = coef(2);
  p.d = coef(3) + c;
  return p;
}

void BuildPlanes() {
  // Depth z, screen x = X / z, screen y = Y / z; each plane is a linear
  // function that is >= 0 outside the view.
  gLod.planes[0] = RowPlane(-1.0, 2, 0.0, -1, gNearDistance);  // near
  gLod.planes[1] = RowPlane(1.0, 2, 0.0, -1, -gFarDistance);   // far
  // The side planes are the screen limits multiplied through by depth, which keeps them linear:
  // with a right edge of 640, a point at X = 1400, z = 2 gives 1400 - 1280 = 120, so it is outside
  // (1400 / 2 = 700).
  gLod.planes[2] = RowPlane(gClipRect.left, 2, -1.0, 0, 0.0);
  gLod.planes[3] = RowPlane(1.0, 0, -gClipRect.right, 2, 0.0);
  gLod.planes[4] = RowPlane(gClipRect.top, 2, -1.0, 1, 0.0);
  gLod.planes[5] = RowPlane(1.0, 1, -gClipRect.bottom, 2, 0.0);
  // Depth is divided by the post spacing so that it compares directly with the split range, which
  // is counted in posts.
  Plane e = RowPlane(1.0 / kPostSpacing, 2, 0.0, -1, 0.0);
  gLod.eye = e;
}

// The extreme corner of a box for a plane: lowest value when low is true.
double BoxValue(const Plane& p, double x0, double z0, double s, double lo, double hi, bool low) {
  // A linear function has its extremes at corners, so each axis is chosen by the sign of its
  // coefficient: for the lowest value, a negative nx takes x0 + s and any other takes x0.
  bool nx = low ? p.nx < 0 : p.nx >= 0;
  bool nz = low ? p.nz < 0 : p.nz >= 0;
  bool nh = low ? p.nh < 0 : p.nh >= 0;
  return PlaneValue(p, nx ? x0 + s : x0, nz ? z0 + s : z0, nh ? hi : lo);
}

void Emit(TextureRecord* texture, ClipVertex* ring, uint32_t colour) {
  if (ClipVertex* clipped = ClipPolygonDepth(ring)) EmitPolygon(texture, clipped, colour);
}

// Links three vertices into the closed ring that the clipper takes. Corners are shared between
// triangles and the links are overwritten, so a ring must be emitted before its vertices are
// linked again.
void Triangle(ClipVertex* a, ClipVertex* b, ClipVertex* c) {
  a->next = b, b->next = c, c->next = a;
  a->prev = c, b->prev = a, c->prev = b;
}

// The detail texture's unit square on the corners, turned and mirrored.
void DetailCorners(ClipVertex* const corner[4], uint8_t flags, ClipVertex out[4]) {
  const double a = (flags & 4) ? 1.0 : 0.0, b = 1.0 - a;
  const double uv[4][4][2] = {
      {{a, 0}, {b, 0}, {b, 1}, {a, 1}},
      {{a, 1}, {a, 0}, {b, 0}, {b, 1}},
      {{b, 1}, {a, 1}, {a, 0}, {b, 0}},
      {{b, 0}, {b, 1}, {a, 1}, {a, 0}},
  };
  // Works on copies, because the corners carry the base image's u and v. Flags 0 gives the corners
  // (0,0), (1,0), (1,1), (0,1); adding 4 swaps a and b and mirrors u to (1,0), (0,0), (0,1),
  // (1,1); the low two bits choose the quarter turn.
  for (int i = 0; i < 4; ++i) {
    out[i] = *corner[i];
    out[i].u = uv[flags & 3][i][0];
    out[i].v = uv[flags & 3][i][1];
  }
}

void DrawLandscapeCell(int n, int x0, int z0, int s, ClipVertex* c0, ClipVertex* c1,
                       ClipVertex* c2, ClipVertex* c3) {
  LandscapeTextureState& t = gLandscapeTextures;
  const LandscapeNode& node = gLod.data->nodes[n];
  if (int32_t(node.image) != t.lastImage) {
    t.lastTexture = GetTileTexture(int32_t(node.image));
    t.lastImage = int32_t(node.image);
  }
  const double k = node.uvScale;
  // The image index is taken from the node's own origin, not per corner, so the far edge reads 1
  // instead of wrapping to 0. With k = 4/64, x0 = 24 and s = 8, iu = floor(1.5) = 1 and u runs
  // from 0.5 to 1.0.
  const double iu = std::floor(x0 * k), iv = std::floor(z0 * k);
  ClipVertex* corner[4] = {c0, c1, c2, c3};
  for (ClipVertex* c : corner) {
    c->u = c->x * k - iu;
    c->v = c->z * k - iv;
  }
  TextureRecord* detail = nullptr;
  uint8_t flags = 0;
  if (s == 1) {
    const int cell = kTileCells * z0 + x0;
    detail = gLod.data->cellDetail[cell];
    flags = gLod.data->cellFlags[cell];
  }
  const uint32_t base = 0xFF000000u | t.baseColour;
  ClipVertex copy[4];
  if (detail) DetailCorners(corner, flags, copy);
  // Counted before clipping; the overlay triangles are not included.
  gLod.triangles += 2;
  if (detail && (flags & 8)) {
    const uint32_t only = 0xFF000000u | t.detailOnlyColour;
    Triangle(&copy[0], &copy[1], &copy[2]);
    Emit(detail, &copy[0], only);
    // Both triangles use copies 0 and 2, so they are made afresh after the first has been through
    // the clipper.
    DetailCorners(corner, flags, copy);
    Triangle(&copy[0], &copy[2], &copy[3]);
    Emit(detail, &copy[0], only);
    return;
  }
  const uint32_t overlay = 0xFF000000u | t.overlayColour;
  const int tri[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (const auto& i : tri) {
    Triangle(corner[i[0]], corner[i[1]], corner[i[2]]);
    // A base triangle that is clipped away takes its overlay with it.
    ClipVertex* ring = ClipPolygonDepth(corner[i[0]]);
    if (!ring) continue;
    EmitPolygon(t.lastTexture, ring, base);
    if (detail) {
      // Fresh copies: the base clip may have projected the corners since.
      DetailCorners(corner, flags, copy);
      Triangle(&copy[i[0]], &copy[i[1]], &copy[i[2]]);
      Emit(detail, &copy[i[0]], overlay);
    }
  }
}

// Corners run c0 (x0, z0), c1 (x0 + s, z0), c2 (x0 + s, z0 + s), c3 (x0, z0 + s). The plane mask
// is narrowed for the subtree and must be restored on each way out, or the siblings would skip
// planes that still cut them.
void DrawLandscapeNode(int n, int x0, int z0, int s, ClipVertex* c0, ClipVertex* c1,
                       ClipVertex* c2, ClipVertex* c3) {
  ++gLandscapeStats.nodesVisited;
  const uint32_t savedMask = gLod.planeMask;
  const LandscapeNode& node = gLod.data->nodes[n];
  double lo = node.minHeight, hi = node.maxHeight;
  // The stored bounds cover the true posts, but a blended corner may lie above or below them, so
  // the box is widened to hold the corners as drawn.
  for (const ClipVertex* c : {c0, c1, c2, c3}) {
    lo = std::min(lo, c->y);
    hi = std::max(hi, c->y);
  }
  for (int i = 0; i < kPlaneCount; ++i) {
    if (!(gLod.planeMask & (1u << i))) continue;
    const Plane& p = gLod.planes[i];
    if (BoxValue(p, x0, z0, s, lo, hi, true) >= 0.0) {
      if (n == 0) ++gLandscapeStats.tilesCulled;
      gLod.planeMask = savedMask;
      return;
    }
    // Even the outermost corner is inside this plane, so no descendant needs to test it.
    if (BoxValue(p, x0, z0, s, lo, hi, false) < 0.0) gLod.planeMask &= ~(1u << i);
  }
  const double dist = BoxValue(gLod.eye, x0, z0, s, lo, hi, true);
  // With factor 8 and weight 1, a node of 64 cells splits when its nearest depth is under 512
  // posts and one of 2 cells under 16. The same range drives the blending, so vertices that appear
  // just as a node splits still lie on the coarse surface.
  const double range = node.lodWeight * s * gLod.factor;
  const int h = s / 2;
  if (dist < range && s != 1 && SplitFits(x0, z0, h)) {
    ClipVertex* m01 = FetchMorphedVertex(x0 + h, z0, PostHeight(x0 + h, z0), c0, c1, range);
    ClipVertex* m12 =
        FetchMorphedVertex(x0 + s, z0 + h, PostHeight(x0 + s, z0 + h), c1, c2, range);
    ClipVertex* m23 =
        FetchMorphedVertex(x0 + h, z0 + s, PostHeight(x0 + h, z0 + s), c2, c3, range);
    ClipVertex* m30 = FetchMorphedVertex(x0, z0 + h, PostHeight(x0, z0 + h), c3, c0, range);
    ClipVertex* mid =
        FetchMorphedVertex(x0 + h, z0 + h, PostHeight(x0 + h, z0 + h), c0, c2, range);
    auto child = [&](int c) {
      switch (c) {
        case 1: DrawLandscapeNode(4 * n + 1, x0, z0, h, c0, m01, mid, m30); break;
        case 2: DrawLandscapeNode(4 * n + 2, x0 + h, z0, h, m01, c1, m12, mid); break;
        case 3: DrawLandscapeNode(4 * n + 3, x0, z0 + h, h, m30, mid, m23, c3); break;
        default: DrawLandscapeNode(4 * n + 4, x0 + h, z0 + h, h, mid, m12, c2, m23); break;
      }
    };
    static const int kOrder[4][4] = {{4, 3, 2, 1}, {2, 4, 1, 3}, {3, 4, 1, 2}, {1, 2, 3, 4}};
    // The quadrants are drawn far to near. With the camera at cell (10, 50) and the root's h = 32,
    // row = 0 + 1 = 1: child 2 (high x, low z) comes first and child 3, which holds the camera,
    // last.
    const int row = (gLod.camCellX < x0 + h ? 0 : 2) + (gLod.camCellZ < z0 + h ? 0 : 1);
    for (int c : kOrder[row]) child(c);
    gLod.planeMask = savedMask;
    return;
  }
  DrawLandscapeCell(n, x0, z0, s, c0, c1, c2, c3);
  gLod.planeMask = savedMask;
}

void DrawTile(const LandscapeTile& tile, double camX, double camY, double camZ) {
  LandscapeMapData* data = MapDataOf(tile.map);
  if (!data) return;
  AssignMapTextures(data);
  gLod.data = data;
  // Tile space (x, z, h) in post units to world metres; world y points down.
  Transform toWorld = {{{kPostSpacing, 0, 0, kPostSpacing * tile.x},
                        {0, -kPostSpacing, 0, 0},
                        {0, 0, kPostSpacing, kPostSpacing * tile.z}}};
  ComposeTransform(&gProjMatrix, &toWorld, &gLod.view);
  BuildPlanes();
  // May be negative or beyond 63 when the camera is off this tile; the comparison with the node
  // centres still gives the right order.
  gLod.camCellX = int(std::floor(camX / kPostSpacing)) - tile.x;
  gLod.camCellZ = int(std::floor(camZ / kPostSpacing)) - tile.z;
  (void)camY;
  // Must come before the walk, which culls by these bounds; it costs one flag test when nothing is
  // dirty.
  UpdateNodeBounds(data, 0, 0, 0, kTileCells);
  gLod.poolUsed = 0;
  gLod.planeMask = (1u << kPlaneCount) - 1;
  // Goes together with emptying the pool: the new stamp makes the last tile's bucket entries stale
  // without clearing 16384 of them.
  ++gLod.stamp;
  const LandscapeMap* m = tile.map;
  ClipVertex* c0 = FetchLandscapeVertex(0, 0, m->post[0]);
  ClipVertex* c1 = FetchLandscapeVertex(64, 0, m->post[kTilePosts * 64]);
  ClipVertex* c2 = FetchLandscapeVertex(64, 64, m->post[kTilePosts * 64 + 64]);
  ClipVertex* c3 = FetchLandscapeVertex(0, 64, m->post[64]);
  DrawLandscapeNode(0, 0, 0, kTileCells, c0, c1, c2, c3);
  gLandscapeStats.vertices += gLod.poolUsed;
  gLandscapeStats.maxTileVertices = std::max(gLandscapeStats.maxTileVertices, gLod.poolUsed);
}

}  // namespace

// Gives 4 at factor 0, 8 at 0.5 and 16 at 1; split distances grow in proportion.
void SetTerrainFactor(double factor) {
  factor = factor < 0.0 ? 0.0 : factor > 1.0 ? 1.0 : factor;
  gLod.factor = std::pow(4.0, factor + 1.0);
}

double LandscapeDetailFactor() { return gLod.factor; }

void ResetLandscapeVertexStamp() {
  gLod.stamp = 0;
  gBucketsReady = false;
}

int32_t DrawLandscape(double camX, double camY, double camZ, double yaw, double pitch,
                      double roll) {
  (void)yaw;
  PrepareBuckets();
  SyncLandscapeData();
  gLandscapeStats = LandscapeStats();
  // Yaw turns about the vertical and so does not change where world down points on screen. A level
  // camera gives (0, 0.5), straight down the screen.
  gLod.nudgeX = float(0.5 * std::cos(pitch) * std::sin(roll));
  gLod.nudgeY = float(0.5 * std::cos(pitch) * std::cos(roll));
  // Polygons already batched have to be drawn under the old state, before the colour key and
  // addressing change; the flush after the loop does the same for the landscape's own.
  FlushAllTextures();
  const uint32_t key = gColourKeyEnable;
  SetColorKeyEnable(0);
  // Tile images are mapped up to exactly 0 and 1, where wrapping would let filtering pick up the
  // opposite edge.
  SetTextureAddressMode(TextureAddress::Clamp);
  gLod.triangles = 0;
  for (const LandscapeTile* tile = gLandscapeTiles; tile; tile = tile->next)
    DrawTile(*tile, camX, camY, camZ);
  FlushAllTextures();
  SetTextureAddressMode(TextureAddress::Wrap);
  SetColorKeyEnable(key);
  ++gLandscapeTextures.frame;
  gLandscapeStats.triangles = gLod.triangles;
  return gLod.triangles;
}
