// The crew members who work on the cable: the rescue swimmer and the direct
// hoister.
#include <cmath>

#include "engine/language/LanguageIds.h"
#include "heli/flight/FlightWorld.h"
#include "heli/hoist/HoistCable.h"
#include "mission/core/MissionState.h"
#include "mission/crew/CrewPerson.h"
#include "mission/crew/CrewSpeech.h"
#include "mission/crew/CrewVoice.h"
#include "mission/data/HumanModels.h"
#include "mission/people/Bystanders.h"
#include "mission/procedure/ProcedureErrors.h"
#include "world/terrain/Landscape.h"

int32_t RescueSwimmer::requestedDevice = 0;
double RescueSwimmer::cueTimer = 6.0;
double RescueSwimmer::hookTimer = 0.0;

namespace {
constexpr double kReach = 150.0;       // m: a survivor farther away is left
constexpr double kHoisterReach = 10000.0;
constexpr double kHoisterPickUp = 1.5;  // m from the survivor
constexpr double kSwimmerPickUp = 1.0;  // m, in the ground plane
constexpr double kTooClose = 3.0;       // m: a drop this near a survivor
constexpr double kCueRange = 25.0;      // m from the hook, ground plane
constexpr double kCueRepeat = 6.0;      // s
constexpr double kAtHook = 1.0;         // m
constexpr double kHookOnDelay = 3.0;    // s at the hook
constexpr double kDownwashLimit = 60.0;
constexpr int kOnRopeWalkPose = 10;

using S = SpeechId;

void Console(int id) { gMissionOutput.consoleMessage(id); }
double Distance(const Vec3& a, const Vec3& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
double FlatDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
Victim* AsVictim(Person* p) { return dynamic_cast<Victim*>(p); }
void SetTaken(Person* p, int32_t taken) {
  if (Victim* v = AsVictim(p)) v->taken = taken;
}
Person* WaitingSwimmerVictim(const Vec3& at, double radius) {
  return gMission.NearestWaitingVictim(at, radius, kHelperRescueSwimmer, kFieldPlace);
}

// The partner rides with the crew member: same place, same facing.
void KeepWith(Person* partner, const Person& self) {
  partner->SetPosition(self.position);
  partner->target = self.position;  // a swimming survivor does not swim off
  partner->angles = self.angles;
  partner->UpdateMatrix();
}

// What a crew member goes for is walked up to from any side, never
// stepped aside from: the survivor (he would keep the stand-off from it
// and circle it) or the hovering helicopter above the hook.
void GoFor(Person* p, WorldObject* goal) {
  p->interest = goal;
  p->approachAxis = kZeroVector;
}
WorldObject* HelicopterBody() { return gCrewHelicopterInputs.body(); }

// The request for the device, on the console and in speech.
void AnnounceRequest() {
  switch (RescueSwimmer::requestedDevice) {
    case kDeviceSling:
      Console(TXT_DeploySling);
      gCrewSpeech.say(S::DeploySling);
      break;
    case kDeviceLitter:
      Console(TXT_DeployLitter);
      gCrewSpeech.say(S::DeployLitter);
      break;
    case kDeviceBasket:
      Console(TXT_DeployBasket);
      gCrewSpeech.say(S::DeployBasket);
      break;
    default:
      break;
  }
}
// Announced again once 6 s have passed since the last time.
void RepeatRequest() {
  if (RescueSwimmer::cueTimer < kCueRepeat) return;
  RescueSwimmer::cueTimer = 0.0;
  AnnounceRequest();
}
}  // namespace

void CrewPerson::DeliverPartner() {
  Person* p = partner;
  if (!p) return;
  gMission.RemoveVictim(p, kFieldPlace);
  gMission.AddVictim(p, kHeliPlace);
  p->SetState(InHeli);
  SetTaken(p, 0);
  partner = nullptr;
  gCrewSpeech.say(S::SurvivorInCabin);
  gMission.ReportCondition(false);
}

// --- Direct hoister ---------------------------------------------------------

DirectHoister::DirectHoister() : CrewPerson(kHelperDirectHoister) {
  turnStep = 0.08;
  models = gHumanModels.HoisterSet();
  role = kRoleNone;
  state = -1;  // so the pose of this set is taken
  SetState(Sitting);
}

void DirectHoister::Recall() {
  if (partner) {
    SetTaken(partner, 0);
    partner = nullptr;
  }
  role = kRoleBringingBack;
  Console(TXT_DiverRecalled);
}

void DirectHoister::SendToMission() {
  if (!partner) role = kRoleSentOut;
  Console(TXT_DiverAtMission);
}

int DirectHoister::Update(double dt) {
  const bool alive = health.health > 0.0;
  // Only the hoister who is himself the cable's load walks on it.
  const HoistCable* cable = gHoistCable;
  const bool onGround = cable && cable->load == this && cable->loadOnGround;
  if (role == kRoleSentOut && alive) {
    Person* c = gMission.NearestWaitingVictim(position, kHoisterReach, kHelperDirectHoister,
                                              kFieldPlace);
    candidate = c;
    if (c) {
      target = c->position;
      // Standing on the cable's ground he is where his feet are: the cable
      // hangs him at the hook, which keeps clear of the ground by his size.
      Vec3 at = position;
      if (onGround) at.y = TerrainHeight(at.x, at.z);
      if (Distance(at, c->position) < kHoisterPickUp) {
        partner = c;
        role = kRoleBringingBack;
        CrewVoice::SayReadyToBeHoisted();
        SetTaken(c, 1);
        c->followGround = 0;
        c->parent = nullptr;
      }
    }
  }
  carried = role == kRoleBringingBack ? partner : nullptr;
  if (onGround && !partner && alive) {
    GoFor(this, candidate ? static_cast<WorldObject*>(candidate) : HelicopterBody());
    // Walking on the ground for the step's motion only; the state and its
    // mesh stay.
    const int32_t kept = state, keptFollow = followGround;
    state = Walking;
    followGround = 1;
    Move(dt);
    state = kept;
    followGround = keptFollow;
    if (models) mesh = models->Pose(kOnRopeWalkPose);
    renderAngles.pitch = 0.0;
    renderAngles.roll = 0.0;
  } else {
    Move(dt);
  }
  if (partner && role == kRoleBringingBack) KeepWith(partner, *this);
  // Let up to the door on the hook: the survivor is taken in, and the
  // hoister stays on the hook while others wait for him.
  if (partner && cable && cable->load == this && cable->loadMode == 2 && cable->length < 1.8)
    DeliverPartner();
  CrewVoice::CheckSwimmerHealth(health.health);
  return 0;
}

// --- Rescue swimmer ---------------------------------------------------------

void RescueSwimmer::ResetShared() {
  requestedDevice = 0;
  cueTimer = 6.0;
  hookTimer = 0.0;
}

RescueSwimmer::RescueSwimmer() : CrewPerson(kHelperRescueSwimmer) {
  turnStep = 0.08;
  swimSpeed = 4.0;
  models = gHumanModels.SwimmerSet();
  role = kRoleNone;
  state = -1;  // so the pose of this set is taken
  SetState(Swimming);
}

void RescueSwimmer::Recall() {
  if (partner) {
    SetTaken(partner, 0);
    partner = nullptr;
  }
  role = kRoleBringingBack;
  Console(TXT_DiverRecalled);
  cueGiven = 0;
  requestedDevice = kDeviceSling;
  gCrewSpeech.say(S::SwimmerRequestPickup);
  Console(TXT_DiverRequestPickup);
}

void RescueSwimmer::SendToMission() {
  if (!partner) role = kRoleSentOut;
  Console(TXT_DiverAtMission);
}

int RescueSwimmer::Update(double dt) {
  cueTimer += dt;

  if (state == InAir) {
    if (position.y >= TerrainHeight(position.x, position.z) - 0.1) {
      SetState(Swimming);
      followGround = 1;
      CrewVoice::SaySwimmerInWater();
      if (WaitingSwimmerVictim(position, kTooClose))
        gProcedureErrors.Report(kErrorSwimmerTooClose);
    }
    // The last step's fall: anything but the sea under it kills him. Not
    // in the step he jumped: the previous position is still his seat.
    CollisionResult hit;
    if (falling && gFlightWorld.querySegment(&position, &previousPosition, &hit) &&
        hit.kind != kContactSea)
      health.health = 0.0;
  }

  // A swimmer let go from the hook swims on the surface as one dropped does.
  if (state == Swimming) followGround = 1;

  if (state == Swimming && role == kRoleSentOut) {
    if (!partner) {
      Person* v = WaitingSwimmerVictim(position, kReach);
      if (!v) {
        cueGiven = 0;
        requestedDevice = kDeviceSling;
        gCrewSpeech.say(S::SwimmerRequestPickup);
        Console(TXT_DiverRequestPickup);
        role = kRoleBringingBack;
      } else {
        SetTaken(v, 1);
        target = v->position;
        partner = v;
        cueGiven = 0;
        if (v->parent) {
          interest = v->parent;
          approachAxis = kZeroVector;
        }
        if (v->health.litter)
          requestedDevice = kDeviceLitter;
        else if (v->health.sling && !WaitingSwimmerVictim(position, kReach))
          requestedDevice = kDeviceSling;
        else
          requestedDevice = kDeviceBasket;
      }
    } else {
      target = partner->position;
      if (!partner->parent) GoFor(this, partner);
      const double d = FlatDistance(position, partner->position);
      if (d <= kSwimmerPickUp) {
        role = kRoleBringingBack;
        Console(TXT_MoveInForPickup);
        gCrewSpeech.sayIfIdle(S::MoveInForPickup);
      } else if (d > kReach) {
        Recall();
      }
    }
  } else if (state == Swimming && role == kRoleBringingBack) {
    if (!partner || !partner->parent) {
      target = gHookPoint;
      GoFor(this, HelicopterBody());
    }
    if (!cueGiven && FlatDistance(position, gHookPoint) <= kCueRange && cueTimer >= kCueRepeat) {
      cueTimer = 0.0;
      AnnounceRequest();
      cueGiven = 1;
    }
    HoistCable* cable = gHoistCable;
    if (Distance(position, gHookPoint) > kAtHook) {
      hookTimer = 0.0;
    } else if (cable) {
      hookTimer += dt;
      if (!cable->load) {
        const int32_t device = cable->device;
        if (device == kDeviceHookOnly) {
          RepeatRequest();
        } else if (device != requestedDevice) {
          gProcedureErrors.Report(kErrorWrongRescueDeviceLowered);
          const bool slingUnfit = device == kDeviceSling && partner && !partner->health.sling;
          if (slingUnfit || requestedDevice == kDeviceLitter)
            RepeatRequest();
          else if (hookTimer >= kHookOnDelay)
            requestedDevice = device;
        }
        if (hookTimer >= kHookOnDelay && device == requestedDevice) {
          if (partner) {
            partner->followGround = 0;
            partner->parent = nullptr;
            if (requestedDevice == kDeviceSling && !WaitingSwimmerVictim(position, kTooClose)) {
              cable->AttachLoad(this, kLoadSwimmer, 0, 200.0);
              // Up with the survivor: the surface must not hold him.
              followGround = 0;
            } else {
              cable->AttachLoad(partner, kLoadVictim, 0, 100.0);
              partner = nullptr;
              role = kRoleSentOut;
            }
          } else {
            cable->AttachLoad(this, kLoadSwimmer, 0, 100.0);
            followGround = 0;
          }
          Console(TXT_ReadyForHoisting);
          CrewVoice::SayReadyToBeHoisted();
        }
      }
    }
  }

  // The survivor he tows moves with him: never in his way.
  carried = partner && role == kRoleBringingBack ? partner : nullptr;
  gDownwashRate = 0.5;
  Move(dt);
  gDownwashRate = 1.0;
  falling = state == InAir ? 1 : 0;
  if (partner && role == kRoleBringingBack) KeepWith(partner, *this);
  swimSpeed = partner ? 2.0 : 3.5;
  if (health.downwashExposure > kDownwashLimit)
    gProcedureErrors.Report(kErrorSwimmerDamagedByDownwash);
  CrewVoice::CheckSwimmerHealth(health.health);
  return 0;
}
