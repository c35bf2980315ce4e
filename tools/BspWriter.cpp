/*
 * Turns a polygon description into a BSP tree and writes it as a binary mesh file. Builder holds
 * the growing output: polygons are copied into working form, sorted or chained into nodes, and
 * appended as vertices, corners and polygon records that refer to one another by index, with -1
 * for none. BuildBsp splits recursively, while BuildConvexBsp makes a plain chain. EncodeBsp then
 * writes the sections in a fixed order, and AddBox supplies ready-made input.
 */
#include "tools/BspWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// A corner within this distance of a plane counts as on it. Classify and Cut must share the value,
// or a polygon judged to span could be cut by a different rule.
constexpr double kPlaneEpsilon = 1e-4;

// Shifting makes the byte order independent of the host: 0x01020304 is written as 04 03 02 01.
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char(uint8_t(v >> (8 * i))));
}
void PutI32(std::string& out, int32_t v) { PutU32(out, uint32_t(v)); }
void PutF32(std::string& out, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  PutU32(out, u);
}

struct Plane {
  Vec3 n;
  double d;  // n.p + d = 0 on the plane
};

// Positive on the side the normal points to; with a unit normal it is the distance from the plane.
double Side(const Plane& p, const Vec3& v) { return p.n.x * v.x + p.n.y * v.y + p.n.z * v.z + p.d; }

// A working polygon: positions with texture coordinates; vertex is the
// description's index, or -1 for a point made by a cut.
struct WorkCorner {
  Vec3 p;
  float u, v;
  int vertex;
};
struct WorkPolygon {
  int material;
  std::vector<WorkCorner> corners;
};

// Sums over every edge, so no single corner decides the normal, then puts the plane through the
// first corner. The polygon must therefore have at least one.
Plane PlaneOf(const WorkPolygon& poly) {
  // Newell's normal, (p1 - p0) x (p2 - p0) in direction, copes with slightly
  // uneven polygons.
  Vec3 n{0, 0, 0};
  size_t k = poly.corners.size();
  for (size_t i = 0; i < k; ++i) {
    const Vec3& a = poly.corners[i].p;
    const Vec3& b = poly.corners[(i + 1) % k].p;
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  NormalizeInPlace(&n);
  const Vec3& p0 = poly.corners[0].p;
  return Plane{n, -(n.x * p0.x + n.y * p0.y + n.z * p0.z)};
}

// Rounds to float before comparing, as the stored vertices are rounded, so the box and the
// vertices agree.
void Grow(float lo[3], float hi[3], const Vec3& p) {
  const double c[3] = {p.x, p.y, p.z};
  for (int a = 0; a < 3; ++a) {
    lo[a] = std::min(lo[a], float(c[a]));
    hi[a] = std::max(hi[a], float(c[a]));
  }
}

// Owns the output while it is built. Records are only appended, so an index once handed out stays
// valid, but a reference into a vector may not survive the next append.
class Builder {
 public:
  // The description's vertices go in first and in order, so its vertex numbers can be used
  // unchanged in the file; points made by cuts come after them.
  explicit Builder(const MeshDesc& mesh) {
    for (const std::string& m : mesh.materials) out_.materials.push_back({m});
    for (const Vec3& v : mesh.vertices)
      out_.vertices.push_back({float(v.x), float(v.y), float(v.z)});
  }

  static std::vector<WorkPolygon> Work(const MeshDesc& mesh) {
    std::vector<WorkPolygon> polys;
    for (const MeshDescPolygon& p : mesh.polygons) {
      WorkPolygon w{p.material, {}};
      for (const MeshDescCorner& c : p.corners)
        w.corners.push_back({mesh.vertices[size_t(c.vertex)], c.u, c.v, c.vertex});
      polys.push_back(std::move(w));
    }
    return polys;
  }

  // Appends the polygon's vertices, corners and record; its index.
  uint32_t Emit(const WorkPolygon& poly) {
    // Corners of one polygon are consecutive but still linked: a triangle starting at corner 8
    // gets next values 9, 10 and -1.
    uint32_t first = uint32_t(out_.corners.size());
    for (size_t i = 0; i < poly.corners.size(); ++i) {
      const WorkCorner& c = poly.corners[i];
      uint32_t vertex;
      if (c.vertex >= 0) {
        vertex = uint32_t(c.vertex);
      } else {
        // A cut point is appended for each polygon that uses it, so the two halves of a cut have
        // separate copies of the same position.
        vertex = uint32_t(out_.vertices.size());
        out_.vertices.push_back({float(c.p.x), float(c.p.y), float(c.p.z)});
      }
      int32_t next = i + 1 < poly.corners.size() ? int32_t(first + i + 1) : -1;
      out_.corners.push_back({vertex, next, c.u, c.v});
    }
    out_.polygons.push_back({uint32_t(poly.material), first});
    return uint32_t(out_.polygons.size() - 1);
  }

  // Chains the polygon indices in order and returns the first link: for polygons 4 and 7 with 10
  // links already stored, it adds {4, 11} and {7, -1} and returns 10.
  int32_t List(const std::vector<uint32_t>& polygons) {
    if (polygons.empty()) return -1;
    int32_t head = int32_t(out_.links.size());
    for (size_t i = 0; i < polygons.size(); ++i)
      out_.links.push_back({polygons[i], i + 1 < polygons.size() ? int32_t(head + i + 1) : -1});
    return head;
  }

  // Appends a node with no lists or children and a box around all the given polygons. It returns
  // an index because later nodes may move the vector's storage.
  int32_t NewNode(const std::vector<WorkPolygon>& polys, const Plane& plane) {
    BspFileNode n{};
    for (int a = 0; a < 3; ++a) {
      // Starting inside out lets the first corner set both limits.
      n.boxMin[a] = INFINITY;
      n.boxMax[a] = -INFINITY;
    }
    for (const WorkPolygon& p : polys)
      for (const WorkCorner& c : p.corners) Grow(n.boxMin, n.boxMax, c.p);
    n.plane[0] = float(plane.n.x);
    n.plane[1] = float(plane.n.y);
    n.plane[2] = float(plane.n.z);
    n.plane[3] = float(plane.d);
    n.listA = n.listB = n.childA = n.childB = -1;
    out_.nodes.push_back(n);
    return int32_t(out_.nodes.size() - 1);
  }

  // Adds the subtree for these polygons and returns its node, or -1 when there are none. The node
  // is appended before its children, so the first call on a new Builder puts the root at index 0.
  int32_t Split(std::vector<WorkPolygon> polys) {
    if (polys.empty()) return -1;
    size_t best = 0;
    int bestCuts = -1;
    for (size_t i = 0; i < polys.size(); ++i) {
      Plane plane = PlaneOf(polys[i]);
      int cuts = 0;
      // Tries each polygon's plane against the whole set, so the work at one node grows with the
      // square of the polygon count. On a tie the earlier polygon stays chosen.
      for (const WorkPolygon& p : polys) cuts += Classify(plane, p) == kSpanning;
      if (bestCuts < 0 || cuts < bestCuts) best = i, bestCuts = cuts;
    }
    Plane plane = PlaneOf(polys[best]);
    int32_t node = NewNode(polys, plane);
    std::vector<WorkPolygon> front, back;
    std::vector<uint32_t> listA, listB;
    for (const WorkPolygon& p : polys) {
      switch (Classify(plane, p)) {
        case kOn: {
          Plane own = PlaneOf(p);
          // Polygons in the splitting plane stay at this node: those facing the same way as the
          // plane go to list A, those facing the other way to list B.
          double facing = own.n.x * plane.n.x + own.n.y * plane.n.y + own.n.z * plane.n.z;
          (facing > 0 ? listA : listB).push_back(Emit(p));
          break;
        }
        case kFront: front.push_back(p); break;
        case kBack: back.push_back(p); break;
        case kSpanning: {
          WorkPolygon f{p.material, {}}, b{p.material, {}};
          Cut(plane, p, &f, &b);
          // Fewer than three corners enclose no area, so such a piece is dropped.
          if (f.corners.size() >= 3) front.push_back(std::move(f));
          if (b.corners.size() >= 3) back.push_back(std::move(b));
          break;
        }
      }
    }
    int32_t a = List(listA), b = List(listB);
    int32_t childA = Split(std::move(front));
    int32_t childB = Split(std::move(back));
    // Taken only after both recursive calls, since they append nodes and could leave an earlier
    // reference dangling.
    BspFileNode& n = out_.nodes[size_t(node)];
    n.listA = a;
    n.listB = b;
    n.childA = childA;
    n.childB = childB;
    return node;
  }

  BspFile& Out() { return out_; }

 private:
  enum Class { kOn, kFront, kBack, kSpanning };

  // Corners inside the tolerance band count for neither side, so a polygon that merely touches the
  // plane with an edge is front or back and is not cut.
  static Class Classify(const Plane& plane, const WorkPolygon& p) {
    bool front = false, back = false;
    for (const WorkCorner& c : p.corners) {
      double s = Side(plane, c.p);
      if (s > kPlaneEpsilon) front = true;
      if (s < -kPlaneEpsilon) back = true;
    }
    if (front && back) return kSpanning;
    if (front) return kFront;
    if (back) return kBack;
    return kOn;
  }

  // Walks the edges once, giving each corner to its side, so both pieces keep the original
  // winding. A corner on the plane goes to both pieces and keeps its vertex index.
  static void Cut(const Plane& plane, const WorkPolygon& p, WorkPolygon* f, WorkPolygon* b) {
    size_t k = p.corners.size();
    for (size_t i = 0; i < k; ++i) {
      const WorkCorner& c = p.corners[i];
      const WorkCorner& d = p.corners[(i + 1) % k];
      double sc = Side(plane, c.p), sd = Side(plane, d.p);
      if (sc >= -kPlaneEpsilon) f->corners.push_back(c);
      if (sc <= kPlaneEpsilon) b->corners.push_back(c);
      // Both ends must be beyond the tolerance; otherwise the end on the plane already serves as
      // the cut point.
      bool crosses = (sc > kPlaneEpsilon && sd < -kPlaneEpsilon) ||
                     (sc < -kPlaneEpsilon && sd > kPlaneEpsilon);
      if (crosses) {
        // The signs differ, so the divisor is not zero and t lies between 0 and 1: distances 3 and
        // -1 give 0.75. Texture coordinates are interpolated by the same t.
        double t = sc / (sc - sd);
        WorkCorner m{{c.p.x + t * (d.p.x - c.p.x), c.p.y + t * (d.p.y - c.p.y),
                      c.p.z + t * (d.p.z - c.p.z)},
                     float(c.u + t * (d.u - c.u)),
                     float(c.v + t * (d.v - c.v)),
                     -1};
        f->corners.push_back(m);
        b->corners.push_back(m);
      }
    }
  }

  BspFile out_;
};

}  // namespace

std::string EncodeBsp(const BspFile& file) {
  std::string out;
  PutU32(out, uint32_t(file.materials.size()));
  for (const BspFileMaterial& m : file.materials) {
    // The name starts at byte 9 and has the remaining 23 bytes of the record; unused bytes stay
    // zero.
    char rec[32] = {};
    std::memcpy(rec + 9, m.texture.data(), std::min<size_t>(m.texture.size(), 23));
    out.append(rec, 32);
  }
  PutU32(out, uint32_t(file.vertices.size()));
  for (const BspFileVertex& v : file.vertices) {
    // Each vertex takes fifteen 4-byte values, 60 bytes in all, and the zeros below hold the place
    // of fields that BspFileVertex does not carry.
    PutF32(out, v.x);
    PutF32(out, v.y);
    PutF32(out, v.z);
    for (int i = 0; i < 3; ++i) PutF32(out, 0);
    PutF32(out, v.u);
    PutF32(out, v.v);
    for (int i = 0; i < 3; ++i) PutF32(out, 0);  // screen x, y, light
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, v.drawStamp);
    PutU32(out, v.projected);
  }
  PutU32(out, uint32_t(file.corners.size()));
  for (const BspFileCorner& c : file.corners) {
    PutU32(out, c.vertex);
    PutI32(out, c.next);
    PutF32(out, c.u);
    PutF32(out, c.v);
  }
  PutU32(out, uint32_t(file.polygons.size()));
  for (const BspFilePolygon& p : file.polygons) {
    PutU32(out, p.material);
    PutU32(out, p.firstCorner);
    PutU32(out, p.drawStamp);
  }
  PutU32(out, uint32_t(file.nodes.size()));
  for (const BspFileNode& n : file.nodes) {
    for (float f : n.boxMin) PutF32(out, f);
    for (float f : n.boxMax) PutF32(out, f);
    for (float f : n.plane) PutF32(out, f);
    PutI32(out, n.listA);
    PutI32(out, n.listB);
    PutI32(out, n.childA);
    PutI32(out, n.childB);
  }
  PutU32(out, uint32_t(file.links.size()));
  for (const BspFileLink& l : file.links) {
    PutU32(out, l.polygon);
    PutI32(out, l.next);
  }
  return out;
}

bool WriteBsp(const std::string& hostPath, const BspFile& file) {
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  out << EncodeBsp(file);
  // Flushing first makes a failed write of buffered data show in the returned state. A file that
  // could not be opened also gives false.
  out.flush();
  return bool(out);
}

BspFile BuildConvexBsp(const MeshDesc& mesh) {
  Builder b(mesh);
  std::vector<WorkPolygon> polys = Builder::Work(mesh);
  for (size_t i = 0; i < polys.size(); ++i) {
    // Each node bounds its own polygon and everything after it.
    std::vector<WorkPolygon> rest(polys.begin() + long(i), polys.end());
    // Each pass adds exactly one node, so node i belongs to polygon i and node + 1 below is the
    // next one in the chain.
    int32_t node = b.NewNode(rest, PlaneOf(polys[i]));
    int32_t list = b.List({b.Emit(polys[i])});
    BspFileNode& n = b.Out().nodes[size_t(node)];
    n.listA = list;
    n.childA = i + 1 < polys.size() ? node + 1 : -1;
  }
  return b.Out();
}

BspFile BuildBsp(const MeshDesc& mesh) {
  Builder b(mesh);
  // The returned root needs no storing: it is node 0, and an empty mesh has no nodes.
  b.Split(Builder::Work(mesh));
  return b.Out();
}

void AddBox(MeshDesc* mesh, Vec3 lo, Vec3 hi, int material) {
  int base = int(mesh->vertices.size());
  // Bits 0, 1 and 2 of the corner number choose hi over lo in x, y and z, so corner 5 is (hi.x,
  // lo.y, hi.z). base shifts these numbers past vertices already in the mesh.
  for (int i = 0; i < 8; ++i)
    mesh->vertices.push_back({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
  // Per face: the corner bits in a loop, and the outward axis and sign.
  struct Face {
    int c[4];
    Vec3 out;
  } faces[6] = {
      {{0, 2, 6, 4}, {-1, 0, 0}}, {{1, 5, 7, 3}, {1, 0, 0}}, {{0, 4, 5, 1}, {0, -1, 0}},
      {{2, 3, 7, 6}, {0, 1, 0}},  {{0, 1, 3, 2}, {0, 0, -1}}, {{4, 6, 7, 5}, {0, 0, 1}},
  };
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (const Face& f : faces) {
    MeshDescPolygon p{material, {}};
    for (int i = 0; i < 4; ++i) p.corners.push_back({base + f.c[i], uv[i][0], uv[i][1]});
    const Vec3& p0 = mesh->vertices[size_t(p.corners[0].vertex)];
    const Vec3& p1 = mesh->vertices[size_t(p.corners[1].vertex)];
    const Vec3& p2 = mesh->vertices[size_t(p.corners[2].vertex)];
    Vec3 e1{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z}, e2{p2.x - p0.x, p2.y - p0.y, p2.z - p0.z}, n;
    CrossProduct(&e1, &e2, &n);
    // The loops in the table need not be wound outwards: {0, 2, 6, 4} gives a normal along +x on
    // the -x face, so it becomes 0, 4, 6, 2. Each corner keeps its own u and v when the order is
    // reversed.
    if (n.x * f.out.x + n.y * f.out.y + n.z * f.out.z < 0) {
      std::reverse(p.corners.begin() + 1, p.corners.end());
    }
    mesh->polygons.push_back(std::move(p));
  }
}
