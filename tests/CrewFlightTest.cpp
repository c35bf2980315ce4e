// The crew at work in the running simulation on the demo installation: the
// demo missions' rescue swimmer and direct hoister, sent out as the cabin
// sends them, move by the real step and the real cable, and each scene is
// drawn through the render side into a screenshot (kept in the folder
// KVL2_CREW_SHOTS names, else in the test's own folder).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/frame/FrameMailbox.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"
#include "heli/camera/Camera.h"
#include "heli/helicopter/Helicopter.h"
#include "heli/hoist/HoistCable.h"
#include "mission/core/MissionLinks.h"
#include "mission/core/MissionStart.h"
#include "mission/core/MissionState.h"
#include "mission/crew/CrewPerson.h"
#include "mission/data/MissionList.h"
#include "mission/people/Bystanders.h"
#include "platform/Random.h"
#include "tests/SimulationTestSupport.h"

namespace {

class CrewInFlight : public SimulationFixture {
 protected:
  // The demo mission of that file, started in the air before its site.
  void StartDemoMission(const char* file) {
    int id = -1;
    for (MissionListEntry* e = gMissionList.head; e; e = e->next)
      if (e->path.find(file) != std::string::npos) id = e->id;
    ASSERT_GE(id, 0) << file;
    MissionRequest request;
    request.missionIndex = id;
    request.physicsMode = 1;
    request.timeOfDay = 1;
    request.weather = 0;
    request.startPosition = 2;
    // One seed: the same site and placing every run.
    SRand(4242);
    MissionDefinition* mission = PrepareMission(&request);
    ASSERT_NE(mission, nullptr);
    SetMissionSeed(mission, 4242);
    ASSERT_EQ(StartMission(request, mission), 1);
    for (int id2 = kCrewCollective; id2 <= kCrewCyclicBank; ++id2)
      gCrewKeys->bindings[id2].kind = InputBindingKind::Empty;
    physics_ = request.physicsMode;
  }
  // The helicopter put in a hover `height` m above the point beside the
  // survivor, facing it.
  // The helicopter put in a hover `height` m up, `apart` m from the point
  // with its door towards it.
  void HoverBeside(const Vec3& at, double apart, double height) {
    hoverHeight_ = height;
    auto place = [&](double x, double z) {
      hold_ = {x, 0.0, z};
      gMissionStartHooks.placeHelicopter(physics_, 0, 1, x, z, height, 100.0, kZeroVector,
                                         Angles{0.0, 0.0, 0.0});
    };
    place(at.x, at.z);
    Step(HoverStick());
    const SimHelicopterPose p = SimHelicopter();
    double dx = gCabinDoorPoint.x - p.position.x, dz = gCabinDoorPoint.z - p.position.z;
    const double l = std::hypot(dx, dz);
    if (l > 1e-6) dx /= l, dz /= l;
    place(at.x - apart * dx, at.z - apart * dz);
  }
  // A pilot that holds the hover over the point.
  Stick HoverStick() const {
    return HoverHoldStick(hold_.x, hold_.z, hoverHeight_);
  }
  // Hovering steps until done, at most limit; false when the limit came.
  template <typename F>
  bool HoverUntil(F done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Step(HoverStick());
      if (HasFatalFailure()) return false;
    }
    return done();
  }
  // The packet of the last step drawn as the render thread draws it, and
  // saved as a screenshot.
  bool Shot(const std::string& name) {
    return DrawAndSaveFrame("KVL2_CREW_SHOTS", name);
  }
  // The scene from the door, and from farther off round the helicopter.
  void Views(const std::string& name) {
    SimSetViewMode(kViewDoor);
    for (double down : {0.4, 0.8}) {
      gCamera->savedGlance[kViewDoor][1] = -down;  // as the keypad's glance down leaves it
      HoverUntil([] { return false; }, 20);
      EXPECT_TRUE(Shot(name + "_door" + std::to_string(int(down * 10)) + ".bmp"));
    }
    SimSetViewMode(8);
    for (int k = 0; k < 3; ++k) {
      for (int i = 0; i < 20; ++i) {
        SimSetCrashView(2.0);
        Step(HoverStick());
      }
      EXPECT_TRUE(Shot(name + "_orbit" + std::to_string(k) + ".bmp"));
    }
  }
  template <typename T>
  static T* Helper() {
    const MissionPlace& cabin = gMission.places[kHeliPlace];
    for (int i = 0; i < cabin.helperCount; ++i)
      if (T* t = dynamic_cast<T*>(cabin.helpers[i])) return t;
    return nullptr;
  }
  static Victim* FieldVictim() {
    const MissionPlace& field = gMission.places[kFieldPlace];
    return field.victimCount > 0 ? dynamic_cast<Victim*>(field.victims[0].person) : nullptr;
  }

  int physics_ = 1;
  Vec3 hold_ = kZeroVector;
  double hoverHeight_ = 10.0;
};

TEST_F(CrewInFlight, TheSwimmerDroppedBesideHisSurvivorSwimsToIt) {
  StartDemoMission("swimmer.txt");
  Victim* v = FieldVictim();
  RescueSwimmer* s = Helper<RescueSwimmer>();
  ASSERT_NE(v, nullptr);
  ASSERT_NE(s, nullptr);
  HoverBeside(v->position, 12.0, 4.0);
  HoverUntil([] { return false; }, 30 * 3);  // settle into the hover
  ASSERT_FALSE(HasFatalFailure());
  // Jumps from the door as the cabin's release does.
  gMission.RemoveHelper(s, kHeliPlace);
  gMission.AddHelper(s, kFieldPlace);
  s->role = kRoleSentOut;
  s->SetState(InAir);
  s->SetPosition(gCabinDoorPoint);
  s->velocity = kZeroVector;
  ASSERT_TRUE(HoverUntil([&] { return s->state == Swimming; }, 30 * 5));
  ASSERT_TRUE(HoverUntil([&] { return s->partner == v; }, 30 * 4));
  ASSERT_TRUE(HoverUntil([&] { return std::hypot(s->position.x - v->position.x,
                                                 s->position.z - v->position.z) < 8.0; },
                         30 * 20));
  Views("crew_swimmer");
  EXPECT_GT(s->health.health, 0.0);
}

TEST_F(CrewInFlight, TheDirectHoisterWalksOnTheCableToTheHiker) {
  StartDemoMission("directhoist.txt");
  Victim* v = FieldVictim();
  DirectHoister* h = Helper<DirectHoister>();
  ASSERT_NE(v, nullptr);
  ASSERT_NE(h, nullptr);
  HoverBeside(v->position, 3.0, 9.0);
  HoverUntil([] { return false; }, 30 * 3);  // settle into the hover
  ASSERT_FALSE(HasFatalFailure());
  HoistCable* cable = gHoistCable;
  ASSERT_NE(cable, nullptr);
  // On the rope as the cabin's hook-on does it.
  gMission.RemoveHelper(h, kHeliPlace);
  gMission.AddHelper(h, kFieldPlace);
  h->role = kRoleSentOut;
  h->SetState(OnRope);
  h->followGround = 0;
  cable->SetLength(1.9);
  cable->SetDevice(kDeviceSling);
  cable->AttachLoad(h, kLoadSlingPerson, 2, 100.0);
  cable->SetAutoLength(1, 12.0);
  ASSERT_TRUE(HoverUntil([&] { return cable->loadOnGround != 0; }, 30 * 20));
  const Vec3 landed = h->position;
  ASSERT_TRUE(HoverUntil([&] {
    return std::hypot(h->position.x - landed.x, h->position.z - landed.z) > 1.5;
  }, 30 * 10)) << "the hoister did not walk";
  Views("crew_hoister");
  ASSERT_TRUE(HoverUntil([&] { return h->partner == v; }, 30 * 20))
      << "hoister " << h->position.x << " " << h->position.z << " hiker " << v->position.x << " "
      << v->position.z;
  // Wound in: the hiker comes aboard, then the hoister.
  cable->SetAutoLength(1, 0.2);
  ASSERT_TRUE(HoverUntil([&] { return h->role == kRoleInHeli; }, 30 * 30));
  EXPECT_EQ(gMission.places[kHeliPlace].victimCount, 1);
  EXPECT_EQ(gMission.places[kFieldPlace].victimCount, 0);
  EXPECT_EQ(cable->load, nullptr);
}

TEST_F(CrewInFlight, TheStretcherTeamCarriesTheClimberRoundToTheDoor) {
  StartDemoMission("landpickup.txt");
  Victim* v = FieldVictim();
  StretcherTeam* team = Helper<StretcherTeam>();
  ASSERT_NE(v, nullptr);
  ASSERT_NE(team, nullptr);
  // Landed 25 m from the climber, the door open.
  gMissionStartHooks.placeHelicopter(physics_, 0, 0, v->position.x + 25.0, v->position.z, 0.0,
                                     100.0, kZeroVector, Angles{0.0, 0.0, 0.0});
  gHelicopter->doorCommand = 1;
  for (int i = 0; i < 30 * 3; ++i) Step();
  ASSERT_NE(SimHelicopter().landedState, 0);
  // Sent out as the cabin's release does it.
  gMission.RemoveHelper(team, kHeliPlace);
  gMission.AddHelper(team, kFieldPlace);
  team->SetPosition(gCabinDoorPoint);
  team->job = kCrewJobFetch;
  team->SetTarget(gCabinDoorPoint);
  auto untilStep = [&](auto done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) {
      Step();
      if (HasFatalFailure()) return false;
    }
    return bool(done());
  };
  ASSERT_TRUE(untilStep([&] { return team->role == kRoleBringingBack; }, 30 * 30));
  // Half-way back with the climber on the stretcher.
  ASSERT_TRUE(untilStep([&] {
    return std::hypot(team->position.x - gCabinDoorPoint.x,
                      team->position.z - gCabinDoorPoint.z) < 12.0;
  }, 30 * 30));
  SimSetViewMode(8);
  for (int i = 0; i < 15; ++i) {
    SimSetCrashView(2.5);
    Step();
  }
  EXPECT_TRUE(Shot("crew_stretcher_orbit.bmp"));
  ASSERT_TRUE(untilStep([&] { return team->role == kRoleInHeli; }, 30 * 60));
  EXPECT_EQ(gMission.places[kHeliPlace].victimCount, 1);
  // The console's lines of the hand-over, drawn by the render side.
  for (int i = 0; i < 30; ++i) Step();
  EXPECT_TRUE(Shot("crew_stretcher_console.bmp"));
}
}  // namespace
