#pragma once
#include <cstdint>

#include "engine/math/MathLib.h"

// The camera rig behind Camera: turns the helicopter's pose, the glance, the
// zoom and the chosen ViewMode into the frame's eye, eye angles, eye
// velocity and field of view. One rig, gViewCamera, created by the
// simulation's start-up. Main thread only.
//
// Each step the owner calls Update once (Camera::Render does) with the
// helicopter's position, angles and right, down and forward world axes.
// SetMode and Init may be called by anyone between updates.

enum class ViewMode : int32_t {
  Cockpit = 0,
  Chase = 1,
  Front = 2,
  Top = 3,
  RightSide = 4,
  LeftSide = 5,
  Below = 6,
  Trail = 7,
  Orbit = 8,
  Flyby = 9,
  Door = 10,
  Instruments = 11,
};
constexpr int kViewModeCount = 12;

// 10 pi / 23: a full glance turns the view 78.26 degrees.
constexpr double kGlanceTurn = 1.3659098493868667;

// May move the eye (the first argument); the other two are the helicopter
// position.
using CameraClampHook = void (*)(Vec3* eye, Vec3* heliPosition, Vec3* heliPositionAgain);
// Ground height (y down) under a point, for the flyby point.
using ViewTerrainQuery = double (*)(double x, double z);

class ViewCamera {
 public:
  // One mode's working state (nested: the renderer has a ViewState of its
  // own).
  struct ViewState {
    ViewMode mode = ViewMode::Trail;
    int32_t snap = 1;  // the next MoveTo copies the target
    Vec3 eye = kZeroVector;
    Angles angles = {0, 0, 0};
    Vec3 lastPosition = kZeroVector;  // helicopter at the previous update
    double fieldOfView = 60.0;        // degrees
  };

  // Every field starts defined: the rig is at the origin in Trail, snapping.
  ViewCamera() = default;

  // Glance, clock, blend and zoom reset; eye velocity 0; the mode snaps to
  // its target on the next update. A mode outside 0..11 is logged and the
  // call does nothing.
  void Init(ViewMode mode);
  // Blend (1 s between external views, 0.5 s between Cockpit and
  // Instruments) or cut. The current mode again changes nothing; a mode
  // outside 0..11 is logged and ignored.
  void SetMode(ViewMode mode);
  ViewMode Mode() const { return current.mode; }
  void Update(double dt, const Vec3* position, const Angles* angles, const Vec3* right,
              const Vec3* down, const Vec3* forward, double glanceX, double glanceY, double zoom,
              const Vec3* positionAgain);

  // Smoothing step of a view: the hook on the target, then snap or blend.
  static void MoveTo(ViewState* state, const Vec3* targetEye, const Angles* targetAngles,
                     double keepPosition, double keepAngles);

  ViewState current;
  ViewState previous;
  double blend = 0.0;      // seconds left
  double viewClock = 0.0;  // seconds since Init
  double glanceX = 0.0, glanceY = 0.0;  // smoothed
  Vec3 eye = kZeroVector;
  Angles eyeAngles = {0, 0, 0};
  Vec3 eyeVelocity = kZeroVector;  // m/s; 0 on the update after a cut or snap
  double fieldOfView = 60.0;
  double zoom = 1.0;  // smoothed
  uint8_t cut = 0;    // the next update takes the glance unsmoothed
};

extern ViewCamera* gViewCamera;

// One hook for all rigs; null removes it.
void SetCameraClampHook(ViewCamera* camera, CameraClampHook hook);
// Null restores the landscape's own TerrainHeight.
void SetViewTerrainQuery(ViewTerrainQuery query);

// Per component: a + t d with d = b - a brought within [-1.02 pi, 1.02 pi).
Angles InterpolateAngle(Angles a, Angles b, double t);
// Angles of a camera at eye looking at target with the given down direction.
// Degenerate directions (eye on the target, down along the view) take a
// defined fallback instead of dividing by zero.
void LookAtAngles(Angles* out, const Vec3* target, const Vec3* eye, const Vec3* down);
// v / |v|, or the fallback when v is too short or not finite to have a
// direction.
Vec3 SafeNormalize(const Vec3& v, const Vec3& fallback);
