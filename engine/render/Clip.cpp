/*
 * Turns a convex ring of vertices into a clipped fan in a texture batch. The depth cuts come
 * first, in camera space, then projection, then up to four cuts against the clip rectangle, all
 * made by Cut, which relinks the ring in place. New vertices come from one static pool that the
 * clip entry points reset, so a returned ring has to be emitted before the next clip call. Emit
 * then copies the ring into batch vertices and works out fog from each depth.
 */
#include "engine/render/Clip.h"

#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"
#include "engine/render/View.h"
#include "engine/texture/Texture.h"

uint32_t gFramePolygonCount = 0;

namespace {

ClipVertex gPool[kClipPoolSize];
int gPoolUsed = 0;

// A ring longer than this is taken as broken rather than walked for ever.
constexpr int kMaxRing = 4096;

enum class Axis { Depth, ScreenX, ScreenY };
enum class Interp { Camera, Perspective, Linear };

double Value(const ClipVertex* v, Axis a) {
  return a == Axis::Depth ? v->cz : a == Axis::ScreenX ? v->sx : v->sy;
}

bool Outside(double w, double bound, bool isMax) { return isMax ? w > bound : w < bound; }

// The point on the edge from a (inside) to n (outside) where the clipped
// value equals the bound.
void Split(const ClipVertex* a, const ClipVertex* n, Axis axis, double bound, Interp mode,
           ClipVertex* out) {
  double wa = Value(a, axis), wn = Value(n, axis);
  // The divisor is not zero, because a lies on or inside the bound and n strictly outside. With wa
  // = 4, wn = 0 and bound 1, t is 0.25, and 4 x 0.25 + 0 x 0.75 gives back 1.
  double t = (bound - wn) / (wa - wn);  // weight of a
  auto lerp = [t](double va, double vn) { return va * t + vn * (1.0 - t); };
  *out = ClipVertex{};
  out->light = lerp(a->light, n->light);
  if (mode == Interp::Camera) {
    out->cx = lerp(a->cx, n->cx);
    out->cy = lerp(a->cy, n->cy);
    out->cz = bound;
    out->u = lerp(a->u, n->u);
    out->v = lerp(a->v, n->v);
    out->projected = 0;
    return;
  }
  // The cut coordinate takes the bound itself, so rounding cannot leave the new vertex slightly
  // outside.
  out->sx = axis == Axis::ScreenX ? bound : lerp(a->sx, n->sx);
  out->sy = axis == Axis::ScreenY ? bound : lerp(a->sy, n->sy);
  out->projected = 1;
  if (mode == Interp::Perspective) {
    // On the screen 1/z, u/z and v/z vary linearly, not z, u and v. Halfway between depths 1 and
    // 3, 1/z is 2/3 and z is 1.5, not 2.
    double iz = lerp(1.0 / a->cz, 1.0 / n->cz);
    double z = 1.0 / iz;
    out->u = lerp(a->u / a->cz, n->u / n->cz) * z;
    out->v = lerp(a->v / a->cz, n->v / n->cz) * z;
    out->cz = z;
  } else {
    out->u = lerp(a->u, n->u);
    out->v = lerp(a->v, n->v);
    out->cz = lerp(a->cz, n->cz);
  }
  out->cx = out->sx * out->cz;
  out->cy = out->sy * out->cz;
}

// Cuts the ring at one bound. Returns the ring's start (the new vertex when
// it was cut), or null when no vertex lies inside.
ClipVertex* Cut(ClipVertex* start, Axis axis, double bound, bool isMax, Interp mode) {
  // Finds the vertex furthest out and walks both ways from it to the nearest inside vertices p and
  // q. Convexity makes the outside vertices one unbroken run, which two new vertices replace: a
  // triangle with one corner outside becomes a quad, and with two outside it stays a triangle.
  ClipVertex* worst = start;
  double worstW = Value(start, axis);
  int count = 1;
  for (ClipVertex* v = start->next; v != start; v = v->next) {
    if (!v || ++count > kMaxRing) return nullptr;
    double w = Value(v, axis);
    if (isMax ? w > worstW : w < worstW) {
      worst = v;
      worstW = w;
    }
  }
  if (!Outside(worstW, bound, isMax)) return start;

  ClipVertex* p = worst->prev;
  for (int steps = 0; p && p != worst && Outside(Value(p, axis), bound, isMax); p = p->prev)
    if (++steps > count) return nullptr;
  if (!p || p == worst) return nullptr;  // nothing inside: the cut leaves no polygon
  ClipVertex* q = worst->next;
  for (int steps = 0; Outside(Value(q, axis), bound, isMax); q = q->next)
    if (++steps > count) return nullptr;

  if (gPoolUsed + 2 > kClipPoolSize) return nullptr;
  ClipVertex* x = &gPool[gPoolUsed++];
  ClipVertex* y = &gPool[gPoolUsed++];
  // Both splits read the old neighbours, so they come before the relinking. When only one vertex
  // is inside, p and q are the same record and this still holds.
  Split(p, p->next, axis, bound, mode, x);
  Split(q, q->prev, axis, bound, mode, y);
  p->next = x;
  x->prev = p;
  x->next = y;
  y->prev = x;
  y->next = q;
  q->prev = y;
  return x;
}

void Range(ClipVertex* ring, Axis axis, double* lo, double* hi) {
  *lo = *hi = Value(ring, axis);
  int count = 1;
  for (ClipVertex* v = ring->next; v && v != ring && count < kMaxRing; v = v->next, ++count) {
    double w = Value(v, axis);
    if (w < *lo) *lo = w;
    if (w > *hi) *hi = w;
  }
}

ClipVertex* ClipScreen(ClipVertex* ring, Interp mode) {
  double lo, hi;
  const Axis axes[2] = {Axis::ScreenX, Axis::ScreenY};
  const double mins[2] = {gClipRect.left, gClipRect.top};
  const double maxs[2] = {gClipRect.right, gClipRect.bottom};
  for (int i = 0; i < 2 && ring; ++i) {
    Range(ring, axes[i], &lo, &hi);
    // A ring that only touches the edge passes. The second axis is measured on the ring as already
    // cut on the first.
    if (lo > maxs[i] || hi < mins[i]) return nullptr;
    ring = Cut(ring, axes[i], mins[i], false, mode);
    if (ring) ring = Cut(ring, axes[i], maxs[i], true, mode);
  }
  return ring;
}

ClipVertex* ClipDepthAndProject(ClipVertex* ring) {
  double lo, hi;
  Range(ring, Axis::Depth, &lo, &hi);
  if (lo > gFarDistance || hi < gNearDistance) return nullptr;
  // Cutting at the near plane before the division below keeps depths at zero or behind the camera
  // out of it, given a near distance above zero.
  if (lo < gNearDistance) ring = Cut(ring, Axis::Depth, gNearDistance, false, Interp::Camera);
  if (ring && hi > gFarDistance) ring = Cut(ring, Axis::Depth, gFarDistance, true, Interp::Camera);
  if (!ring) return nullptr;
  ClipVertex* v = ring;
  int count = 0;
  do {
    // Mesh vertices shared with an earlier polygon of the same draw already hold their screen
    // position.
    if (!v->projected) {
      v->sx = v->cx / v->cz;
      v->sy = v->cy / v->cz;
      v->projected = 1;
    }
    v = v->next;
  } while (v && v != ring && ++count < kMaxRing);
  return ring;
}

// Returns 0 for a broken or overlong ring, which Emit then drops as having fewer than three
// vertices.
int RingSize(const ClipVertex* ring) {
  int n = 1;
  for (const ClipVertex* v = ring->next; v != ring; v = v->next)
    if (!v || ++n > kMaxRing) return 0;
  return n;
}

// Multiplies each colour channel by keep / 256 and forces alpha to 255: keep 128 turns 200 into
// 100, and keep 255 turns 255 into 254.
uint32_t Scale(uint32_t colour, int keep) {
  uint32_t r = (((colour >> 16) & 255) * uint32_t(keep)) >> 8;
  uint32_t g = (((colour >> 8) & 255) * uint32_t(keep)) >> 8;
  uint32_t b = ((colour & 255) * uint32_t(keep)) >> 8;
  return 0xFF000000u + (r << 16) + (g << 8) + b;
}

// Fog amount 0..255 of a depth inside the fog range.
int FogAmount(double z) { return int(255.0 * (z - gFog.start) * gFog.invRange); }

void Emit(TextureRecord* t, ClipVertex* ring, uint32_t colour, bool alphaRing) {
  if (!ring) return;
  int n = RingSize(ring);
  if (n < 3) return;
  ++gFramePolygonCount;
  const bool darken = gFog.mode && gRenderPass == kPassDarken && !alphaRing;
  ClipVertex* v = ring;
  for (int i = 0; i < n; ++i, v = v->next) {
    RenderVertex* rv = AllocBatchVertex(t);
    if (!rv) {
      DropBatchFan(t);
      return;
    }
    double z = v->cz;
    rv->sx = float(v->sx);
    rv->sy = float(v->sy);
    rv->sz = float(DepthValue(z));
    rv->rhw = float(1.0 / z);
    rv->tu = float(v->u);
    rv->tv = float(v->v);
    uint32_t diffuse = colour;
    if (alphaRing) {
      double l = v->light > 0 ? (v->light < 1 ? v->light : 1.0) : 0.0;
      diffuse = gVertexAlpha + uint32_t(255.0 * l) * 0x010101u;
    }
    // The top byte is the share of the vertex's own colour that survives the fog: 255 before the
    // start, falling through the range, and 0 beyond the end. It stays 0 when fog is off or the
    // darkening pass fades the diffuse colour instead.
    uint32_t specular = 0;
    if (gFog.mode) {
      if (darken) {
        // Darkening fades out with distance instead of fogging.
        if (z > gFog.end) diffuse = 0;
        else if (z >= gFog.start) diffuse = Scale(colour, 255 - FogAmount(z));
      } else if (z < gFog.start) {
        specular = 0xFF000000u;
      } else if (z <= gFog.end) {
        specular = uint32_t(255 - FogAmount(z)) << 24;
      }
    }
    rv->diffuse = diffuse;
    rv->specular = specular;
  }
  CloseBatchFan(t);
}

}  // namespace

void LinkClipRing(ClipVertex* v, int n) {
  for (int i = 0; i < n; ++i) {
    v[i].next = &v[(i + 1) % n];
    // Adding n keeps the index from going negative: for n = 4, v[0] gets v[3] as its predecessor.
    v[i].prev = &v[(i + n - 1) % n];
  }
}

ClipVertex* ClipPolygonDepth(ClipVertex* ring) { return ClipAlphaPolygon(ring, 1); }

// Even with depthClip 0 each vertex needs a non-zero cz, because the screen cuts interpolate by
// 1/cz.
ClipVertex* ClipAlphaPolygon(ClipVertex* ring, int depthClip) {
  gPoolUsed = 0;
  if (!ring) return nullptr;
  if (depthClip) ring = ClipDepthAndProject(ring);
  return ring ? ClipScreen(ring, Interp::Perspective) : nullptr;
}

// The depth argument is only tested, not stored; new vertices get a cz interpolated from the
// ring's own values.
ClipVertex* ClipScreenPolygon(ClipVertex* ring, double depth) {
  gPoolUsed = 0;
  if (!ring || depth > gFarDistance || depth < gNearDistance) return nullptr;
  return ClipScreen(ring, Interp::Linear);
}

int ClipPoolUsed() { return gPoolUsed; }

void EmitPolygon(TextureRecord* texture, ClipVertex* ring, uint32_t colour) {
  Emit(texture, ring, colour, false);
}

void EmitPolygonAlpha(TextureRecord* texture, ClipVertex* ring) { Emit(texture, ring, 0, true); }
