/*
 * Draws a mesh by walking its BSP tree and filling texture batches. DrawBspMesh culls the bounding
 * sphere, builds the matrices and mesh-frame planes, takes a new draw stamp and starts the walk at
 * node 0. WalkNode picks the polygon list facing the camera, and DrawMeshPolygon links shared
 * vertices into a ring for the clipper. The walk reads its mesh, colour and level from file-level
 * variables, so these are set before it starts.
 */
#include "engine/mesh/MeshDraw.h"

#include <cmath>

#include "engine/mesh/Mesh.h"
#include "engine/render/Clip.h"
#include "engine/render/Lights.h"
#include "engine/render/Renderer.h"
#include "engine/render/View.h"

uint32_t gMeshDrawStamp = 0;

namespace {

Mesh* gCurrentMesh = nullptr;
uint32_t gMeshColour = 0xFF000000u;
double gMeshLevel = 1.0;

double PlaneSide(const FrustumPlane& p, double x, double y, double z) {
  return p.n.x * x + p.n.y * y + p.n.z * z - p.d;
}

uint32_t Grey(double level) {
  // Level 0.5 gives trunc(127.5) = 127 and so 0x7F7F7F; a NaN level fails the test below and gives
  // 0.
  double g = std::trunc(255.0 * level);
  // Out-of-range levels would carry into the alpha byte.
  if (!(g > 0)) return 0;
  if (g > 255) g = 255;
  return uint32_t(g) * 0x010101u;
}

// Box against the mesh-frame planes whose bits are set: false when it lies
// wholly outside one; clears the bits of planes it lies wholly inside.
bool BoxVisible(const BspNode& node, uint32_t* mask) {
  const double* lo = node.boxMin;
  const double* hi = node.boxMax;
  for (int i = 0; i < 6; ++i) {
    if (!(*mask & (1u << i))) continue;
    const FrustumPlane& p = gMeshPlanes[i];
    // The corner furthest inward along the normal: if even this one is on or outside the plane, so
    // is the whole box. With n.x = -1 and x from 2 to 5, hi gives -5 and lo only -2.
    double x = p.n.x < 0 ? hi[0] : lo[0];
    double y = p.n.y < 0 ? hi[1] : lo[1];
    double z = p.n.z < 0 ? hi[2] : lo[2];
    if (PlaneSide(p, x, y, z) >= 0) return false;
  }
  // Now the outermost corner decides whether the box is wholly inside. This waits until no plane
  // has rejected the box, so a rejected box leaves the mask unchanged.
  for (int i = 0; i < 6; ++i) {
    if (!(*mask & (1u << i))) continue;
    const FrustumPlane& p = gMeshPlanes[i];
    double x = p.n.x >= 0 ? hi[0] : lo[0];
    double y = p.n.y >= 0 ? hi[1] : lo[1];
    double z = p.n.z >= 0 ? hi[2] : lo[2];
    if (PlaneSide(p, x, y, z) < 0) *mask &= ~(1u << i);
  }
  return true;
}

double CameraSide(const BspNode& node) {
  const Vec3& e = gMeshCameraPosition;
  return node.plane[0] * e.x + node.plane[1] * e.y + node.plane[2] * e.z + node.planeD;
}

void LightNode(const BspNode& node) {
  Vec3 centre{(node.boxMin[0] + node.boxMax[0]) * 0.5, (node.boxMin[1] + node.boxMax[1]) * 0.5,
              (node.boxMin[2] + node.boxMax[2]) * 0.5};
  Vec3 normal{node.plane[0], node.plane[1], node.plane[2]};
  gMeshColour = gVertexAlpha + LightMeshVertex(&centre, &normal, gMeshLevel);
}

template <bool kLit>
void WalkNode(int node, uint32_t mask) {
  Mesh* m = gCurrentMesh;
  if (!m) return;
  while (node >= 0 && size_t(node) < m->nodes.size()) {
    const BspNode& n = m->nodes[size_t(node)];
    // Cleared bits carry into both subtrees, which relies on child boxes lying within their
    // parent's. At mask 0 no further box below is tested.
    if (mask && !BoxVisible(n, &mask)) return;
    // Far side first, then the polygons facing the camera, then the near
    // side; the other list faces away and is not drawn.
    bool positive = CameraSide(n) >= 0;
    WalkNode<kLit>(positive ? n.childB : n.childA, mask);
    int32_t list = positive ? n.listA : n.listB;
    if (list >= 0) {
      // Deliberately flat: the node's own normal lights both of its lists,
      // also the one facing the other way.
      if (kLit) LightNode(n);
      DrawMeshPolygonList(list);
    }
    node = positive ? n.childA : n.childB;
  }
}

}  // namespace

void DrawMesh(Mesh* mesh, double x, double y, double z, double yaw, double pitch, double roll,
              double level) {
  if (!mesh) return;
  DrawBspMesh(mesh, x, y, z, yaw, pitch, roll, level);
}

void DrawBspMesh(Mesh* mesh, double x, double y, double z, double yaw, double pitch,
                 double roll, double level) {
  if (!mesh || mesh->nodes.empty()) return;
  double r = mesh->radius;
  // Plane 0 is measured as a depth growing into the view, unlike the side planes, where positive
  // is outside. With near 1, far 1000 and r 10, d = 50 clears bits 0 and 1 and leaves mask 60.
  double d = PlaneSide(gFrustumPlanes[0], x, y, z);
  if (!(gNearDistance - r <= d && d <= gFarDistance + r)) return;
  uint32_t mask = 63;
  if (d > gNearDistance + r) mask &= ~1u;
  if (d < gFarDistance - r) mask &= ~2u;
  for (int i = 2; i < 6; ++i) {
    double s = PlaneSide(gFrustumPlanes[i], x, y, z);
    if (s > r) return;
    if (s < -r) mask &= ~(1u << i);
  }

  Transform& world = mesh->world;
  world = kIdentityTransform;
  TranslateLocal(x, y, z, &world);
  RotateY(yaw, &world);
  RotateX(pitch, &world);
  RotateZ(roll, &world);

  gMeshLevel = level;
  gMeshColour = gVertexAlpha + Grey(level);
  // Stored stamps are 0, so 0 is never a current stamp.
  if (++gMeshDrawStamp == 0) ++gMeshDrawStamp;

  Transform modelView;
  ComposeTransform(&gViewMatrix, &world, &modelView);
  MeshFrustumPlanes(&modelView);
  gCurrentMesh = mesh;

  if (!gLightsOn) {
    DrawBspNode(0, mask);
  } else {
    // SetupMeshLights rotates by this inverse, so it has to be filled first.
    InvertRigid(&world, &gMeshInverseWorld);
    Vec3 origin{x, y, z};
    SetupMeshLights(&origin, r);
    DrawBspNodeLit(0, mask);
  }
}

void DrawBspNode(int node, uint32_t mask) { WalkNode<false>(node, mask); }

void DrawBspNodeLit(int node, uint32_t mask) { WalkNode<true>(node, mask); }

void DrawMeshPolygonList(int firstLink) {
  Mesh* m = gCurrentMesh;
  if (!m) return;
  for (int32_t l = firstLink; l >= 0 && size_t(l) < m->links.size(); l = m->links[size_t(l)].next)
    DrawMeshPolygon(int(m->links[size_t(l)].polygon));
}

void DrawMeshPolygon(int polygon) {
  Mesh* m = gCurrentMesh;
  if (!m || polygon < 0 || size_t(polygon) >= m->polygons.size()) return;
  MeshPolygon& p = m->polygons[size_t(polygon)];
  // A polygon linked from several nodes is drawn at the first visit and stopped here at later
  // ones.
  if (p.drawStamp == gMeshDrawStamp) return;
  p.drawStamp = gMeshDrawStamp;
  TextureRecord* texture = m->materialTextures[p.material];
  if (!texture) return;

  ClipVertex* first = nullptr;
  ClipVertex* last = nullptr;
  for (int32_t c = int32_t(p.firstCorner); c >= 0; c = m->corners[size_t(c)].next) {
    const MeshCorner& corner = m->corners[size_t(c)];
    ClipVertex* v = &m->vertices[corner.vertex];
    // Texture coordinates belong to the corner, so they are rewritten at each use; the camera
    // position is worked out once per draw and shared.
    v->u = corner.u;
    v->v = corner.v;
    if (v->drawStamp != gMeshDrawStamp) {
      v->drawStamp = gMeshDrawStamp;
      // Makes the clipper project again, since sx and sy still hold an earlier draw's position.
      v->projected = 0;
      Vec3 pos{v->x, v->y, v->z}, cam;
      TransformPoint(&gMeshProjMatrix, &pos, &cam);
      v->cx = cam.x;
      v->cy = cam.y;
      v->cz = cam.z;
    }
    if (last) {
      last->next = v;
      v->prev = last;
    } else {
      first = v;
    }
    last = v;
  }
  if (!first) return;
  // The links live in the shared vertices and the next polygon overwrites them, so this one is
  // clipped and emitted before another is linked.
  last->next = first;
  first->prev = last;
  if (ClipVertex* ring = ClipPolygonDepth(last)) EmitPolygon(texture, ring, gMeshColour);
}
