/*
 * Implements short-lived visual effects and the sources that emit them. Constructors randomise
 * size, spin and drift, Update ages the effect, and Draw derives size and opacity from the life
 * left and queues a quad, billboard or trail. An Update result of 1 means the effect is finished.
 * FireSource and SmokeSource draw nothing here; their Update creates flames and puffs and passes
 * them to the object grid through GridAdd. Negative y is up, so rising effects have a negative y
 * step.
 */
#include "world/effects/Effects.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "engine/frame/Recorders.h"
#include "platform/Random.h"
#include "world/objects/ObjectGrid.h"

namespace {
// Shifts the draw so that 16384 becomes 0; a draw of 20000 gives 3616.
double R16() { return double(Rand() - 16384); }

// The floor matters because the constructors divide by the result to get growth.
double Lifetime(double t) { return t >= kMinEffectLifetime ? t : kMinEffectLifetime; }

// Takes over the object: without a grid it is deleted at once, so callers must not use the pointer
// afterwards.
void GridAdd(WorldObject* object) {
  if (gObjectGrid) gObjectGrid->Add(object, 1);
  else delete object;
}
}  // namespace

SpriteFader::SpriteFader(TextureRecord* tex, const Vec3* p, double startSize, double endSize,
                         double life, double level, double sp, uint32_t ps)
    : spin(sp), level0(level), pass(ps), texture(tex) {
  lifetime = Lifetime(life);
  rotation = R16() * 0.0002;
  size = startSize;
  // Linear growth that reaches endSize as the lifetime runs out: from 1 to 5 over a lifetime of 2
  // is 2 per time unit.
  growth = (endSize - startSize) / lifetime;
  remaining = lifetime;
  SetPosition(*p);
}

void SpriteFader::Draw() {
  if (!texture) {
    // The reported flag keeps a missing texture from being logged at every draw.
    if (!reported) Log("3dspritefader mangler texture.. k\xE6mpe fejl");
    reported = true;
    return;
  }
  QueueBillboard(texture, &position, size, size, rotation, 0, Level(), pass);
}

int SpriteFader::Update(double dt) {
  remaining -= dt;
  if (remaining <= 0) return 1;
  size += growth * dt;
  rotation += spin * dt;
  return 0;
}

Particle::Particle(TextureRecord* tex, const Vec3* p, const Vec3* n, const Vec3* u,
                   double startSize, double endSize, double life, double level)
    : size(startSize), level0(level), normal(*n), up(*u), texture(tex) {
  lifetime = Lifetime(life);
  // The random term enlarges the final size: a draw leaving 250 adds 2.5 to endSize.
  growth = (endSize + (Rand() % 1000) * 0.01 - startSize) / lifetime;
  remaining = lifetime;
  rotation = (Rand() % 10000) * 0.001;
  spin = (Rand() % 1000) * 0.001;
  SetPosition(*p);
}

// Fades in over the first half of the lifetime and out over the second: 0 at birth, level0 at the
// middle, and half of level0 with three quarters of the time left.
double Particle::Level() const {
  double f = remaining / lifetime;
  return f > 0.5 ? level0 * 2.0 * (1.0 - f) : level0 * 2.0 * f;
}

void Particle::Draw() {
  QueueQuad(texture, &position, &normal, &up, size, size, rotation, 0, Level(), 1);
}

int Particle::Update(double dt) {
  remaining -= dt;
  if (remaining <= 0) return 1;
  rotation += spin * dt;
  size += growth * dt;
  return 0;
}

FireFlame::FireFlame(const Vec3* p, double size, double width) {
  s = 0.01 * size;
  w = 0.01 * width;
  base = *p;
  base.x += R16() * s * 0.0004;
  base.y += R16() * s * 0.0004;
  tip = base;
  trailFlags = (Rand() & 1) ? 0 : 2;
  // Puts the tip above the base: with R16() at 2000 it stands 5 * s higher.
  tip.y -= (R16() * 0.0005 + 4.0) * s;
  w *= 1.0 + R16() * 0.00001;
  rise = {0.0, (-1.0 - Rand() * 0.00015) * s, 0.0};
  // Leads the base back towards the x of p; the random y offset is kept, since the y drift is 0.
  drift = {p->x - base.x, 0.0, p->z - base.z};
  SetPosition(base);
}

void FireFlame::Draw() {
  // The trail narrows with age from 100 * w at life 1 to 16 * w at life 0.
  BeginTrail(FindTexture("fire1"), (84.0 * life + 16.0) * w, life, trailFlags, 1);
  AddTrailPoint(&base);
  AddTrailPoint(&tip);
}

// Both ends drift but only the tip rises, so the flame stretches. rise is per thirtieth of a time
// unit, hence the factor 30; position itself is not moved.
int FireFlame::Update(double dt) {
  base = {base.x + drift.x * dt, base.y + drift.y * dt, base.z + drift.z * dt};
  tip = {tip.x + drift.x * dt + rise.x * 30.0 * dt, tip.y + drift.y * dt + rise.y * 30.0 * dt,
         tip.z + drift.z * dt + rise.z * 30.0 * dt};
  life -= 1.2 * dt;
  return life <= 0 ? 1 : 0;
}

BurningFire::BurningFire(const Vec3* p, double size, double width) {
  s = 0.04 * size;
  w = 0.04 * width;
  Vec3 q = *p;
  q.x += R16() * s * 0.00004;
  q.y += R16() * s * 0.00004;
  spin = R16() * 0.00002;
  rotation = R16() * 0.0002;
  w *= 1.0 + R16() * 0.00001;
  step = {0.0, (-1.0 - Rand() * 0.0000015) * s, 0.0};
  SetPosition(q);
}

void BurningFire::Draw() {
  // Grows while fading: with size and width both 10 and no random widening, w * s is 0.16 and d
  // goes from 4 at life 1 to 16.8 at life 0.
  double d = ((1.0 - life) * 80.0 + 25.0) * w * s;
  QueueBillboard(FindTexture("bfire"), &position, d, d, rotation, billboardFlags, life, 1);
}

int BurningFire::Update(double dt) {
  position = {position.x + step.x * 30.0 * dt, position.y + step.y * 30.0 * dt,
              position.z + step.z * 30.0 * dt};
  rotation += spin * dt;
  life -= 1.8 * dt;
  return life <= 0 ? 1 : 0;
}

FireSource::FireSource(const Vec3* p, double sz, double second) : size(sz), secondSize(second) {
  SetPosition(*p);
}

// The draw is made once per call and ignores the time step, so the emission rate follows the
// number of updates. With chance at 0.5, draws below 5000 emit one flame and one puff. It never
// reports itself finished.
int FireSource::Update(double) {
  if (Rand() * 0.0001 < chance) {
    GridAdd(new FireFlame(&position, size, secondSize));
    GridAdd(new SmokePuff(&position, size));
  }
  return 0;
}

SmokePuff::SmokePuff(const Vec3* p, double sz) : size(sz) {
  rotation = double(Rand());
  // One random value sets spin, offset and drift together; at q = 1 the puff starts 0.2 off on
  // each axis and climbs 0.08 per update.
  double q = R16() * 0.0001;
  spin = q;
  SetPosition({p->x + 0.2 * q, p->y + 0.2 * q, p->z + 0.2 * q});
  gridKind = 1;
  drift = {0.0002 * q, -0.05 - 0.03 * std::fabs(q), 0.03 * q};
  texture = FindTexture("smoke");
}

void SmokePuff::Draw() {
  double d = (2.0 * (1.0 - life) + 1.0) * size;
  QueueBillboard(texture, &position, d, d, rotation, 0, 0.5 * life, 2);
}

int SmokePuff::Update(double dt) {
  // drift is a distance per call and is not scaled by dt, unlike spin and life.
  position = {position.x + drift.x, position.y + drift.y, position.z + drift.z};
  rotation += spin * dt;
  life -= dt;
  return life <= 0 ? 1 : 0;
}

SourceSmokePuff::SourceSmokePuff(const Vec3* p, double str) : strength(str) {
  rotation = double(Rand());
  double q = R16() * 0.0001;
  spin = q;
  SetPosition({p->x + 0.2 * q, p->y + 0.2 * q, p->z + 0.2 * q});
  gridKind = 1;
  drift = {0.03 * q, (0.15 - 0.03 * std::fabs(q)) * strength * -0.5, 0.03 * q};
  texture = FindTexture("smoke");
}

double SourceSmokePuff::Level() const {
  // Quick fade-in, slow fade-out: 0 at life 1, 0.25 at 0.9, a peak of 0.5 at 0.8, then down in
  // proportion to life. Both branches meet at 0.8, so there is no jump.
  return life <= 0.8 ? 0.625 * life : 0.5 - 2.5 * (life - 0.8);
}

void SourceSmokePuff::Draw() {
  level = Level();
  double d = (2.0 * (1.0 - life) + 1.0) * strength;
  QueueBillboard(texture, &position, d, d, rotation, 0, level, 2);
}

int SourceSmokePuff::Update(double dt) {
  position = {position.x + drift.x, position.y + drift.y, position.z + drift.z};
  rotation += spin * dt;
  life -= 0.5 * dt;
  return life <= 0 ? 1 : 0;
}

SmokeSource::SmokeSource(const Vec3* p, double str) : strength(str) {
  SetPosition(*p);
  gridKind = 1;
}

int SmokeSource::Update(double dt) {
  accumulator += dt;
  // At most one puff per call, with the surplus time carried over: at an interval of 0.2 and steps
  // of 0.15, the second call emits and keeps 0.10.
  if (accumulator > interval) {
    accumulator -= interval;
    GridAdd(new SourceSmokePuff(&position, strength));
  }
  // Strength is not reduced here; lowering it to 0.05 or less from outside is what ends the
  // source.
  return strength <= 0.05 ? 1 : 0;
}

// The copy is not put in the grid, which is left to the caller. The accumulator is not carried
// over, and UpdateMatrix runs last, once position and angles are set.
WorldObject* SmokeSource::Clone(const Vec3& p, const Angles& a) {
  auto* copy = new SmokeSource(&p, strength);
  copy->SetPosition(p);
  copy->angles = a;
  copy->personArea = personArea;
  copy->UpdateMatrix();
  return copy;
}
