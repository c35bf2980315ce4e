#pragma once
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

extern double gNearDistance;   // 0.175 m at start
extern double gFarDistance;    // 5000 m at start
extern double gDepthSpan;      // far - near
extern double gInvDepthSpan;   // 1 / (far - near)
extern double gFieldOfView;    // radians, horizontal; pi/3 at start

extern double gViewportX, gViewportY, gViewportWidth, gViewportHeight;
extern ClipRectangle gClipRect;  // always inside the screen, never inverted

extern int gScreenWidth, gScreenHeight;  // set by InitRenderer

extern Vec3 gCameraPosition;
extern Angles gCameraAngles;
extern Transform gViewMatrix;     // world to camera
extern Transform gInverseView;    // camera to world
extern Transform gProjMatrix;     // world to camera with the projection folded in
extern double gProjScale;         // pixels per unit at depth 1

// World planes: slot 0 is the camera plane, positive in front; slot 1 is
// not set; slots 2..5 are the side planes, negative inside.
extern FrustumPlane gFrustumPlanes[6];

// The mesh being drawn: its projective matrix, camera to mesh transform,
// camera position in mesh space and six outward planes (near, far, right,
// left, top, bottom), negative inside.
extern Transform gMeshProjMatrix;
extern Transform gMeshInverseModelView;
extern Vec3 gMeshCameraPosition;
extern FrustumPlane gMeshPlanes[6];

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
