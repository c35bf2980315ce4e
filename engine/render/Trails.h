#pragma once
#include <cstdint>

#include "engine/math/MathLib.h"

// Strips: chains of world points drawn as screen-facing bands with a width
// per point and mitred joints (wires, lines, the hoist cable). Points are
// added one by one to a fixed buffer, then DrawStrip cuts the chain where it
// crosses the near plane, draws every visible run and empties the buffer.
// Render thread only.

struct TextureRecord;

struct StripPoint {
  double x, y, z;  // camera space when added; x, y become pixels when drawn
  // Screen corners of the segment to the next point: start left, start
  // right, end right, end left (x, y and an unused third value).
  double corners[4][3];
  StripPoint* prev;
  StripPoint* next;
  uint32_t flags;  // 1 mirror u, 2 mirror v, 4 swap u and v
  double level;
  double width;  // metres when added; half width in pixels once projected
  double u;
};

constexpr int kStripBufferSize = 256;
// Cutting at the near plane takes up to two more entries.
constexpr int kMaxStripPoints = kStripBufferSize - 2;

// Appends a point with u = its index in the buffer. 0 (nothing stored) when
// the strip already holds kMaxStripPoints.
int AddStripPoint(const Vec3* point, double width, uint32_t flags, double level);
int AddStripPointValue(const Vec3* point, double width, uint32_t flags, double level, double u);
// Points in the buffer (tests).
int StripPointCount();

void DrawStrip(TextureRecord* texture);
// One run lying wholly at or beyond the near plane.
void DrawStripRun(StripPoint* first, TextureRecord* texture);
