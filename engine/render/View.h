#pragma once
#include <cmath>

#include "engine/math/MathLib.h"

// The render side's view state: distances and depth mapping, field of view,
// viewport and clip rectangle, camera, projection and frustum planes. Global
// state of the render thread, set per viewport and read by every drawing
// module.
//
// Camera space: x right, y down, z forward. Screen space: x right, y down,
// pixels.

struct FrustumPlane {
  Vec3 n;
  double d;
};

struct ClipRectangle {
  double left, top, right, bottom;
};

// The whole view state in one record, so that one assignment puts it back in
// its start-up state.
struct ViewState {
  double nearDistance = 0.175;
  double farDistance = 5000.0;
  double depthSpan = 5000.0 - 0.175;         // far - near
  double invDepthSpan = 1.0 / (5000.0 - 0.175);
  double fieldOfView = M_PI / 3.0;           // radians, horizontal

  double viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
  ClipRectangle clipRect = {0, 0, 0, 0};  // always inside the screen, never inverted

  int screenWidth = 0, screenHeight = 0;  // set by InitRenderer

  Vec3 cameraPosition = {0, 0, 0};
  Angles cameraAngles = {0, 0, 0};
  Transform viewMatrix = kIdentityTransform;   // world to camera
  Transform inverseView = kIdentityTransform;  // camera to world
  Transform projMatrix = kIdentityTransform;   // world to camera with the projection folded in
  double projScale = 1.0;                      // pixels per unit at depth 1

  // World planes: slot 0 is the camera plane, positive in front; slot 1 is
  // not set; slots 2..5 are the side planes, negative inside.
  FrustumPlane frustumPlanes[6] = {};

  // The mesh being drawn: its projective matrix, camera to mesh transform,
  // camera position in mesh space and six outward planes (near, far, right,
  // left, top, bottom), negative inside.
  Transform meshProjMatrix = kIdentityTransform;
  Transform meshInverseModelView = kIdentityTransform;
  Vec3 meshCameraPosition = {0, 0, 0};
  FrustumPlane meshPlanes[6] = {};
};

extern ViewState gView;

// The names the drawing modules use, bound to the record's fields at
// compile time so that reading them costs no more than a plain global.
inline constexpr double& gNearDistance = gView.nearDistance;
inline constexpr double& gFarDistance = gView.farDistance;
inline constexpr double& gDepthSpan = gView.depthSpan;
inline constexpr double& gInvDepthSpan = gView.invDepthSpan;
inline constexpr double& gFieldOfView = gView.fieldOfView;
inline constexpr double& gViewportX = gView.viewportX;
inline constexpr double& gViewportY = gView.viewportY;
inline constexpr double& gViewportWidth = gView.viewportWidth;
inline constexpr double& gViewportHeight = gView.viewportHeight;
inline constexpr ClipRectangle& gClipRect = gView.clipRect;
inline constexpr int& gScreenWidth = gView.screenWidth;
inline constexpr int& gScreenHeight = gView.screenHeight;
inline constexpr Vec3& gCameraPosition = gView.cameraPosition;
inline constexpr Angles& gCameraAngles = gView.cameraAngles;
inline constexpr Transform& gViewMatrix = gView.viewMatrix;
inline constexpr Transform& gInverseView = gView.inverseView;
inline constexpr Transform& gProjMatrix = gView.projMatrix;
inline constexpr double& gProjScale = gView.projScale;
inline constexpr FrustumPlane (&gFrustumPlanes)[6] = gView.frustumPlanes;
inline constexpr Transform& gMeshProjMatrix = gView.meshProjMatrix;
inline constexpr Transform& gMeshInverseModelView = gView.meshInverseModelView;
inline constexpr Vec3& gMeshCameraPosition = gView.meshCameraPosition;
inline constexpr FrustumPlane (&gMeshPlanes)[6] = gView.meshPlanes;

// Back to the start-up state, screen size included (InitRenderer sets it).
void ResetView();

// Depth span from the current near and far.
void InitDepthSpan();

// The clip rectangle: [max(x, 0), min(x + w, screen)] on each axis, with the
// far edge never before the near one.
void SetClipRect(double x, double y, double width, double height);

// Viewport and the clip rectangle of the same values. Returns 0 and changes
// nothing for a width or height that is not above 0: such a viewport is to
// be skipped.
int SetViewport(double x, double y, double width, double height);

// Viewport and clip rectangle covering the whole screen.
void SetFullViewport();

// Field of view in degrees. Returns 0 and changes nothing unless
// 0 < fov < 180 and 0 < near < far; P is rebuilt by SetRenderCamera.
int SetProjection(double fovDegrees, double nearDistance, double farDistance);

// Camera placed at (x, y, z) with Ry(yaw) Rx(pitch) Rz(roll); builds V and
// the frustum.
void SetRenderCamera(double x, double y, double z, double yaw, double pitch, double roll);

void UpdateFrustumPlanes(const Transform* view);
void MeshFrustumPlanes(const Transform* modelView);

// 0.95 near / z + 0.05 (far - z) / (far - near): 1 at near, larger is nearer.
inline double DepthValue(double z) {
  return 0.95 * gNearDistance / z + 0.05 * (gFarDistance - z) * gInvDepthSpan;
}
