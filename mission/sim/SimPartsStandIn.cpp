// Stand-ins for the helicopter object and the camera rig until they are
// built: the real flight model, kept on the ground by a simple wheel
// contact, the demo body mesh, and one simple view per mode.
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "engine/frame/Recorders.h"
#include "engine/math/Geometry.h"
#include "engine/sound/SoundEngine.h"
#include "heli/flight/FlightAxes.h"
#include "mission/sim/CrewStandIns.h"
#include "mission/sim/SimKeys.h"
#include "mission/sim/SimParts.h"
#include "world/terrain/Landscape.h"

namespace {
// The wheels' lowest point below the model origin with the gear down.
constexpr double kWheelDrop = 1.35;
// Puts the origin one wheel drop above the terrain, so that the wheels just touch it.
constexpr double kGroundStartHeight = kWheelDrop;

// The state behind all the helicopter functions here. The pose is a copy taken from gFlightModel
// by ReadPose, except landedState and wreckState, which are set directly.
struct StandInHeli {
  SimHelicopterPose pose{};
  FlightModelOutput output{};
  Mesh* body = nullptr;
  bool created = false;
  int touchdowns = 0;
} gHeli;

struct StandInCamera {
  int width = 640, height = 480;
  uint8_t show2d = 0;
  int32_t mode = 7;
  // Makes the next ComputeView jump to its new eye with zero velocity. It starts true, so the
  // first trail view does not glide in from the origin.
  bool cut = true;
  Vec3 eye{0, 0, 0};
  Vec3 lastEye{0, 0, 0};
  Vec3 velocity{0, 0, 0};
  Angles angles{0, 0, 0};
  Vec3 flybyPoint{0, 0, 0};
  double orbit = 0.0;
  double zoom = 1.0;
  double glanceX = 0.0, glanceY = 0.0;
} gCam;

// The flight model has altitude upward as its third value, while the world has y pointing down as
// its second. Flight (100, 20, 50) becomes world (20, -50, 100).
Vec3 WorldOfFlight(const Vec3& f) { return {f.y, -f.z, f.x}; }

// Must follow each change to gFlightModel, or the drawing and the camera work with the old pose.
// Roll changes sign between the two systems.
void ReadPose() {
  const FlightModelState& s = gFlightModel;
  gHeli.pose.position = WorldOfFlight(s.position);
  gHeli.pose.velocity = WorldOfFlight(s.velocity);
  gHeli.pose.angles = {s.yaw, s.pitch, -s.roll};
}

// Keeps the wheels on the ground until the gear contact is built: no
// sinking, no sliding, the attitude settling level.
void GroundContact() {
  FlightModelState& s = gFlightModel;
  // TerrainHeight takes world x and z, which are the flight model's y and x, and answers with y
  // down: -200 there is an altitude of 200.
  const double ground = -TerrainHeight(s.position.y, s.position.x);  // altitude
  const double lowest = s.position.z - kWheelDrop;
  const bool wasLanded = gHeli.pose.landedState != 0;
  // The margin of 0.02 keeps small bounces in contact. Over ground at 200 the origin must rise
  // above 201.37 before the helicopter counts as airborne.
  if (lowest > ground + 0.02) {
    gHeli.pose.landedState = 0;
    return;
  }
  // Read before the vertical speed is cleared below, or the touchdown test would lose it.
  const double sink = -s.velocity.z;
  s.position.z = ground + kWheelDrop;
  // Only downward speed is removed. Upward speed stays and can build up until one step lifts the
  // wheels past the margin.
  if (s.velocity.z < 0.0) s.velocity.z = 0.0;
  // Sliding, pitch and roll keep 80 percent per step in contact, so after ten steps about 11
  // percent is left.
  s.velocity.x *= 0.8;
  s.velocity.y *= 0.8;
  s.pitch *= 0.8;
  s.roll *= 0.8;
  s.p = s.q = s.r = 0.0;
  gHeli.pose.landedState = 1;
  // Counts only the step that goes from airborne to contact, and not while climbing. A start on
  // the ground sets landedState beforehand and so makes no call-out.
  if (!wasLanded && sink >= 0.0) {
    ++gHeli.touchdowns;
    StandInCrewVoice::SayTouchdown();
  }
}
}  // namespace

int SimCreateHelicopter() {
  // On failure created stays false, and the update and draw functions then do nothing. A missing
  // body mesh only stops the drawing.
  if (!FlightModel::Init()) return 0;
  gHeli.body = FindMesh("helibody");
  gHeli.created = true;
  ReadPose();
  return 1;
}

void SimPlaceHelicopter(int32_t physicsModel, int32_t crashes, int32_t startKind, double x,
                        double z, double height, double fuelPercent, const Vec3& velocity,
                        const Angles& angles) {
  FlightModel::Reset();
  // A start on the ground ignores the height given. World y points down, so the height is
  // subtracted: terrain at -200 and a height of 500 give y = -700.
  double above = startKind == kStartOnGround ? kGroundStartHeight : height;
  Vec3 position{x, TerrainHeight(x, z) - above, z};
  // Any value other than 1 selects the arcade model.
  int32_t mode = physicsModel == 1 ? kModeRealistic : kModeArcade;
  FlightModel::SetState(position, velocity, angles, mode, uint8_t(crashes ? 1 : 0), startKind,
                        fuelPercent, 1, 1, 0, 0, 0);
  gHeli.pose.landedState = startKind == kStartOnGround ? 1 : 0;
  gHeli.pose.wreckState = 4;
  ReadPose();
}

void SimUpdateHelicopter(double dt) {
  if (!gHeli.created) return;
  GetFlightAxes(gCrewKeyStates, &gPilotControls);
  // The output is stored before the ground contact corrects the state, so on the ground it can
  // differ from the pose read afterwards.
  gHeli.output = FlightModel::Step(dt, gPilotControls);
  GroundContact();
  ReadPose();
}

double SimEnterArea(double x, double altitude, double z, double distance, double heading) {
  FlightModelState& s = gFlightModel;
  constexpr double kTransitSpeed = 61.7328;  // 120 knots
  // Flight order: world z, world x, then altitude upward. The altitude is used as given, without a
  // look at the terrain.
  s.position = {z, x, altitude};
  // Heading 0 flies along world z, and a quarter turn, pi / 2, along world x.
  s.velocity = {kTransitSpeed * std::cos(heading), kTransitSpeed * std::sin(heading), 0.0};
  s.yaw = heading;
  s.pitch = s.roll = 0.0;
  s.p = s.q = s.r = 0.0;
  s.areaEntry = 1;
  gHeli.pose.landedState = 0;
  ReadPose();
  // Multiplies by about one over the transit speed: 1000 metres take 16.2 seconds.
  return distance * 0.016200103680663557;
}

void SimDrawHelicopter() {
  if (!gHeli.created || !gHeli.body) return;
  QueueMesh(gHeli.body, &gHeli.pose.position, &gHeli.pose.angles, 1.0, 0);
}

SimHelicopterPose SimHelicopter() { return gHeli.pose; }
const FlightModelOutput& SimFlightOutput() { return gHeli.output; }
int SimTouchdownCount() { return gHeli.touchdowns; }

// The camera.
namespace {
constexpr int kViewModes = 12;

// Moves a point by heading alone, so pitch and roll do not swing the outside views. At heading 0,
// 16 back and 4.5 up changes z by -16 and y by -4.5.
Vec3 Offset(const Vec3& p, double heading, double forward, double right, double up) {
  double s = std::sin(heading), c = std::cos(heading);
  return {p.x + forward * s + right * c, p.y - up, p.z + forward * c - right * s};
}

// Uses the full attitude, so the views from inside tilt with the helicopter. Negative y in the
// offset is upward.
Vec3 Local(const Vec3& p, const Angles& a, const Vec3& offset) {
  Vec3 out;
  LocalToWorld(&out, &p, &a, &offset);
  return out;
}

// Angles that look from the eye at the target; a target straight above or
// below keeps the heading it is given.
Angles LookAt(const Vec3& eye, const Vec3& target, double fallbackHeading) {
  double dx = target.x - eye.x, dy = target.y - eye.y, dz = target.z - eye.z;
  double horizontal = std::sqrt(dx * dx + dz * dz);
  double heading = horizontal > 1e-6 ? std::atan2(dx, dz) : fallbackHeading;
  // Looking down gives a negative pitch: a target 10 ahead and 10 below the eye gives minus 45
  // degrees.
  return {heading, -std::atan2(dy, horizontal > 1e-6 ? horizontal : 1e-6), 0.0};
}

// Chooses eye and angles for the mode, lifts outside views off the ground, then derives the eye's
// velocity. dt must be above zero, because without a cut the velocity is divided by it.
void ComputeView(double dt) {
  const SimHelicopterPose& h = gHeli.pose;
  const Vec3& p = h.position;
  const double yaw = h.angles.yaw;
  const double zoom = gCam.zoom;
  Vec3 eye = p;
  Angles angles = h.angles;
  switch (gCam.mode) {
    case 0:  // cockpit
      eye = Local(p, h.angles, Vec3{-0.45, -0.9, 2.4});
      // The glance turns the view here, and in the chase view its x part swings the eye around the
      // helicopter. The other views ignore it.
      angles.yaw += gCam.glanceX;
      angles.pitch += gCam.glanceY;
      break;
    case 11:  // instruments
      eye = Local(p, h.angles, Vec3{0.45, -0.9, 2.4});
      angles.pitch -= 0.35;
      break;
    case 10:  // door
      eye = Local(p, h.angles, Vec3{1.1, -0.8, 0.3});
      angles.yaw += 1.2;
      angles.pitch -= 0.3;
      break;
    case 1:  // chase
      eye = Offset(p, yaw + gCam.glanceX, -16.0 * zoom, 0.0, 4.5 * zoom);
      angles = LookAt(eye, p, yaw);
      break;
    case 2:  // front
      eye = Offset(p, yaw, 14.0 * zoom, 0.0, 2.0 * zoom);
      angles = LookAt(eye, p, yaw);
      break;
    case 3:  // top
      // The half unit backward is not scaled by zoom. It keeps the eye off the exact vertical, so
      // LookAt finds the helicopter's own heading.
      eye = Offset(p, yaw, -0.5, 0.0, 35.0 * zoom);
      angles = LookAt(eye, p, yaw);
      break;
    case 4:  // right side
      eye = Offset(p, yaw, 0.0, 14.0 * zoom, 1.5 * zoom);
      angles = LookAt(eye, p, yaw);
      break;
    case 5:  // left side
      eye = Offset(p, yaw, 0.0, -14.0 * zoom, 1.5 * zoom);
      angles = LookAt(eye, p, yaw);
      break;
    case 6:  // below
      // Negative up puts the eye below the helicopter; near the ground the limit further down
      // raises it again.
      eye = Offset(p, yaw, -6.0 * zoom, 0.0, -8.0 * zoom);
      angles = LookAt(eye, p, yaw);
      break;
    case 7: {  // trail: lags behind along the flight path
      Vec3 want = Offset(p, yaw, -22.0 * zoom, 0.0, 6.0 * zoom);
      // The share of the gap closed in this step, fitted to its length: 0.02 seconds closes about
      // 4 percent. A cut closes it all.
      double k = gCam.cut ? 1.0 : 1.0 - std::exp(-2.0 * dt);
      eye = {gCam.eye.x + (want.x - gCam.eye.x) * k, gCam.eye.y + (want.y - gCam.eye.y) * k,
             gCam.eye.z + (want.z - gCam.eye.z) * k};
      angles = LookAt(eye, p, yaw);
      break;
    }
    case 8:  // orbit
      // A quarter radian per second, about 25 seconds for a full circle. The angle advances only
      // while this view is shown.
      gCam.orbit += 0.25 * dt;
      eye = Offset(p, gCam.orbit, -25.0 * zoom, 0.0, 8.0 * zoom);
      angles = LookAt(eye, p, yaw);
      break;
    case 9: {  // flyby: a point ahead, moved on when the helicopter is far
      double dx = gCam.flybyPoint.x - p.x, dz = gCam.flybyPoint.z - p.z;
      // A new point is about 61 away over the ground, well inside the limit of 150, so it stays
      // put while the helicopter flies past.
      if (gCam.cut || dx * dx + dz * dz > 150.0 * 150.0) {
        gCam.flybyPoint = Offset(p, yaw, 60.0, 12.0, 3.0);
        // Marks the move as a cut, so the velocity computed below is zero for it.
        gCam.cut = true;
      }
      eye = gCam.flybyPoint;
      angles = LookAt(eye, p, yaw);
      break;
    }
    default:
      break;
  }
  // Outside views stay above the ground.
  if (gCam.mode != 0 && gCam.mode != 10 && gCam.mode != 11) {
    // With y pointing down, a larger y is lower. Terrain at -200 gives a limit of -201, and an eye
    // at -199.5 is moved up to it.
    double ground = TerrainHeight(eye.x, eye.z) - 1.0;
    if (eye.y > ground) eye.y = ground;
  }
  gCam.lastEye = gCam.eye;
  gCam.eye = eye;
  gCam.angles = angles;
  // A cut moves the eye in one step: no Doppler from that jump.
  gCam.velocity = gCam.cut ? kZeroVector
                           : Vec3{(eye.x - gCam.lastEye.x) / dt, (eye.y - gCam.lastEye.y) / dt,
                                  (eye.z - gCam.lastEye.z) / dt};
  // Cleared last, since the trail view, the flyby view and the velocity all read it above.
  gCam.cut = false;
}

void ViewKeys() {
  static const struct {
    int action, mode;
  } kKeys[] = {{kCrewViewCockpit, 0},   {kCrewViewChase, 1},    {kCrewViewTop, 3},
               {kCrewViewRightSide, 4}, {kCrewViewLeftSide, 5}, {kCrewViewBelow, 6},
               {kCrewViewTrail, 7},     {kCrewViewOrbit, 8},    {kCrewViewFlyby, 9},
               {kCrewViewDoor, 10}};
  // If several keys are pressed in one step, the last in the table wins. The front view, 2, has no
  // key here.
  for (const auto& k : kKeys)
    if (ButtonState(gCrewKeyStates, k.action) == ButtonPhase::Pressed) SimSetViewMode(k.mode);
  // Switches between cockpit and instruments; in any other view the key does nothing.
  if (ButtonState(gCrewKeyStates, kCrewInstrumentCamera) == ButtonPhase::Pressed) {
    if (gCam.mode == 0) SimSetViewMode(11);
    else if (gCam.mode == 11) SimSetViewMode(0);
  }
  if (ButtonState(gCrewKeyStates, kCrew2dInstruments) == ButtonPhase::Pressed)
    gCam.show2d = gCam.show2d ? 0 : 1;
  if (ButtonState(gCrewKeyStates, kCrewResetGlance) == ButtonPhase::Pressed)
    gCam.glanceX = gCam.glanceY = 0.0;
}
}  // namespace

int SimCreateCamera(int width, int height, uint8_t show2dInstruments) {
  gCam.width = width;
  gCam.height = height;
  gCam.show2d = show2dInstruments;
  return 1;
}

void SimUpdateCamera(double dt) {
  // The keys come first, so a view switch shows in this same update.
  ViewKeys();
  double zoomAxis = gCrewKeyStates[kCrewZoom].value;
  // Zoom scales the distances of the outside views. At 3.9, a full axis for 0.2 seconds would give
  // 4.1 and is held at 4.
  gCam.zoom = std::fmin(4.0, std::fmax(0.3, gCam.zoom + zoomAxis * dt));
  double gx = gCrewKeyStates[kCrewGlanceXPad].value + gCrewKeyStates[kCrewGlanceX].value;
  double gy = gCrewKeyStates[kCrewGlanceYPad].value + gCrewKeyStates[kCrewGlanceY].value;
  // Pad and key values add up before the limit, so using both turns the view faster.
  gCam.glanceX = std::fmax(-2.5, std::fmin(2.5, gCam.glanceX + gx * 1.5 * dt));
  gCam.glanceY = std::fmax(-1.2, std::fmin(1.2, gCam.glanceY + gy * 1.5 * dt));
  ComputeView(dt);
}

SimEye SimRenderCamera() {
  // Uses the eye of the last update and computes nothing new, so the picture and the sound
  // listener share one position.
  SimEye e{gCam.eye, gCam.angles, 60.0};
  QueueViewport(&e.position, &e.angles, 0, 0, gCam.width, gCam.height, 0, 0, gCam.width,
                gCam.height, e.fieldOfView, 0.175, 8000.0, 0, 0);
  SetListener(0, 1, gCam.eye, gCam.angles, gCam.velocity);
  return e;
}

SimEye SimCameraEye() { return {gCam.eye, gCam.angles, 60.0}; }

int32_t SimViewMode() { return gCam.mode; }

void SimSetViewMode(int32_t mode) {
  if (mode < 0 || mode >= kViewModes) {
    char line[64];
    std::snprintf(line, sizeof line, "view mode %d ignored", mode);
    Log(line);
    return;
  }
  // Choosing the current mode again is no cut, so a trailing view glides on undisturbed.
  if (mode != gCam.mode) gCam.cut = true;
  gCam.mode = mode;
}

void SimInitViewCamera(int32_t mode) {
  SimSetViewMode(mode);
  // Forces the cut even when the mode stays the same. A mode that was refused above keeps the old
  // view, but its zoom and cut are still reset.
  gCam.cut = true;
  gCam.zoom = 1.0;
}

void SimResetCamera() {
  gCam.glanceX = gCam.glanceY = 0.0;
  gCam.zoom = 1.0;
  gCam.cut = true;
}

void SimSetEye(const Vec3& eye) {
  gCam.eye = eye;
  // The given eye holds until the next update, which then jumps to the mode's own eye without a
  // false velocity.
  gCam.cut = true;
}

void SimSetCrashView(double zoom) {
  gCam.glanceX = gCam.glanceY = 0.0;
  // The next SimUpdateCamera limits this to 0.3 to 4, as it does any zoom.
  gCam.zoom = zoom;
}

// gCam is static, so the pointers stay good for the whole run while each update changes what they
// point at.
WeatherEye SimWeatherEye() { return {&gCam.eye, &gCam.velocity, &gCam.angles}; }
