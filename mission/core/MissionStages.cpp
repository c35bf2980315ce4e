/*
 * Steps the running mission from the rescue site through hospital and drop-off back to base, with
 * the crew calls, pointer and time estimates that go with it. Mission::Update advances the clocks,
 * runs the rescue tasks, tests whether the current leg is finished and then publishes the
 * destination, so a stage change shows in the same step. AdvanceStage skips legs for which there
 * is nobody to carry. RequestTimeJump just raises a pending flag, which CheckAreaEdge acts on
 * using the target that Update published. SetupRoute fills the leg times from which
 * ComputeTimeBudget completes the estimate.
 */
#include "mission/core/MissionState.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/language/Language.h"
#include "engine/sound/AudioMixer.h"
#include "heli/cockpit/Cockpit.h"
#include "mission/core/RescueTask.h"
#include "mission/data/MissionDefinition.h"
#include "mission/sim/FlightFlags.h"
#include "world/areas/Area.h"
#include "world/areas/AreaServer.h"
#include "world/areas/SiteLists.h"

namespace {

void Console(int id) { gMissionOutput.consoleMessage(id); }
void Say(SpeechId id) { gMissionOutput.say(static_cast<int>(id)); }
void Enqueue(SpeechId id) { gMissionOutput.enqueue(static_cast<int>(id)); }

// Distance over the ground: height is left out, so the radius tests depend on map position alone.
double Horizontal(const Vec3& a, const Vec3& b) {
  double dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// Null without an area server, so callers must test the result.
Area* FindArea(int number) { return gAreaServer ? gAreaServer->FindArea(number) : nullptr; }

// A position on the whole map: its area's grid place added.
Vec3 Absolute(int areaNumber, const Vec3& p) {
  // If the area is not found the point stays in its local coordinates.
  Area* a = FindArea(areaNumber);
  if (!a) return p;
  return {p.x + a->gx * kAreaStep, p.y, p.z + a->gz * kAreaStep};
}

// Update and AdvanceStage share this test, so the hospital leg is entered and ended by the same
// rule.
bool NeedsHospital(const HealthRecord& h) { return h.toHospital || h.health < 30.0; }

bool IsDeliverType(int type) {
  return type == kMissionLandAndDeliver || type == kMissionLandOnObjectAndDeliver ||
         type == kMissionHoistDeliver || type == kMissionInspect;
}

// The inverse of 1852, the metres in a nautical mile.
constexpr double kMetresToMiles = 0.0005399568034557236;
struct Callout {
  double miles;
  SpeechId speech;
  int text;
};
// Ordered from far to near and matched by index with announced[]; Update relies on this order to
// call the farther distance first.
const Callout kCallouts[WaypointCallouts::kCount] = {
    {500, SpeechId::FiveHundredMilesToWaypoint, TXT_500MilesToWaypoint},
    {100, SpeechId::HundredMilesToWaypoint, TXT_100MilesToWaypoint},
    {50, SpeechId::FiftyMilesToWaypoint, TXT_50MilesToWaypoint},
    {20, SpeechId::TwentyMilesToWaypoint, TXT_20MilesToWaypoint},
    {8, SpeechId::EightMilesToWaypoint, TXT_8MilesToWaypoint},
    {6, SpeechId::SixMilesToWaypoint, TXT_6MilesToWaypoint},
    {4, SpeechId::FourMilesToWaypoint, TXT_4MilesToWaypoint},
    {3, SpeechId::ThreeMilesToWaypoint, TXT_3MilesToWaypoint},
    {2, SpeechId::TwoMilesToWaypoint, TXT_2MilesToWaypoint},
    {1, SpeechId::OneMileToWaypoint, TXT_1MileToWaypoint},
};

}  // namespace

// Marks distances beyond the starting one as already said. Starting 18520 m out, which is 10
// miles, silences 500 to 20 and leaves 8 as the first call.
void WaypointCallouts::Arm(double metres) {
  double miles = metres * kMetresToMiles;
  for (int i = 0; i < kCount; ++i) announced[i] = kCallouts[i].miles > miles ? 1 : 0;
}

void WaypointCallouts::Update(double metres) {
  double miles = metres * kMetresToMiles;
  for (int i = 0; i < kCount; ++i) {
    // One call per update: if several distances were passed at once, the nearer ones follow in
    // later updates.
    if (miles < kCallouts[i].miles && !announced[i]) {
      announced[i] = 1;
      Say(kCallouts[i].speech);
      Console(kCallouts[i].text);
      return;
    }
  }
}

void Mission::Update(double dt) {
  // Time stands still until three frames have been drawn, so loading does not count against the
  // flight, and it stops on completion.
  if (gMissionCoreServices.framesDrawn() >= 3 && stage != kStageCompleted) {
    gConditionReportTimer += dt;
    missionTime += dt;
    flightClock += dt;
    clock += dt;
  }
  const WorldObject& h = helicopter->Body();
  if (type == kMissionFreeFlight) {
    // The target is the area being flown in, so RequestTimeJump turns down a manual jump during
    // free flight.
    targetArea = ActiveAreaNumber();
    gHsvdShowDistance = 1;
    gHsvdPointerOuter = pointerOuterRadius;
    gHsvdPointerInner = pointerInnerRadius;
    pointerTarget = base;
    gHsvdPointer.target = pointerTarget;
    if (helicopter->LandedState() == 0) freeFlightAirborneTime += dt;
    // Airborne time adds up over several hops; the 30 seconds keep a helicopter that starts at its
    // base from completing at once.
    if (freeFlightAirborneTime >= 30.0 && helicopter->LandedState() != 0 &&
        InActiveArea(baseArea) && Horizontal(h.position, base) < 25.0 &&
        stage != kStageCompleted) {
      stage = kStageCompleted;
      gStageChanged = 1;
      Console(TXT_MissionCompleted);
      CrewVoice::SayMissionCompleted();
    }
    if (stage == kStageCompleted || stage == kStageFailed) stageTime += dt;
    return;
  }
  static const Vec3 kSpots[5] = {
      {2.7, 2.2, 3.24}, {1.7, 2.2, 2.74}, {1.9, 2.2, 2.24}, {1.7, 2.2, 1.54}, {2.4, 2.2, 0.94}};
  // Recomputed each step because the spots are fixed to the helicopter and move with it.
  for (int i = 0; i < 5; ++i) gUnloadSpots[i] = HeliPoint(kSpots[i]);

  bool allDone = true;
  for (RescueTask* t = tasks; t; t = t->next) t->Update(dt);
  // A second pass, so that a kind changed by another task's Update is already seen. A task with a
  // kind other than 0 still holds the stage.
  for (RescueTask* t = tasks; t; t = t->next)
    if (t->kind != 0) allDone = false;

  if (stage == kStageAtSite) {
    if (ObjectivesLeft() != 0) {
      allDone = false;
    } else if (allDone) {
      CrewVoice::SayObjectivesDone();
    }
    // Leaving the site takes three things: no objectives left, no active task and no helper still
    // in the field.
    if (FieldHelperCount() == 0 && allDone) AdvanceStage(false);
  }
  if (stage == kStageCompleted) stageTime += dt;
  if (stage == kStageFailed) {
    stageTime += dt;
    return;
  }
  MissionPlace& cabin = places[kHeliPlace];
  bool landed = helicopter->LandedState() != 0;
  // The cast drops the fraction, so an opening of 0.9 counts as 0 and unloading waits for the full
  // 1.0.
  bool doorOpen = static_cast<int>(helicopter->DoorOpening()) != 0;
  auto deliver = [&](bool countDead) {
    Console(TXT_SuvivorsDelivered);
    Say(SpeechId::SurvivorsDelivered);
    // The stage moves while the victims are still aboard. From the hospital it becomes drop-off,
    // or return to base for deliver types; with the cabin then emptied, the drop-off block below
    // moves on in the same step. Everyone aboard is unloaded, including those who did not need the
    // hospital.
    AdvanceStage(false);
    for (int i = 0; i < cabin.victimCount; ++i) {
      Person* v = cabin.victims[i].person;
      if (countDead && (v->health.health <= 0.0 || v->health.timeToDeath <= 0.0)) ++deadOnDelivery;
      // Parks the person far away from the places being flown to.
      v->SetPosition({-10000.0, -10000.0, 0.0});
    }
    cabin.victimCount = 0;
  };
  if (stage == kStageToHospital) {
    int needing = 0;
    for (int i = 0; i < cabin.victimCount; ++i)
      if (NeedsHospital(cabin.victims[i].person->health)) ++needing;
    // Checked afresh each step, so the leg also ends without a landing once nobody aboard needs
    // the hospital.
    if (needing == 0) {
      AdvanceStage(false);
    } else if (landed && InActiveArea(hospitalArea) && Horizontal(h.position, hospital) < 50.0) {
      if (!doorOpen) {
        CrewVoice::SayOpenDoorToUnload();
      } else {
        deliver(true);
      }
    }
  }
  if (stage == kStageToDropoff) {
    if (cabin.victimCount > 0) {
      if (landed && InActiveArea(dropoffArea) && Horizontal(h.position, dropoff) < 50.0) {
        if (doorOpen) {
          deliver(false);
        } else {
          CrewVoice::SayOpenDoorToUnload();
        }
      }
    } else {
      AdvanceStage(false);
    }
  }
  if (stage == kStageReturnToBase && landed && InActiveArea(baseArea) &&
      Horizontal(h.position, base) < 25.0)
    AdvanceStage(false);

  for (int i = 0; i < cabin.victimCount; ++i) {
    if (cabin.victims[i].deadReported) continue;
    const HealthRecord& hr = cabin.victims[i].person->health;
    if (hr.timeToDeath <= 0.0 || hr.health <= 0.0) {
      // A death not yet reported makes the report due at once; entries already reported are
      // skipped above, so they do not trigger it again.
      gConditionReportTimer = 60.0;
      break;
    }
  }
  if (type != kMissionLandAndDeliver && type != kMissionHoistDeliver &&
      type != kMissionLandOnObjectAndDeliver && gConditionReportTimer >= 60.0 &&
      cabin.victimCount > 0)
    ReportCondition(false);

  int destinationArea = 0;
  const Vec3* destination = nullptr;
  switch (stage) {
    case kStageAtSite: destination = &site; destinationArea = siteArea; break;
    case kStageToHospital: destination = &hospital; destinationArea = hospitalArea; break;
    case kStageToDropoff: destination = &dropoff; destinationArea = dropoffArea; break;
    case kStageReturnToBase: destination = &base; destinationArea = baseArea; break;
    default: break;
  }
  if (destination) {
    // Kept in the destination area's own coordinates, as CheckAreaEdge hands it over together with
    // targetArea.
    gPointerTargetInArea = *destination;
    targetArea = destinationArea;
    pointerTarget = *destination;
    Area* to = FindArea(destinationArea);
    Area* active = gAreaServer ? gAreaServer->current : nullptr;
    if (to && active) {
      // Shifts the target into the active area's frame: a destination two grid places further
      // along x gets 2 * kAreaStep added.
      pointerTarget.x += (to->gx - active->gx) * kAreaStep;
      pointerTarget.z += (to->gz - active->gz) * kAreaStep;
    }
  } else {
    targetArea = 0;
    pointerTarget = kZeroVector;
  }
  if (gStageAnnouncePending) {
    // Announced here and not in AdvanceStage, because one step may pass through several legs and
    // just the last should be spoken.
    gStageAnnouncePending = 0;
    if (stage == kStageToHospital) {
      Console(TXT_FlyToHospital);
      Say(SpeechId::FlyToHospital);
    } else if (stage == kStageToDropoff) {
      Console(TXT_FlyToDropoffSite);
      Say(SpeechId::FlyToDropoffSite);
    } else if (stage == kStageReturnToBase) {
      Console(TXT_ReturnToBase);
      Say(SpeechId::ReturnToBase);
    }
  }
  if (stage == kStageAtSite) {
    gHsvdPointerOuter = pointerOuterRadius;
    gHsvdPointerInner = pointerInnerRadius;
  } else {
    gHsvdPointerOuter = gHsvdPointerInner = 0.0;
  }
  gHsvdPointer.target = pointerTarget;
}

// Completed and failed are final. With keepReturnToBase set, a mission already heading home stays
// on that leg instead of completing.
void Mission::AdvanceStage(bool keepReturnToBase) {
  if (stage == kStageCompleted || stage == kStageFailed) return;
  if (stage == kStageReturnToBase && keepReturnToBase) return;
  gStageAnnouncePending = 1;
  ++stage;
  gStageChanged = 1;
  if (stage == kStageCompleted) {
    Console(TXT_MissionCompleted);
    CrewVoice::SayMissionCompleted();
  } else if (stage == kStageFailed) {
    CrewVoice::SayMissionFailed();
  }
  const MissionPlace& cabin = places[kHeliPlace];
  // The two skips chain: leaving the site with an empty cabin passes hospital and drop-off and
  // ends at return to base in one call.
  if (stage == kStageToHospital) {
    bool needed = false;
    for (int i = 0; i < cabin.victimCount; ++i)
      if (NeedsHospital(cabin.victims[i].person->health)) needed = true;
    if (!needed) stage = kStageToDropoff;
  }
  if (stage == kStageToDropoff && (cabin.victimCount == 0 || IsDeliverType(type)))
    stage = kStageReturnToBase;
  CrewVoice::ClearEmergencyFlag();
}

// Sets the stage directly, without skipping legs or queuing the fly-to announcement. Setting the
// current stage again has no effect, so the completion call is not repeated.
void Mission::SetStage(int32_t newStage) {
  if (newStage == stage) return;
  gStageChanged = 1;
  if (newStage == kStageCompleted) {
    Console(TXT_MissionCompleted);
    CrewVoice::SayMissionCompleted();
  } else if (newStage == kStageFailed) {
    CrewVoice::SayMissionFailed();
  }
  stage = newStage;
}

void Mission::ReportCondition(bool forced) {
  gConditionReportTimer = 0.0;
  if (!forced && !gMissionOutput.speechIdle()) {
    // If speech is busy the timer goes to 58, so the report falls due again 2 seconds later
    // instead of after a full minute.
    gConditionReportTimer = 58.0;
    return;
  }
  Console(TXT_SurvivorCondition);
  MissionPlace& cabin = places[kHeliPlace];
  if (cabin.victimCount == 0) {
    Console(TXT_NoVictims);
    return;
  }
  VictimEntry* pick = nullptr;
  for (int i = 0; i < cabin.victimCount; ++i) {
    VictimEntry& e = cabin.victims[i];
    if (e.deadReported) continue;
    const HealthRecord& h = e.person->health;
    // The first unreported victim is the start; a dying one beats one who is not, and among the
    // dying the shorter time wins. Times compare in whole seconds, so 120.9 and 120.2 tie and the
    // later entry is taken.
    if (!pick || (h.dying && (!pick->person->health.dying ||
                              static_cast<int>(pick->person->health.timeToDeath) >=
                                  static_cast<int>(h.timeToDeath))))
      pick = &e;
  }
  if (!pick) {
    Console(TXT_AllSuvivorsDead);
    return;
  }
  const HealthRecord& h = pick->person->health;
  if (h.timeToDeath <= 0.0 || h.health <= 0.0) {
    Console(TXT_VictimIsDead);
    Enqueue(SpeechId::VictimIsDead);
    Enqueue(SpeechId::CheckingNextVictim);
    // Takes this victim out of later picks, so the next report turns to someone else.
    pick->deadReported = 1;
    return;
  }
  // The bands are below 100 dying, 100 up to 300 critical, and 300 to 500 unstable. A longer time
  // counts as stable, even when the victim is dying.
  if (h.dying && h.timeToDeath <= 500.0) {
    if (h.timeToDeath < 100.0) {
      Console(TXT_VictimIsDying);
      Say(SpeechId::VictimIsDying);
    } else if (h.timeToDeath < 300.0) {
      Console(TXT_Critical);
      Say(SpeechId::VictimConditionCritical);
    } else {
      Console(TXT_Unstable);
      Say(SpeechId::VictimConditionUnstable);
    }
  } else if (!pick->stabilizedReported) {
    Console(TXT_Stabilized);
    Say(SpeechId::VictimConditionStabilized);
    // Stabilized is said once per victim; later reports say stable.
    pick->stabilizedReported = 1;
  } else {
    Console(TXT_Stable);
    Say(SpeechId::VictimConditionStable);
  }
  char line[64];
  std::snprintf(line, sizeof line, "  %s", h.text);
  gMissionOutput.consoleText(line);
}

void Mission::CheckAreaEdge() {
  const Vec3& p = helicopter->Body().position;
  // Distance to the nearest side of a square reaching 10240 to each side of its centre. An offset
  // of 7500 leaves 2740 and warns; 8000 leaves 2240 and forces the jump.
  gEdgeDistance = 10240.0 - std::fmax(std::fabs(p.x - kAreaCentre), std::fabs(p.z - kAreaCentre));
  gNearEdge = 0;
  if (gEdgeDistance >= 2500.0) {
    if (gEdgeDistance < 3000.0) {
      gNearEdge = 1;
      // -1 means no warning has been given yet; after that, warnings are at least 10 seconds
      // apart.
      if (lastEdgeWarning == -1.0 || flightClock > lastEdgeWarning + 10.0) {
        lastEdgeWarning = flightClock;
        Say(SpeechId::WarnLeavingArea);
        Console(TXT_TimejumpAdviced);
      }
    }
    // A pending request passes here at any distance from the edge.
    if (!gTimeJumpPending) return;
  } else {
    gTimeJumpPending = 1;
  }
  // While a switch is running no second one is started, and the request is dropped below.
  if (!gAreaServer || !gAreaServer->switching) {
    Console(TXT_TimejumpForced);
    CrewVoice::SayTimeJumpActivated();
    if (gAreaServer) gAreaServer->BeginTransition(p, gPointerTargetInArea, targetArea);
  }
  gTimeJumpPending = 0;
}

void Mission::RequestTimeJump() {
  // -1 allows the jump, a text number denies it with that explanation, and 0 denies it without
  // one. The first failed condition is the one reported.
  int reason = -1;
  if (helicopter->LandedState() != 0) {
    reason = TXT_NotInAir;
  } else if (static_cast<int>(helicopter->DoorOpening()) >= 1) {
    reason = TXT_DoorNotClosed;
  } else if (helicopter->GearInTransit() || !helicopter->GearUp()) {
    reason = TXT_GearsNotUp;
  } else if (helicopter->IndicatedAirspeedKnots() < 40.0) {
    reason = TXT_Below40KIAS;
  } else if (targetArea == ActiveAreaNumber()) {
    reason = 0;
  }
  if (reason < 0) {
    gTimeJumpPending = 1;
    return;
  }
  Console(TXT_TimejumpDenied);
  if (reason > 0) Console(reason);
  Say(SpeechId::ManualTimeJumpNotPossible);
}

void Mission::ApplyTimeJump(double seconds) {
  // The hook is emptied and the door shut first, so nothing hangs outside when the helicopter
  // reappears elsewhere.
  if (hoistCable) hoistCable->ReleaseLoad();
  gStageChanged = 1;
  helicopter->CloseDoorAtOnce();
  for (MissionPlace& p : places)
    for (int i = 0; i < p.victimCount; ++i) {
      HealthRecord& h = p.victims[i].person->health;
      // Dying victims in every place lose the skipped time: 500 seconds left and a jump of 180
      // gives 320. The result may fall below zero, which the other tests read as dead.
      if (h.dying) h.timeToDeath -= seconds;
    }
}

void Mission::SetPointerRadii(double inner, double outer) {
  // -1 in either argument leaves both radii as they were.
  if (inner == -1.0 || outer == -1.0) return;
  pointerInnerRadius = inner;
  // The outer radius cannot be smaller than the inner: 50 and 30 give 50 for both.
  pointerOuterRadius = outer < inner ? inner : outer;
}

// The site position must be set beforehand, since it is not a parameter and the nearest hospital
// and drop-off are searched from it. Returns 0 if either is not found, with the route partly
// filled.
int Mission::SetupRoute(int baseAreaNumber, const Vec3& basePosition, int startAreaNumber,
                        const Vec3& startPosition, int siteAreaNumber, int objectives) {
  baseArea = baseAreaNumber;
  base = basePosition;
  startArea = startAreaNumber;
  start = startPosition;
  siteArea = siteAreaNumber;
  startAreaRec = FindArea(startArea);
  siteAreaRec = FindArea(siteArea);
  baseAreaRec = FindArea(baseArea);
  Site* s = gSiteLists.NearestSite("hospital", site, siteArea, &hospitalArea);
  if (!s) {
    Log("Couldn\xB4t find hospital");
    return 0;
  }
  hospital = s->position;
  hospitalAreaRec = FindArea(hospitalArea);
  s = gSiteLists.NearestSite("dropoffsite", site, siteArea, &dropoffArea);
  if (!s) {
    Log("Couldn\xB4t find dropoffsite");
    return 0;
  }
  dropoff = s->position;
  dropoffAreaRec = FindArea(dropoffArea);
  // Points are stored relative to their areas, so they are brought onto the whole map before
  // distances are taken.
  const Vec3 a = Absolute(startArea, start), st = Absolute(siteArea, site),
             b = Absolute(baseArea, base), ho = Absolute(hospitalArea, hospital),
             dr = Absolute(dropoffArea, dropoff);
  legTimes[1] = FlightTimeSeconds(a, st, 120.0);
  legTimes[2] = FlightTimeSeconds(st, b, 120.0);
  // 61.728 m/s is 120 knots at 0.5144 m/s each: 6172.8 m takes 100 seconds.
  legTimes[3] = Horizontal(st, ho) / 61.728;
  legTimes[4] = legTimes[3] + FlightTimeSeconds(ho, b, 120.0);
  legTimes[5] = Horizontal(st, dr) / 61.728 + FlightTimeSeconds(dr, b, 120.0);
  legTimes[6] = FlightTimeSeconds(ho, b, 120.0);
  // This entry is a distance, not a time: the first leg's time turned back into metres, for arming
  // the callouts.
  legTimes[7] = legTimes[1] * 61.728;
  estimatedTime = legTimes[1];
  if (gFlightFlags.startPosition == 0) estimatedTime += 55.0;
  estimatedTime += 18.0;
  if (gFlightFlags.startPosition != 2) estimatedTime += 50.0;
  // Must stay ahead of the next addition to estimatedTime, because it adds the objectives itself.
  legTimes[0] = estimatedTime + 75.0 * objectives + legTimes[3] + 60.0;
  // With start position 0 and two objectives the estimate is the first leg plus 55 + 18 + 50 + 150
  // + 50 = 323 seconds.
  estimatedTime += 75.0 * objectives + 50.0;
  callouts.Arm(legTimes[7]);
  return 1;
}

// Adds the way home to SetupRoute's estimate. It must run after SetupRoute, and once per route, as
// a second call would add the way home again.
void Mission::ComputeTimeBudget() {
  const MissionPlace& field = places[kFieldPlace];
  if (places[kHeliPlace].victimCount == 0 && field.victimCount == 0) {
    estimatedTime += legTimes[2];
    return;
  }
  bool hospitalCase = false;
  for (int i = 0; i < field.victimCount; ++i)
    if (field.victims[i].person->health.toHospital) hospitalCase = true;
  estimatedTime += hospitalCase ? legTimes[4] + 80.0 : legTimes[5] + 80.0;
}
