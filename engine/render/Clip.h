#pragma once
#include <cstdint>

// The single exit of 3D drawing: a convex polygon held as a ring of
// ClipVertex records is clipped against the near and far planes in camera
// space, projected, clipped against the clip rectangle and appended as one
// triangle fan to its texture's batch. Render thread only.

struct TextureRecord;

struct ClipVertex {
  double x, y, z;     // model or world position (not used by the clipper)
  double cx, cy, cz;  // camera space with the projection folded in:
                      // screen = (cx / cz, cy / cz), cz the depth in metres
  double u, v;
  double sx, sy;      // screen position, pixels
  double light;       // 0..1 brightness or alpha of strips and the dome
  ClipVertex* next;
  ClipVertex* prev;
  uint32_t drawStamp;
  uint32_t projected;  // 1 once sx, sy hold cx / cz, cy / cz
};

// Links v[0..n-1] into one ring in array order.
void LinkClipRing(ClipVertex* v, int n);

// Every cut takes two records; six planes never need more.
constexpr int kClipPoolSize = 12;

// Polygons emitted since the frame began.
extern uint32_t gFramePolygonCount;

// Near and far clip, projection, screen clip. The clipped ring (which may
// use pool records, valid until the next clip call) or null when nothing is
// visible.
ClipVertex* ClipPolygonDepth(ClipVertex* ring);
// The same with the light value interpolated; with depthClip 0 the ring is
// already on the screen and only the screen clip runs.
ClipVertex* ClipAlphaPolygon(ClipVertex* ring, int depthClip);
// A ring in screen coordinates at one depth: rejected outside near..far,
// else clipped with u, v interpolated linearly on the screen. New vertices'
// depth is left to the caller.
ClipVertex* ClipScreenPolygon(ClipVertex* ring, double depth);

// Pool records the last clip call took (tests).
int ClipPoolUsed();

// Appends the ring as one fan to the texture's batch (null: untextured),
// with depth, 1/z and fog worked out per vertex. Rings of fewer than three
// vertices are dropped.
void EmitPolygon(TextureRecord* texture, ClipVertex* ring, uint32_t colour);
// As EmitPolygon, each vertex coloured by the vertex alpha and its light
// value, and fog by the specular rule in every pass.
void EmitPolygonAlpha(TextureRecord* texture, ClipVertex* ring);
