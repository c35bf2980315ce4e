/*
 * Sets up the figures that are not crew and runs their steps. Each constructor replaces the
 * texture set picked by Person, then resets the state so the pose comes from the new set. Victims
 * and static persons just move, and a victim also reports long exposure to the downwash; a
 * spectator picks a new goal before moving whenever it has none or has come near the old one.
 */
#include "mission/people/Bystanders.h"

#include <cmath>

#include "engine/math/Geometry.h"
#include "mission/data/HumanModels.h"
#include "mission/people/PeopleStandIns.h"
#include "platform/Random.h"

namespace {
// Right under the rotor, at a downwash rate of 1, this takes 15 s to reach.
constexpr double kDownwashErrorExposure = 25.0;
constexpr int32_t kDownwashOnVictim = 3;  // ProcedureError kind

// The slow figures: victims and static persons.
void MakeSlow(Person* p, const char* textureSet) {
  p->models = gHumanModels.RandomTextureSet(textureSet);
  p->walkSpeed = p->runSpeed = p->swimSpeed = 1.0;
  p->accel = 2.0;
  p->turnStep = 0.03;
  // The set changed: show the state's pose from the new one.
  p->state = -1;
  p->SetState(Laying);
}
}  // namespace

StaticPerson::StaticPerson(const char* textureSet) { MakeSlow(this, textureSet); }

int StaticPerson::Update(double dt) {
  Move(dt);
  return 0;
}

Victim::Victim(const char* textureSet) { MakeSlow(this, textureSet); }

int Victim::Update(double dt) {
  Move(dt);
  // Checked after Move, which adds this step's exposure.
  if (health.downwashExposure > kDownwashErrorExposure && !downwashReported) {
    downwashReported = 1;
    PeopleStandIn::ReportProcedureError(kDownwashOnVictim);
  }
  return 0;
}

Spectator::Spectator(const char* textureSet) {
  models = gHumanModels.RandomTextureSet(textureSet);
  walkSpeed = 1.0;
  runSpeed = 3.0;
  swimSpeed = 5.0;
  accel = 1.0;
  turnStep = 0.02;
  followGround = 1;
  state = -1;
  SetState(Walking);
}

int Spectator::Update(double dt) {
  double dx = target.x - position.x, dz = target.z - position.z;
  // An all-zero target, the Actor default, stands for no goal yet.
  bool unset = target.x == 0.0 && target.y == 0.0 && target.z == 0.0;
  // The inner radius also serves as the arrival distance, measured without height.
  if (unset || dx * dx + dz * dz < kSpectatorInnerRadius * kSpectatorInnerRadius) {
    Vec3 goal;
    if (!parent) {
      // With a roam radius of 30, a draw of 500 gives 5 + 25 * 0.5 = 17.5 m.
      double r = kSpectatorInnerRadius +
                 (roamRadius - kSpectatorInnerRadius) * (Rand() % 1000) * 0.001;
      double a = (Rand() % 1000) * 0.006283185307179587;
      const Vec3& site = PeopleStandIn::gMissionSite;
      goal = {site.x + r * std::cos(a), site.y, site.z + r * std::sin(a)};
    } else {
      Vec3 local;
      RandomPointInRect(&local, &parent->personArea);
      ParentToWorld(&goal, local, &parent->position, &parent->angles);
    }
    SetTarget(goal);
  }
  Move(dt);
  return 0;
}
