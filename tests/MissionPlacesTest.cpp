/*
 * Checks how gMission keeps victims, cargo and helpers in its field and helicopter places, and
 * what is worked out from those lists: searches, objective counts, cabin positions, payload, task
 * clean-up and grid filing. The state under test is global, so Reset starts a new case within a
 * test. Tests that point gObjectGrid or the hand-over data at a local object put the pointer back
 * at their end, before that object is destroyed.
 */
#include <cmath>

#include "engine/frame/HandOverData.h"
#include "engine/frame/Recorders.h"
#include "mission/core/CrewStandIns.h"
#include "mission/data/MissionDefinition.h"
#include "tests/MissionTestSupport.h"
#include "world/collision/CollisionSystem.h"
#include "world/objects/ObjectGrid.h"

namespace {

class MissionPlaces : public MissionFixture {};

TEST_F(MissionPlaces, AFullPlaceIgnoresTheNextAndRemovalSwapsTheLastIn) {
  std::vector<Victim*> v;
  for (int i = 0; i < 26; ++i) {
    v.push_back(NewVictim({double(i), 0, 0}));
    gMission.AddVictim(v.back(), kFieldPlace);
  }
  MissionPlace& field = gMission.places[kFieldPlace];
  ASSERT_EQ(field.victimCount, 25);
  EXPECT_EQ(field.victims[24].person, v[24]);

  // Reset empties the lists without freeing the people, so the same victims can be filed again.
  gMission.Reset();
  for (int i = 0; i < 3; ++i) gMission.AddVictim(v[i], kFieldPlace);
  // The two flags sit in the list entry, not in the victim, so a removal has to move the whole
  // entry: {v0, v1, v2} becomes {v2, v1} and v2's flags arrive in entry 0.
  field.victims[2].deadReported = 1;
  field.victims[2].stabilizedReported = 1;
  gMission.RemoveVictim(v[0], kFieldPlace);
  ASSERT_EQ(field.victimCount, 2);
  EXPECT_EQ(field.victims[0].person, v[2]);
  EXPECT_EQ(field.victims[0].deadReported, 1);
  EXPECT_EQ(field.victims[0].stabilizedReported, 1);
  EXPECT_EQ(field.victims[1].person, v[1]);
  gMission.RemoveVictim(v[5], kFieldPlace);  // absent: nothing
  EXPECT_EQ(field.victimCount, 2);
  gMission.AddVictim(v[3], 2);  // no such place
  EXPECT_EQ(gMission.places[kHeliPlace].victimCount, 0);
}

TEST_F(MissionPlaces, NearestSearchHonoursTheRadiusAndPrefersTheEarliest) {
  EXPECT_EQ(gMission.NearestVictim({0, 0, 0}, 0.0, kFieldPlace), nullptr);
  struct Row {
    double distance, radius;
    bool found;
  };
  // The radius itself is still within reach, so 10.0 is found and 10.01 is not. A radius of zero
  // or less means no limit, which is why 500 m is found with 0.0 and -1.0.
  for (const Row& r : {Row{10.0, 10.0, true}, Row{10.01, 10.0, false}, Row{500.0, 0.0, true},
                       Row{500.0, -1.0, true}}) {
    gMission.Reset();
    Victim* a = NewVictim({r.distance, 0, 0});
    gMission.AddVictim(a, kFieldPlace);
    EXPECT_EQ(gMission.NearestVictim({0, 0, 0}, r.radius, kFieldPlace) == a, r.found)
        << r.distance << " within " << r.radius;
  }
  gMission.Reset();
  // Two victims tie at 5 m and the one added first is kept; a later entry wins by being strictly
  // nearer, as the one at 4 m does.
  Victim* first = NewVictim({0, 0, 5});
  Victim* second = NewVictim({5, 0, 0});
  Victim* nearer = NewVictim({0, 0, -4});
  gMission.AddVictim(first, kFieldPlace);
  gMission.AddVictim(second, kFieldPlace);
  EXPECT_EQ(gMission.NearestVictim({0, 0, 0}, 0.0, kFieldPlace), first);
  gMission.AddVictim(nearer, kFieldPlace);
  EXPECT_EQ(gMission.NearestVictim({0, 0, 0}, 0.0, kFieldPlace), nearer);
  // Only a victim waiting for this helper type counts.
  first->helperNeeded = 2;
  nearer->taken = 1;
  EXPECT_EQ(gMission.NearestWaitingVictim({0, 0, 0}, 0.0, 2, kFieldPlace), first);
  EXPECT_EQ(gMission.NearestWaitingVictim({0, 0, 0}, 0.0, 0, kFieldPlace), nullptr);
}

TEST_F(MissionPlaces, ObjectivesLeftCountsWhatTheMissionTypeAsksFor) {
  // Two things lie at the field, one rides in the helicopter and one is an inspect task; the
  // number left shows how many of these four a mission type counts.
  gMission.AddVictim(NewVictim({}), kFieldPlace);
  gMission.AddCargo(NewObject({}), kFieldPlace);
  gMission.AddVictim(NewVictim({}), kHeliPlace);
  RescueTask* inspect = new RescueTask();
  inspect->kind = RescueTask::kInspect;
  gMission.AddTask(inspect);
  struct Row {
    int type, left;
  };
  for (const Row& r : {Row{1, 2}, Row{3, 2}, Row{5, 2}, Row{8, 2}, Row{11, 2}, Row{2, 1}, Row{4, 1},
                       Row{7, 1}, Row{9, 2}, Row{6, 0}, Row{10, 0}, Row{12, 0}, Row{0, 0}}) {
    gMission.type = r.type;
    EXPECT_EQ(gMission.ObjectivesLeft(), r.left) << "type " << r.type;
  }
  // The type is still 0 from the last row, where nothing was left to do, yet the total takes in
  // the three filed objects and the task.
  EXPECT_EQ(gMission.TotalObjectives(), 4);
}

TEST_F(MissionPlaces, CarriedObjectsRideInTheCabinAndLoadTheFlightModelSlots) {
  heli.Place({100, -50, 200}, {0.5, 0, 0});
  // Nine objects ride here, five cargo, three victims and a helper: one more than the eight slots
  // from 2 to 9 can take.
  for (int i = 0; i < 5; ++i) gMission.AddCargo(NewObject({}), kHeliPlace);
  for (int i = 0; i < 3; ++i) gMission.AddVictim(NewVictim({}), kHeliPlace);
  CrewPerson* crew = new CrewPerson(kHelperStretcherTeam);
  owned.push_back(crew);
  gMission.AddHelper(crew, kHeliPlace);
  gMission.UpdateCarried(1.0 / 30.0);
  const WorldObject& h = heli.Body();
  // The cabin floor is given in the helicopter's own axes, 1.41 along axisY and 0.5 along axisZ,
  // so a carried victim turns with the hull and takes over its yaw of 0.5.
  Vec3 floor = {h.position.x + 1.41 * h.axisY.x + 0.5 * h.axisZ.x,
                h.position.y + 1.41 * h.axisY.y + 0.5 * h.axisZ.y,
                h.position.z + 1.41 * h.axisY.z + 0.5 * h.axisZ.z};
  Victim* v = static_cast<Victim*>(gMission.places[kHeliPlace].victims[0].person);
  EXPECT_EQ(v->state, InHeli);
  EXPECT_NEAR(v->position.x, floor.x, 1e-9);
  EXPECT_NEAR(v->position.z, floor.z, 1e-9);
  EXPECT_NEAR(v->angles.yaw, 0.5, 1e-9);
  Vec3 seat = gMission.HeliPoint(gMission.crewSeat);
  EXPECT_EQ(crew->state, InHeli);
  EXPECT_NEAR(crew->position.x, seat.x, 1e-9);
  EXPECT_NEAR(crew->position.y, seat.y, 1e-9);
  // Slots 2..9 carry 80 kg; the ninth object's slot 10 does not exist.
  for (int s = 2; s <= 9; ++s) EXPECT_EQ(heli.payloadMass[s], 80.0) << s;
  EXPECT_EQ(heli.payloadMass[0], 0.0);
  EXPECT_NEAR(heli.payloadPosition[2].y, 0.9498, 1e-12);
}

TEST_F(MissionPlaces, DeletingTheCarriedObjectsLeavesNoTaskHoldingThem) {
  // The crate and the victim are made with plain new because MissionHullDestroyed deletes them;
  // the pad is not carried and outlives the call.
  WorldObject* crate = new WorldObject();
  WorldObject* pad = NewObject({10, 0, 0});
  Victim* v = new Victim("_");
  gMission.AddCargo(crate, kHeliPlace);
  gMission.AddVictim(v, kHeliPlace);
  // Each task reaches a carried object by another pointer: unload by its subject, rides by
  // pickupObject, deliverOnto by its delivery object. All three pointers must be cleared, and the
  // tasks that lose their subject or delivery object fall back to kind 0.
  RescueTask* unload = new RescueTask();
  unload->kind = RescueTask::kUnloadAtObject;
  unload->SetSubject(crate, 2);
  unload->SetDelivery(pad, {}, 5, 0);
  RescueTask* rides = new RescueTask();
  rides->kind = RescueTask::kDone;
  rides->SetSubject(pad, 2);
  rides->pickupObject = v;
  RescueTask* deliverOnto = new RescueTask();
  deliverOnto->kind = RescueTask::kHoistDeliver;
  deliverOnto->SetSubject(pad, 2);
  deliverOnto->SetDelivery(v, {}, 5, 1);
  for (RescueTask* t : {unload, rides, deliverOnto}) gMission.AddTask(t);
  gMission.SetStage(kStageAtSite);
  MissionHullDestroyed();
  EXPECT_EQ(gMission.stage, kStageFailed);
  EXPECT_EQ(gMission.places[kHeliPlace].cargoCount + gMission.places[kHeliPlace].victimCount, 0);
  EXPECT_EQ(unload->subject, nullptr);
  EXPECT_EQ(unload->kind, 0);
  EXPECT_EQ(rides->pickupObject, nullptr);
  EXPECT_EQ(deliverOnto->deliveryObject, nullptr);
  EXPECT_EQ(deliverOnto->kind, 0);
  // The tasks run on in stage 6 and touch nothing freed (ASan would say).
  Step(3);
  gMission.DrawTaskMarkers();
}

TEST_F(MissionPlaces, FindFreeSpotStepsOutwardUntilClearOfTheNearestBody) {
  ObjectGrid grid;
  ObjectGrid* saved = gObjectGrid;
  gObjectGrid = &grid;
  WorldObject* rock = new WorldObject();
  rock->SetPosition({10000, 0, 10000});
  rock->body = new CollisionBody(rock, nullptr);  // radius 1
  grid.Add(rock, 0);
  Vec3 p = {10000, 0, 10000};
  // Try n goes n x 35 / 15 m out: the first at 2.33 m is within 1 + 2 m.
  ASSERT_EQ(FindFreeSpot(&p, 35.0, 2.0), 1);
  // Clear means beyond the body's radius of 1 m plus the 2 m asked for. Try 2, at 4.67 m, is the
  // first past those 3 m, so the spot lies two steps out.
  double d = std::hypot(p.x - 10000, p.z - 10000);
  EXPECT_NEAR(d, 2 * 35.0 / 15.0, 1e-9);
  Vec3 q = {10000, 0, 10000};
  // With a radius of 0 each try stays on the rock, so the search gives up and returns 0.
  EXPECT_EQ(FindFreeSpot(&q, 0.0, 2.0), 0);
  EXPECT_NEAR(q.x, 10000, 1e-9);
  gObjectGrid = saved;
}

TEST_F(MissionPlaces, CarriedObjectsAreRefiledWithoutBodiesTheHelicopterCouldHit) {
  ObjectGrid grid;
  ObjectGrid* saved = gObjectGrid;
  gObjectGrid = &grid;
  CrewPerson* crew = new CrewPerson(kHelperStretcherTeam);
  crew->SetPosition({9000, 0, 9000});
  crew->body = new CollisionBody(crew, nullptr);
  grid.Add(crew, 1);
  ASSERT_EQ(FindNearestObject(nullptr, {9000, 0, 9000}), crew);
  gMission.AddHelper(crew, kHeliPlace);
  crew->SetPosition({12000, 0, 12000});
  // Refiling a carried helper keeps it in the grid, as crew->grid shows, but leaves its body out,
  // so the search at the new position finds nothing.
  gMission.RebinCarriedObjects();
  EXPECT_EQ(crew->grid, &grid);
  EXPECT_EQ(FindNearestObject(nullptr, {12000, 0, 12000}), nullptr);
  // Out of the cabin, the grid's refiling brings the body back.
  gMission.RemoveHelper(crew, kHeliPlace);
  grid.Rebin(crew);
  EXPECT_EQ(FindNearestObject(nullptr, {12000, 0, 12000}), crew);
  gMission.Reset();
  gObjectGrid = saved;
}

TEST_F(MissionPlaces, UrgencyPrefersTheDyingWithTheLeastTimeAndTheLaterOnEqualSeconds) {
  Victim* a = NewVictim({});
  Victim* b = NewVictim({});
  Victim* c = NewVictim({});
  a->health.dying = 0;
  b->health.dying = 1;
  b->health.timeToDeath = 200.7;
  c->health.dying = 1;
  c->health.timeToDeath = 200.2;
  for (Victim* v : {a, b, c}) gMission.AddVictim(v, kFieldPlace);
  EXPECT_EQ(gMission.MostUrgentVictim(), &c->health);
  c->health.timeToDeath = 300;
  EXPECT_EQ(gMission.MostUrgentVictim(), &b->health);
  gMission.Reset();
  EXPECT_EQ(gMission.MostUrgentVictim(), nullptr);
}

TEST_F(MissionPlaces, TheMarkerPulsesAndFadesOutWithDistance) {
  auto packet = std::make_unique<HandOverData>();
  SetHandOverData(packet.get());
  ClearHandOverData();
  struct Row {
    double distance, level;
  };
  // At clock 0 the pulse is at its peak: size max, level 1 before the fade.
  for (const Row& r : {Row{50, 1.0}, Row{200, 0.5}, Row{350, 0.0}}) {
    int before = packet->billboardCount;
    DrawMarkerPulse(0.0, {r.distance, 0, 0}, nullptr, 0.5, 2.0, 0.5);
    // A billboard is queued even at 350 m, where its level has dropped to 0. The rows fit a
    // straight fade from 50 m to 350 m: 200 m is half way, so 0.5.
    ASSERT_EQ(packet->billboardCount, before + 1);
    const BillboardRequest& b = packet->billboards[before];
    EXPECT_NEAR(b.level, r.level, 1e-9) << r.distance;
    EXPECT_NEAR(b.width, 2.0, 1e-9);
    EXPECT_EQ(b.pass, 3u);
  }
  // A quarter pi into the pulse the size is midway between its ends: (0.5 + 2.0) / 2 = 1.25. Index
  // 3 follows the three billboards queued by the rows above.
  DrawMarkerPulse(0.25 * 3.141592653589793, {0, 0, 0}, nullptr, 0.5, 2.0, 0.5);
  EXPECT_NEAR(packet->billboards[3].width, 1.25, 1e-9);
  SetHandOverData(nullptr);
}

}  // namespace
