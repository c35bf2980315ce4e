#include "engine/render/View.h"

#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/texture/Texture.h"

ViewState gView;

namespace {

// Folds the viewport projection into a camera-space transform.
void Project(const Transform* m, Transform* out) {
  double h = gFieldOfView / 2.0;
  double cx = gViewportX + gViewportWidth / 2.0;
  double cy = gViewportY + gViewportHeight / 2.0;
  gProjScale = (gViewportWidth / 2.0) / std::tan(h);
  *out = *m;
  for (int j = 0; j < 4; ++j) {
    out->m[0][j] = gProjScale * m->m[0][j] + cx * m->m[2][j];
    out->m[1][j] = gProjScale * m->m[1][j] + cy * m->m[2][j];
  }
}

// Camera-space normals of the four side planes (right, left, top, bottom).
void SideNormals(Vec3 n[4]) {
  double h = gFieldOfView / 2.0;
  double c = std::cos(h), s = std::sin(h);
  double a = gViewportHeight > 0 ? gViewportWidth / gViewportHeight : 1.0;
  n[0] = {c, 0, -s};
  n[1] = {-c, 0, -s};
  n[2] = {0, -a * c, -s};
  n[3] = {0, a * c, -s};
  NormalizeInPlace(&n[2]);
  NormalizeInPlace(&n[3]);
}


void PlaneThrough(const Transform* toSpace, const Vec3& camNormal, const Vec3& spacePoint,
                  FrustumPlane* out) {
  RotateVector(toSpace, &camNormal, &out->n);
  out->d = DotProduct(out->n, spacePoint);
}

bool Finite(double v) { return std::isfinite(v); }

// The device works each pixel's depth out of its 1/z with the same mapping
// as DepthValue: the mapping's term in z is not affine on the screen, and
// interpolated from the corners it hid rings and shadows lying just above
// the water behind it in square patches. Batches queued under another
// projection are flushed first, so they keep its mapping.
void SendDepthMapping() {
  static float sent[3] = {};
  if (!gRenderDevice) return;
  const float m[3] = {float(0.95 * gNearDistance), float(0.05 * gFarDistance * gInvDepthSpan),
                      float(0.05 * gInvDepthSpan)};
  if (m[0] != sent[0] || m[1] != sent[1] || m[2] != sent[2]) FlushAllTextures();
  sent[0] = m[0], sent[1] = m[1], sent[2] = m[2];
  gRenderDevice->SetDepthFromRhw(true, m[0], m[1], m[2]);
}

}  // namespace

void ResetView() { gView = ViewState{}; }

void InitDepthSpan() {
  gDepthSpan = gFarDistance - gNearDistance;
  gInvDepthSpan = 1.0 / gDepthSpan;
}

void SetClipRect(double x, double y, double width, double height) {
  double sw = gScreenWidth, sh = gScreenHeight;
  auto edges = [](double lo, double size, double limit, double* a, double* b) {
    double l = lo > 0 ? lo : 0;  // NaN falls to 0
    if (l > limit) l = limit;
    double r = lo + size;
    if (!(r < limit)) r = limit;
    // An inverted rectangle would make the clipper cut forever.
    if (!(r >= l)) r = l;
    *a = l;
    *b = r;
  };
  edges(x, width, sw, &gClipRect.left, &gClipRect.right);
  edges(y, height, sh, &gClipRect.top, &gClipRect.bottom);
}

int SetViewport(double x, double y, double width, double height) {
  if (!Finite(x) || !Finite(y) || !(width > 0) || !(height > 0) || !Finite(width) ||
      !Finite(height))
    return 0;
  gViewportX = x;
  gViewportY = y;
  gViewportWidth = width;
  gViewportHeight = height;
  SetClipRect(x, y, width, height);
  return 1;
}

void SetFullViewport() {
  gViewportX = 0;
  gViewportY = 0;
  gViewportWidth = gScreenWidth;
  gViewportHeight = gScreenHeight;
  SetClipRect(0, 0, gScreenWidth, gScreenHeight);
}

int SetProjection(double fovDegrees, double nearDistance, double farDistance) {
  if (!(fovDegrees > 0 && fovDegrees < 180) || !(nearDistance > 0) ||
      !(farDistance > nearDistance) || !Finite(farDistance))
    return 0;
  gNearDistance = nearDistance;
  gFarDistance = farDistance;
  InitDepthSpan();
  SendDepthMapping();
  gFieldOfView = fovDegrees * M_PI / 180.0;
  return 1;
}

void SetRenderCamera(double x, double y, double z, double yaw, double pitch, double roll) {
  gCameraPosition = {x, y, z};
  gCameraAngles = {yaw, pitch, roll};
  Transform v = kIdentityTransform;
  Translate(-x, -y, -z, &v);
  PreRotateY(-yaw, &v);
  PreRotateX(-pitch, &v);
  PreRotateZ(-roll, &v);
  UpdateFrustumPlanes(&v);
}

void UpdateFrustumPlanes(const Transform* view) {
  gViewMatrix = *view;
  Project(view, &gProjMatrix);
  InvertRigid(view, &gInverseView);
  gCameraPosition = {gInverseView.m[0][3], gInverseView.m[1][3], gInverseView.m[2][3]};

  // Kept as the drawing code expects them: plane 0 is positive in front of
  // the camera while the side planes are negative inside, and slot 1 (far)
  // is left alone; the mesh planes below are the uniform set.
  PlaneThrough(&gInverseView, Vec3{0, 0, 1}, gCameraPosition, &gFrustumPlanes[0]);
  Vec3 side[4];
  SideNormals(side);
  for (int i = 0; i < 4; ++i)
    PlaneThrough(&gInverseView, side[i], gCameraPosition, &gFrustumPlanes[2 + i]);
}

void MeshFrustumPlanes(const Transform* modelView) {
  Project(modelView, &gMeshProjMatrix);
  InvertRigid(modelView, &gMeshInverseModelView);
  const Transform* inv = &gMeshInverseModelView;
  gMeshCameraPosition = {inv->m[0][3], inv->m[1][3], inv->m[2][3]};

  Vec3 nearPoint, farPoint;
  Vec3 camNear{0, 0, gNearDistance}, camFar{0, 0, gFarDistance};
  TransformPoint(inv, &camNear, &nearPoint);
  TransformPoint(inv, &camFar, &farPoint);
  PlaneThrough(inv, Vec3{0, 0, -1}, nearPoint, &gMeshPlanes[0]);
  PlaneThrough(inv, Vec3{0, 0, 1}, farPoint, &gMeshPlanes[1]);
  Vec3 side[4];
  SideNormals(side);
  for (int i = 0; i < 4; ++i) PlaneThrough(inv, side[i], gMeshCameraPosition, &gMeshPlanes[2 + i]);
}
