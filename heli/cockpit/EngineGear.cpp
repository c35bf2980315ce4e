/*
 * Draws the torque and rotor speed tapes and the gear lamps, and moves and draws the cockpit
 * levers. Each gauge function records its back plate, pushes the caller's centre out along the
 * normal, then lays lit parts of one shared light texture over it. The levers keep their positions
 * in CockpitLevers: a Place function first steps them towards the commands in the flight output,
 * then turns a copy of the panel rotation by the new position and queues the mesh. Steps are
 * counted per call, not timed, so each Place function belongs in a step just once.
 */
#include <algorithm>
#include <cmath>

#include "engine/frame/Recorders.h"
#include "engine/math/Geometry.h"
#include "heli/cockpit/Cockpit.h"
#include "heli/flight/FlightModel.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
// Lever travel per call: a full sweep from 0 to 1 takes 30 calls.
constexpr double kStep = 1.0 / 30.0;
// Matches the plate's scale: its 0.07 width shows 0.4453125 of the texture, or 57 texels at 128
// across, so 15 texels come to 0.07 * 15 / 57.
constexpr double kBarWidth = 0.01842105263157895;  // 15 texels
constexpr double kBarUSize = 0.1171875;
constexpr double kLampU = 0.8828125, kLampUSize = 0.1171875, kLampVSize = 0.1171875;

Vec3 Offset(const Vec3& c, const Vec3& a, double sa, const Vec3& b, double sb) {
  return {c.x + a.x * sa + b.x * sb, c.y + a.y * sa + b.y * sb, c.z + a.z * sa + b.z * sb};
}

// Changes the caller's point, so whatever is placed from it afterwards lies on the new layer.
void PushOut(Vec3* c, const Vec3* n) {
  c->x += 0.002 * n->x;
  c->y += 0.002 * n->y;
  c->z += 0.002 * n->z;
}

// Lights the lowest fraction t of a 0.15 high tape. The centre drops as the bar shrinks, which
// holds the bottom edge at -0.075, and the v window shrinks alike, so the picture is uncovered
// rather than squeezed. For t = 0.4 the bar is 0.06 high, centred at -0.045, and shows v 0.6 to 1.
void TapeBar(TextureRecord* light, const Vec3& centre, const Vec3* n, const Vec3* u,
             const Vec3* x, double t, double offset, double u0) {
  Vec3 c = Offset(centre, *u, -0.075 * (1.0 - t), *x, offset);
  QueueTexturedQuad(light, &c, n, u, kBarWidth, 0.15 * t, 0.0, 0, 1.0, u0, kBarUSize, 1.0 - t, t,
                    1);
}

void Lamp(TextureRecord* light, const Vec3& c, const Vec3* n, const Vec3* u, double size) {
  QueueTexturedQuad(light, &c, n, u, size, size, 0.0, 0, 1.0, kLampU, kLampUSize, 0.0, kLampVSize,
                    1);
}

// value towards target by one step, stopping on it.
double Approach(double value, double target) {
  // Without the min and max a lever would overshoot and jitter around its target: from 0.49
  // towards 0.5 a full step would reach 0.523.
  if (value < target) return std::min(target, value + kStep);
  if (value > target) return std::max(target, value - kStep);
  return value;
}

void QueueLever(Mesh* mesh, const Transform& rotation, const Vec3* position) {
  if (!mesh) return;
  // Works on a copy because MatrixToAngles takes a non-const pointer; QueueMesh wants angles, not
  // a matrix.
  Transform m = rotation;
  Angles a;
  MatrixToAngles(&m, &a);
  QueueMesh(mesh, position, &a, 1.0, 0);
}
}  // namespace

void CockpitLevers::Step(const FlightModelOutput& out) {
  StepGear(out);
  StepEngines(out);
}

void CockpitLevers::StepGear(const FlightModelOutput& out) {
  // A down command moves the lever towards 0, anything else towards 1; the clamp stops it at
  // either end.
  gear = std::clamp(gear + (out.gearDownCommanded ? -kStep : kStep), 0.0, 1.0);
}

void CockpitLevers::StepEngines(const FlightModelOutput& out) {
  // Twice the gear's speed, each half kept in range.
  for (int i = 0; i < 2; ++i)
    rotorBrake = std::clamp(rotorBrake + (out.rotorBrake ? -kStep : kStep), 0.0, 1.0);
  for (int e = 0; e < 2; ++e) {
    // States 0, 1 and 2 mean full, half and zero lever. Any other state keeps the last target, so
    // the lever finishes the move it had begun.
    switch (out.engineState[e]) {
      case 0: engineTarget[e] = 1.0; break;
      case 1: engineTarget[e] = 0.5; break;
      case 2: engineTarget[e] = 0.0; break;
      default: break;
    }
    engine[e] = Approach(engine[e], engineTarget[e]);
  }
}

void DrawTorqueGauge(const CockpitTextures& t, const FlightModelOutput& out, Vec3* centre,
                     const Vec3* n, const Vec3* u, const Vec3* x) {
  QueueTexturedQuad(t.ttBack, centre, n, u, 0.07, 0.15, 0.0, 0, 1.0, 0.0, 0.4453125, 0.0, 1.0, 0);
  PushOut(centre, n);
  // Left to right: first engine, total, second engine. The offsets, texture columns and lamps
  // below use the same order.
  const double values[3] = {out.engineTorque[0], out.totalTorque, out.engineTorque[1]};
  const double offsets[3] = {-0.020263157894736844, -0.004298245614035088, 0.01412280701754386};
  const double u0[3] = {0.0078125, 0.0, 0.2578125};
  for (int i = 0; i < 3; ++i)
    TapeBar(t.ttLight, *centre, n, u, x, TorqueTapeScale(values[i]), offsets[i], u0[i]);
  const double lampX[3] = {-0.011666666666666667, 0.0, 0.011666666666666667};
  // A tape's lamp lights from exactly 100 percent up.
  for (int i = 0; i < 3; ++i)
    if (values[i] >= 100.0)
      Lamp(t.ttLight, Offset(*centre, *u, 0.05859375, *x, lampX[i]), n, u, 0.015964912280701755);
}

void DrawRotorSpeedGauge(const CockpitTextures& t, const FlightModelOutput& out, Vec3* centre,
                         const Vec3* n, const Vec3* u, const Vec3* x) {
  QueueTexturedQuad(t.ttBack, centre, n, u, 0.07, 0.15, 0.0, 0, 1.0, 0.453125, 0.4453125, 0.0, 1.0,
                    0);
  PushOut(centre, n);
  const double values[3] = {out.gasGeneratorSpeed[0], out.rotorSpeedPercent,
                            out.gasGeneratorSpeed[1]};
  const double offsets[3] = {-0.02271929824561404, -0.005526315789473686, 0.011666666666666667};
  const double u0[3] = {0.390625, 0.515625, 0.640625};
  for (int i = 0; i < 3; ++i)
    TapeBar(t.ttLight, *centre, n, u, x, RotorTapeScale(values[i]), offsets[i], u0[i]);
  // These lamps warn of low values, unlike the torque lamps: they light at 84 or less, so also
  // with an engine at rest. The rotor speed tape in the middle has none.
  if (out.gasGeneratorSpeed[0] <= 84.0)
    Lamp(t.ttLight, Offset(*centre, *u, 0.05625, *x, -0.01412280701754386), n, u,
         0.02087719298245614);
  if (out.gasGeneratorSpeed[1] <= 84.0)
    Lamp(t.ttLight, Offset(*centre, *u, 0.05625, *x, 0.012894736842105264), n, u,
         0.02087719298245614);
}

void DrawGearIndicator(const CockpitTextures& t, const FlightModelOutput& out, Vec3* centre,
                       const Vec3* n, const Vec3* u, const Vec3* x) {
  QueueQuad(t.iGear, centre, n, u, 0.055, 0.055, 0.0, 0, 1.0, 0);
  PushOut(centre, n);
  auto lamp = [&](double ox, double oy, double w, double h, double u0, double us, double v0,
                  double vs) {
    Vec3 c = Offset(*centre, *x, ox, *u, oy);
    QueueTexturedQuad(t.ttLight, &c, n, u, w, h, 0.0, 0, 1.0, u0, us, v0, vs, 3);
  };
  // Leg 1 is the left lamp, leg 2 the right and leg 0 the middle one, set slightly higher. All
  // three show the same patch of the light texture, and a leg that is not locked leaves its place
  // dark.
  if (out.legDownLocked[1])
    lamp(-0.014609375, 0.0030078125, 0.01173046875, 0.01731640625, 0.8046875, 0.1640625,
         0.7265625, 0.2421875);
  if (out.legDownLocked[2])
    lamp(0.012890625, 0.0030078125, 0.01173046875, 0.01731640625, 0.8046875, 0.1640625,
         0.7265625, 0.2421875);
  if (out.legDownLocked[0])
    lamp(0.0004296875, 0.0047265625, 0.01173046875, 0.01396484375, 0.8046875, 0.1640625,
         0.7265625, 0.2421875);
  // Tested apart from the legs, so it can be lit together with any of them.
  if (out.gearInTransit)
    lamp(0.0, 0.0176171875, 0.029635546875, 0.009216796875, 0.7734375, 0.21875, 0.2578125,
         0.140625);
}

void PlaceGearLever(CockpitState* s, const FlightModelOutput& out, const Transform* m,
                    const Vec3* position) {
  CockpitLevers& l = s->levers;
  l.StepGear(out);
  Transform r = *m;
  // Centres the swing on the panel rotation: gear 0 gives +22.5 degrees, 0.5 gives none and 1
  // gives -22.5.
  RotateX((l.gear - 0.5) * (-kPi / 4), &r);
  QueueLever(s->gearLever, r, position);
}

void PlaceEngineLevers(CockpitState* s, const FlightModelOutput& out, const Transform* m,
                       Vec3* position, const Vec3* x) {
  CockpitLevers& l = s->levers;
  l.StepEngines(out);
  Transform r = *m;
  // The factor is 0.4 pi, so a rotor brake lever at 1 is turned 72 degrees.
  RotateX(1.2566370614359172 * l.rotorBrake, &r);
  QueueLever(s->brakeLever, r, position);
  for (int e = 0; e < 2; ++e) {
    // The shifts add up because position itself is moved: -0.06, then -0.06 + 0.12 = +0.06. The
    // engine levers thus stand either side of the brake lever, which has to be queued before the
    // loop, and the caller's point ends at +0.06.
    double shift = e == 0 ? -0.06 : 0.12;
    position->x += shift * x->x;
    position->y += shift * x->y;
    position->z += shift * x->z;
    Transform er = *m;
    // Lever 1 gives -9 degrees, 0.5 gives +36 and 0 gives +81, before the half turn about Y.
    RotateX((l.engine[e] - 0.9) * (-kPi / 2), &er);
    RotateY(kPi, &er);
    QueueLever(s->engineLever, er, position);
  }
}
