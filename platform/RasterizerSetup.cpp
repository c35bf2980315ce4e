/*
 * Turns three screen-space vertices into the edges, row range and attribute planes from which
 * spans are drawn. SetupTriangle rejects non-finite, zero-area, culled or uncovered triangles,
 * sorts the vertices by height, then derives one long edge, two short ones and an x and y gradient
 * per attribute. It fills the output as it goes, so a result other than Drawn can leave it half
 * written.
 */
#include <cmath>
#include <utility>

#include "platform/Rasterizer.h"

namespace {

bool Finite(const RenderVertex& v) {
  return std::isfinite(v.sx) && std::isfinite(v.sy) && std::isfinite(v.sz) &&
         std::isfinite(v.rhw) && std::isfinite(v.tu) && std::isfinite(v.tv);
}

// ceil(v) limited to [lo, hi], safe for any float.
int CeilClamp(double v, int lo, int hi) {
  // Written as a negated comparison so that a NaN also returns lo; the cast below then sees only
  // values strictly between lo and hi.
  if (!(v > lo)) return lo;
  if (!(v < hi)) return hi;
  return int(std::ceil(v));
}

void VertexAttrs(const RenderVertex& v, const RenderVertex& colour, float* a) {
  a[kAttrZ] = v.sz;
  a[kAttrQ] = v.rhw;
  // Texture coordinates times rhw are linear across the screen, which a plane needs; the span code
  // divides by the interpolated rhw to get them back.
  a[kAttrUq] = v.tu * v.rhw;
  a[kAttrVq] = v.tv * v.rhw;
  a[kAttrA] = float(colour.diffuse >> 24);
  a[kAttrR] = float((colour.diffuse >> 16) & 0xFF);
  a[kAttrG] = float((colour.diffuse >> 8) & 0xFF);
  a[kAttrB] = float(colour.diffuse & 0xFF);
  a[kAttrSr] = float((colour.specular >> 16) & 0xFF);
  a[kAttrSg] = float((colour.specular >> 8) & 0xFF);
  a[kAttrSb] = float(colour.specular & 0xFF);
  a[kAttrF] = float(colour.specular >> 24);
}

// Position order used for the canonical vertex order: by y, then by x.
bool Above(const RenderVertex& p, const RenderVertex& q) {
  return p.sy < q.sy || (p.sy == q.sy && p.sx < q.sx);
}

}  // namespace

SetupResult SetupTriangle(const RenderVertex& a, const RenderVertex& b, const RenderVertex& c,
                          const RasterState& st, int targetW, int targetH, TriSetup* out) {
  if (!Finite(a) || !Finite(b) || !Finite(c)) return SetupResult::Dropped;
  // Screen y grows downwards, so a positive cross product is clockwise.
  double cross =
      (double(b.sx) - a.sx) * (double(c.sy) - a.sy) - (double(c.sx) - a.sx) * (double(b.sy) - a.sy);
  if (!std::isfinite(cross) || cross == 0.0) return SetupResult::Dropped;
  if (st.cull == CullMode::Clockwise && cross > 0.0) return SetupResult::Culled;

  const RenderVertex* v[3] = {&a, &b, &c};
  if (Above(*v[1], *v[0])) std::swap(v[0], v[1]);
  if (Above(*v[2], *v[1])) std::swap(v[1], v[2]);
  if (Above(*v[1], *v[0])) std::swap(v[0], v[1]);
  const RenderVertex& p0 = *v[0];
  const RenderVertex& p1 = *v[1];
  const RenderVertex& p2 = *v[2];

  TriSetup& t = *out;
  // A row counts when its centre y + 0.5 lies in [top, bottom): heights 1.2 to 3.5 give ceil(0.7)
  // = 1 and ceil(3.0) = 3, so rows 1 and 2. Triangles that meet exactly at a row centre thus don't
  // both draw it.
  t.y0 = CeilClamp(double(p0.sy) - 0.5, 0, targetH);
  t.y1 = CeilClamp(double(p2.sy) - 0.5, 0, targetH);
  if (t.y0 >= t.y1) return SetupResult::Dropped;
  double xmin = std::fmin(p0.sx, std::fmin(p1.sx, p2.sx));
  double xmax = std::fmax(p0.sx, std::fmax(p1.sx, p2.sx));
  if (CeilClamp(xmin - 0.5, 0, targetW) >= CeilClamp(xmax - 0.5, 0, targetW))
    return SetupResult::Dropped;

  t.yMid = p1.sy;
  t.longX = p0.sx;
  t.longY = p0.sy;
  // Passing the row test above means p2 lies strictly below p0, so the divisor is positive.
  t.longSlope = float((double(p2.sx) - p0.sx) / (double(p2.sy) - p0.sy));
  t.upX = p0.sx;
  t.upY = p0.sy;
  t.upSlope = p1.sy > p0.sy ? float((double(p1.sx) - p0.sx) / (double(p1.sy) - p0.sy)) : 0.0f;
  t.lowX = p1.sx;
  t.lowY = p1.sy;
  t.lowSlope = p2.sy > p1.sy ? float((double(p2.sx) - p1.sx) / (double(p2.sy) - p1.sy)) : 0.0f;
  // The middle vertex lies right of the long edge when the sorted order
  // turns clockwise.
  double sortedCross = (double(p1.sx) - p0.sx) * (double(p2.sy) - p0.sy) -
                       (double(p2.sx) - p0.sx) * (double(p1.sy) - p0.sy);
  t.longIsLeft = sortedCross > 0.0;

  // Flat shading takes the colours of the triangle's second vertex.
  const RenderVertex& flat = b;
  bool isFlat = st.shade == ShadeMode::Flat;
  float a0[kAttrCount], a1[kAttrCount], a2[kAttrCount];
  VertexAttrs(p0, isFlat ? flat : p0, a0);
  VertexAttrs(p1, isFlat ? flat : p1, a1);
  VertexAttrs(p2, isFlat ? flat : p2, a2);

  double dx1 = double(p1.sx) - p0.sx, dy1 = double(p1.sy) - p0.sy;
  double dx2 = double(p2.sx) - p0.sx, dy2 = double(p2.sy) - p0.sy;
  double inv = 1.0 / sortedCross;
  t.x0 = p0.sx;
  t.y0f = p0.sy;
  for (int i = 0; i < kAttrCount; ++i) {
    double d1 = double(a1[i]) - a0[i], d2 = double(a2[i]) - a0[i];
    double gx = (d1 * dy2 - d2 * dy1) * inv;
    double gy = (d2 * dx1 - d1 * dx2) * inv;
    float fx = float(gx), fy = float(gy);
    // A sliver's tiny area can push a gradient beyond float range; such a triangle is dropped
    // before any span is drawn from it.
    if (!std::isfinite(fx) || !std::isfinite(fy)) return SetupResult::Dropped;
    t.a0[i] = a0[i];
    t.dadx[i] = fx;
    t.dady[i] = fy;
  }
  return SetupResult::Drawn;
}
