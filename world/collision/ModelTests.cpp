// The geometric tests on collision models: a segment against a model's BSP
// tree, and one model swept against another by polygon-pair chords. The
// models were checked at load, so every index below is in range and every
// ring and list ends.
#include <cmath>

#include "world/collision/CollisionModel.h"
#include "world/collision/CollisionResult.h"

namespace {

constexpr double kContactOffset = 0.05;
constexpr int kBisectionSteps = 3;

// The pair under test: A is moved, B placed by its world transform.
struct WorkingPair {
  CollisionModel* a = nullptr;
  CollisionModel* b = nullptr;
  Transform bWorld = kIdentityTransform;
  Transform bInverse = kIdentityTransform;
  Transform t = kIdentityTransform;     // A's frame into B's
  Transform tInv = kIdentityTransform;  // B's frame into A's
  CollisionResult* result = nullptr;
  Vec3 p0 = kZeroVector, p1 = kZeroVector;  // the segment in B's frame
};
WorkingPair gPair;

// The last touching polygon pair, for the cheap re-test of a sweep's next
// bisection step.
struct TouchingPair {
  const CollisionModel* a = nullptr;
  const CollisionModel* b = nullptr;
  int32_t nodeA = -1, nodeB = -1;
  uint32_t polygonA = 0, polygonB = 0;
};
TouchingPair gLastPair;
Vec3 gLastContact = kZeroVector;  // world, without the offset
int gTunnelling = 1;

Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Scale(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  Vec3 out;
  CrossProduct(&a, &b, &out);
  return out;
}
Vec3 Apply(const Transform& m, const Vec3& p) {
  Vec3 out;
  TransformPoint(&m, &p, &out);
  return out;
}
Vec3 PlaneNormal(const BspNode& n) { return {n.plane[0], n.plane[1], n.plane[2]}; }
double PlaneValue(const BspNode& n, const Vec3& p) {
  return n.plane[0] * p.x + n.plane[1] * p.y + n.plane[2] * p.z + n.planeD;
}
// Where the edge v -> w crosses zero, given the values at its ends.
Vec3 Crossing(const Vec3& v, double sv, const Vec3& w, double sw) {
  return Scale(Sub(Scale(v, sw), Scale(w, sv)), 1.0 / (sw - sv));
}

// Calls visit(polygon, fromListB) for the polygons of a node, list A
// first; stops and returns true when visit does.
template <typename Visit>
bool ForNodePolygons(const CollisionModel& m, const BspNode& n, Visit visit) {
  for (int list = 0; list < 2; ++list)
    for (int32_t l = list ? n.listB : n.listA; l >= 0; l = m.links[size_t(l)].next)
      if (visit(m.links[size_t(l)].polygon, list == 1)) return true;
  return false;
}

// Calls edge(v, w) for each edge of the polygon's ring, closed back to its
// first vertex, with the vertices mapped by place; stops when edge does.
template <typename Place, typename Edge>
void ForPolygonEdges(const CollisionModel& m, uint32_t polygon, Place place, Edge edge) {
  int32_t first = int32_t(m.polygons[polygon].firstCorner);
  Vec3 start = place(m.vertices[m.corners[size_t(first)].vertex]);
  Vec3 v = start;
  for (int32_t c = first; c >= 0;) {
    int32_t n = m.corners[size_t(c)].next;
    Vec3 w = n >= 0 ? place(m.vertices[m.corners[size_t(n)].vertex]) : start;
    if (edge(v, w)) return;
    v = w;
    c = n;
  }
}

// The world normal of a polygon of B's node, unit length, turned for the
// second list.
Vec3 WorldNormal(const BspNode& n, bool fromListB) {
  Vec3 local = PlaneNormal(n), out;
  RotateVector(&gPair.bWorld, &local, &out);
  NormalizeInPlace(&out);
  return fromListB ? Scale(out, -1.0) : out;
}

// --- segment -------------------------------------------------------------

bool Contains(const CollisionModel& m, uint32_t polygon, const Vec3& p, const Vec3& normal) {
  int kind = -1;
  bool inside = true;
  ForPolygonEdges(m, polygon, [](const Vec3& v) { return v; },
                  [&](const Vec3& v, const Vec3& w) {
                    double k = DotProduct(Cross(Sub(w, v), normal), Sub(p, v));
                    int side = k > 0 ? 1 : 0;
                    if (kind < 0) kind = side;
                    if (side != kind) inside = false;
                    return !inside;
                  });
  return inside;
}

int SegmentNodeWalk(int32_t index) {
  if (index < 0) return 0;
  const CollisionModel& m = *gPair.b;
  const BspNode& n = m.nodes[size_t(index)];
  double a = PlaneValue(n, gPair.p0), b = PlaneValue(n, gPair.p1);
  if (a * b >= 0) return SegmentNodeWalk(a >= 0 ? n.childA : n.childB);
  int32_t nearChild = a >= 0 ? n.childA : n.childB;
  int32_t farChild = a >= 0 ? n.childB : n.childA;
  if (SegmentNodeWalk(nearChild)) return 1;

  Vec3 p = Crossing(gPair.p0, a, gPair.p1, b);
  Vec3 normal = PlaneNormal(n);
  bool hit = ForNodePolygons(m, n, [&](uint32_t polygon, bool fromListB) {
    if ((m.polygons[polygon].flags & 1) || !Contains(m, polygon, p, normal)) return false;
    CollisionResult& r = *gPair.result;
    r.normal = WorldNormal(n, fromListB);
    r.contactPoint = Add(Apply(gPair.bWorld, p), Scale(r.normal, kContactOffset));
    r.polygon = polygon;
    r.polygonFlags = m.polygons[polygon].flags;
    r.fraction = std::fabs(a / (a - b));
    return true;
  });
  return hit ? 1 : SegmentNodeWalk(farChild);
}

// --- model against model -------------------------------------------------

void SetPose(const Transform& m) {
  ComposeTransform(&gPair.bInverse, &m, &gPair.t);
  InvertRigid(&gPair.t, &gPair.tInv);
}

bool SpheresMeet(int32_t a, int32_t b) {
  const CollisionNodeSphere& sa = gPair.a->spheres[size_t(a)];
  const CollisionNodeSphere& sb = gPair.b->spheres[size_t(b)];
  Vec3 d = Sub(Apply(gPair.t, sa.centre), sb.centre);
  double reach = double(sa.radius) + double(sb.radius);
  return reach * reach >= DotProduct(d, d);
}

// Where a polygon of A, brought into B's frame, crosses the plane of B's
// node: its first two strict sign changes.
struct Chord {
  Vec3 q1, q2;
  Vec3 d, x;  // along the chord; across it in the plane
  double e;   // x . p + e = 0 on the chord's line
  double length2;
};

bool PolygonChord(uint32_t polygon, const BspNode& nb, Chord* c) {
  int found = 0;
  Vec3 q[2];
  ForPolygonEdges(*gPair.a, polygon, [](const Vec3& v) { return Apply(gPair.t, v); },
                  [&](const Vec3& v, const Vec3& w) {
                    double sv = PlaneValue(nb, v), sw = PlaneValue(nb, w);
                    if (sv * sw < 0) q[found++] = Crossing(v, sv, w, sw);
                    return found == 2;
                  });
  if (found < 2) return false;
  c->q1 = q[0];
  c->q2 = q[1];
  c->d = Sub(q[1], q[0]);
  c->x = Cross(c->d, PlaneNormal(nb));
  c->e = -DotProduct(c->x, q[0]);
  c->length2 = DotProduct(c->d, c->d);
  return true;
}

// Whether the chord overlaps B's polygon along the chord's line; middle is
// the middle of the common part, in B's frame.
bool ChordOverlap(const Chord& c, uint32_t polygon, Vec3* middle) {
  int found = 0;
  Vec3 r[2];
  ForPolygonEdges(*gPair.b, polygon, [](const Vec3& v) { return v; },
                  [&](const Vec3& v, const Vec3& w) {
                    double sv = DotProduct(c.x, v) + c.e, sw = DotProduct(c.x, w) + c.e;
                    if (sv * sw < 0) r[found++] = Crossing(v, sv, w, sw);
                    return found == 2;
                  });
  if (found < 2) return false;
  double base = DotProduct(c.d, c.q1);
  double t1 = DotProduct(c.d, r[0]) - base, t2 = DotProduct(c.d, r[1]) - base;
  bool overlap = t1 >= t2 ? (t1 > 0 && t2 < c.length2) : (t2 > 0 && t1 < c.length2);
  if (!overlap) return false;
  const Vec3& high = t1 >= t2 ? r[0] : r[1];
  const Vec3& low = t1 >= t2 ? r[1] : r[0];
  Vec3 end = std::fmax(t1, t2) >= c.length2 ? c.q2 : high;
  Vec3 start = std::fmin(t1, t2) <= 0 ? c.q1 : low;
  *middle = Scale(Add(start, end), 0.5);
  return true;
}

int NodePairContact(int32_t a, int32_t b) {
  if (a < 0 || b < 0 || !SpheresMeet(a, b)) return 0;
  const CollisionModel& ma = *gPair.a;
  const CollisionModel& mb = *gPair.b;
  const BspNode& na = ma.nodes[size_t(a)];
  const BspNode& nb = mb.nodes[size_t(b)];
  // No polygon of a can reach under b unless a's plane passes through b's
  // sphere.
  const CollisionNodeSphere& sb = mb.spheres[size_t(b)];
  double s = PlaneValue(na, Apply(gPair.tInv, sb.centre));
  if (s < -double(sb.radius) || s > double(sb.radius)) return 0;

  bool touching = ForNodePolygons(ma, na, [&](uint32_t pa, bool) {
    const CollisionPolygon& p = ma.polygons[pa];
    if (p.stamp != 0 || (p.flags & 1)) return false;
    Chord chord;
    if (!PolygonChord(pa, nb, &chord)) return false;
    return ForNodePolygons(mb, nb, [&](uint32_t pb, bool fromListB) {
      if (mb.polygons[pb].flags & 1) return false;
      Vec3 middle;
      if (!ChordOverlap(chord, pb, &middle)) return false;
      CollisionResult& r = *gPair.result;
      gLastContact = Apply(gPair.bWorld, middle);
      r.normal = WorldNormal(nb, fromListB);
      r.contactPoint = Add(gLastContact, Scale(r.normal, kContactOffset));
      r.polygon = pb;
      r.polygonFlags = mb.polygons[pb].flags;
      gLastPair = {gPair.a, gPair.b, a, b, pa, pb};
      return true;
    });
  });
  if (touching) return 1;
  return NodePairContact(a, nb.childA) || NodePairContact(a, nb.childB) ? 1 : 0;
}

void MarkNodePolygons(int32_t a, int32_t delta) {
  CollisionModel& m = *gPair.a;
  ForNodePolygons(m, m.nodes[size_t(a)], [&](uint32_t p, bool) {
    m.polygons[p].stamp += uint32_t(delta);
    return false;
  });
}

int ModelTreeContact(int32_t a, int32_t b) {
  if (a < 0 || b < 0 || !SpheresMeet(a, b)) return 0;
  if (NodePairContact(a, b)) return 1;
  // A polygon listed again below is tested once per descent.
  MarkNodePolygons(a, 1);
  const BspNode& na = gPair.a->nodes[size_t(a)];
  int touching = ModelTreeContact(na.childA, b) || ModelTreeContact(na.childB, b) ? 1 : 0;
  MarkNodePolygons(a, -1);
  return touching;
}

// The remembered pair alone at the current pose; keeps the normal, polygon
// and flags of the contact it came from.
int RetestLastContact() {
  const TouchingPair& l = gLastPair;
  if (l.a != gPair.a || l.b != gPair.b || l.nodeA < 0 || l.nodeB < 0) return 0;
  Chord chord;
  Vec3 middle;
  if (!PolygonChord(l.polygonA, gPair.b->nodes[size_t(l.nodeB)], &chord) ||
      !ChordOverlap(chord, l.polygonB, &middle))
    return 0;
  CollisionResult& r = *gPair.result;
  gLastContact = Apply(gPair.bWorld, middle);
  r.contactPoint = Add(gLastContact, Scale(r.normal, kContactOffset));
  return 1;
}

Transform Moved(const Transform& m0, const Vec3& d, const Vec3& r) {
  Transform m = m0;
  Translate(d.x, d.y, d.z, &m);
  RotateX(r.x, &m);
  RotateY(r.y, &m);
  RotateZ(r.z, &m);
  return m;
}

bool HasTree(const CollisionModel* m) { return m && !m->nodes.empty(); }

}  // namespace

void SetTunnellingCheck(int on) { gTunnelling = on ? 1 : 0; }

int SegmentVsModel(const Vec3& p0, const Vec3& p1, CollisionModel* model, const Transform& world,
                   const Transform& inverse, CollisionResult* result) {
  if (!HasTree(model) || !result) return 0;
  gPair.b = model;
  gPair.bWorld = world;
  gPair.bInverse = inverse;
  gPair.result = result;
  gPair.p0 = Apply(inverse, p0);
  gPair.p1 = Apply(inverse, p1);
  return SegmentNodeWalk(0);
}

int SweepModelVsModel(CollisionModel* a, Transform* m, const Vec3& d, const Vec3& r,
                      CollisionModel* b, const Transform& bWorld, const Transform& bInverse,
                      CollisionResult* result) {
  if (!m || !result) return 0;
  const Transform m0 = *m;
  const Transform m1 = Moved(m0, d, r);
  *m = m1;
  int touching = 0;
  if (HasTree(a) && HasTree(b)) {
    gPair.a = a;
    gPair.b = b;
    gPair.bWorld = bWorld;
    gPair.bInverse = bInverse;
    gPair.result = result;
    SetPose(m1);
    touching = ModelTreeContact(0, 0);
  }
  result->fraction = 1.0;

  if (!touching) {
    // Free at the end pose; a fast move may still have passed through B.
    if (!gTunnelling || !HasTree(b)) return 0;
    CollisionResult crossing;
    Vec3 s0{m0.m[0][3], m0.m[1][3], m0.m[2][3]}, s1{m1.m[0][3], m1.m[1][3], m1.m[2][3]};
    if (!SegmentVsModel(s0, s1, b, bWorld, bInverse, &crossing)) return 0;
    double t = crossing.fraction;
    *m = m0;
    gTunnelling = 0;
    int inner = SweepModelVsModel(a, m, Scale(d, t), Scale(r, t), b, bWorld, bInverse, result);
    gTunnelling = 1;
    if (!inner) return 0;
    result->fraction *= t;
    return 1;
  }

  double lo = 0.0, hi = 1.0;
  Vec3 dLo = kZeroVector, rLo = kZeroVector, dHi = d, rHi = r;
  Transform tested = m1;
  bool previous = true;
  for (int step = 0; step < kBisectionSteps; ++step) {
    double mid = (lo + hi) / 2;
    Vec3 dMid = Scale(Add(dLo, dHi), 0.5), rMid = Scale(Add(rLo, rHi), 0.5);
    tested = Moved(m0, dMid, rMid);
    SetPose(tested);
    int now = previous ? RetestLastContact() : 0;
    if (!now) now = ModelTreeContact(0, 0);
    if (now) {
      hi = mid;
      dHi = dMid;
      rHi = rMid;
    } else {
      lo = mid;
      dLo = dMid;
      rLo = rMid;
    }
    previous = now != 0;
  }
  result->fraction = lo;
  Vec3 local;
  InverseTransformPoint(&tested, &gLastContact, &local);
  result->contactTravel = Sub(Apply(m1, local), Apply(m0, local));
  *m = Moved(m0, dLo, rLo);
  return 1;
}
