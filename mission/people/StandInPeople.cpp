#include "mission/people/StandInPeople.h"

#include <cmath>

#include "mission/core/MissionState.h"
#include "mission/people/Bystanders.h"
#include "mission/people/Downwash.h"
#include "mission/people/PeopleStandIns.h"
#include "world/areas/Area.h"
#include "world/areas/AreaServer.h"
#include "world/areas/SiteLists.h"
#include "world/collision/CollisionSystem.h"
#include "world/objects/ObjectGrid.h"
#include "world/scenery/ObjectLists.h"
#include "world/terrain/Landscape.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Stand-in people alive in each area's grid: a mission start that clears
// the grid's objects takes them away, and the next step places them again.
int gAlive[kMaxSiteAreas] = {};
int gPlacingArea = 0;

template <typename T>
class Tracked : public T {
 public:
  template <typename... A>
  explicit Tracked(A... args) : T(args...), area(gPlacingArea) {
    ++gAlive[area];
  }
  ~Tracked() override { --gAlive[area]; }
  int area;
};

// A swimmer that goes to and fro between two points, so it keeps swimming
// and leaving rings.
class ToAndFroSwimmer : public Victim {
 public:
  ToAndFroSwimmer(const Vec3& a, const Vec3& b) : Victim("_"), ends{a, b} {
    followGround = 1;
    swimSpeed = 1.0;
    SetState(Swimming);
    SetTarget(b);
  }
  int Update(double dt) override {
    if (std::hypot(target.x - position.x, target.z - position.z) < 1.5) {
      leg ^= 1;
      SetTarget(ends[leg]);
    }
    return Victim::Update(dt);
  }

  Vec3 ends[2];
  int leg = 1;
};

// A spectator that roams around the stand-in's own centre, leaving the
// mission's site to the mission's spectators.
class CentreSpectator : public Spectator {
 public:
  explicit CentreSpectator(const Vec3& centre) : Spectator("_"), centre(centre) {}
  int Update(double dt) override {
    Vec3 site = PeopleStandIn::gMissionSite;
    PeopleStandIn::gMissionSite = centre;
    Spectator::Update(dt);
    PeopleStandIn::gMissionSite = site;
    return 0;
  }

  Vec3 centre;
};

bool IsWater(double x, double z) { return TerrainHeight(x, z) >= 0.0; }

Vec3 Ground(double x, double z) { return {x, TerrainHeight(x, z), z}; }

// Filed with the body of the demo's person model, so others walk around it.
void File(ObjectGrid* grid, Person* p, const Vec3& at, double heading) {
  p->position = at;
  p->angles = {heading, 0.0, 0.0};
  if (ObjectListEntry* e = gObjectLists.RandomEntry("persons"))
    if (e->model) p->body = new CollisionBody(p, e->model);
  p->UpdateMatrix();
  grid->Add(p, 1);
}

}  // namespace

bool FindNearbySea(const Vec3& from, double range, Vec3* out) {
  for (double r = 25.0; r <= range; r += 25.0)
    for (int i = 0; i < 32; ++i) {
      double a = i * kTwoPi / 32.0;
      double c = std::cos(a), s = std::sin(a);
      double x = from.x + r * c, z = from.z + r * s;
      if (IsWater(x, z) && IsWater(x + 20.0 * c, z + 20.0 * s)) {
        // A little way out, clear of the beach.
        *out = Ground(x + 10.0 * c, z + 10.0 * s);
        return true;
      }
    }
  return false;
}

int PlaceStandInPeopleAt(ObjectGrid* grid, const Vec3& base) {
  if (!grid) return 0;
  if (gPlacingArea < 0 || gPlacingArea >= kMaxSiteAreas) gPlacingArea = 0;
  int count = 0;
  // Every state on land in a row beside the base, each facing the base;
  // the two water states go into the sea below.
  const int32_t landStates[] = {Standing, Laying,  Kneeling, Walking,  Running,
                                Sitting,  OnRope,  InAir,    InHeli,   SittingOnEdge};
  int column = 0;
  for (int32_t state : landStates) {
    double x = base.x + 14.0, z = base.z - 13.5 + 3.0 * column++;
    auto* p = new Tracked<StaticPerson>("_");
    p->SetState(state);
    p->followGround = state != InAir;
    Vec3 at = Ground(x, z);
    if (state == InAir) at.y -= 6.0;  // falls once to the ground
    File(grid, p, at, std::atan2(1.0, 0.0));
    // The walkers cross to the other side of the base and stop there.
    if (state == Walking || state == Running)
      p->SetTarget(Ground(base.x - 14.0, z));
    else
      p->SetTarget(at);
    ++count;
  }
  for (int i = 0; i < 4; ++i) {
    double a = i * kTwoPi / 4.0 + 0.4;
    auto* s = new Tracked<CentreSpectator>(Ground(base.x, base.z));
    File(grid, s, Ground(base.x + 9.0 * std::cos(a), base.z + 9.0 * std::sin(a)), a);
    ++count;
  }
  Vec3 sea;
  if (FindNearbySea(base, 3000.0, &sea)) {
    File(grid, new Tracked<ToAndFroSwimmer>(Ground(sea.x - 12.0, sea.z), Ground(sea.x + 12.0, sea.z)),
         Ground(sea.x - 12.0, sea.z), 0.0);
    File(grid, new Tracked<ToAndFroSwimmer>(Ground(sea.x + 12.0, sea.z + 8.0), Ground(sea.x - 12.0, sea.z + 8.0)),
         Ground(sea.x + 12.0, sea.z + 8.0), 0.0);
    auto* floating = new Tracked<Victim>("_");
    floating->SetState(LayingInWater);
    File(grid, floating, Ground(sea.x, sea.z - 8.0), 0.0);
    floating->SetTarget(floating->position);
    count += 3;
  }
  return count;
}

void PlaceStandInPeople() {
  // The rotor that blows on them is the mission's helicopter.
  gPeopleHelicopter = gMission.helicopter ? &gMission.helicopter->Body() : nullptr;
  int area = gCurrentAreaNumber;
  if (!gObjectGrid || area < 0 || area >= kMaxSiteAreas || gAlive[area] > 0) return;
  // The area's first base, without a draw of the random numbers or a log
  // line for an area that has none.
  SiteList* bases = gSiteLists.Find("base");
  Site* base = bases ? bases->head[area] : nullptr;
  if (!base) return;
  Vec3 centre = base->position;
  // A flight that starts by the base sees them 40 m ahead of the
  // helicopter.
  if (gPeopleHelicopter) {
    const WorldObject& h = *gPeopleHelicopter;
    if (std::hypot(h.position.x - centre.x, h.position.z - centre.z) < 400.0)
      centre = {h.position.x + 40.0 * std::sin(h.angles.yaw), 0.0,
                h.position.z + 40.0 * std::cos(h.angles.yaw)};
  }
  gPlacingArea = area;
  PlaceStandInPeopleAt(gObjectGrid, centre);
}
