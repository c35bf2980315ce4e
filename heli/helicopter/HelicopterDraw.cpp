// The helicopter into the frame packet: rotors, lights, downwash, shadow,
// gear, airframe, crew figures, door and hoist.
#include <algorithm>
#include <cmath>

#include "engine/frame/Recorders.h"
#include "engine/math/Geometry.h"
#include "heli/flight/FlightWorld.h"
#include "heli/helicopter/Helicopter.h"
#include "heli/helicopter/HelicopterResources.h"
#include "heli/helicopter/HelicopterServices.h"
#include "heli/hoist/Hoist.h"
#include "platform/Random.h"
#include "world/effects/Effects.h"
#include "world/objects/ObjectGrid.h"
#include "world/weather/WeatherServer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// Five degrees in radians. The blade mesh in Draw is leaned by the same angle written as a number,
// so the two must change together.
constexpr double kDiscLean = -5.0 * kPi / 180.0;

// p + a x + b y + c z along the helicopter's axes.
Vec3 Along(const Helicopter& h, double a, double b, double c) {
  return {h.position.x + a * h.axisX.x + b * h.axisY.x + c * h.axisZ.x,
          h.position.y + a * h.axisX.y + b * h.axisY.y + c * h.axisZ.y,
          h.position.z + a * h.axisX.z + b * h.axisY.z + c * h.axisZ.z};
}

Vec3 Combine(double a, const Vec3& u, double b, const Vec3& v) {
  return {a * u.x + b * v.x, a * u.y + b * v.y, a * u.z + b * v.z};
}

Vec3 Unit(Vec3 v) {
  // A vector too short to normalize gives the y axis instead.
  if (!NormalizeInPlace(&v)) return kUnitY;
  return v;
}

void AddParticle(TextureRecord* texture, const Vec3& at, const Vec3& normal, const Vec3& up,
                 double startSize, double endSize, double lifetime, double level) {
  // Without an object grid the particle is never created. Otherwise it is handed to the grid, and
  // no pointer to it is kept here.
  if (!gObjectGrid) return;
  gObjectGrid->Add(new Particle(texture, &at, &normal, &up, startSize, endSize, lifetime, level),
                   1);
}

void Downwash(const Helicopter& h, bool paused) {
  const HelicopterResources& r = gHelicopterResources;
  const double N = h.lastOutput.rotorRpm;
  const double g = gFlightWorld.terrainHeight(h.position.x, h.position.z);
  const double height = std::fabs(h.position.y - g);
  // Strength by rotor speed: 0 up to 50 rpm, 0.5 at 200, 1 from 350.
  const double w = std::clamp((N - 50.0) / 300.0, 0.0, 1.0);
  if (paused || w == 0.0 || h.hullState == kPartDestroyed || height >= 25.0) return;
  const double a = 1.0 - 0.04 * height;
  // 20 * (1 - a) is 0.8 times the height, so the radius is 8 up to 10 m and 16 at 20 m.
  const double spread = std::max(20.0 * (1.0 - a), 8.0);
  const double level = w * a;
  // With y down this holds for ground less than half a metre above zero level. The timer limits
  // the rings to about five a second.
  if (g >= -0.5 && h.effectsTimer >= 0.2) {
    const int rnd = Rand() % 1000;
    // The random part lifts the ring between 0.25 and 1 m above the surface, so successive rings
    // seldom lie in one plane.
    const Vec3 at = {h.position.x, g - 0.25 - 0.00075 * rnd, h.position.z};
    AddParticle(r.waterRing, at, {0.0, -1.0, 0.0}, {1.0, 0.0, 0.0}, 10.0, 100.0, 1.0,
                level / 2.0);
  }
  if (height < 20.0) {
    // At 10 m and full rotor strength d is 0.5: the dust grows to size 5 and starts from level
    // 0.25. It fades out at 20 m.
    const double d = (1.0 - 0.05 * height) * w;
    const double angle = kTwoPi * (Rand() % 1000) / 1000.0;
    const double distance = spread * (Rand() % 1000) / 1000.0;
    const double px = h.position.x + distance * std::sin(angle);
    const double pz = h.position.z + distance * std::cos(angle);
    // The ground is read again at the scattered point, which may be water or lie higher than the
    // ground below the helicopter.
    const double gy = gFlightWorld.terrainHeight(px, pz);
    if (gy < -0.1) {
      Vec3 n;
      gFlightWorld.terrainNormal(px, pz, &n);
      const Vec3 at = {px, gy - 0.5, pz};
      AddParticle(r.dustCloud, at, n, at, 0.0, 10.0 * d, 0.35, d / 2.0);
      AddParticle(r.dust, at, n, at, 0.0, 10.0 * d, 0.35, d / 2.0);
    }
  }
}

void QueueCrewFigure(const Helicopter& h, const Vec3& seat, const Angles& head) {
  const HelicopterResources& r = gHelicopterResources;
  Vec3 at;
  TransformPoint(&h.world, &seat, &at);
  QueueMesh(r.crewBody, &at, &h.angles, 1.0, 0);
  QueueMesh(r.crewHead, &at, &head, 1.0, 0);
}

}  // namespace

// Besides queueing, this advances the disc angle and uses up effectsTimer, so it should run once a
// step; a second call would spin the disc faster.
void Helicopter::Draw() {
  if (wreckState == kPartDestroyed) return;
  const HelicopterResources& r = gHelicopterResources;
  const HelicopterModuleState& m = gHelicopterState;
  const bool paused = gHelicopterServices.pausedOrConfirming() != 0;

  if (!paused) {
    // A random 40 to just under 50 degrees per drawing, whatever the rotor speed; held while
    // paused.
    rotorDiscAngle -= (Rand() % 40 + 160) * kPi / 720.0;
    while (rotorDiscAngle < 0.0) rotorDiscAngle += kTwoPi;
    while (rotorDiscAngle >= kTwoPi) rotorDiscAngle -= kTwoPi;
  }

  Transform R;
  OrientationFromAngles(&angles, &R);

  if (hullState == kPartIntact) {
    // The y axis points down, so the negative offset puts the hub above the origin.
    const Vec3 hub = Along(*this, 0.0, -1.0985, 0.00163);
    const double b = RotorBlur(lastOutput.rotorRpm);
    const Vec3 A = Unit(Combine(std::cos(kDiscLean), axisY, std::sin(kDiscLean), axisZ));
    const Vec3 B = Unit(Combine(std::cos(kDiscLean), axisZ, std::sin(kDiscLean), axisY));
    const Vec3 minusA = {-A.x, -A.y, -A.z};
    // Two quads with opposite normals, one texture for each side of the disc.
    QueueQuad(rotorDiscTexture, &hub, &minusA, &B, 11.94, 11.94, rotorDiscAngle, 0, b, 2);
    QueueQuad(r.rotorBottom, &hub, &A, &B, 11.94, 11.94, rotorDiscAngle, 0, b, 2);
    // Above 200 rpm the blur is exactly 1 and the separate blades are left out.
    if (b != 1.0) {
      Transform blades = R;
      // The lean is applied before the spin. Rotations do not commute, so swapping the two lines
      // would give the blades another attitude.
      RotateX(-0.08726646259971647, &blades);
      RotateY(m.mainRotorAngle, &blades);
      Angles bladeAngles;
      MatrixToAngles(&blades, &bladeAngles);
      QueueMesh(r.mainRotor, &hub, &bladeAngles, b, 4);
    }
  }

  {
    const double bt = RotorBlur(lastOutput.tailRotorRpm);
    const Vec3 T = Along(*this, -0.0146918, 0.57321, -6.45292);
    QueueQuad(tailDiscTexture, &T, &axisX, &axisZ, 1.07, 1.07, rotorDiscAngle, 8, bt, 2);
    Transform tail = R;
    RotateX(m.tailRotorAngle, &tail);
    Angles tailAngles;
    MatrixToAngles(&tail, &tailAngles);
    QueueMesh(r.tailRotor, &T, &tailAngles, bt, 4);
  }

  if (gHelicopterServices.nightLights()) {
    const Vec3 lights[2] = {Along(*this, -0.395, 1.91, 2.6), Along(*this, 0.3647, 1.91, 2.6)};
    for (const Vec3& L : lights) {
      QueueBillboard(r.lens, &L, 0.45, 0.45, 100.0, 0, 1.0, 3);
      QueueQuad(r.landingLight, &L, &axisZ, &axisY, 0.45, 0.45, 0.0, 8, 1.0, 3);
    }
    const Vec3 white = Along(*this, 0.0, 0.636, -7.614);
    const Vec3 strobe = Along(*this, 0.0, -1.819, -6.855);
    const Vec3 red = Along(*this, 1.5626, 0.95, -4.8);
    const Vec3 green = Along(*this, -1.58, 0.95, -4.8);
    QueueBillboard(r.lightWhite, &white, 0.25, 0.25, 100.0, 0, positionLightLevels[0], 3);
    // The phase itself is the brightness, so the strobe swells from 0 to 1 and then drops at once.
    QueueBillboard(r.landingLight, &strobe, 0.25, 0.25, 100.0, 0, m.strobePhase, 3);
    QueueBillboard(r.lightRed, &red, 0.25, 0.25, 100.0, 0, positionLightLevels[1], 3);
    QueueBillboard(r.lightGreen, &green, 0.25, 0.25, 100.0, 0, positionLightLevels[2], 3);
  }

  Downwash(*this, paused);
  // Must follow Downwash, which tests the same timer: taken off earlier, 0.21 would become 0.01
  // and the ring would be missed. Subtracting instead of zeroing keeps the remainder, so the
  // average rate holds.
  if (effectsTimer > 0.2) effectsTimer -= 0.2;

  {
    const Vec3 at = Along(*this, 0.0, 0.0, -1.5);
    // Without a weather server the shadow is drawn as in full sun.
    const double sun = gWeatherServer ? gWeatherServer->SunStrength() : 1.0;
    QueueGroundShadow(shadowTexture, &at, angles.yaw, angles.pitch, 300.0, 2.3 * sun, 2);
  }

  for (const LandingGearUnit& u : gear) {
    if (u.state != kPartIntact) continue;
    QueueMesh(u.strutMesh, &u.strutPosition, &u.strutAngles, 1.0, 0);
    QueueMesh(u.wheelMesh, &u.wheelPosition, &u.wheelAngles, 1.0, 0);
  }

  QueueMesh(bodyMesh, &position, &angles, 1.0, 0);
  QueueMesh(r.cockpit, &position, &angles, 1.0, 0);
  QueueMesh(r.cabin, &position, &angles, 1.0, 0);
  QueueMesh(r.windows, &position, &angles, 0.5, 4);

  {
    const double t = gHelicopterServices.missionTime();
    const double c = std::cos(0.25 * t);
    // Scales the head movement and never falls below 0.1. When c is -1 the yaw is at most 9
    // degrees, against 90 when c is 1.
    const double k = std::max(c, 0.1);
    Angles head = angles;
    head.yaw += std::sin(0.2 * t + 1.5) * c * k * kPi / 2.0;
    head.pitch += std::sin(t / 7.0 + 1.0) * std::cos(t / 3.0 + 1.2) * k * kPi / 4.0;
    QueueCrewFigure(*this, {-0.45858, 0.50669, 2.07414}, head);
    const int32_t view = gHelicopterServices.viewMode();
    if (view != kViewCockpit && view != kViewInstruments) {
      const double u = 1.1 * t + 154.0;
      const double k2 = std::max(std::cos(2.0 * u / 7.0), 0.1);
      // Starts from the first figure's head and subtracts its own swing, so the two move
      // differently though both follow mission time.
      Angles second = head;
      second.yaw -= std::sin(5.0 * u / 28.0 + 1.8) * std::cos(10.0 * u / 37.0) * k2 * kPi / 2.0;
      second.pitch -= std::sin(u / 75.0 + 1.5) * std::cos(5.0 * u / 13.0 + 4.2) * k2 * kPi / 4.0;
      QueueCrewFigure(*this, {0.45858, 0.50669, 2.07414}, second);
    }
  }

  // The door has its own position but the airframe's angles: it slides without turning.
  QueueMesh(doorMesh, &doorMeshPosition, &angles, 1.0, 0);
  QueueMesh(r.doorWindow, &m.doorWindowPosition, &angles, 0.5, 4);
  hoist->Draw();
  DrawStowedDevices();
}
