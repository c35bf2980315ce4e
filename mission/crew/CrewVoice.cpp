/*
 * Turns flight state and mission events into crew call-outs, deciding whether a call is due,
 * already given or too soon. Update polls the game through gCrewInputs, while other methods are
 * told of single events; both work on the one gCrewVoice, and speech leaves through gCrewSpeech.
 * Damage, deliveries and the opened door are only noted when they happen, and a later Update
 * speaks or starts the checklist. The ready queries look at whether checklist lines are still
 * pending, so callers can wait for the crew's words. Reset must run before each mission, because
 * the end calls leave speech switched off.
 */
#include "mission/crew/CrewVoice.h"
#include <initializer_list>

#include <cmath>

#include "platform/Random.h"
#include "engine/language/LanguageIds.h"
#include "heli/flight/FlightModel.h"
#include "heli/helicopter/Helicopter.h"
#include "heli/hoist/Hoist.h"
#include "mission/core/MissionState.h"
#include "mission/crew/CrewPerson.h"
#include "mission/crew/CrewSpeech.h"
#include "mission/data/MissionDefinition.h"
#include "mission/sim/FlightFlags.h"

CrewVoice gCrewVoice;

CrewInputs DefaultCrewInputs() {
  CrewInputs in{};
  in.flight = []() -> const FlightModelOutput* { return &gFlightModelOutput; };
  // Without a helicopter the door reads as closed and, below, the state as airborne, so the door
  // tests fail instead of following a null pointer.
  in.doorOpening = [] { return gMission.helicopter ? gMission.helicopter->DoorOpening() : 0.0; };
  in.landedState = [] { return gMission.helicopter ? gMission.helicopter->LandedState() : 0; };
  in.boomPosition = [] {
    // Without a hoist this gives 0, which SayOutsideDoor takes as a boom that is fully out.
    return gHelicopter && gHelicopter->hoist ? gHelicopter->hoist->boomPosition : 0.0;
  };
  in.loadOnCable = [] { return gMission.hoistCable && gMission.hoistCable->Load() != nullptr; };
  in.stage = [] { return gMission.stage; };
  in.missionType = [] { return gMission.type; };
  in.missionTime = [] { return gMission.missionTime; };
  in.distanceToSite = [] { return gMission.DistanceToSite(); };
  in.distanceToNearestVictim = [] { return gMission.DistanceToNearestVictim(); };
  in.distanceToNearestTask = [] { return gMission.DistanceToNearestTask(); };
  in.fieldHelpers = [] { return int32_t(gMission.FieldHelperCount()); };
  in.victimsInHelicopter = [] { return gMission.places[kHeliPlace].victimCount; };
  in.victimsInField = [] { return gMission.places[kFieldPlace].victimCount; };
  in.hoistDeviceNeeded = [] { return int32_t(gMission.HoistDeviceNeeded()); };
  in.setStage = [](int32_t stage) { gMission.SetStage(stage); };
  in.console = [](int id) { gMissionOutput.consoleMessage(id); };
  in.random = [] { return int32_t(Rand()); };
  return in;
}
// The functions read the game's globals only when called, so building the table during static
// initialisation touches none of them.
CrewInputs gCrewInputs = DefaultCrewInputs();

namespace {
using S = SpeechId;
// Update gets no elapsed time and counts each call as this much, so a 5 s pause is about 150 calls
// and the timers keep real time only at 30 calls a second.
constexpr double kStep = 1.0 / 30.0;
constexpr int32_t kRealistic = 1;

CrewVoice& V() { return gCrewVoice; }
const CrewInputs& In() { return gCrewInputs; }
void Say(S id) { gCrewSpeech.say(id); }
void Queue(S id) { gCrewSpeech.enqueue(id); }
void Cancel(S id) { gCrewSpeech.cancel(id); }
bool Pending(S id) { return gCrewSpeech.isPending(id); }

// Only a door that is fully open counts: the opening cut to a whole number.
bool DoorFullyOpen() { return std::trunc(In().doorOpening()) > 0.05; }
// Relies on the stage constants being in order: both ends and every stage numbered between them
// count as transit.
bool InTransitStages(int32_t stage) { return stage >= kStageToHospital && stage <= kStageReturnToBase; }
bool IsLandingType(int32_t type) { return type >= 1 && type <= 4; }
bool IsSwimmerOrHoister(int32_t type) {
  return type == kMissionRescueSwimmer || type == kMissionDirectHoisting;
}
bool IsLandPickup(int32_t type) {
  return type == kMissionLandAndPickup || type == kMissionLandOnObjectAndPickup;
}

// An unknown device still returns the litter line, so callers must look at any before using the
// result.
S ByDevice(int32_t device, S basket, S sling, S litter, bool* any) {
  *any = device == 1 || device == 2 || device == 4;
  return device == 1 ? basket : device == 2 ? sling : litter;
}

void QueueAll(std::initializer_list<S> ids) {
  for (S id : ids) Queue(id);
}

void UpdateDamage() {
  CrewVoice& v = V();
  const int32_t stage = In().stage();
  bool announced = false;
  if (v.damagePending) {
    // One announcement covers all damage noted since the last update, while damageCount has kept
    // every hit.
    v.damagePending = 0;
    if (!v.helicopterDestroyed) {
      announced = true;
      // A gear call still waiting is withdrawn first, so the crew doesn't report an older state
      // before the new one.
      Cancel(S::LandingGearDamaged);
      Cancel(S::LandingGearDestroyed);
      Queue(v.damageCount == 3 ? S::LandingGearDestroyed : S::LandingGearDamaged);
      if (!v.emergencySaid && InTransitStages(stage) && In().distanceToSite() < 300.0) {
        Queue(S::EmergencyLandingRequired);
        v.emergencySaid = 1;
      }
    }
  }
  // Catches gear damaged earlier in the flight: a hit taken 2000 from the site gets only the gear
  // call, and the emergency call follows here once the distance is below 300 in a transit stage.
  if (!announced && !v.emergencySaid && v.damageCount > 0 && InTransitStages(stage) &&
      In().distanceToSite() < 300.0) {
    Queue(S::WheelsDamaged);
    Queue(S::EmergencyLandingRequired);
    v.emergencySaid = 1;
  }
}

// A last seen state of -1 takes the present one silently; true on a change.
bool Changed(int32_t* prev, int32_t now) {
  if (*prev == -1) {
    *prev = now;
    return false;
  }
  if (*prev == now) return false;
  *prev = now;
  return true;
}

void UpdateFlightControl(const FlightModelOutput& f) {
  CrewVoice& v = V();
  // Changed also stores the new state, so each switch has to be passed to it once per update and
  // its result used at once.
  if (Changed(&v.afcsPrev, f.sas ? 1 : 0)) {
    if (f.sas) {
      In().console(TXT_AFCSOn);
      Queue(S::AfcsOn);
    } else {
      Queue(S::AfcsOff);
      In().console(TXT_AFCSOff);
    }
  }
  if (Changed(&v.talonArmedPrev, f.deckLockSwitch ? 1 : 0)) {
    Say(f.deckLockSwitch ? S::TalonArmed : S::TalonDisarmed);
    In().console(f.deckLockSwitch ? TXT_TalonArmed : TXT_TalonDisArmed);
  }
  // Changed stands first so that a release is stored as well; otherwise the next engagement would
  // look like no change and stay silent.
  if (Changed(&v.talonEngagedPrev, f.deckLockEngaged ? 1 : 0) && f.deckLockEngaged) {
    Say(S::TalonEngaged);
    In().console(TXT_TalonEngaged);
  }
  // The holds' previous states follow in every mode; arcade changes are silent.
  const bool realistic = gFlightFlags.physicsMode == kRealistic;
  const bool hoverChanged = Changed(&v.hoverPrev, f.hoverHold ? 1 : 0);
  const bool altitudeChanged = Changed(&v.altitudeHoldPrev, f.altitudeHold ? 1 : 0);
  if (!realistic) return;
  if (hoverChanged) {
    // An off call is held back while the other hold is still on: going from hover hold to altitude
    // hold gives only the autopilot's on call, and both off calls come if both drop in the same
    // step.
    if (f.hoverHold)
      Say(S::HoverModeOn);
    else if (!f.altitudeHold)
      Say(S::HoverModeOff);
  }
  if (altitudeChanged) {
    if (f.altitudeHold)
      Say(S::AutopilotOn);
    else if (!f.hoverHold)
      Say(S::AutopilotOff);
  }
}
}  // namespace

void CrewVoice::Reset() {
  // Everything, including the destroyed flag and the over-torque counter: a
  // new mission hears what the first one did.
  gCrewVoice = CrewVoice();
  // The swimmer's requested device and timers are static, so they would outlive the swimmer and
  // carry over into the next mission.
  RescueSwimmer::ResetShared();
  // The terminated, completed and failed calls switch speech off; without this the next mission
  // would be silent.
  gCrewSpeech.setEnabled(true);
}

// The timers advance before anything is said, and damage is handled even when there is no flight
// output.
void CrewVoice::Update() {
  CrewVoice& v = V();
  v.touchdownTimer += kStep;
  v.unloadPromptTimer += kStep;
  v.deviceTimer += kStep;
  v.hullCollisionTimer += kStep;
  v.hullDamagedTimer += kStep;

  UpdateDamage();

  // A start position other than 0 counts the start-up calls as given. As this is repeated in each
  // update, stopping the engines later clears enginesRunningSaid only until the next one, and the
  // engines call never comes.
  if (gFlightFlags.startPosition != 0) {
    v.startupSaid = 1;
    v.enginesRunningSaid = 1;
    v.readyForTakeoffQueued = 1;
  }

  const FlightModelOutput* flight = In().flight();
  if (flight) {
    const FlightModelOutput& f = *flight;
    if (f.totalTorque >= 100.0) {
      // The 60th update in a row at 100 or more brings the counter from -60 to 0, about 2 s. It
      // then runs on above 0, so the warning isn't repeated until torque has dropped below 100 and
      // set it back.
      if (++v.overTorqueCounter == 0) Say(S::WarningOverTorque);
    } else {
      v.overTorqueCounter = -60;
    }

    if (!v.startupSaid && In().missionTime() > 1.0) {
      Say(S::AllSystemsOk);
      Say(S::ActivateEngineStartupProcedure);
      v.startupSaid = 1;
    }
    const bool enginesUp = f.gasGeneratorSpeed[0] >= 74.0 && f.gasGeneratorSpeed[1] >= 74.0;
    // Not the opposite of enginesUp: with one engine at 80 and the other at 70 both are false and
    // the flag keeps its value, so one engine wavering around 74 doesn't repeat the call.
    const bool enginesDown = f.gasGeneratorSpeed[0] < 74.0 && f.gasGeneratorSpeed[1] < 74.0;
    if (!v.enginesRunningSaid) {
      if (enginesUp) {
        Say(S::EnginesRunning);
        v.enginesRunningSaid = 1;
      }
    } else if (enginesDown) {
      v.enginesRunningSaid = 0;
    }
    if (!v.readyForTakeoffQueued && f.rotorRpm >= 300.0) {
      Say(S::ReadyForTakeoff);
      v.readyForTakeoffQueued = 1;
    }

    const int32_t type = In().missionType();
    // The absolute value lets fast backward flight count as well.
    if (!v.hoistPowerSecured && InTransitStages(In().stage()) && std::fabs(f.airspeed) > 40.0 &&
        !DoorFullyOpen()) {
      // Set before the mission type is looked at, so types without a hoist call are settled too
      // and not tested again.
      v.hoistPowerSecured = 1;
      if (!IsLandingType(type) && type != kMissionInspect) {
        Say(S::SecureHoistPower);
        Say(S::CabinSecure);
      }
    }
  }

  // Deliveries are counted by NoteDelivered and spoken together: three since the last update give
  // one plural call, not three single ones.
  if (v.passengersDelivered == 1) Say(S::PassengerDelivered);
  if (v.passengersDelivered > 1) Say(S::PassengersDelivered);
  v.passengersDelivered = 0;

  if (flight) UpdateFlightControl(*flight);

  // The checklist waits until the door-open call was made and the target is near; closing the door
  // clears both flags, so the next opening can run it again.
  if (v.doorOpenSaid && !v.checklistRan) {
    const int32_t type = In().missionType();
    const bool byVictim = type == 1 || type == 3 || type == 5 || type == 8 || type == 11;
    const double d = byVictim ? In().distanceToNearestVictim() : In().distanceToNearestTask();
    // A distance of -1 is no real distance and must be excluded, as it would otherwise pass the
    // test for less than 300.
    if (d != -1.0 && d < 300.0) RunChecklist();
  }
}

void CrewVoice::RunChecklist() {
  // Set before the stage is checked, so a run in another stage queues nothing and isn't tried
  // again until the door has been closed.
  V().checklistRan = 1;
  if (In().stage() != kStageAtSite) return;
  const int32_t type = In().missionType();
  const bool helperOut = In().fieldHelpers() > 0;
  if (IsSwimmerOrHoister(type)) {
    // With a crew member already out there is nobody to prepare, so the door can be reopened
    // without the briefing being repeated.
    if (helperOut) return;
    QueueAll({S::RequestHoistPower, S::HotMicCheck,
              type == kMissionRescueSwimmer ? S::RccFreefallOrSlingDeployment
                                            : S::RccDirectHoisting,
              S::GoOnHotMic, S::CheckSwimmer, S::OnHotMic, S::CheckingSwimmer, S::SwimmerReady});
  } else if (IsLandPickup(type)) {
    if (helperOut) return;
    QueueAll({S::HotMicCheck, S::RccStretcherDeployment, S::GoOnHotMic, S::CheckStretcher,
              S::OnHotMic, S::CheckingStretcher, S::StretcherReady, S::DeployStretcher});
  } else if (type == kMissionHoistDeliver) {
    if (In().victimsInHelicopter() > 0)
      QueueAll({S::RequestHoistPower, S::HotMicCheck, S::RccHoistDeliver, S::GoOnHotMic,
                S::CheckBasket, S::OnHotMic, S::CheckingBasket, S::BasketReady});
    else
      QueueAll({S::RequestHoistPower, S::HotMicCheck, S::RccDirectDeployment, S::GoOnHotMic,
                S::CheckEquipment, S::OnHotMic, S::CheckingEquipment, S::EquipmentReady});
  } else if (type == kMissionHoistPickup) {
    QueueAll({S::RequestHoistPower, S::HotMicCheck, S::RccDirectHoistPickup, S::GoOnHotMic,
              S::CheckHoist, S::OnHotMic, S::CheckingHoist, S::HoistReady});
    const int32_t device = In().hoistDeviceNeeded();
    // Any answer other than 4 or 2 ends up as the basket.
    Queue(device == 4 ? S::DeployLitter : device == 2 ? S::DeploySling : S::DeployBasket);
  }
}

// The list spans the different branches of RunChecklist, so many of the ids cancelled here were
// never queued in the current mission.
void CrewVoice::CancelChecklist() {
  for (S id : {S::DoorOpen, S::RequestHoistPower, S::OnHotMic, S::CheckingStretcher,
               S::StretcherReady, S::CheckingEquipment, S::EquipmentReady, S::CheckingHoist,
               S::HoistReady, S::CheckingBasket, S::BasketReady, S::CheckingSwimmer,
               S::SwimmerReady, S::GoOnHotMic, S::CheckSwimmer, S::CheckStretcher,
               S::DeployStretcher, S::CheckHoist, S::CheckEquipment, S::CheckBasket,
               S::RccHoistDeliver, S::RccDirectDeployment, S::RccStretcherDeployment,
               S::RccFreefallOrSlingDeployment, S::RccDirectHoisting, S::DeployLitter,
               S::DeploySling, S::DeployBasket})
    Cancel(id);
}

void CrewVoice::SayDoorOpen() {
  // Only noted here; Update starts the checklist once the target is close enough.
  V().doorOpenSaid = 1;
  Queue(S::DoorOpen);
}

void CrewVoice::SayDoorClosed() {
  CrewVoice& v = V();
  v.doorOpenSaid = 0;
  v.checklistRan = 0;
  // Has to come before the closed call, so that waiting preparation lines don't follow it.
  CancelChecklist();
  Say(S::DoorClosed);
  // The ready-for-flight report comes once per mission and not before the transit stages, which
  // again relies on the order of the stage constants.
  if (v.readyForFlightSaid || In().stage() < kStageToHospital) return;
  const int32_t type = In().missionType();
  const bool helperOut = In().fieldHelpers() > 0;
  // With a helper still out nothing is said and the flag stays 0, so the next closing of the door
  // tries again.
  if (IsLandPickup(type) && !helperOut) {
    Say(S::GoingOffHotMic);
    // On the ground this speaks the same line as the engine start does, so ReadyForTakeoffGiven
    // turns false again while it is pending.
    Say(In().landedState() != 0 ? S::ReadyForTakeoff : S::ReadyForForwardFlight);
    v.readyForFlightSaid = 1;
  } else if ((IsSwimmerOrHoister(type) && !helperOut) || type == kMissionHoistDeliver ||
             type == kMissionHoistPickup) {
    Say(S::GoingOffHotMic);
    Say(S::BoomStowedForwardFlight);
    v.readyForFlightSaid = 1;
  }
}

// True once the checklist has run and the line is no longer pending, which also holds if this
// mission's checklist never contained it.
bool CrewVoice::StretcherReadyGiven() {
  return V().checklistRan && !Pending(S::StretcherReady);
}
// Waits for the checking line, which is queued just before the ready line, so it can be true while
// the ready line is still to come.
bool CrewVoice::RescueDeviceReadyGiven() {
  return V().checklistRan && !Pending(S::CheckingBasket);
}
bool CrewVoice::EquipmentReadyGiven() {
  return V().checklistRan && !Pending(S::CheckingEquipment);
}
bool CrewVoice::SwimmerReadyGiven() {
  return V().checklistRan && !Pending(S::CheckingSwimmer);
}
bool CrewVoice::ReadyForTakeoffGiven() {
  return V().readyForTakeoffQueued && !Pending(S::ReadyForTakeoff);
}

// A swimmer mission needs exactly one helper out. Otherwise someone must still be in the
// helicopter or the field, and a hoist delivery takes only device 1: with a victim aboard, 1 is
// allowed and 2 refused.
bool CrewVoice::DeviceChangeAllowed(int32_t device) {
  if (In().stage() != kStageAtSite || !DoorFullyOpen()) return false;
  const int32_t type = In().missionType();
  if (type == kMissionRescueSwimmer) return In().fieldHelpers() == 1;
  const bool victim = In().victimsInHelicopter() > 0 || In().victimsInField() > 0;
  if (type == kMissionHoistDeliver) return device == 1 && victim;
  if (type == kMissionHoistPickup) return victim;
  return false;
}

// Waits only for the hot mic check, the second line of the checklist, so the swimmer may go while
// later lines are still queued.
bool CrewVoice::SwimmerDeployAllowed() {
  return IsSwimmerOrHoister(In().missionType()) && In().fieldHelpers() == 0 &&
         In().stage() == kStageAtSite && DoorFullyOpen() && V().checklistRan &&
         !Pending(S::HotMicCheck);
}

void CrewVoice::SayObjectivesDone() {
  CrewVoice& v = V();
  if (v.objectivesDoneSaid) return;
  v.objectivesDoneSaid = 1;
  if (In().missionType() == kMissionInspect) {
    Say(S::InspectionCompleted);
  } else if (In().victimsInHelicopter() > 0) {
    const S pick[3] = {S::AllSurvivorsPickedUp, S::AllSurvivorsSaved, S::AllMissionTargetsSecured};
    // The random input must not be negative, since the remainder would then index outside the
    // three lines.
    Say(pick[In().random() % 3]);
  } else {
    Say(S::AllMissionTargetsSecured);
  }
}

// Lets Update give the emergency call again if the gear is damaged and the helicopter is near the
// site in a transit stage.
void CrewVoice::ClearEmergencyFlag() { V().emergencySaid = 0; }

void CrewVoice::SayOpenDoorToUnload() {
  // May be called in every step. The timer starts at 0, so no prompt comes in the first 15 s of a
  // mission either.
  if (V().unloadPromptTimer < 15.0) return;
  Queue(S::OpenDoorToUnloadSurvivors);
  V().unloadPromptTimer = 0.0;
}

void CrewVoice::CheckSwimmerHealth(double health) {
  CrewVoice& v = V();
  // Death is handled once, so the stage is set to failed a single time. A fall from 20 straight to
  // 0 skips the trouble call.
  if (v.swimmerDeadSaid) return;
  if (health <= 0.0) {
    Queue(S::RescueDiverDead);
    v.swimmerDeadSaid = 1;
    In().setStage(kStageFailed);
  } else if (health <= 15.0 && !v.swimmerTroubleSaid) {
    Queue(S::SwimmerInTrouble);
    v.swimmerTroubleSaid = 1;
  }
}

void CrewVoice::SaySwimmerAway() { Queue(S::SwimmerAway); }
void CrewVoice::SaySwimmerInWater() { QueueAll({S::SwimmerInTheWater, S::SwimmerOk}); }
void CrewVoice::SaySwimmerReleased() {
  QueueAll({S::SwimmerInTheWater, S::SwimmerAway, S::SwimmerOk});
}

void CrewVoice::SayTouchdown() {
  // This timer also starts at 0, so a helicopter that begins on the ground doesn't report a
  // touchdown in the first 5 s.
  if (V().touchdownTimer < 5.0) return;
  V().touchdownTimer = 0.0;
  Say(S::WeHaveTouchdown);
}

void CrewVoice::NoteDamage() {
  V().damagePending = 1;
  ++V().damageCount;
}

void CrewVoice::SayTimeJumpActivated() { Say(S::TimeJumpActivated); }

void CrewVoice::SayDeviceInWater(int32_t device) {
  // The timer is shared with SaySwimmerContact, so either call silences the other for 5 s; it
  // starts high enough for the first one to pass at once.
  if (V().deviceTimer < 5.0 || In().loadOnCable()) return;
  V().deviceTimer = 0.0;
  bool any;
  S id = ByDevice(device, S::BasketInWater, S::SlingInWater, S::LitterInWater, &any);
  if (any) Say(id);
}

void CrewVoice::SaySwimmerContact(int32_t, int32_t loadKind) {
  CrewVoice& v = V();
  // The flag starts at 1, so a contact is reported only after booming out or an outside-door or
  // below-aircraft pass has cleared it.
  if (v.contactSaid || v.deviceTimer < 5.0) return;
  v.deviceTimer = 0.0;
  // Set for any load kind, though only kind 5 speaks, and not while the request to be hoisted is
  // already queued.
  v.contactSaid = 1;
  if (loadKind == 5 && !gCrewSpeech.isQueued(S::ReadyToBeHoisted))
    Say(S::SwimmerInContactWithSurface);
}

void CrewVoice::SayReadyToBeHoisted() { Say(S::ReadyToBeHoisted); }
void CrewVoice::SayStretcherMoving() { Queue(S::StretcherMovingForSurvivor); }
void CrewVoice::SaySurvivorInCabin() { Queue(S::SurvivorInCabin); }
void CrewVoice::SayStretcherInCabin() { Queue(S::StretcherInCabin); }

void CrewVoice::ResetHoistCallouts() {
  V().belowAircraftSaid = 0;
  V().outsideDoorSaid = 0;
}

void CrewVoice::SayLoadAttached(int32_t loadKind, int32_t device, int32_t mode) {
  CrewVoice& v = V();
  // A new load is on the cable, so its way past the door and below the aircraft has to be
  // announced afresh.
  v.belowAircraftSaid = 0;
  v.outsideDoorSaid = 0;
  if (loadKind == kCrewLoadCargo) {
    if (mode != 0) {
      Queue(S::EquipmentBoomingOut);
    } else {
      Queue(S::EquipmentAttachedToCable);
      Queue(S::PrepareToTakeTheLoad);
      // Pairs with SayTakingTheLoad, which speaks only after this request and clears the flag
      // again.
      v.prepareToTakeLoadSaid = 1;
    }
  } else if (loadKind == kCrewLoadVictim) {
    bool any;
    S id = ByDevice(device, S::ManInTheBasket, S::ManInTheSling, S::ManInTheLitter, &any);
    if (any) Queue(id);
  }
}

void CrewVoice::SayTakingTheLoad() {
  if (!V().prepareToTakeLoadSaid) return;
  Queue(S::TakingTheLoad);
  V().prepareToTakeLoadSaid = 0;
}

void CrewVoice::NoteDelivered(int32_t subjectKind) {
  if (subjectKind == kCrewLoadCargo)
    Say(S::EquipmentDelivered);
  else if (subjectKind == kCrewLoadVictim)
    ++V().passengersDelivered;
}

void CrewVoice::SayDetached(int32_t subjectKind) {
  if (subjectKind == kCrewLoadCargo)
    Say(S::EquipmentDetachedFromCable);
  else if (subjectKind == kCrewLoadVictim)
    Say(S::PassengerDelivered);
}

void CrewVoice::SayBoomingOut(int32_t device) {
  CrewVoice& v = V();
  // Sending out a device starts a new pass, so the position and contact calls are armed again.
  v.belowAircraftSaid = 0;
  v.outsideDoorSaid = 0;
  v.contactSaid = 0;
  bool any;
  S id = ByDevice(device, S::BasketBoomingOut, S::SlingBoomingOut, S::LitterBoomingOut, &any);
  if (any) Queue(id);
}

void CrewVoice::SayOutsideDoor(int32_t device, int32_t loadKind, double cableLength) {
  CrewVoice& v = V();
  // Winding in below 2 arms the call again: it comes once at 2.5, stays silent while the cable is
  // longer, and can return after a pull to 1.9.
  if (cableLength < 2.0) {
    v.outsideDoorSaid = 0;
    return;
  }
  // Leaves the flag alone while the boom is still moving out, so the call is delayed, not lost.
  if (v.outsideDoorSaid || In().boomPosition() > 0.0001) return;
  v.contactSaid = 0;
  bool any = true;
  S id = S::BasketOutsideDoor;
  if (In().missionType() == kMissionHoistDeliver) {
    any = loadKind == kCrewLoadVictim;
    id = S::ManOutsideDoor;
  } else if (loadKind == 4 || loadKind == 5) {
    id = S::SwimmerOutsideDoor;
  } else if (loadKind == kCrewLoadVictim) {
    id = S::SurvivorOutsideDoor;
  } else if (loadKind == kCrewLoadCargo) {
    id = S::EquipmentOutsideDoor;
  } else {
    id = ByDevice(device, S::BasketOutsideDoor, S::SlingOutsideDoor, S::LitterOutsideDoor, &any);
  }
  if (any) Say(id);
  // Set even when no line fits the load, which settles this pass until the cable is short again.
  v.outsideDoorSaid = 1;
}

void CrewVoice::SayBelowAircraft(int32_t device, int32_t loadKind, double cableLength) {
  // Callers need only this method for both positions, and the door call comes first when both are
  // due in one step.
  SayOutsideDoor(device, loadKind, cableLength);
  CrewVoice& v = V();
  // Leaving the band from 3 to 5 arms the call again, so a load is announced at 3 on the way down
  // and, after reaching 6, once more at 5 on the way up.
  if (cableLength < 3.0 || cableLength > 5.0) {
    v.belowAircraftSaid = 0;
    return;
  }
  if (v.belowAircraftSaid) return;
  v.contactSaid = 0;
  bool any = true;
  S id;
  if (loadKind == 4 || loadKind == 5)
    id = S::SwimmerBelowAircraft;
  else if (loadKind == kCrewLoadVictim)
    id = In().missionType() == kMissionHoistDeliver ? S::ManBelowAircraft
                                                   : S::SurvivorBelowAircraft;
  else if (loadKind == kCrewLoadCargo)
    id = S::EquipmentBelowAircraft;
  else
    id = ByDevice(device, S::BasketBelowAircraft, S::SlingBelowAircraft, S::LitterBelowAircraft,
                  &any);
  if (any) Say(id);
  v.belowAircraftSaid = 1;
}

void CrewVoice::SayHelicopterDestroyed() {
  // Stops UpdateDamage from announcing landing gear hits that were noted but not yet spoken.
  V().helicopterDestroyed = 1;
  Queue(S::HelicopterDestroyed);
  const FlightFlags& f = gFlightFlags;
  // Outside a campaign the pilot's death is always spoken. In one, it comes together with the
  // campaign's end, and an immortal pilot or a training flight gets neither line.
  if (!f.campaignFlight) {
    Say(S::PilotDead);
  } else if (!f.pilotImmortal && !f.trainingFlight) {
    Say(S::PilotDead);
    Say(S::CampaignTerminated);
  }
}

void CrewVoice::SayHullCollision() {
  CrewVoice& v = V();
  if (v.hullCalloutsOff || v.hullCollisionTimer < 5.0) return;
  Queue(S::HullCollision);
  v.hullCollisionTimer = 0.0;
}

void CrewVoice::SayHullDamaged() {
  CrewVoice& v = V();
  if (v.hullCalloutsOff || v.hullDamagedTimer < 5.0) return;
  // The damage report replaces a waiting collision call and restarts both timers, so a collision
  // in the next 5 s stays silent; a collision alone doesn't hold back a damage report.
  Cancel(S::HullCollision);
  Queue(S::HelicopterHullDamaged);
  v.hullCollisionTimer = 0.0;
  v.hullDamagedTimer = 0.0;
}

// Separate from helicopterDestroyed: this flag silences the hull calls, the other one the landing
// gear calls.
void CrewVoice::MarkDestroyed() { V().hullCalloutsOff = 1; }

void CrewVoice::SayMissionRecorded() {
  // The end calls may already have switched speech off, so it is turned on for this one line and
  // then put back as it was.
  const bool wasEnabled = gCrewSpeech.isEnabled();
  gCrewSpeech.setEnabled(true);
  Say(gFlightFlags.trainingFlight ? S::MissionNotRecordedInPilotsLog
                                  : S::MissionRecordedInPilotsLog);
  gCrewSpeech.setEnabled(wasEnabled);
}

void CrewVoice::SayMissionTerminated() {
  gCrewSpeech.sayNow(S::MissionTerminated);
  // Switched off only after the line has been handed over, so later calls don't follow the
  // mission's end; Reset turns speech on again.
  gCrewSpeech.setEnabled(false);
}

void CrewVoice::SayMissionCompleted() {
  Say(S::MissionCompleted);
  gCrewSpeech.setEnabled(false);
}

void CrewVoice::SayMissionFailed() {
  Say(S::MissionFailed);
  gCrewSpeech.setEnabled(false);
}
