/*
 * Checks the renderer's global view state: clip rectangle, viewport, projection, camera matrices
 * and frustum planes. The fixture gives every test a 640 x 480 screen and viewport with the
 * start-up projection; a test then changes the globals through the view calls and reads them back.
 * Points are carried between world, camera and screen by the matrices those calls leave behind,
 * and plane tests look at the sign of the plane equation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/render/View.h"

namespace {

class ViewTest : public ::testing::Test {
 protected:
  // The screen size is set after ResetView, which puts it back to 0, and before the viewport is
  // asked for. No projection is set, so tests start from 60 degrees, 0.175 and 5000.
  void SetUp() override {
    ResetView();
    gScreenWidth = 640;
    gScreenHeight = 480;
    ASSERT_EQ(SetViewport(0, 0, 640, 480), 1);
  }
  void TearDown() override { ResetView(); }
};

// Above 0 on the side the normal points to, below 0 on the other.
double Side(const FrustumPlane& p, Vec3 q) { return p.n.x * q.x + p.n.y * q.y + p.n.z * q.z - p.d; }

TEST_F(ViewTest, ClipRectStaysInsideTheScreenAndUpright) {
  struct Case {
    double x, y, w, h;
    double left, top, right, bottom;
  } cases[] = {
      {-10, -10, 100, 100, 0, 0, 90, 90},
      {600, 400, 100, 100, 600, 400, 640, 480},
      {100, 50, -40, -20, 100, 50, 100, 50},      // negative size: empty, not inverted
      {700, 500, 100, 100, 640, 480, 640, 480},   // beyond the screen
      {-300, 10, 100, 20, 0, 10, 0, 30},
  };
  // The rectangle is cut, not shifted: x -10 with width 100 ends at 90 while its left edge becomes
  // 0.
  for (const Case& c : cases) {
    SetClipRect(c.x, c.y, c.w, c.h);
    EXPECT_EQ(gClipRect.left, c.left) << c.x;
    EXPECT_EQ(gClipRect.top, c.top) << c.y;
    EXPECT_EQ(gClipRect.right, c.right) << c.x;
    EXPECT_EQ(gClipRect.bottom, c.bottom) << c.y;
  }
}

TEST_F(ViewTest, InvalidViewportsAndProjectionsAreRefusedUnchanged) {
  struct ViewportCase {
    double x, y, w, h;
  } viewports[] = {{0, 0, 0, 480}, {0, 0, 640, -1}, {0, 0, NAN, 480}, {0, 0, 640, INFINITY}};
  for (const ViewportCase& c : viewports) {
    EXPECT_EQ(SetViewport(c.x, c.y, c.w, c.h), 0) << c.w << " x " << c.h;
    EXPECT_EQ(gViewportWidth, 640);
    EXPECT_EQ(gViewportHeight, 480);
    EXPECT_EQ(gClipRect.right, 640);
  }
  struct ProjectionCase {
    double fov, nearD, farD;
  } projections[] = {{0, 1, 10},  {180, 1, 10}, {-5, 1, 10}, {60, 0, 10},
                     {60, -1, 10}, {60, 10, 10}, {60, 10, 5}, {NAN, 1, 10}};
  for (const ProjectionCase& c : projections) {
    EXPECT_EQ(SetProjection(c.fov, c.nearD, c.farD), 0) << c.fov << " " << c.nearD << " " << c.farD;
    EXPECT_EQ(gNearDistance, 0.175);
    EXPECT_EQ(gFarDistance, 5000);
    // Still the start-up 60 degrees: SetProjection takes degrees, the global holds radians.
    EXPECT_DOUBLE_EQ(gFieldOfView, M_PI / 3);
  }
}

TEST_F(ViewTest, ResetRestoresTheStartUpView) {
  // Projection, camera and mesh planes are all moved off their start values first, so that the
  // reset has something to undo.
  ASSERT_EQ(SetProjection(90, 2, 10), 1);
  SetRenderCamera(5, 6, 7, 1, 0.5, 0.25);
  Transform mv = gViewMatrix;
  MeshFrustumPlanes(&mv);
  ResetView();
  const ViewState fresh;
  EXPECT_EQ(gNearDistance, 0.175);
  EXPECT_EQ(gFarDistance, 5000);
  EXPECT_EQ(gDepthSpan, 5000 - 0.175);
  EXPECT_DOUBLE_EQ(gFieldOfView, M_PI / 3);
  EXPECT_EQ(gScreenWidth, 0);
  EXPECT_EQ(gViewportWidth, 0);
  EXPECT_EQ(gClipRect.right, 0);
  EXPECT_EQ(gCameraPosition.x, 0);
  EXPECT_EQ(gProjScale, 1.0);
  EXPECT_EQ(std::memcmp(&gView, &fresh, sizeof fresh), 0) << "every field, planes and matrices too";
}

TEST_F(ViewTest, ProjectionAndDepthMapping) {
  ASSERT_EQ(SetProjection(90, 0.175, 5000), 1);
  SetRenderCamera(0, 0, 0, 0, 0, 0);
  EXPECT_NEAR(gProjScale, 320, 1e-9);
  // The scale is 320 / tan(45 degrees) = 320, so x gives 320 * 1 / 2 + 320 = 480 and y gives 320 *
  // 1 / 2 + 240 = 400; z stays the camera depth.
  Vec3 p{1, 1, 2}, c;
  TransformPoint(&gProjMatrix, &p, &c);
  EXPECT_NEAR(c.x / c.z, 480, 1e-9);
  EXPECT_NEAR(c.y / c.z, 400, 1e-9);
  EXPECT_NEAR(c.z, 2, 1e-12);

  EXPECT_DOUBLE_EQ(DepthValue(gNearDistance), 1.0);
  EXPECT_NEAR(DepthValue(gFarDistance), 0.95 * 0.175 / 5000, 1e-12);
}

TEST_F(ViewTest, CameraYawLooksAlongX) {
  SetRenderCamera(0, 0, 0, M_PI / 2, 0, 0);
  Vec3 p{1, 0, 0}, c;
  TransformPoint(&gViewMatrix, &p, &c);
  EXPECT_NEAR(c.x, 0, 1e-12);
  EXPECT_NEAR(c.y, 0, 1e-12);
  EXPECT_NEAR(c.z, 1, 1e-12);
}

TEST_F(ViewTest, FrustumPlaneSigns) {
  SetRenderCamera(10, 0, 0, M_PI / 2, 0.3, 0);
  // Lets the points below be given in camera axes, whatever the camera's place and heading.
  auto world = [](Vec3 cam) {
    Vec3 w;
    TransformPoint(&gInverseView, &cam, &w);
    return w;
  };
  Vec3 ahead = world({0, 0, 10});
  EXPECT_GT(Side(gFrustumPlanes[0], ahead), 0);  // plane 0: positive in front
  EXPECT_LT(Side(gFrustumPlanes[0], world({0, 0, -1})), 0);
  for (int i = 2; i < 6; ++i) EXPECT_LT(Side(gFrustumPlanes[i], ahead), 0) << i;
  // Outside each side plane: right, left, top (y down), bottom.
  EXPECT_GT(Side(gFrustumPlanes[2], world({20, 0, 10})), 0);
  EXPECT_GT(Side(gFrustumPlanes[3], world({-20, 0, 10})), 0);
  EXPECT_GT(Side(gFrustumPlanes[4], world({0, -20, 10})), 0);
  EXPECT_GT(Side(gFrustumPlanes[5], world({0, 20, 10})), 0);
  // Just inside the vertical half angle of a 4:3 viewport.
  double tanV = std::tan(M_PI / 6) * 480.0 / 640.0;
  EXPECT_LT(Side(gFrustumPlanes[5], world({0, 10 * tanV * 0.99, 10})), 0);
  EXPECT_GT(Side(gFrustumPlanes[5], world({0, 10 * tanV * 1.01, 10})), 0);

  // Mesh planes: all six outward, through near and far.
  MeshFrustumPlanes(&kIdentityTransform);
  // With the identity as mesh transform, these points are already in camera axes.
  Vec3 inside{0, 0, 10}, tooNear{0, 0, 0.1}, tooFar{0, 0, 6000};
  for (int i = 0; i < 6; ++i) EXPECT_LT(Side(gMeshPlanes[i], inside), 0) << i;
  EXPECT_GT(Side(gMeshPlanes[0], tooNear), 0);
  EXPECT_GT(Side(gMeshPlanes[1], tooFar), 0);
}

}  // namespace
