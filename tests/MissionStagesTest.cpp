/*
 * Puts the mission state machine into chosen situations and checks which stage follows and what
 * the player is told. Each test sets the stage, places and helicopter directly, then advances with
 * Step or calls a single mission method. Much of the state is global (gMission,
 * gCurrentAreaNumber, gTimeJumpPending, gStageChanged), so a test sets what it depends on. Console
 * lines and speech collect in record until it is cleared, which is why counts are taken after a
 * Clear where earlier steps could have added to them.
 */
#include "mission/core/MissionLinks.h"
#include "mission/data/MissionDefinition.h"
#include "tests/MissionTestSupport.h"

namespace {

class MissionStages : public MissionFixture {
 protected:
  // Puts a dying victim straight into the cabin, without a pickup. The time to death is in
  // seconds, and 0 means dead already.
  Victim* Carried(double timeToDeath, bool toHospital) {
    Victim* v = NewVictim({});
    v->health.dying = 1;
    v->health.timeToDeath = timeToDeath;
    v->health.toHospital = toHospital ? 1 : 0;
    gMission.AddVictim(v, kHeliPlace);
    return v;
  }
};

TEST_F(MissionStages, AHospitalDeliveryCountsTheDeadAndReturnsToBaseInOneStep) {
  gMission.type = kMissionLandAndPickup;
  gMission.hospital = {500, 0, 500};
  gMission.stage = kStageToHospital;
  Carried(0.0, true);
  Carried(400.0, true);
  // An offset of 30 on both axes is about 42.4 m, near enough for the delivery. The door at 0.99
  // is then the only thing that holds it back, since it must be fully open.
  heli.Place({530, 0, 530}, {0, 0, 0});  // 42 m off
  heli.landedState = 1;
  heli.doorOpening = 0.99;
  Step();
  EXPECT_EQ(gMission.stage, kStageToHospital);
  EXPECT_EQ(gMission.places[kHeliPlace].victimCount, 2);
  heli.doorOpening = 1.0;
  record.Clear();
  // One step does it all: both victims leave the cabin, the one with no time left counts as dead,
  // and the stage moves on to the return.
  Step();
  EXPECT_EQ(gMission.deadOnDelivery, 1);
  EXPECT_EQ(gMission.places[kHeliPlace].victimCount, 0);
  EXPECT_EQ(gMission.stage, kStageReturnToBase);
  EXPECT_EQ(record.Console(TXT_SuvivorsDelivered), 1);
  EXPECT_EQ(record.Console(TXT_ReturnToBase), 1);
  EXPECT_EQ(record.Said(SpeechId::ReturnToBase), 1);
}

TEST_F(MissionStages, AHealthyCabinSkipsTheHospital) {
  gMission.type = kMissionLandAndPickup;
  gMission.stage = kStageAtSite;
  Victim* v = NewVictim({});
  // Hurt but without the hospital flag, so the cabin goes to the dropoff site instead of the
  // hospital.
  v->health.health = 30.0;
  gMission.AddVictim(v, kHeliPlace);
  Step();
  EXPECT_EQ(gMission.stage, kStageToDropoff);
  EXPECT_EQ(record.Console(TXT_FlyToDropoffSite), 1);
}

TEST_F(MissionStages, ALandingCountsOnlyInTheDestinationsArea) {
  gMission.type = kMissionLandAndPickup;
  gMission.stage = kStageReturnToBase;
  gMission.base = {1000, 0, 1000};
  gMission.baseArea = 1;
  // Coordinates are local to an area, so standing exactly on the base proves nothing until the
  // area number matches too.
  heli.Place({1000, 0, 1000}, {0, 0, 0});
  heli.landedState = 1;
  gCurrentAreaNumber = 2;  // the same local point of another area
  Step();
  EXPECT_EQ(gMission.stage, kStageReturnToBase);
  gCurrentAreaNumber = 1;
  Step();
  EXPECT_EQ(gMission.stage, kStageCompleted);
  EXPECT_EQ(record.Console(TXT_MissionCompleted), 1);
}

TEST_F(MissionStages, DistancesToMissionObjectsHoldOnlyInTheSitesArea) {
  gMission.siteArea = 1;
  gCurrentAreaNumber = 1;
  gMission.AddVictim(NewVictim({30, 0, 40}), kFieldPlace);
  // 30 and 40 along the axes give 50 by Pythagoras. In a foreign area the answer is -1, a value no
  // distance can have, so callers must test for it before comparing.
  EXPECT_DOUBLE_EQ(gMission.DistanceToNearestVictim(), 50.0);
  gCurrentAreaNumber = 3;
  EXPECT_EQ(gMission.DistanceToNearestVictim(), -1.0);
  EXPECT_EQ(gMission.DistanceToNearestTask(), -1.0);
}

TEST_F(MissionStages, ATwentyFiveMileLegCallsEachThresholdItCrossesOnce) {
  // Metres in a nautical mile, 1852. Each pass of the loop moves 0.05 miles, about 93 m, so every
  // threshold is crossed between two calls and not hit exactly.
  const double mile = 1.0 / 0.0005399568034557236;
  gMission.pointerTarget = {0, 0, 0};
  heli.Place({25 * mile, 0, 0}, {0, 0, 0});
  gMission.stage = kStageToHospital;
  gStageChanged = 1;
  for (double m = 25; m > 0.2; m -= 0.05) {
    heli.Place({m * mile, 0, 0}, {0, 0, 0});
    gMission.UpdateCarried(1.0 / 30.0);
  }
  for (int id : {TXT_20MilesToWaypoint, TXT_8MilesToWaypoint, TXT_6MilesToWaypoint,
                 TXT_4MilesToWaypoint, TXT_3MilesToWaypoint, TXT_2MilesToWaypoint,
                 TXT_1MileToWaypoint})
    EXPECT_EQ(record.Console(id), 1) << id;
  // These lie above the starting distance of 25 miles, so they were never crossed and must stay
  // silent.
  for (int id : {TXT_500MilesToWaypoint, TXT_100MilesToWaypoint, TXT_50MilesToWaypoint})
    EXPECT_EQ(record.Console(id), 0) << id;
}

TEST_F(MissionStages, EdgeWarningsEveryTenSecondsAndAJumpCloseToTheEdge) {
  // The edge is at 14336 + 10240 = 24576. At 2800 m from it there is only a warning; at 2400 m the
  // jump is forced.
  heli.Place({14336 + 10240 - 2800, 0, 14336}, {0, 0, 0});
  for (int i = 0; i < 30 * 25; ++i) {
    // The clock is moved by hand because CheckAreaEdge is called without Step. 750 passes make 25
    // seconds, enough for warnings near 0, 10 and 20.
    gMission.flightClock += 1.0 / 30.0;
    gMission.CheckAreaEdge();
  }
  EXPECT_EQ(gNearEdge, 1);
  EXPECT_EQ(record.Said(SpeechId::WarnLeavingArea), 3);  // 0, 10.0+, 20.0+
  EXPECT_EQ(record.Console(TXT_TimejumpForced), 0);
  // The next mission's clock starts again at 0: so does its warning.
  gMission.Reset();
  record.Clear();
  gMission.CheckAreaEdge();
  EXPECT_EQ(record.Said(SpeechId::WarnLeavingArea), 1);
  heli.Place({14336 + 10240 - 2400, 0, 14336}, {0, 0, 0});
  gMission.CheckAreaEdge();
  EXPECT_EQ(record.Console(TXT_TimejumpForced), 1);
  EXPECT_EQ(gTimeJumpPending, 0);
}

// The checks run in the order air, door, gear, speed, target area, and only the first failure is
// named. The first row fails the first four, yet reports only that the helicopter is not in the
// air.
TEST_F(MissionStages, TimeJumpRefusalsNameTheirReasonInOrder) {
  struct Row {
    int landed;
    double door;
    bool transit, up;
    double knots;
    int target;
    int reason;  // -1 granted, 0 refused without a reason
  };
  const Row rows[] = {
      {1, 1.0, true, false, 0, 1, TXT_NotInAir},  {0, 1.0, true, false, 0, 1, TXT_DoorNotClosed},
      {0, 0.9, true, true, 90, 1, TXT_GearsNotUp}, {0, 0.0, false, false, 90, 1, TXT_GearsNotUp},
      {0, 0.0, false, true, 39, 1, TXT_Below40KIAS}, {0, 0.0, false, true, 90, 0, 0},
      {0, 0.0, false, true, 90, 1, -1},
  };
  for (const Row& r : rows) {
    record.Clear();
    gTimeJumpPending = 0;
    heli.landedState = r.landed;
    heli.doorOpening = r.door;
    heli.gearInTransit = r.transit;
    heli.gearUp = r.up;
    heli.airspeed = r.knots;
    gMission.targetArea = r.target;
    gMission.RequestTimeJump();
    SCOPED_TRACE(r.reason);
    EXPECT_EQ(gTimeJumpPending, r.reason < 0 ? 1 : 0);
    EXPECT_EQ(record.Console(TXT_TimejumpDenied), r.reason < 0 ? 0 : 1);
    if (r.reason > 0) EXPECT_EQ(record.Console(r.reason), 1);
    // A refusal writes the denial line, plus a reason line if there is one, so the count is 2, 1
    // or, when granted, 0.
    EXPECT_EQ(record.console.size(), r.reason < 0 ? 0u : (r.reason > 0 ? 2u : 1u));
    EXPECT_EQ(record.Said(SpeechId::ManualTimeJumpNotPossible), r.reason < 0 ? 0 : 1);
  }
  gTimeJumpPending = 0;
}

TEST_F(MissionStages, PointerRadiiKeepTheOuterAtLeastTheInner) {
  gMission.SetPointerRadii(300, 250);
  // An outer radius below the inner one is raised to it, here from 250 to 300. A negative value in
  // either argument leaves both radii as they were.
  EXPECT_EQ(gMission.pointerInnerRadius, 300);
  EXPECT_EQ(gMission.pointerOuterRadius, 300);
  gMission.SetPointerRadii(100, -1);
  EXPECT_EQ(gMission.pointerInnerRadius, 300);
  gMission.SetPointerRadii(-1, 900);
  EXPECT_EQ(gMission.pointerOuterRadius, 300);
}

TEST_F(MissionStages, ATimeJumpReleasesTheLoadClosesTheDoorAndShortensTheDying) {
  Victim* hanging = NewVictim({});
  gMission.AddVictim(hanging, kFieldPlace);
  cable.AttachLoad(hanging, 1, 0, 80);
  Victim* dying = Carried(600.0, true);
  Victim* well = NewVictim({});
  well->health.timeToDeath = 100;
  gMission.AddVictim(well, kFieldPlace);
  heli.doorOpening = 1.0;
  heli.doorCommand = 1;
  gStageChanged = 0;
  // The hanging victim moves from the field into the cabin, which makes two with the dying one.
  // Only a victim marked as dying loses the 120 seconds: 600 becomes 480, while the other keeps
  // 100.
  MissionApplyTimeJump(120.0);
  EXPECT_EQ(cable.load, nullptr);
  EXPECT_EQ(gMission.places[kHeliPlace].victimCount, 2);  // the hanging one is in
  EXPECT_EQ(gMission.places[kFieldPlace].victimCount, 1);
  EXPECT_EQ(heli.doorOpening, 0.0);
  EXPECT_EQ(heli.doorCommand, 0);
  EXPECT_EQ(gStageChanged, 1);
  EXPECT_DOUBLE_EQ(dying->health.timeToDeath, 480.0);
  EXPECT_DOUBLE_EQ(well->health.timeToDeath, 100.0);
}

// Advancing by hand stops at the return to base; completing the mission still takes a landing
// there.
TEST_F(MissionStages, TheNextWaypointAnswerKeepsTheReturnToBase) {
  gMission.stage = kStageReturnToBase;
  gMission.AdvanceStage(true);
  EXPECT_EQ(gMission.stage, kStageReturnToBase);
  gMission.stage = kStageAtSite;
  gMission.AdvanceStage(true);  // empty cabin: straight to the base
  EXPECT_EQ(gMission.stage, kStageReturnToBase);
}

TEST_F(MissionStages, ConditionReportsComeEveryMinuteExceptInDeliveryMissions) {
  struct Row {
    int type, reports;
  };
  for (const Row& r : {Row{kMissionHoistPickup, 2}, Row{kMissionHoistDeliver, 0}}) {
    gMission.Reset();
    record.Clear();
    gMission.type = r.type;
    gMission.stage = kStageToDropoff;
    // The dropoff is far away and the victim has 5000 seconds left, so neither an arrival nor a
    // death can end the stage during the run.
    gMission.dropoff = {99999, 0, 0};
    Carried(5000.0, false);
    gConditionReportTimer = 0.0;
    // 121 seconds at 30 steps a second, just past the second report: they come at 60 and 120, not
    // at the start.
    Step(30 * 121);
    EXPECT_EQ(record.Console(TXT_SurvivorCondition), r.reports) << r.type;
  }
}

}  // namespace
