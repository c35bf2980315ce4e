/*
 * Drives a camera rig around a helicopter pose and checks where the eye stands, where it looks and
 * how it passes from one view to another. A test picks a view with Init or SetMode, may move the
 * pose, calls Step, which runs Update with a fixed frame time, and then reads the rig's public
 * fields. The y axis points down, so up is negative y and ground at a large y is far below. The
 * clamp hook and the terrain query are set outside the rig, so the fixture sets both before a test
 * and clears them after it. The angle helpers are also tested directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "heli/camera/Camera.h"
#include "heli/camera/ViewCamera.h"
#include "tests/TestSupport.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDt = 1.0 / 30.0;

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Len(const Vec3& a) { return std::sqrt(DotProduct(a, a)); }
Vec3 Forward(const Angles& a) {
  Transform m;
  OrientationFromAngles(&a, &m);
  Vec3 f;
  RotateVector(&m, &kUnitZ, &f);
  return f;
}
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

double FarBelow(double, double) { return 1e6; }

// A helicopter pose with its axes.
struct Pose {
  Vec3 p = {100.0, -50.0, 200.0};
  Angles a = {0.3, 0.0, 0.0};
  Vec3 x, y, z;
  Pose() { SetAngles(a); }
  void SetAngles(const Angles& angles) {
    a = angles;
    Transform m;
    OrientationFromAngles(&a, &m);
    RotateVector(&m, &kUnitX, &x);
    RotateVector(&m, &kUnitY, &y);
    RotateVector(&m, &kUnitZ, &z);
  }
};

class ViewCameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenLog("test.log", "start");
    SetCameraClampHook(nullptr, nullptr);
    SetViewTerrainQuery(FarBelow);
  }
  void TearDown() override {
    // The hook may hold the address of rig, which is destroyed with the fixture after TearDown.
    SetCameraClampHook(nullptr, nullptr);
    SetViewTerrainQuery(nullptr);
  }
  void Step(double gx = 0.0, double gy = 0.0, double zoom = 1.0) {
    rig.Update(kDt, &pose.p, &pose.a, &pose.x, &pose.y, &pose.z, gx, gy, zoom, &pose.p);
  }
  ScopedTempDir dir_;
  ViewCamera rig;
  Pose pose;
};

TEST_F(ViewCameraTest, EachViewPutsTheEyeWhereItsGeometrySays) {
  const Vec3 P = pose.p, X = pose.x, Y = pose.y, Z = pose.z;
  const double yaw = pose.a.yaw;
  // Turns an offset along the helicopter's own axes into a world point: P + x * X + y * Y + z * Z.
  auto at = [&](double x, double y, double z) {
    return Vec3{P.x + X.x * x + Y.x * y + Z.x * z, P.y + X.y * x + Y.y * y + Z.y * z,
                P.z + X.z * x + Y.z * y + Z.z * z};
  };
  const Vec3 level = {std::sin(yaw), 0.0, std::cos(yaw)};
  const struct {
    ViewMode mode;
    Vec3 eye;
    double yaw, pitch, fov;
  } cases[] = {
      {ViewMode::Cockpit, at(0.46, 0.5, 2.25), yaw, 0.0, 80},
      {ViewMode::Instruments, at(0.4895, 0.8296, 2.21), yaw, 0.0, 80},
      {ViewMode::Door, at(1.0, 0.67, 1.27), yaw + kPi / 2, 0.0, 80},
      {ViewMode::Top, {P.x, P.y - 40.0, P.z}, yaw, -kPi / 2, 60},
      {ViewMode::Chase, {P.x - 25 * level.x, P.y, P.z - 25 * level.z}, yaw, 0.0, 60},
      // Looking straight up the heading goes into the roll.
      {ViewMode::Below, {P.x, P.y + 40.0, P.z}, NAN, kPi / 2, 60},
  };
  for (const auto& c : cases) {
    rig = ViewCamera();
    rig.Init(c.mode);
    // A fresh rig snaps on its first Step, so the eye stands at its goal at once. A rig kept from
    // the row before would carry its old view along.
    Step();
    EXPECT_NEAR(rig.eye.x, c.eye.x, 1e-9) << static_cast<int>(c.mode);
    EXPECT_NEAR(rig.eye.y, c.eye.y, 1e-9) << static_cast<int>(c.mode);
    EXPECT_NEAR(rig.eye.z, c.eye.z, 1e-9) << static_cast<int>(c.mode);
    // NAN marks a view whose yaw is not checked. The others are compared modulo a full turn, since
    // yaw and yaw + 2 pi are the same heading.
    if (!std::isnan(c.yaw))
      EXPECT_NEAR(std::remainder(rig.eyeAngles.yaw - c.yaw, 2 * kPi), 0.0, 1e-9)
          << static_cast<int>(c.mode);
    EXPECT_NEAR(rig.eyeAngles.pitch, c.pitch, 1e-9) << static_cast<int>(c.mode);
    EXPECT_EQ(rig.fieldOfView, c.fov);
  }
  // The external views look at the helicopter from their target distance.
  const struct {
    ViewMode mode;
    double distance, tolerance;
  } outside[] = {
      {ViewMode::Front, Len(Sub(at(0, 2, 15), P)), 1e-9},
      {ViewMode::RightSide, std::sqrt(625.0 + 1.0), 1e-9},
      {ViewMode::LeftSide, std::sqrt(625.0 + 1.0), 1e-9},
      {ViewMode::Trail, 18.0, 1e-9},
      {ViewMode::Orbit, 10.0, 1e-3},  // plus its small bob
      {ViewMode::Flyby, 50.0, 1e-9},
  };
  for (const auto& c : outside) {
    rig = ViewCamera();
    rig.Init(c.mode);
    Step();
    Vec3 toHeli = Sub(P, rig.eye);
    EXPECT_NEAR(Len(toHeli), c.distance, c.tolerance) << static_cast<int>(c.mode);
    // This is the cosine of the angle between the view direction and the line to the helicopter; 1
    // means the eye looks straight at it.
    EXPECT_NEAR(DotProduct(Forward(rig.eyeAngles), toHeli) / Len(toHeli), 1.0, 1e-9)
        << static_cast<int>(c.mode);
  }
}

TEST_F(ViewCameraTest, SideViewsSitBesideTheHelicopter) {
  rig.Init(ViewMode::RightSide);
  Step();
  Vec3 d = Sub(rig.eye, pose.p);
  EXPECT_GT(DotProduct(d, pose.x), 24.0);
  rig = ViewCamera();
  rig.Init(ViewMode::LeftSide);
  Step();
  d = Sub(rig.eye, pose.p);
  EXPECT_LT(DotProduct(d, pose.x), -24.0);
}

TEST_F(ViewCameraTest, SwitchesBlendOrCutByTheirPair) {
  // The external pairs here blend from 1.0, cockpit and instruments from 0.5, and changes between
  // inside and outside cut. The door cuts even to the cockpit. No Step follows SetMode, so the
  // values are those SetMode itself left.
  const struct {
    ViewMode from, to;
    double blend;
    int cut;
  } cases[] = {
      {ViewMode::Chase, ViewMode::Orbit, 1.0, 0},
      {ViewMode::Trail, ViewMode::Flyby, 1.0, 0},
      {ViewMode::Cockpit, ViewMode::Instruments, 0.5, 0},
      {ViewMode::Instruments, ViewMode::Cockpit, 0.5, 0},
      {ViewMode::Cockpit, ViewMode::Chase, 0.0, 1},
      {ViewMode::Chase, ViewMode::Cockpit, 0.0, 1},
      {ViewMode::Chase, ViewMode::Door, 0.0, 1},
      {ViewMode::Door, ViewMode::Cockpit, 0.0, 1},
      {ViewMode::Instruments, ViewMode::Top, 0.0, 1},
      {ViewMode::Top, ViewMode::Instruments, 0.0, 1},
  };
  for (const auto& c : cases) {
    rig = ViewCamera();
    rig.Init(c.from);
    Step();
    rig.SetMode(c.to);
    EXPECT_EQ(rig.blend, c.blend) << static_cast<int>(c.from) << "->" << static_cast<int>(c.to);
    EXPECT_EQ(rig.cut, c.cut) << static_cast<int>(c.from) << "->" << static_cast<int>(c.to);
    EXPECT_EQ(rig.Mode(), c.to);
    EXPECT_EQ(rig.previous.mode, c.from);
  }
}

TEST_F(ViewCameraTest, TheCurrentModeAgainRestartsNoBlend) {
  rig.Init(ViewMode::Chase);
  Step();
  rig.SetMode(ViewMode::Orbit);
  for (int i = 0; i < 10; ++i) Step();
  double left = rig.blend;
  // Ten steps leave about 0.667 of the blend. A restart would set it back to 1.0 and make the
  // orbit view its own predecessor.
  rig.SetMode(ViewMode::Orbit);
  EXPECT_EQ(rig.blend, left);
  EXPECT_EQ(rig.previous.mode, ViewMode::Chase);
}

TEST_F(ViewCameraTest, ABlendRunsBothViewsAndEndsInTheNewOne) {
  rig.Init(ViewMode::Chase);
  Step();
  Vec3 chaseEye = rig.eye;
  rig.SetMode(ViewMode::Orbit);
  // blend falls by kDt a step, so 15 steps take it from 1.0 to 0.5. The 16 steps further down are
  // one more than the sum needs, which covers rounding, and blend must stop at exactly 0.
  for (int i = 0; i < 15; ++i) Step();
  EXPECT_NEAR(rig.blend, 0.5, 1e-9);
  EXPECT_EQ(rig.fieldOfView, 60.0);
  // Half-way the eye lies midway between both views' eyes; turning it to
  // face the helicopter keeps that distance.
  Vec3 mid = {0.5 * (rig.previous.eye.x + rig.current.eye.x),
              0.5 * (rig.previous.eye.y + rig.current.eye.y),
              0.5 * (rig.previous.eye.z + rig.current.eye.z)};
  EXPECT_NEAR(Len(Sub(rig.eye, pose.p)), Len(Sub(mid, pose.p)), 1e-9);
  EXPECT_GT(Len(Sub(rig.eye, chaseEye)), 0.1);
  for (int i = 0; i < 16; ++i) Step();
  EXPECT_EQ(rig.blend, 0.0);
  EXPECT_NEAR(Len(Sub(rig.eye, pose.p)), 10.0, 0.05);  // smoothed on the circle
}

TEST_F(ViewCameraTest, ACutTakesTheGlanceAtOnceAndSmoothingLimitsItOtherwise) {
  rig.Init(ViewMode::Chase);
  Step();
  // The glance follows its input by at most 2 per second, so one step brings 2/30 and two bring
  // 4/30. The cut further down lifts that limit, and the next Step takes the whole input.
  Step(1.0, 0.0);
  EXPECT_NEAR(rig.glanceX, 2.0 / 30.0, 1e-12);
  Step(1.0, 0.0);
  EXPECT_NEAR(rig.glanceX, 4.0 / 30.0, 1e-12);
  rig.SetMode(ViewMode::Cockpit);
  Step(1.0, -0.5);
  EXPECT_EQ(rig.glanceX, 1.0);
  EXPECT_EQ(rig.glanceY, -0.5);
}

TEST_F(ViewCameraTest, AFullGlanceTurnsTheViewOrSwingsTheEye) {
  // In the cockpit the view turns right about the eye.
  rig.Init(ViewMode::Chase);
  Step();
  rig.SetMode(ViewMode::Cockpit);
  Step(1.0, 0.0);
  EXPECT_NEAR(rig.eyeAngles.yaw - pose.a.yaw, kGlanceTurn, 1e-9);
  EXPECT_NEAR(rig.eyeAngles.pitch, 0.0, 1e-9);

  // In the chase view the eye swings about the helicopter at its distance.
  rig.SetMode(ViewMode::Chase);
  Step(0.0, 0.0);
  Vec3 before = Sub(rig.eye, pose.p);
  // Setting the chase view again would change nothing, so the detour through the door gives a new
  // cut, and with it the full glance on the next Step. Without the cut the glance would move by
  // only 2/30.
  rig.SetMode(ViewMode::Door);
  Step();
  rig.SetMode(ViewMode::Chase);
  Step(1.0, 0.0);
  Vec3 after = Sub(rig.eye, pose.p);
  EXPECT_NEAR(Len(after), Len(before), 1e-9);
  double turn = std::acos(DotProduct(before, after) / (Len(before) * Len(after)));
  EXPECT_NEAR(turn, kGlanceTurn, 1e-9);
}

TEST_F(ViewCameraTest, ZoomScalesTheExternalEyeOnly) {
  rig.Init(ViewMode::Top);
  // The field and the argument agree, so the result does not depend on how one follows the other.
  // The top view's 40 m become 40 * 1.4 = 56.
  rig.zoom = 1.4;
  Step(0.0, 0.0, 1.4);
  EXPECT_NEAR(pose.p.y - rig.eye.y, 56.0, 1e-9);
  rig = ViewCamera();
  rig.Init(ViewMode::Cockpit);
  rig.zoom = 1.4;
  Step(0.0, 0.0, 1.4);
  Vec3 d = Sub(rig.eye, pose.p);
  EXPECT_NEAR(DotProduct(d, pose.z), 2.25, 1e-9);
}

TEST_F(ViewCameraTest, TheHookKeepsTheBelowViewHalfAMetreAboveTheGround) {
  // Far from any tile the ground lies at y = 0; the helicopter 10 m above.
  SetCameraClampHook(&rig, ClampCameraAboveTerrain);
  // The below view would put the eye 40 m under the helicopter, at y = 30 and so under the ground
  // at 0. The hook lifts it to -0.5.
  pose.p = {5.0e7, -10.0, 5.0e7};
  rig.Init(ViewMode::Below);
  Step();
  EXPECT_NEAR(rig.eye.y, -0.5, 1e-9);
}

TEST_F(ViewCameraTest, EyeVelocityIsZeroAfterACutOrASnap) {
  const Vec3 v = {0.0, 0.0, 50.0};  // m/s along world z
  auto fly = [&](int steps) {
    for (int i = 0; i < steps; ++i) {
      pose.p.x += v.x * kDt;
      pose.p.z += v.z * kDt;
      Step();
    }
  };
  rig.Init(ViewMode::Chase);
  fly(1);
  EXPECT_EQ(Len(rig.eyeVelocity), 0.0) << "snap of Init";
  // 200 steps, about 6.7 s, let the smoothed chase eye settle to the helicopter's speed. The
  // cockpit eye is fixed to the helicopter, so one step after its cut is enough for a far tighter
  // tolerance.
  fly(200);
  EXPECT_NEAR(rig.eyeVelocity.z, 50.0, 0.5);
  rig.SetMode(ViewMode::Cockpit);  // a cut: the eye leaps about 25 m
  fly(1);
  EXPECT_EQ(Len(rig.eyeVelocity), 0.0) << "cut";
  fly(1);
  EXPECT_NEAR(rig.eyeVelocity.z, 50.0, 1e-6);
  rig.SetMode(ViewMode::Chase);
  fly(1);
  EXPECT_EQ(Len(rig.eyeVelocity), 0.0) << "cut back";

  // The flyby eye stands still, then leaps ahead of the helicopter.
  rig.SetMode(ViewMode::Door);
  fly(1);
  rig.SetMode(ViewMode::Flyby);
  fly(1);
  EXPECT_EQ(Len(rig.eyeVelocity), 0.0);
  bool jumped = false;
  // A step moves the helicopter 50/30 = 1.67 m, so the loop covers up to 167 m. The check after it
  // fails if no leap came and the leap's velocity was never tested.
  for (int i = 0; i < 100 && !jumped; ++i) {
    Vec3 before = rig.eye;
    fly(1);
    if (Len(Sub(rig.eye, before)) > 10.0) {
      jumped = true;
      EXPECT_EQ(Len(rig.eyeVelocity), 0.0) << "flyby leap";
    } else {
      EXPECT_NEAR(Len(rig.eyeVelocity), 0.0, 1e-6) << "standing flyby eye";
    }
  }
  EXPECT_TRUE(jumped);
}

TEST_F(ViewCameraTest, DegenerateDirectionsGiveFiniteViews) {
  // Chase with the nose straight up: the heading stands in for the level
  // forward direction.
  Pose up;
  up.SetAngles({0.7, 0.0, 0.0});
  // The nose points along negative y, so its level part has length 0 and cannot be normalised. The
  // local y axis then lies along the heading of 0.7.
  up.z = {0.0, -1.0, 0.0};
  up.y = {std::sin(0.7), 0.0, std::cos(0.7)};
  pose = up;
  rig.Init(ViewMode::Chase);
  Step();
  EXPECT_TRUE(Finite(rig.eye));
  EXPECT_NEAR(Len(Sub(rig.eye, pose.p)), 25.0, 1e-9);

  // Trail while the motion exactly cancels the nose term (D = 0).
  pose = Pose();
  rig = ViewCamera();
  rig.Init(ViewMode::Trail);
  for (int i = 0; i < 5; ++i) {
    // Moving back 16/30 m in a step of 1/30 s is 16 m/s against the nose.
    pose.p.x -= pose.z.x * 16.0 / 30.0;
    pose.p.y -= pose.z.y * 16.0 / 30.0;
    pose.p.z -= pose.z.z * 16.0 / 30.0;
    Step();
    ASSERT_TRUE(Finite(rig.eye)) << i;
    ASSERT_TRUE(std::isfinite(rig.eyeAngles.yaw) && std::isfinite(rig.eyeAngles.roll));
  }

  // Flyby needing a new point while the helicopter has not moved.
  pose = Pose();
  rig = ViewCamera();
  rig.Init(ViewMode::Flyby);
  Step();
  // An eye 100 m off needs a new point, and without motion there is no track to place it along.
  // The new point lies 50 m away plus up to 8 m on each axis, which together shift it by at most 8
  // * sqrt(3) = 13.9 m.
  rig.current.eye = {pose.p.x + 100.0, pose.p.y, pose.p.z};
  Step();
  EXPECT_TRUE(Finite(rig.eye));
  EXPECT_NEAR(Len(Sub(rig.eye, pose.p)), 50.0, 8.0 * std::sqrt(3.0) + 1e-9);

  // The look-at helper with the eye on the target and the down vector along
  // the view.
  Angles a;
  Vec3 t = {1, 2, 3}, down = {0, 1, 0}, below = {1, 12, 3};
  LookAtAngles(&a, &t, &t, &down);
  EXPECT_TRUE(std::isfinite(a.yaw) && std::isfinite(a.pitch) && std::isfinite(a.roll));
  LookAtAngles(&a, &t, &below, &down);
  EXPECT_TRUE(std::isfinite(a.yaw) && std::isfinite(a.pitch) && std::isfinite(a.roll));
  EXPECT_NEAR(a.pitch, kPi / 2, 1e-9);
}

TEST_F(ViewCameraTest, LookAtAnglesPointTheLocalAxesAsAsked) {
  const Vec3 target = {3, -4, 10}, eye = {-2, 1, -5}, down = {0.1, 1, 0.2};
  Angles a;
  LookAtAngles(&a, &target, &eye, &down);
  Transform m;
  OrientationFromAngles(&a, &m);
  Vec3 z, y, d = Sub(target, eye);
  RotateVector(&m, &kUnitZ, &z);
  RotateVector(&m, &kUnitY, &y);
  EXPECT_NEAR(DotProduct(z, d) / Len(d), 1.0, 1e-12);
  // The local y axis lies in the plane of d and down, on down's side.
  Vec3 n;
  CrossProduct(&d, &down, &n);
  EXPECT_NEAR(DotProduct(y, n), 0.0, 1e-9);
  EXPECT_GT(DotProduct(y, down), 0.0);
}

TEST_F(ViewCameraTest, InterpolateAngleTakesTheWayItsWindowGives) {
  // With t = 1 the result is b moved by whole turns towards a. A difference of 1.01 pi is kept and
  // 1.02 pi becomes -0.98 pi, yet -1.02 pi is kept, so the window is not symmetric. In the first
  // row -6.2 becomes 2 pi - 6.2 = 0.083, and half of that gives 3.1416.
  const struct {
    double a, b, t, want;
  } cases[] = {
      {3.1, -3.1, 0.5, 3.1 + 0.5 * (2 * kPi - 6.2)},
      {0.0, 1.01 * kPi, 1.0, 1.01 * kPi},
      {0.0, 1.02 * kPi, 1.0, -0.98 * kPi},
      {0.0, -1.02 * kPi, 1.0, -1.02 * kPi},
      {1.0, 1.0 + 40 * kPi, 1.0, 1.0},
  };
  for (const auto& c : cases) {
    Angles r = InterpolateAngle({c.a, c.a, c.a}, {c.b, c.b, c.b}, c.t);
    EXPECT_NEAR(r.yaw, c.want, 1e-9) << c.a << " " << c.b;
    EXPECT_NEAR(r.roll, c.want, 1e-9);
  }
  EXPECT_NEAR(InterpolateAngle({3.1, 0, 0}, {-3.1, 0, 0}, 0.5).yaw, 3.1416, 1e-4);
  // Bad input returns without hanging.
  Angles r = InterpolateAngle({0, 0, 0}, {INFINITY, NAN, 1e300}, 1.0);
  EXPECT_EQ(r.yaw, 0.0);
  // 1e300 is so large that taking off 2 pi does not change it, so a loop that did so would never
  // end.
  EXPECT_TRUE(std::isfinite(r.roll));
}

TEST_F(ViewCameraTest, ModesOutsideTheTableAreLoggedAndIgnored) {
  rig.Init(ViewMode::Chase);
  Step();
  rig.SetMode(static_cast<ViewMode>(12));
  rig.SetMode(static_cast<ViewMode>(-1));
  rig.Init(static_cast<ViewMode>(99));
  EXPECT_EQ(rig.Mode(), ViewMode::Chase);
  EXPECT_EQ(rig.blend, 0.0);
  Step();
  EXPECT_TRUE(Finite(rig.eye));
  const std::string log = ReadTestFile("test.log");
  EXPECT_NE(log.find("ViewCamera::SetMode: view mode 12 ignored"), std::string::npos) << log;
  EXPECT_NE(log.find("ViewCamera::SetMode: view mode -1 ignored"), std::string::npos) << log;
  EXPECT_NE(log.find("ViewCamera::Init: view mode 99 ignored"), std::string::npos) << log;
}

TEST_F(ViewCameraTest, ARigStartsDefined) {
  ViewCamera fresh;
  EXPECT_EQ(fresh.Mode(), ViewMode::Trail);
  EXPECT_EQ(fresh.current.snap, 1);
  EXPECT_EQ(fresh.blend, 0.0);
  EXPECT_EQ(fresh.cut, 0);
  EXPECT_TRUE(Finite(fresh.eye) && Finite(fresh.eyeVelocity));
  rig = ViewCamera();
  Step();
  EXPECT_TRUE(Finite(rig.eye));
  EXPECT_EQ(Len(rig.eyeVelocity), 0.0);
}

TEST_F(ViewCameraTest, TheFlybyPointWaitsThenLeapsAheadAlongTheTrack) {
  rig.Init(ViewMode::Flyby);
  Step();
  Vec3 fixed = rig.eye;
  EXPECT_NEAR(DotProduct(Sub(fixed, pose.p), pose.z), 50.0, 1e-9);
  const Vec3 track = {1.0, 0.0, 0.0};
  bool leapt = false;
  for (int i = 0; i < 200 && !leapt; ++i) {
    pose.p.x += track.x;
    Step();
    if (Len(Sub(rig.eye, fixed)) > 1e-9) {
      leapt = true;
      Vec3 d = Sub(rig.eye, pose.p);
      // The leap follows the track, not the nose: 50 m along the nose at yaw 0.3 would give x =
      // 14.8 and z = 47.8, which fails both checks. The 8 m leave room for the scatter of the
      // point.
      EXPECT_NEAR(d.x, 50.0, 8.0);
      EXPECT_LE(std::fabs(d.z), 8.0);
    }
  }
  EXPECT_TRUE(leapt);
}

}  // namespace
