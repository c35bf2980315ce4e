/*
 * Animates scenery by turning elapsed time and wind into angles or brightness. Update advances an
 * object's own phase or angles, and the wind sock and warning light also have a Draw that queues
 * their meshes. Each Clone constructs its own class anew and passes it to Finish for the
 * placement. Wind is fetched through gSceneWind at every update, so a change shows at the next
 * step.
 */
#include "world/scenery/SceneObjects.h"

#include <cmath>

#include "engine/files/ResourceLists.h"
#include "engine/frame/Recorders.h"
#include "platform/Random.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The default target of gSceneWind, so Update can call the pointer without a null check.
Vec3 CalmWind() { return kZeroVector; }

// What every scene object's Clone shares after making its own class.
WorldObject* Finish(WorldObject* o, const WorldObject& from, const Vec3& position,
                    const Angles& angles) {
  o->SetPosition(position);
  o->angles = angles;
  o->personArea = from.personArea;
  // Comes last, so the matrix is built from the new position and angles.
  o->UpdateMatrix();
  return o;
}

}  // namespace

Vec3 (*gSceneWind)() = CalmWind;
int gNightLights = 0;

WindSock::WindSock() {
  mass = -1.0;
  gridKind = 1;
  // Rand() % 1000 is 0 to 999, giving an amplitude of 0.1 to about 0.35 and a frequency of 1 to
  // about 3, so socks do not swing in step.
  amplitude = float((Rand() % 1000) * 0.00025 + 0.1);
  frequency = float((Rand() % 1000) * 0.002 + 1.0);
  mesh = FindMesh("airbag");
  stand = FindMesh("airbag_st");
}

WorldObject* WindSock::Clone(const Vec3& position, const Angles& angles) {
  return Finish(new WindSock(), *this, position, angles);
}

void WindSock::Draw() {
  // The stand is drawn with zero angles, so only the sock turns.
  Angles zero = {0, 0, 0};
  if (stand) QueueMesh(stand, &position, &zero, 1.0, 0);
  Vec3 top = position;
  top.y -= 3.9;
  if (mesh) QueueMesh(mesh, &top, &angles, 1.0, 0);
}

int WindSock::Update(double dt) {
  Vec3 wind = gSceneWind();
  Vec3 w = {-wind.x, -wind.y, -wind.z};
  time += float(dt);
  double s = std::sqrt(DotProduct(w, w));
  // Droop falls evenly with wind speed: a quarter turn at 0, an eighth at 7.5, none from 15 up.
  double droop = s < 15.0 ? (1.0 - s / 15.0) * kPi / 2.0 : 0.0;
  double t = double(frequency) * double(time);
  // Calm air has no direction: the sock keeps the last one and only swings.
  if (s > 1e-9) {
    NormalizeInPlace(&w);
    // w points against the wind, and adding half a turn reverses it again: wind along +x gives
    // -pi/2 + pi = pi/2.
    downwind = std::atan2(w.x, w.z) + kPi;
  }
  angles.yaw = downwind + std::cos(0.76 * t) * amplitude;
  angles.pitch = std::sin(t) * amplitude + droop;
  angles.roll = 0.0;
  return 0;
}

Twister::Twister(const Angles& from, const Angles& to, double seconds)
    : period(seconds), a(from), b(to) {
  mass = -1.0;
  gridKind = 1;
}

WorldObject* Twister::Clone(const Vec3& position, const Angles& angles) {
  return Finish(new Twister(a, b, period), *this, position, angles);
}

int Twister::Update(double dt) {
  // The script refuses periods of 0 or less; a template made otherwise
  // stands still.
  if (!(period > 0.0)) return 0;
  phase += dt / period;
  // Phase 0 gives s = 1, so the motion starts at b, reaches a at phase pi and returns.
  double s = (std::cos(phase) + 1.0) / 2.0;
  auto blend = [s](double from, double to, double* angle) {
    // One end kept means the angle is kept: no swing from -999.
    if (from == kTwisterKeep || to == kTwisterKeep) return;
    *angle = from + s * (to - from);
  };
  blend(a.yaw, b.yaw, &angles.yaw);
  blend(a.pitch, b.pitch, &angles.pitch);
  blend(a.roll, b.roll, &angles.roll);
  return 0;
}

WarningLight::WarningLight(TextureRecord* texture, double w, double h, double seconds, double lo,
                           double hi)
    : glow(texture), widthFactor(w), heightFactor(h), period(seconds), lowest(lo), highest(hi) {
  mass = -1.0;
  gridKind = 1;
  phase = (Rand() % 1000) * 2.0 * kPi / 1000.0;
}

WorldObject* WarningLight::Clone(const Vec3& position, const Angles& angles) {
  return Finish(new WarningLight(glow, widthFactor, heightFactor, period, lowest, highest), *this,
                position, angles);
}

void WarningLight::Draw() {
  if (!gNightLights) {
    if (mesh) QueueMesh(mesh, &position, &angles, 1.0, 0);
    return;
  }
  // With levels 0.2 and 1, phase 0 gives 0.6, phase 0.25 gives 1 and phase 0.75 gives 0.2.
  level = lowest + (std::sin(2.0 * kPi * phase) + 1.0) / 2.0 * (highest - lowest);
  if (mesh) QueueMesh(mesh, &position, &angles, level, 3);
  if (glow) QueueGlow(glow, &position, widthFactor, heightFactor, 1500.0, level);
}

int WarningLight::Update(double dt) {
  // The phase also runs while gNightLights is 0, when Draw ignores it. Without a positive period
  // the level stays put.
  if (period > 0.0) phase += dt / period;
  return 0;
}

Windmill::Windmill() {
  mass = -1.0;
  gridKind = 1;
  turnSpeed = (Rand() % 1000) * 0.0006 + 0.7;
}

WorldObject* Windmill::Clone(const Vec3& position, const Angles& angles) {
  return Finish(new Windmill(), *this, position, angles);
}

int Windmill::Update(double dt) {
  Vec3 w = gSceneWind();
  // Still air turns the mill at turnSpeed; a wind speed of 20 doubles that.
  angles.roll += (1.0 + 0.05 * std::sqrt(DotProduct(w, w))) * turnSpeed * dt;
  return 0;
}
