#pragma once
#include <cstdint>

#include "engine/input/InputMap.h"
#include "engine/math/MathLib.h"
#include "engine/sound/SoundEngine.h"
#include "heli/camera/ViewCamera.h"
#include "heli/cockpit/Cockpit.h"

struct FlightModelOutput;
struct Message;
class Helicopter;

// The player's view of the flight: reads the view and cabin crew keys,
// drives the camera rig, records the viewport, places the sound listener,
// feeds and draws the cockpit and announces the wheel brakes. One camera,
// gCamera, created by the simulation's start-up. Main thread only.
//
// What the simulation does with it:
// - at start-up: gCamera = new Camera(gHelicopter) (after the resource
//   lists are loaded: InitCockpit resolves its textures), SetViewports(0, 0,
//   display width, display height), create the rig, Init(ViewMode::Trail),
//   AttachViewCamera, copy ConfigBlock::show2dInstruments, point crewKeys at
//   the crew keys' decoded ActionState array;
// - at mission start: gViewCamera->Init(ViewMode::Chase), then Reset;
// - every step: set `step` (the step's flags); Update(dt) unless the leave
//   confirmation shows; then, in the frame packet after the helicopter has
//   drawn, Render(). Both read the helicopter afresh (pose, axes, wreck
//   state, gFlightModelOutput); a camera made on a bare view reads that
//   view, which its owner fills.

// Keeps the helicopter's view of the camera free of the Helicopter class:
// whoever owns the helicopter fills it every step.
struct CameraHelicopterView {
  Vec3 position = kZeroVector;
  Angles angles = {0, 0, 0};
  Vec3 right = kUnitX;
  Vec3 down = kUnitY;
  Vec3 forward = kUnitZ;
  int32_t wreckState = 4;                    // 4 flying, 3 crashed
  const FlightModelOutput* output = nullptr;  // the step's gFlightModelOutput
  // The helicopter's HandleMessage; commands are dropped while it is null.
  void (*handleMessage)(void* helicopter, Message* message) = nullptr;
  void* helicopter = nullptr;
};

// The simulation step's state the camera and the cockpit read.
struct CameraStepState {
  uint8_t leaveConfirmShowing = 0;
  uint8_t waypointPromptShowing = 0;
  uint8_t consoleShowing = 0;
  uint8_t nightLights = 0;
};

// What the camera asks of the layers above; harmless defaults.
struct CameraServices {
  // MessageConsole::AddMessage with a console text id.
  void (*addConsoleMessage)(int textId);
};
extern CameraServices gCameraServices;

// Crew-key action ids the camera reads.
namespace CrewKey {
constexpr int kDoor[3] = {0, 1, 2};
constexpr int kReleaseDiver = 3, kHookDiver = 4, kRigLitter = 5, kRigSling = 6, kRigBasket = 7;
constexpr int kViewChase = 16, kViewFront = 17, kViewRightSide = 18, kViewLeftSide = 19,
              kViewOrbit = 20, kViewTop = 21, kViewBelow = 22, kViewCockpit = 23,
              kViewTrail = 24, kViewFlyby = 25, kViewDoor = 26;
constexpr int kZoom = 27, kGlanceX = 28, kGlanceY = 29, kGlanceXPad = 30, kGlanceYPad = 31;
constexpr int kInstrumentView = 32, kToggle2d = 33, kResetGlance = 34, kRotateHoist = 36;
constexpr int kRopeUp[3] = {37, 39, 41};
constexpr int kRopeDown[3] = {38, 40, 42};
constexpr int kCount = 45;
}  // namespace CrewKey

// HelicopterCommand message codes.
namespace CameraCommand {
constexpr int32_t kRotateHoist = 4, kToggleDoor = 5, kReleaseDiver = 6, kHookOnRope = 7,
                  kRigBasket = 8, kRigSling = 9, kRigLitter = 10, kWinch = 11;
constexpr int32_t kWinchUp = 1, kWinchDown = 2;
}  // namespace CameraCommand

class Camera {
 public:
  // Fills the cockpit (InitCockpit), then the reset state; 2D instruments off.
  explicit Camera(CameraHelicopterView* helicopter);
  // The same over the game's helicopter: its view is refreshed from it at
  // the start of Update and Render, and commands go to its HandleMessage.
  explicit Camera(Helicopter* helicopter);
  // Frees the lever meshes InitCockpit loaded (the game's camera lives for
  // the whole run; tests make and drop cameras).
  virtual ~Camera();
  Camera(const Camera&) = delete;
  Camera& operator=(const Camera&) = delete;

  // Key handling; returns 0.
  virtual int Update(double dt);
  // Rig, viewport, listener, gauges, cockpit, brake call-out.
  virtual void Render();

  void SetViewports(double x, double y, double width, double height);
  // Stores the rig and installs ClampCameraAboveTerrain as its hook.
  void AttachViewCamera(ViewCamera* viewCamera);
  void Reset();

  // The panel (heli/cockpit/).
  void InitCockpit();
  void DrawCockpit();

  // ViewportRequest's tail, in its order.
  double viewport[4] = {0, 0, 640, 480};
  double clip[4] = {0, 0, 640, 480};
  double fieldOfView = 60.0;
  double nearDistance = 0.175;
  double farDistance = 5000.0;
  uint32_t clearFlag = 0;
  uint32_t clearColour = 0;

  CameraHelicopterView* helicopter = nullptr;
  ViewCamera* viewCamera = nullptr;
  double glanceX = 0.0, glanceY = 0.0;
  int32_t show2dInstruments = 0;
  int32_t flying = 0;
  double zoom = 1.4;
  CockpitGauge gauges[kCockpitGaugeCount];
  int32_t gaugeCount = kCockpitGaugeCount;
  double savedGlance[kViewModeCount][2] = {};

  // Set by the simulation.
  ActionState* crewKeys = nullptr;  // CrewKey::kCount entries
  CameraStepState step;

  // Module state of the camera.
  int32_t instrumentView = 0;  // gInstrumentView
  double asideGlance[2] = {0, 0};
  int32_t firstStep = 1;
  uint8_t previousBrakes = 0;  // of gPreviousFlightModelOutput, the only byte read
  CockpitState cockpit;

 private:
  void SendCommand(int32_t id, int32_t param);
  // Copies the bound helicopter's pose and state into the view.
  void RefreshView();
  static void RefreshFromHelicopter(Camera* camera);
  Helicopter* source_ = nullptr;
  // Set only by the helicopter constructor, so a camera on a bare view
  // needs nothing of the Helicopter class.
  void (*refresh_)(Camera*) = nullptr;
  CameraHelicopterView ownView_;
  bool Pressed(int action);
  bool Held(int action);
  double Axis(int action) const;
  double displayWidth_ = 640.0, displayHeight_ = 480.0;
};

extern Camera* gCamera;

// The camera clamp hook: keeps the eye at least 0.5 m above the ground.
void ClampCameraAboveTerrain(Vec3* eye, Vec3* unused1, Vec3* unused2);
