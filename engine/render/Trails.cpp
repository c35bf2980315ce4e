/*
 * Builds a textured ribbon from a chain of points and draws it as screen polygons. Points are
 * added one by one and stored in camera space; DrawStrip then cuts the chain at the near plane
 * into runs, and DrawStripRun projects each run, joins its segments with mitres and emits them.
 * All of this shares one static buffer that DrawStrip empties at the end, so a strip must be drawn
 * before the next is begun. The points are changed in place, so a run can be drawn only once.
 */
#include "engine/render/Trails.h"

#include <cmath>

#include "engine/render/Clip.h"
#include "engine/render/View.h"

namespace {

StripPoint gStrip[kStripBufferSize];
int gStripCount = 0;

enum Corner { kStartLeft = 0, kStartRight = 1, kEndRight = 2, kEndLeft = 3 };

// Closer than this on the screen, two points give no direction.
constexpr double kMinSegmentPixels = 1e-9;

StripPoint* AppendPoint() {
  if (gStripCount >= kStripBufferSize) return nullptr;
  // The slot is cleared because it may still hold links from an earlier strip or crossing.
  StripPoint* p = &gStrip[gStripCount++];
  *p = StripPoint{};
  return p;
}

// The point where P -> N crosses the near plane, interpolated by depth.
StripPoint* Crossing(const StripPoint* p, const StripPoint* n) {
  StripPoint* c = AppendPoint();
  if (!c) return nullptr;
  const double near = gNearDistance;
  // Each end is weighted by the other end's distance from the plane. With near 1, P at depth 3 and
  // N at 0, the weights are 1/3 and 2/3. When P is the one behind, all three values are negative
  // and the signs cancel. The callers pass points on opposite sides, so span is not 0.
  const double wp = near - n->z, wn = p->z - near, span = p->z - n->z;
  auto mix = [&](double a, double b) { return (a * wp + b * wn) / span; };
  c->x = mix(p->x, n->x);
  c->y = mix(p->y, n->y);
  c->z = near;
  c->width = mix(p->width, n->width);
  c->level = mix(p->level, n->level);
  c->u = mix(p->u, n->u);
  // A segment takes its flags from its start point.
  c->flags = p->flags;
  return c;
}

StripPoint* RunStart(StripPoint* p) {
  while (p->prev) p = p->prev;
  return p;
}

void SetCorner(double* corner, double x, double y) {
  corner[0] = x;
  corner[1] = y;
  corner[2] = 0;
}

ClipVertex Vertex(const double* corner, double depth, double level, double u, double v,
                  bool swap) {
  ClipVertex c{};
  c.sx = corner[0];
  c.sy = corner[1];
  c.cz = depth;
  c.cx = c.sx * depth;
  c.cy = c.sy * depth;
  c.u = swap ? v : u;
  c.v = swap ? u : v;
  c.light = level;
  c.projected = 1;
  return c;
}

void EmitRing(TextureRecord* texture, ClipVertex* v, int n) {
  LinkClipRing(v, n);
  if (ClipVertex* ring = ClipAlphaPolygon(v, 0)) EmitPolygonAlpha(texture, ring);
}

void DrawSegment(const StripPoint* p, const StripPoint* n, TextureRecord* texture) {
  // Removes whole texture repeats from both ends, so their difference is kept: 7.25 and 8.25
  // become 0.25 and 1.25.
  const double k = std::trunc(p->u);
  double uP = p->u - k, uN = n->u - k;
  if (p->flags & 1) uP = 1.0 - uP, uN = 1.0 - uN;
  double vLeft = 0, vRight = 1;
  if (p->flags & 2) vLeft = 1, vRight = 0;
  const bool swap = p->flags & 4;
  ClipVertex sl = Vertex(p->corners[kStartLeft], p->z, p->level, uP, vLeft, swap);
  ClipVertex sr = Vertex(p->corners[kStartRight], p->z, p->level, uP, vRight, swap);
  ClipVertex er = Vertex(p->corners[kEndRight], n->z, n->level, uN, vRight, swap);
  ClipVertex el = Vertex(p->corners[kEndLeft], n->z, n->level, uN, vLeft, swap);

  const double hP = p->width, hN = n->width;
  auto middle = [](const ClipVertex& a, const ClipVertex& b, double depth, double level) {
    ClipVertex c = a;
    c.sx = (a.sx + b.sx) / 2;
    c.sy = (a.sy + b.sy) / 2;
    c.u = (a.u + b.u) / 2;
    c.v = (a.v + b.v) / 2;
    c.cz = depth;
    c.cx = c.sx * depth;
    c.cy = c.sy * depth;
    c.light = level;
    return c;
  };
  // The two cases are not symmetric: half widths 10 and 4 take this fan, 10 and 5 take the plain
  // quad, and an end wider by any amount takes the second fan.
  if (hP > 2 * hN) {
    // The start is more than twice as wide: a fan around its middle.
    const ClipVertex c = middle(sl, sr, p->z, p->level);
    ClipVertex t1[3] = {c, sr, er}, t2[3] = {c, er, el}, t3[3] = {c, el, sl};
    EmitRing(texture, t1, 3);
    EmitRing(texture, t2, 3);
    EmitRing(texture, t3, 3);
  } else if (hN > hP) {
    // The end is wider: a fan around the middle of the end edge.
    const ClipVertex c = middle(er, el, n->z, n->level);
    ClipVertex t1[3] = {c, sl, sr}, t2[3] = {c, sr, er}, t3[3] = {c, el, sl};
    EmitRing(texture, t1, 3);
    EmitRing(texture, t2, 3);
    EmitRing(texture, t3, 3);
  } else {
    ClipVertex q[4] = {sl, sr, er, el};
    EmitRing(texture, q, 4);
  }
}

}  // namespace

int AddStripPointValue(const Vec3* point, double width, uint32_t flags, double level, double u) {
  if (gStripCount >= kMaxStripPoints) return 0;
  // Used without a null test, which relies on kMaxStripPoints being no larger than
  // kStripBufferSize.
  StripPoint* p = AppendPoint();
  Vec3 cam;
  TransformPoint(&gProjMatrix, point, &cam);
  p->x = cam.x;
  p->y = cam.y;
  p->z = cam.z;
  p->width = width;
  p->flags = flags;
  p->level = level;
  p->u = u;
  if (gStripCount > 1) {
    StripPoint* prev = &gStrip[gStripCount - 2];
    prev->next = p;
    p->prev = prev;
  }
  return 1;
}

int AddStripPoint(const Vec3* point, double width, uint32_t flags, double level) {
  // The index of the point serves as u, so the texture repeats once per segment.
  return AddStripPointValue(point, width, flags, level, double(gStripCount));
}

int StripPointCount() { return gStripCount; }

void DrawStrip(TextureRecord* texture) {
  if (gStripCount == 0) return;
  // Crossing points are appended after the added ones, and this count marks where they begin.
  const int added = gStripCount;
  const double near = gNearDistance;
  StripPoint* p = &gStrip[0];
  while (p->next) {
    StripPoint* n = p->next;
    // The chain leaves the visible side: the run ends at the crossing and is drawn at once.
    // Clearing n->prev stops a later RunStart from walking back into it. A point exactly at near
    // counts as visible; its crossing falls on top of it and is dropped as a duplicate.
    if (p->z >= near && n->z < near) {
      if (StripPoint* c = Crossing(p, n)) {
        p->next = c;
        c->prev = p;
        n->prev = nullptr;
        DrawStripRun(RunStart(c), texture);
      }
      gStripCount = added;  // the crossing points are reused
    } else if (p->z < near && n->z >= near) {
      // The chain comes back into view. The new point has no prev, so RunStart stops there and the
      // points behind the plane stay out of the run.
      if (StripPoint* c = Crossing(p, n)) {
        c->next = n;
        n->prev = c;
      }
    }
    p = n;
  }
  // Draws the run still open at the end of the chain; a lone point has no prev and draws nothing.
  if (p->z >= near && p->prev) DrawStripRun(RunStart(p), texture);
  gStripCount = 0;
}

void DrawStripRun(StripPoint* first, TextureRecord* texture) {
  const double halfScale = gProjScale / 2.0;
  // Every point of a run lies at near or beyond, so the division is by a positive depth. The width
  // becomes half the width in pixels: 0.5 m at scale 800 and depth 10 gives 20.
  for (StripPoint* p = first; p; p = p->next) {
    p->x /= p->z;
    p->y /= p->z;
    p->width = p->width * halfScale / p->z;
  }
  // A point on top of its predecessor gives no direction: drop it.
  for (StripPoint* p = first; p && p->next;) {
    StripPoint* n = p->next;
    if (std::hypot(n->x - p->x, n->y - p->y) > kMinSegmentPixels) {
      p = n;
      continue;
    }
    // p stays where it is, so the next point is compared with the last one kept.
    p->next = n->next;
    if (n->next) n->next->prev = p;
  }
  for (StripPoint* p = first; p && p->next; p = p->next) {
    const StripPoint* n = p->next;
    // Above 0, because closer points were dropped above.
    const double len = std::hypot(n->x - p->x, n->y - p->y);
    const double dx = (n->x - p->x) / len, dy = (n->y - p->y) / len;
    const double ox = dy, oy = -dx;  // to the left
    SetCorner(p->corners[kStartLeft], p->x + ox * p->width, p->y + oy * p->width);
    SetCorner(p->corners[kStartRight], p->x - ox * p->width, p->y - oy * p->width);
    SetCorner(p->corners[kEndRight], n->x - ox * n->width, n->y - oy * n->width);
    SetCorner(p->corners[kEndLeft], n->x + ox * n->width, n->y + oy * n->width);
  }
  for (StripPoint* p = first; p && p->next && p->next->next; p = p->next) {
    StripPoint* n = p->next;
    // Takes the right-hand offsets of the incoming and outgoing segments at their shared point.
    // All plain corners must be set before this loop, as it reads those of the following segment
    // too.
    const double ax = p->corners[kEndRight][0] - n->x, ay = p->corners[kEndRight][1] - n->y;
    const double bx = n->corners[kStartRight][0] - n->x, by = n->corners[kStartRight][1] - n->y;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (!(la > 0) || !(lb > 0)) continue;  // a side of width 0 has no mitre
    double c = (ax * bx + ay * by) / (la * lb);
    // Limits the mitre at sharp turns, where 1 + c would near 0. At a right angle c is 0 and the
    // corner lies 1.41 half widths out; at the limit the divisor is 0.2 and it lies about 3.16
    // out, the farthest it gets.
    if (c < -0.8) c = -0.8;
    const double mx = (ax + bx) / (1.0 + c), my = (ay + by) / (1.0 + c);
    // Both segments get identical corners, so the joint has neither gap nor overlap.
    SetCorner(p->corners[kEndRight], n->x + mx, n->y + my);
    SetCorner(n->corners[kStartRight], n->x + mx, n->y + my);
    SetCorner(p->corners[kEndLeft], n->x - mx, n->y - my);
    SetCorner(n->corners[kStartLeft], n->x - mx, n->y - my);
  }
  // Waits until all mitres are done, since each joint moves corners of two segments.
  for (StripPoint* p = first; p && p->next; p = p->next) DrawSegment(p, p->next, texture);
}
