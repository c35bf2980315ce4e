/*
 * Finds what the helicopter hits during a step and carries out the consequences.
 * BindHelicopterDamage hooks the functions here into gFlightWorld; an impact call then runs
 * RespondToHelicopterImpact, which sweeps body and rotor through CheckCollision, writes back the
 * pose at contact and grades a body touch by its travel. A crash goes on to DamagePart,
 * ExplodePart and BreakUpHelicopter. DamagePart records a loss and tells the services, while
 * ExplodePart makes the sound, smoke and debris. The objects spawned on the way end up in
 * gObjectGrid through AddEffect.
 */
#include "heli/damage/HelicopterDamage.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "engine/math/Geometry.h"
#include "engine/sound/AudioMixer.h"
#include "engine/sound/SoundList.h"
#include "heli/damage/DebrisFactory.h"
#include "heli/flight/FlightModel.h"
#include "heli/flight/FlightWorld.h"
#include "heli/helicopter/Helicopter.h"
#include "heli/helicopter/HelicopterResources.h"
#include "heli/helicopter/HelicopterServices.h"
#include "heli/helicopter/HelicopterSound.h"
#include "platform/Random.h"
#include "world/collision/CollisionModel.h"
#include "world/collision/CollisionSystem.h"
#include "world/effects/Effects.h"
#include "world/objects/ObjectGrid.h"
#include "world/trees/TreeManager.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

int SceneSweep(CollisionModel* model, Transform* m, Vec3* d, Vec3* r, CollisionResult* result,
               Helicopter* owner) {
  return CollideMovingObject(model, m, d, r, result, owner);
}
// gTreeManager.Collide is called on an object, so it needs this plain function before the sweep
// table can point at it.
int TreeSweep(CollisionModel* model, Transform* m, double radius, Vec3* d, Vec3* r,
              CollisionResult* result) {
  return gTreeManager.Collide(model, m, radius, d, r, result);
}

int R1000() { return Rand() % 1000; }
int R2000() { return Rand() % 2000; }

// Takes ownership of the object: the grid receives it, or it is deleted when there is no grid.
// Callers must not use the pointer afterwards.
void AddEffect(WorldObject* object) {
  if (!object) return;
  if (gObjectGrid)
    gObjectGrid->Add(object, 1);
  else
    delete object;
}

// A loose part, when the mission side makes them and the part has both its
// mesh and its collision model (a missing file throws nothing).
void AddDebris(Mesh* mesh, CollisionModel* model, double mass, const Vec3& at,
               const Angles& angles, const Vec3& velocity, const Vec3& spin) {
  if (!mesh || !model) return;
  AddEffect(MakeDebris(mesh, model, mass, at, angles, velocity, spin));
}

// Fills a cube, not a sphere: with scale 50 each component runs from -50 to 49.95. Separate
// statements keep the draws in x, y, z order.
Vec3 RandomVector(double scale) {
  const double x = (R2000() * 0.001 - 1.0) * scale;
  const double y = (R2000() * 0.001 - 1.0) * scale;
  const double z = (R2000() * 0.001 - 1.0) * scale;
  return {x, y, z};
}

// The scrape's rate limits (a lasting contact calls the response every step).
VoiceHandle gScrapeVoice = kNoVoice;
// Far enough in the past that the first contact can smoke at once.
double gLastScrapeSmoke = -1e9;
bool gNullModelReported = false;

// The clock the rate limit runs on: the helicopter's light clock, which
// grows by dt every step.
double Clock() { return gHelicopterState.lightClock; }

// Smoke is limited by time, the sound by its voice still being alive. The 1e-9 lets a gap of 0.2 s
// through when summed steps fall short of it by rounding.
void TouchCues(const Vec3& c, double travel) {
  const TouchCue cue = ClassifyTouch(travel);
  const double now = Clock();
  if (cue.smokeSize > 0.0 && now - gLastScrapeSmoke >= kScrapeSmokeInterval - 1e-9) {
    gLastScrapeSmoke = now;
    AddEffect(new SpriteFader(FindTexture("smoke2"), &c, 2.0, cue.smokeSize, 0.4, 0.3, 1.0, 1));
  }
  if (cue.groundVolume > 0.0 && !(gScrapeVoice != kNoVoice && gHelicopterSound.alive(gScrapeVoice)))
    gScrapeVoice = gHelicopterSound.play("col_ground", cue.groundVolume, 0.6, &c, nullptr);
}

// DamagePart must come before ExplodePart for the hull: the explosion sets hullState to destroyed,
// after which DamagePart would skip the view mode and mission stage changes.
void Crash(Helicopter* h, const Vec3& c) {
  HelicopterServices& s = gHelicopterServices;
  s.sayHelicopterDestroyed();
  h->DamagePart(kPartHull);
  h->ExplodePart(kPartHull);
  for (int32_t part : {kPartGearUnit1, kPartGearUnit2, kPartGearUnit0}) {
    h->DamagePart(part);
    h->ExplodePart(part);
  }
  BreakUpHelicopter(h, h->angles, h->world);
  h->wreckState = kPartDestroyed;
  TextureRecord* smoke = FindTexture("smoke");
  for (int i = 0; i < 25; ++i) {
    // Spreads the smoke from -5 to 4.99 sideways and from 0 to just under 3 upwards, so no puff
    // starts below the contact point.
    const double dx = 0.01 * R1000() - 5.0, dy = 0.003 * R1000(), dz = 0.01 * R1000() - 5.0;
    const Vec3 at = {c.x + dx, c.y + dy, c.z + dz};
    const double end = 15.0 + 0.01 * R1000();
    AddEffect(new SpriteFader(smoke, &at, 2.0, end, 0.4, 0.6, 3.0, 2));
  }
  for (int i = 0; i < 15; ++i) {
    const double dx = 0.01 * R1000() - 5.0, dy = 0.003 * R1000(), dz = 0.01 * R1000() - 5.0;
    const Vec3 at = {c.x + dx, c.y + dy, c.z + dz};
    AddEffect(new SmokePuff(&at, 5.0 + 0.005 * R1000()));
  }
  for (int i = 0; i < 7; ++i) {
    const double dx = 0.02 * R1000() - 10.0, dy = 0.003 * R1000(), dz = 0.02 * R1000() - 10.0;
    const Vec3 at = {c.x + dx, c.y + dy, c.z + dz};
    const double size = 5.0 + 0.005 * R1000();
    AddEffect(new BurningFire(&at, size, size));
  }
  s.deleteCarriedObjects();
}

// gFlightWorld's calls.
int FlightImpact(const Vec3* position, const Vec3* move, const Angles* angles, const Angles* turn,
                 CollisionResult* out) {
  // The response writes the contact pose into these copies, so the caller's position and angles
  // stay as they were; only the return code and the collision result go back. The local result is
  // there because the response refuses a null one.
  Vec3 p = *position;
  Angles a = *angles;
  CollisionResult local;
  return RespondToHelicopterImpact(&p, *move, &a, *turn, out ? out : &local);
}
void FlightDamage(int part) {
  if (gHelicopter) gHelicopter->DamagePart(part);
}
void FlightExplosion(int part, const Vec3*, const Vec3*) {
  if (gHelicopter) gHelicopter->ExplodePart(part);
}

}  // namespace

HelicopterSweeps DefaultHelicopterSweeps() { return {SceneSweep, TreeSweep}; }
HelicopterSweeps gHelicopterSweeps = DefaultHelicopterSweeps();

// The argument only chooses between binding and unbinding; the bound calls act on gHelicopter,
// which must be set as well. Resetting the smoke time matters if the light clock starts again
// lower, since an old stamp would hold smoke back until the clock caught up.
void BindHelicopterDamage(Helicopter* helicopter) {
  const FlightWorld defaults = DefaultFlightWorld();
  gFlightWorld.respondToImpact = helicopter ? FlightImpact : defaults.respondToImpact;
  gFlightWorld.damagePart = helicopter ? FlightDamage : defaults.damagePart;
  gFlightWorld.explodePart = helicopter ? FlightExplosion : defaults.explodePart;
  gScrapeVoice = kNoVoice;
  gLastScrapeSmoke = -1e9;
}

TouchCue ClassifyTouch(double s) {
  TouchCue cue{TouchKind::Soft, 0.0, 0.0};
  if (s > 1.0)
    cue.kind = TouchKind::Crash;
  else if (s > 0.15)
    cue.kind = TouchKind::Hard;
  double k = 20.0 * s;
  if (k > 0.3) {
    k = std::min(k, 15.0);
    cue.smokeSize = k;
    if (k >= 5.0) cue.groundVolume = std::clamp((k - 5.0) * 0.2, 0.0, 1.0);
  }
  return cue;
}

// Runs up to four sweeps from the same starting pose, each on its own copies, because a sweep may
// change the transform and vectors it is given. Returns 1 for the body, 2 for the rotor and 0 for
// no contact; on a contact M becomes the pose the winning sweep left. result may be null.
int Helicopter::CheckCollision(Transform* M, const Vec3& displacement, const Vec3& rotation,
                               CollisionResult* result) {
  int kind = 0;
  Transform kept = *M;
  CollisionResult keptResult;
  auto sweep = [&](CollisionModel* model, bool trees, int hitKind) {
    // A body on a missing model never touches anything.
    if (!model) {
      if (!gNullModelReported) {
        gNullModelReported = true;
        Log("helicopter collision model missing: no contacts tested for it");
      }
      return;
    }
    Transform copy = *M;
    Vec3 d = displacement, r = rotation;
    CollisionResult found;
    const int hit = trees ? gHelicopterSweeps.trees(model, &copy, CollisionModelRadius(model), &d,
                                                    &r, &found)
                          : gHelicopterSweeps.scene(model, &copy, &d, &r, &found, this);
    if (!hit) return;
    // The earliest contact wins; on equal fractions the later test.
    if (kind == 0 || !(found.fraction > keptResult.fraction)) {
      // If body and rotor both hit at fraction 0.4, the rotor, tested later, replaces the body and
      // 2 is returned.
      kind = hitKind;
      kept = copy;
      keptResult = found;
    }
  };
  CollisionModel* bodyModel = bodyCollision ? bodyCollision->model : nullptr;
  CollisionModel* rotorModel = rotorCollision ? rotorCollision->model : nullptr;
  sweep(bodyModel, false, 1);
  sweep(bodyModel, true, 1);
  // Once the hull has exploded the rotor is no longer tested.
  if (hullState == kPartIntact) {
    sweep(rotorModel, false, 2);
    sweep(rotorModel, true, 2);
  }
  // Nothing hit: M is left as it came, not as a test left its copy.
  if (kind != 0) {
    *M = kept;
    if (result) *result = keptResult;
  }
  return kind;
}

// Builds the start pose as a matrix, sweeps it and acts on the earliest contact. Without a
// helicopter, or with a null position, attitude or result, it returns 0 as if nothing were hit.
int RespondToHelicopterImpact(Vec3* position, const Vec3& displacement, Angles* attitude,
                              const Angles& turn, CollisionResult* result) {
  Helicopter* h = gHelicopter;
  if (!h || !position || !attitude || !result) return 0;
  Transform M;
  OrientationFromAngles(attitude, &M);
  M.m[0][3] = position->x;
  M.m[1][3] = position->y;
  M.m[2][3] = position->z;
  // The sweeps take the turn as angles about x, y and z, so it is converted by way of a matrix.
  Transform T;
  OrientationFromAngles(&turn, &T);
  double xyz[3];
  MatrixToAnglesXYZ(&T, xyz);
  const Vec3 rotation = {xyz[0], xyz[1], xyz[2]};

  const int kind = h->CheckCollision(&M, displacement, rotation, result);
  if (kind == 0) return 0;
  *position = {M.m[0][3], M.m[1][3], M.m[2][3]};
  Transform forAngles = M;
  MatrixToAngles(&forAngles, attitude);
  ContactVelocity(result);
  // With crashes off the caller still gets the contact pose and result, but no damage, effects or
  // messages follow.
  if (!gFlightModel.crashes) return kind;

  const Vec3 c = result->contactPoint;
  // A rotor strike only lights fires here; the return value 2 leaves the rest to the caller.
  if (kind == 2) {
    for (int i = 0; i < 8; ++i) {
      const double size = 2.0 + 0.008 * R1000();
      AddEffect(new BurningFire(&c, size, size));
    }
    return 2;
  }
  const double s = std::sqrt(DotProduct(result->contactTravel, result->contactTravel));
  const TouchCue cue = ClassifyTouch(s);
  if (cue.kind == TouchKind::Crash) {
    Crash(h, c);
  } else if (cue.kind == TouchKind::Hard) {
    gHelicopterServices.sayHullDamaged();
    gHelicopterServices.reportProcedureError(16);
  } else {
    gHelicopterServices.sayHullCollision();
  }
  // Runs after a crash too, where the travel above 1.0 gives the largest smoke and full volume.
  TouchCues(c, s);
  return 1;
}

// For the hull this leaves hullState alone, since ExplodePart changes it and needs to find it
// intact. The tail rotor and gear units are marked destroyed right here.
void Helicopter::DamagePart(int32_t part) {
  HelicopterServices& s = gHelicopterServices;
  switch (part) {
    case kPartHull:
      if (hullState != kPartDestroyed) {
        s.setViewMode(8);
        s.setMissionStage(6);
      }
      break;
    case kPartTailRotor:
      tailRotorState = kPartDestroyed;
      break;
    case kPartGearUnit0:
    case kPartGearUnit2:
    case kPartGearUnit1: {
      LandingGearUnit& u = gear[part == kPartGearUnit0 ? 0 : (part == kPartGearUnit2 ? 2 : 1)];
      // Counted once per unit: a unit lost twice is one loss for the crew.
      if (u.state != kPartDestroyed) s.noteDamage();
      u.state = kPartDestroyed;
      break;
    }
    default:
      break;
  }
}

void Helicopter::ExplodePart(int32_t part) {
  const HelicopterResources& r = gHelicopterResources;
  if (part == kPartHull) {
    if (hullState != kPartIntact) return;
    gHelicopterServices.markDestroyed();
    const Vec3 p = {position.x - 1.1 * axisY.x, position.y - 1.1 * axisY.y,
                    position.z - 1.1 * axisY.z};
    hullState = kPartDestroyed;
    gHelicopterSound.play("heli_explode", 1.0, 1.0, &p, nullptr);
    for (int i = 0; i < 100; ++i) {
      // Scatters the puffs over a disc in the axisX-axisZ plane, up to just under 6 from p. The
      // radius is drawn evenly, so they lie denser towards the middle.
      const double a = 2.0 * kPi * R1000() / 1000.0;
      const double q = 0.006 * R1000();
      const double size = 0.45 + 0.00105 * R1000();
      const Vec3 at = {p.x + q * std::cos(a) * axisX.x + q * std::sin(a) * axisZ.x,
                       p.y + q * std::cos(a) * axisX.y + q * std::sin(a) * axisZ.y,
                       p.z + q * std::cos(a) * axisX.z + q * std::sin(a) * axisZ.z};
      AddEffect(new SmokePuff(&at, size));
    }
    for (int i = 0; i < 5; ++i) {
      const int piece = i == 0 ? 9 : 10;  // part10 the blades, then four single blades
      const Vec3 v = RandomVector(50.0);
      const Vec3 spin = RandomVector(25.0);
      AddDebris(r.breakUp[piece], r.breakUpModels[piece], 150.0, p, angles, v, spin);
    }
    return;
  }
  if (part != kPartGearUnit0 && part != kPartGearUnit2 && part != kPartGearUnit1) return;
  LandingGearUnit& u = gear[part == kPartGearUnit0 ? 0 : (part == kPartGearUnit2 ? 2 : 1)];
  // Each unit explodes once: a crash after a collapse throws no second set.
  if (u.exploded) return;
  // A separate flag is needed because DamagePart may already have set the unit's state to
  // destroyed before its explosion.
  u.exploded = 1;
  for (const Vec3* at : {&u.strutPosition, &u.wheelPosition}) {
    AddEffect(new SmokePuff(at, 5.0));
    AddEffect(new BurningFire(at, 2.0, 2.0));
  }
  const Vec3 v1 = RandomVector(13.0), w1 = RandomVector(5.0);
  AddDebris(u.strutMesh, u.strutModel, 15.0, u.strutPosition, u.strutAngles, v1, w1);
  const Vec3 v2 = RandomVector(13.0), w2 = RandomVector(5.0);
  AddDebris(u.wheelMesh, u.wheelModel, 15.0, u.wheelPosition, u.wheelAngles, v2, w2);
}

// Each piece starts at its own place on the airframe with the helicopter's velocity, and some get
// an extra push. Without the "debris1" mesh and collision mesh nothing is thrown.
void BreakUpHelicopter(Helicopter* h, Angles angles, Transform transform) {
  if (!h || !FindMesh("debris1") || !FindCollisionMesh("debris1")) return;
  const HelicopterResources& r = gHelicopterResources;
  struct Piece {
    int part;  // index into the break-up meshes
    Vec3 local;
    double mass;
  };
  static const Piece pieces[] = {
      {0, {0, 0.86526, 0.84867}, 1500},      {2, {0, 0.67721, -4.36737}, 1500},
      {1, {0, -0.37307, -0.17055}, 250},     {5, {0, -1.08959, 0.01993}, 150},
      {3, {-0.84507, 0.90235, -5.05379}, 150}, {4, {0.82183, 0.93779, -5.01281}, 150},
      {6, {1.00486, -0.133928, 1.0275}, 150}, {7, {1.10005, 0.96512, 1.53567}, 150},
      {8, {0.70288, 0.16232, 1.41}, 150},
  };
  const Vec3 v = h->velocity, X = h->axisX, Y = h->axisY;
  auto along = [](const Vec3& base, double a, const Vec3& x, double b, const Vec3& y) {
    return Vec3{base.x + a * x.x + b * y.x, base.y + a * x.y + b * y.y, base.z + a * x.z + b * y.z};
  };
  for (int i = 0; i < 9; ++i) {
    const Piece& p = pieces[i];
    Vec3 at;
    TransformPoint(&transform, &p.local, &at);
    Vec3 velocity = v;
    // The cases go by position in the table, not by part number: case 4 is part 3 and case 5 is
    // part 4. Those two are pushed along X towards the side their local x lies on.
    switch (i) {
      case 2: velocity = along(v, 0.0, X, 5.0, Y); break;
      case 3: velocity = along(v, 0.0, X, 3.0, Y); break;
      case 4: velocity = along(v, -5.0, X, 0.0, Y); break;
      case 5: velocity = along(v, 5.0, X, 0.0, Y); break;
      case 6:
      case 7:
      case 8: {
        // Each component draws its own random numbers.
        double* out[3] = {&velocity.x, &velocity.y, &velocity.z};
        const double xs[3] = {X.x, X.y, X.z}, ys[3] = {Y.x, Y.y, Y.z};
        for (int k = 0; k < 3; ++k) {
          // Piece 6 gets 5 to 9 along X and 1 to 5 along Y; pieces 7 and 8 get 4 to 16 and -5 to
          // 5.
          const double a = i == 6 ? 5.0 + 0.004 * R1000() : 4.0 + 0.012 * R1000();
          const double b = i == 6 ? 1.0 + 0.004 * R1000() : 0.01 * R1000() - 5.0;
          *out[k] += a * xs[k] + b * ys[k];
        }
        break;
      }
      default: break;
    }
    // The helicopter's turn per step, as a rate per second.
    const Vec3 spin = {h->angularRate.x * 30.0, h->angularRate.y * 30.0, h->angularRate.z * 30.0};
    // All pieces share one spin: a turn of 0.1 rad per step becomes 3 rad/s.
    AddDebris(r.breakUp[p.part], r.breakUpModels[p.part], p.mass, at, angles, velocity, spin);
  }
}
