#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mission/core/MissionState.h"
#include "mission/data/MissionList.h"
#include "mission/people/Bystanders.h"
#include "mission/people/Downwash.h"
#include "tests/SimulationTestSupport.h"
#include "world/effects/Effects.h"
#include "world/objects/ObjectGrid.h"

namespace {

// The demo missions' people, built by the real mission start on the demo
// installation and moved by the real step: where the mission file puts
// them, by its site, is where the player meets them.
class MissionPeopleInFlight : public SimulationFixture {
 protected:
  // Starts the mission in the air before its site, so the site's area is
  // the active one.
  void StartMissionAt(int index) {
    MissionRequest request;
    request.missionIndex = index;
    request.physicsMode = 1;
    request.timeOfDay = 1;
    request.weather = 0;
    request.startPosition = 2;
    MissionDefinition* mission = PrepareMission(&request);
    ASSERT_NE(mission, nullptr);
    ASSERT_EQ(StartMission(request, mission), 1);
  }
  template <typename T>
  static std::vector<T*> Find() {
    std::vector<T*> found;
    if (!gObjectGrid) return found;
    for (int ix = 0; ix < kGridCells; ++ix)
      for (int iz = 0; iz < kGridCells; ++iz)
        for (WorldObject* o = gObjectGrid->Cell(ix, iz).dynamicList; o; o = o->nextInCell)
          if (auto* t = dynamic_cast<T*>(o)) found.push_back(t);
    return found;
  }
  // The mission's own people: victims, static persons and spectators.
  static std::vector<Person*> Bystanders() {
    std::vector<Person*> people;
    for (Person* p : Find<Person>())
      if (dynamic_cast<Victim*>(p) || dynamic_cast<StaticPerson*>(p) ||
          dynamic_cast<Spectator*>(p))
        people.push_back(p);
    return people;
  }
  static double FromSite(const Vec3& p) {
    return std::hypot(p.x - gMission.site.x, p.z - gMission.site.z);
  }
};

TEST_F(MissionPeopleInFlight, TheMissionsPlaceTheirPeopleAtTheSiteOnLandOrInTheSea) {
  ASSERT_GT(gMissionList.count, 0);
  bool shown[12] = {};
  int seaMissions = 0;
  for (MissionListEntry* e = gMissionList.head; e; e = e->next) {
    SCOPED_TRACE(e->path);
    StartMissionAt(e->id);
    if (HasFatalFailure()) return;
    std::vector<Person*> people = Bystanders();
    if (people.empty()) continue;
    std::vector<Vec3> start;
    for (Person* p : people) start.push_back(p->position);
    bool sea = false;
    int particles = 0;
    for (int step = 0; step < 30 * 8; ++step) {
      Step();
      if (HasFatalFailure()) return;
      if (step % 30 == 29) particles += int(Find<Particle>().size());
    }
    // Nobody left or died on the way: the helicopter is 200 m off.
    ASSERT_EQ(Bystanders().size(), people.size());
    for (size_t i = 0; i < people.size(); ++i) {
      Person* p = people[i];
      SCOPED_TRACE(testing::Message() << "person " << i << " state " << p->state);
      ASSERT_TRUE(Finite(p->position));
      if (p->state >= 0 && p->state < 12) shown[p->state] = true;
      const bool wet = p->state == Swimming || p->state == LayingInWater;
      const double ground = TerrainHeight(p->position.x, p->position.z);
      if (p->parent) {
        // On a deck: above the water, dry.
        EXPECT_FALSE(wet);
        EXPECT_LT(p->position.y, ground);
      } else {
        // In the sea the state swims or floats; on land it stands, lies,
        // kneels, sits or walks, on the ground either way.
        EXPECT_EQ(ground >= 0.0, wet);
        EXPECT_NEAR(p->position.y, ground, 0.05);
      }
      sea = sea || wet;
      // Within the mission's ring around the site (80 m, and the free
      // spot's 35 m), and the spectators roaming 5 to 30 m from it.
      EXPECT_LT(FromSite(p->position), 115.0);
      if (dynamic_cast<Spectator*>(p)) {
        EXPECT_GE(FromSite(p->target), 5.0 - 1e-6);
        EXPECT_LE(FromSite(p->target), 30.0 + 1e-6);
        EXPECT_GT(std::hypot(p->position.x - start[i].x, p->position.z - start[i].z), 1.0)
            << "a spectator walks";
      }
    }
    // Swimmers leave rings on the water.
    if (sea) {
      ++seaMissions;
      EXPECT_GT(particles, 0);
    }
  }
  EXPECT_GE(seaMissions, 1);
  for (int32_t s : {Standing, Laying, Kneeling, Walking, Swimming, Sitting})
    EXPECT_TRUE(shown[s]) << "no demo mission shows state " << s;
}

TEST_F(MissionPeopleInFlight, TheRotorThatBlowsOnPeopleIsTheFlyingHelicopter) {
  gPeopleHelicopter = nullptr;
  StartMissionAt(0);
  if (HasFatalFailure()) return;
  Step();
  ASSERT_NE(gPeopleHelicopter, nullptr);
  EXPECT_EQ(gPeopleHelicopter, &gMission.helicopter->Body());
  EXPECT_DOUBLE_EQ(DownwashFactorAt(gPeopleHelicopter->position), 1.0);
}

}  // namespace
