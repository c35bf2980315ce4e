#include "tools/DemoObjects.h"

#include <algorithm>
#include <vector>

#include "world/terrain/Landscape.h"

namespace {

struct Corner {
  double x, z;
};

// One polygon from the points, turned so that it faces `out`.
void AddFace(MeshDesc* m, const std::vector<Vec3>& points, Vec3 out, int material) {
  const int base = int(m->vertices.size());
  MeshDescPolygon p{material, {}};
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (size_t i = 0; i < points.size(); ++i) {
    m->vertices.push_back(points[i]);
    p.corners.push_back({base + int(i), uv[i % 4][0], uv[i % 4][1]});
  }
  const Vec3 &p0 = points[0], &p1 = points[1], &p2 = points[2];
  Vec3 e1{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z}, e2{p2.x - p0.x, p2.y - p0.y, p2.z - p0.z}, n;
  CrossProduct(&e1, &e2, &n);
  if (DotProduct(n, out) < 0) std::reverse(p.corners.begin() + 1, p.corners.end());
  m->polygons.push_back(std::move(p));
}

// An upright prism over a convex outline (counter-clockwise seen from
// above), from y = top (the higher, more negative) to y = bottom.
void AddPrism(MeshDesc* m, const std::vector<Corner>& outline, double top, double bottom,
              int sideMaterial, int topMaterial) {
  std::vector<Vec3> upper, lower;
  for (const Corner& c : outline) {
    upper.push_back({c.x, top, c.z});
    lower.push_back({c.x, bottom, c.z});
  }
  AddFace(m, upper, {0, -1, 0}, topMaterial);
  AddFace(m, lower, {0, 1, 0}, sideMaterial);
  for (size_t i = 0; i < outline.size(); ++i) {
    const Corner& a = outline[i];
    const Corner& b = outline[(i + 1) % outline.size()];
    // Outward: the edge turned a quarter to the right, seen from above.
    Vec3 out{b.z - a.z, 0.0, a.x - b.x};
    AddFace(m, {{a.x, top, a.z}, {a.x, bottom, a.z}, {b.x, bottom, b.z}, {b.x, top, b.z}}, out,
            sideMaterial);
  }
}

}  // namespace

MeshDesc DemoShip() {
  MeshDesc m;
  m.materials = {"hull.pcx", "shipdeck.pcx", "shipcabin.pcx", "funnel.pcx", "hatch.pcx"};
  // 36 m long, 8 m in the beam, 3 m of freeboard and 2.5 m of draught.
  AddPrism(&m, {{-4, -18}, {4, -18}, {4, 10}, {0, 18}, {-4, 10}}, -3.0, 2.5, 0, 1);
  AddBox(&m, {-3.5, -9.0, -17.0}, {3.5, -3.0, -9.0}, 2);   // deckhouse aft
  AddBox(&m, {-4.5, -10.5, -12.5}, {4.5, -9.0, -9.5}, 2);  // bridge with its wings
  AddBox(&m, {-1.0, -13.5, -16.0}, {1.0, -9.0, -13.5}, 3); // funnel
  AddBox(&m, {-2.8, -4.2, -6.0}, {2.8, -3.0, 0.0}, 4);     // hatches
  AddBox(&m, {-2.8, -4.2, 1.5}, {2.8, -3.0, 7.5}, 4);
  AddBox(&m, {-0.2, -12.0, 11.0}, {0.2, -3.0, 11.4}, 3);   // foremast
  return m;
}

MeshDesc DemoSedan() {
  MeshDesc m;
  m.materials = {"carred.pcx", "heliglass.pcx", "tyre.pcx"};
  AddBox(&m, {-0.8, -0.3, -1.9}, {0.8, 0.0, 1.9}, 2);
  AddBox(&m, {-0.85, -0.95, -2.3}, {0.85, -0.3, 2.3}, 0);
  // The glasshouse sits back: a long bonnet at the front (-z).
  AddBox(&m, {-0.75, -1.45, -0.5}, {0.75, -0.95, 1.3}, 1);
  return m;
}

MeshDesc DemoVan() {
  MeshDesc m;
  m.materials = {"carwhite.pcx", "heliglass.pcx", "tyre.pcx"};
  AddBox(&m, {-0.85, -0.3, -2.0}, {0.85, 0.0, 2.0}, 2);
  AddBox(&m, {-1.0, -2.2, -1.5}, {1.0, -0.3, 2.6}, 0);
  AddBox(&m, {-1.0, -1.1, -2.6}, {1.0, -0.3, -1.5}, 0);  // short nose
  AddBox(&m, {-0.9, -1.9, -1.6}, {0.9, -1.1, -1.45}, 1); // windscreen
  return m;
}

MeshDesc DemoPickup() {
  MeshDesc m;
  m.materials = {"cargreen.pcx", "heliglass.pcx", "tyre.pcx"};
  AddBox(&m, {-0.85, -0.35, -2.1}, {0.85, 0.0, 2.1}, 2);
  AddBox(&m, {-0.9, -1.0, -2.7}, {0.9, -0.35, -0.6}, 0);  // bonnet
  AddBox(&m, {-0.9, -1.85, -1.5}, {0.9, -1.0, -0.6}, 1);  // cab
  AddBox(&m, {-0.9, -0.6, -0.6}, {0.9, -0.35, 2.7}, 0);   // open bed
  AddBox(&m, {-0.9, -1.1, -0.6}, {-0.75, -0.6, 2.7}, 0);
  AddBox(&m, {0.75, -1.1, -0.6}, {0.9, -0.6, 2.7}, 0);
  AddBox(&m, {-0.9, -1.1, 2.55}, {0.9, -0.6, 2.7}, 0);
  return m;
}

MeshDesc DemoBoat() {
  MeshDesc m;
  m.materials = {"boathull.pcx", "shipdeck.pcx", "shipcabin.pcx", "funnel.pcx"};
  // 12 m long; the deck 2 m above the waterline, the bow rising higher,
  // the cabin on top: half under water, bow and cabin still show.
  AddPrism(&m, {{-2, -6}, {2, -6}, {2, 2.5}, {0, 6}, {-2, 2.5}}, -2.0, 0.6, 0, 1);
  AddPrism(&m, {{-2, 2.5}, {2, 2.5}, {0, 6}}, -2.8, -2.0, 0, 1);
  AddBox(&m, {-1.4, -3.6, -3.5}, {1.4, -2.0, 0.5}, 2);
  AddBox(&m, {-0.1, -4.1, -2.5}, {0.1, -3.6, -2.3}, 3);  // radar post
  return m;
}

bool FindDemoShore(double x, double z, double* shoreX) {
  for (double d = 0.0; d <= 6000.0; d += 8.0)
    if (TerrainHeight(x - d, z) >= 0.0) {
      *shoreX = x - d;
      return true;
    }
  return false;
}
