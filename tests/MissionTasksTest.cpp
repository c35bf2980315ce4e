/*
 * Runs rescue tasks through the mission's own update and checks what they do to people, cargo,
 * cable and helicopter. A test files its objects with the mission, adds tasks, moves the hook or
 * door point by hand and steps the time at 30 updates a second. Results are read from the recorded
 * speech and console messages and from the task's kind, which drops to 0 when the task is
 * finished. The last test draws instead of stepping and reads the billboards from a frame packet.
 */
#include "engine/frame/HandOverData.h"
#include "engine/frame/Recorders.h"
#include "mission/core/MissionLinks.h"
#include "tests/MissionTestSupport.h"

namespace {

class MissionTasks : public MissionFixture {
 protected:
  // A person to hoist from under the hook at the origin.
  RescueTask* Pickup(int32_t device, double time = 1.0) {
    // The victim belongs to the harness, which deletes it at the end of the test. It is filed with
    // the mission before the task that refers to it.
    Victim* v = NewVictim({0, 0, 0});
    gMission.AddVictim(v, kFieldPlace);
    RescueTask* t = new RescueTask();
    t->kind = RescueTask::kHoistPickup;
    t->SetSubject(v, 1);
    // With no pickup object the place is the fixed origin. The 2.0 is the radius the hook must
    // stay within, and time is how long it must stay.
    t->SetPickup(nullptr, kZeroVector, device, 2.0, time);
    gMission.AddTask(t);
    gMission.hookPoint = {0, 0, 0};
    return t;
  }
};

TEST_F(MissionTasks, TheRiggedDeviceDecidesWhetherThePickupGoesOn) {
  struct Row {
    int32_t needed, rigged;
    bool error, hoisted;
  };
  // An error and a hoist are separate results. A person who needs device 1 is hoisted from 4 with
  // an error, but isn't hoisted from 2. A bare hook, 0, hoists without an error.
  const Row rows[] = {
      {1, 0, false, true},  {1, 1, false, true},  {1, 4, true, true},  {1, 2, true, false},
      {4, 1, true, false},  {4, 4, false, true},  {2, 1, true, true},  {2, 4, true, true},
  };
  for (const Row& r : rows) {
    // Each row needs a clean start, or a load or an error from the row before would count here.
    // Assigning a new cable keeps its address, so the mission's pointer to it stays valid.
    gMission.Reset();
    gProcedureErrors.Reset();
    cable = StandInHoistCable();
    record.Clear();
    cable.device = r.rigged;
    RescueTask* t = Pickup(r.needed);
    // 45 steps are 1.5 s, past the pickup time of 1 s.
    Step(45);
    SCOPED_TRACE(testing::Message() << "needs " << r.needed << ", rigged " << r.rigged);
    EXPECT_EQ(gProcedureErrors.ReportedCount(), r.error ? 1 : 0);
    EXPECT_EQ(cable.load != nullptr, r.hoisted);
    EXPECT_EQ(t->kind, r.hoisted ? 0 : RescueTask::kHoistPickup);
    if (!r.hoisted && r.needed == 4) EXPECT_GE(record.Said(SpeechId::DeployLitter), 1);
  }
}

TEST_F(MissionTasks, ABareHookHearsTheReminderEveryFiveSecondsWhileTheTimerRuns) {
  Pickup(1, 12.0);
  // 355 steps are 11.8 s, just short of the 12 s wait; the ten steps further down carry it past
  // the end.
  Step(30 * 12 - 5);
  EXPECT_EQ(cable.load, nullptr);
  // At 0, 5 and 10 s.
  EXPECT_EQ(record.Said(SpeechId::DeployBasket), 3);
  EXPECT_EQ(record.Console(TXT_DeployBasket), 3);
  Step(10);
  EXPECT_NE(cable.load, nullptr);
  EXPECT_EQ(record.Said(SpeechId::ReadyToBeHoisted), 1);
}

TEST_F(MissionTasks, LeavingThePickupRadiusStartsTheWaitAgain) {
  RescueTask* t = Pickup(1, 2.0);
  // 1.5 s of the 2 s have run, which leaves about 0.5 on the timer.
  Step(45);
  EXPECT_LT(t->pickupTimer, 1.0);
  // 3 m is outside the radius of 2, and one step there sets the timer back to its full 2 s.
  gMission.hookPoint = {3, 0, 0};
  Step();
  EXPECT_EQ(t->pickupTimer, 2.0);
  gMission.hookPoint = {0, 0, 0};
  // The first 1.5 s don't count any more: 45 steps aren't enough again, and 65 steps, 2.2 s, are.
  Step(45);
  EXPECT_EQ(cable.load, nullptr);
  Step(20);
  EXPECT_NE(cable.load, nullptr);
}

TEST_F(MissionTasks, AnInspectionCountsOnlyTheTimeInsideAndAnnouncesItsEnd) {
  WorldObject* ship = NewObject({0, 0, 0});
  RescueTask* t = new RescueTask();
  t->kind = RescueTask::kInspect;
  t->SetSubject(ship, 0);
  t->SetRadiusAndTime(30.0, 10.0);
  gMission.AddTask(t);
  // An inspection measures from the door point, not the hook. 50 m is outside the radius of 30, so
  // nothing is announced yet.
  gMission.doorPoint = {50, 0, 0};
  Step(60);
  EXPECT_EQ(record.Console(TXT_InspectingVessel), 0);
  gMission.doorPoint = {20, 0, 0};
  Step(150);  // 5 s inside
  EXPECT_EQ(record.Console(TXT_InspectingVessel), 1);
  EXPECT_EQ(record.Said(SpeechId::InspectingVessel), 1);
  EXPECT_EQ(record.Console(TXT_StillInspecting), 2);
  gMission.doorPoint = {50, 0, 0};
  // Ten seconds outside would finish the task if they counted. The 5 s already spent inside are
  // kept.
  Step(300);
  EXPECT_EQ(t->kind, RescueTask::kInspect);
  gMission.doorPoint = {20, 0, 0};
  // 150 + 148 steps are 298, two short of the 300 that make 10 s; three more finish it.
  Step(148);
  EXPECT_EQ(t->kind, RescueTask::kInspect);
  Step(3);
  EXPECT_EQ(t->kind, 0);
  EXPECT_EQ(t->subject, nullptr);
  // Coming back into the radius doesn't announce the inspection a second time.
  EXPECT_EQ(record.Console(TXT_InspectingVessel), 1);
  EXPECT_EQ(record.Console(TXT_VesselInspected), 1);
  EXPECT_EQ(record.Said(SpeechId::VesselInspected), 1);
}

TEST_F(MissionTasks, AHalfOpenDoorPromptsEveryFifteenSecondsAndUnloadsNobody) {
  gMission.site = {0, 0, 0};
  Victim* v = NewVictim({0, 0, 0});
  gMission.AddVictim(v, kHeliPlace);
  RescueTask* t = new RescueTask();
  t->kind = RescueTask::kUnloadAtSite;
  t->SetSubject(v, 1);
  // The delivery time is 0, so once door, place and area are right a single step unloads.
  t->SetDelivery(nullptr, kZeroVector, 20.0, 0.0);
  gMission.AddTask(t);
  heli.landedState = 1;
  heli.doorOpening = 0.5;
  Step(30 * 31);
  EXPECT_EQ(record.Said(SpeechId::OpenDoorToUnloadPassengers), 3);  // 0, 15, 30 s
  EXPECT_EQ(gMission.places[kHeliPlace].victimCount, 1);
  heli.doorOpening = 1.0;
  // The same local point of another area is not the site.
  gMission.siteArea = 1;
  gCurrentAreaNumber = 2;
  Step(30);
  EXPECT_EQ(gMission.places[kHeliPlace].victimCount, 1);
  gCurrentAreaNumber = 1;
  Step();
  EXPECT_EQ(t->kind, 0);
  EXPECT_EQ(gMission.places[kHeliPlace].victimCount, 0);
  EXPECT_EQ(v->state, Standing);
  EXPECT_EQ(v->followGround, 1);
}

TEST_F(MissionTasks, UnloadingsPastTheFifthUseTheSpotsAgainFromTheFirst) {
  heli.landedState = 2;
  heli.doorOpening = 1.0;
  std::vector<Victim*> people;
  for (int i = 0; i < 6; ++i) {
    Victim* v = NewVictim({0, 0, 0});
    gMission.AddVictim(v, kHeliPlace);
    RescueTask* t = new RescueTask();
    t->kind = RescueTask::kUnloadAtSite;
    t->SetSubject(v, 1);
    t->SetDelivery(nullptr, kZeroVector, 20.0, 0.0);
    gMission.AddTask(t);
    people.push_back(v);
  }
  // All six leave in this one step. The counter runs on past the five spots, and the sixth person,
  // with index 5, gets spot 5 modulo 5, which is 0. The helicopter stands unturned at the origin,
  // so the spots can be compared directly with world positions.
  Step();
  EXPECT_EQ(gMission.unloadCounter, 6);
  // The list runs newest first: the first unloaded is the last added.
  EXPECT_NEAR(people[0]->position.x, gUnloadSpots[0].x, 1e-9);
  EXPECT_NEAR(people[0]->position.z, gUnloadSpots[0].z, 1e-9);
  EXPECT_NEAR(people[5]->position.z, gUnloadSpots[0].z, 1e-9);
  // With landedState 2 the person doesn't follow the ground, unlike with landedState 1 in the test
  // above.
  EXPECT_EQ(people[0]->followGround, 0);
}

TEST_F(MissionTasks, AHoistDeliveryLeavesTheLoadWhereItWasSetDown) {
  WorldObject* pontoon = NewObject({0, 0, 0});
  pontoon->cargoPosition = {1, 0, 0};
  WorldObject* crate = NewObject({1, 0, 0});
  gMission.AddCargo(crate, kHeliPlace);
  RescueTask* t = new RescueTask();
  t->kind = RescueTask::kHoistDeliver;
  t->SetSubject(crate, 2);
  t->SetDelivery(pontoon, pontoon->cargoPosition, 2.0, 1.0);
  gMission.AddTask(t);
  // Moves the crate from the cabin to the cable by hand, so that the task finds it hanging there.
  gMission.RemoveCargo(crate, kHeliPlace);
  cable.AttachLoad(crate, 2, 0, 100);
  gMission.hookPoint = {1, 0, 0};
  Step(35);
  EXPECT_EQ(t->kind, 0);
  EXPECT_EQ(cable.load, nullptr);
  EXPECT_EQ(gMission.places[kHeliPlace].cargoCount, 0);
  EXPECT_EQ(t->pickupObject, pontoon);
  // It rides on the pontoon from now on.
  pontoon->SetPosition({5, 0, 0});
  Step();
  // The crate keeps its place 1 m along x from the pontoon, so 5 + 1 = 6.
  EXPECT_NEAR(crate->position.x, 6.0, 1e-9);
}

TEST_F(MissionTasks, MarkersStandOverTheOpenDeliveryPlacesOnly) {
  auto packet = std::make_unique<HandOverData>();
  SetHandOverData(packet.get());
  ClearHandOverData();
  int texture = 0;  // only its address is recorded
  gMission.markerTexture = reinterpret_cast<TextureRecord*>(&texture);
  WorldObject* pontoon = NewObject({20, 0, 0});
  pontoon->angles = {1.5707963267948966, 0, 0};
  RescueTask* open = new RescueTask();
  open->kind = RescueTask::kUnloadAtObject;
  open->SetSubject(NewObject({}), 2);
  open->SetDelivery(pontoon, {0, 0, 4}, 5, 0);
  // Its kind is left unset, as in a finished task, so it gets no marker although it has a delivery
  // place. The pickup below gets none because it has no delivery.
  RescueTask* done = new RescueTask();
  done->SetSubject(NewObject({}), 2);
  done->SetDelivery(pontoon, {0, 0, 4}, 5, 0);
  RescueTask* pickup = new RescueTask();
  pickup->kind = RescueTask::kHoistPickup;
  pickup->SetSubject(NewObject({}), 1);
  for (RescueTask* t : {open, done, pickup}) gMission.AddTask(t);
  gMission.DrawTaskMarkers();
  ASSERT_EQ(packet->billboardCount, 1);
  // The place turns with the pontoon: 4 m forward at heading pi/2 is +x.
  EXPECT_NEAR(packet->billboards[0].centre.x, 24.0, 1e-9);
  EXPECT_NEAR(packet->billboards[0].centre.z, 0.0, 1e-9);
  EXPECT_EQ(packet->billboards[0].texture, gMission.markerTexture);
  // The texture and the packet are locals of this test, so both global pointers must be cleared
  // before they go out of scope.
  gMission.markerTexture = nullptr;
  SetHandOverData(nullptr);
}

}  // namespace
