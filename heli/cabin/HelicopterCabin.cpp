// The crew's work at the cabin door: rigging the rescue devices, the
// stretcher team, the rescue swimmer, the direct hoister and the hoist
// delivery. Everything of the mission goes through gHelicopterServices.
#include <cmath>

#include "engine/frame/Recorders.h"
#include "engine/math/Geometry.h"
#include "heli/cabin/Cabin.h"
#include "heli/flight/FlightWorld.h"
#include "heli/helicopter/Helicopter.h"
#include "heli/helicopter/HelicopterServices.h"
#include "heli/helicopter/HelicopterSound.h"
#include "heli/hoist/Hoist.h"
#include "heli/hoist/HoistCable.h"
#include "heli/hoist/Mover.h"
#include "world/objects/ObjectGrid.h"

CabinState gCabinState;

namespace {

// The values are indexes into cabinRequests, so their order must match what the code that raises
// the requests uses.
enum CabinRequest { kReqReleaseDiver = 0, kReqRigBasket, kReqRigSling, kReqRigLitter, kReqHookOnRope };

constexpr int32_t kPlaceHeli = 0;
constexpr int32_t kPlaceField = 1;
constexpr double kAnyDistance = -1.0;
constexpr double kPi = 3.14159265358979323846;

// MovementState and CrewPerson role values the operations set.
constexpr int32_t kStateOnRope = 8;
constexpr int32_t kStateInAir = 9;
constexpr int32_t kRoleIdle = 1;
constexpr int32_t kRoleGoing = 2;
constexpr int32_t kJobFetch = 2;
constexpr int32_t kPoseOnRopeWalk = 10;

constexpr double kCrewMass = 100.0;  // kg on the hook
constexpr double kBoomInCableLimit = 1.3;  // m, the hoist's guard
constexpr Vec3 kDoorLocal = {0.7, 1.43, 1.63};
constexpr Vec3 kCargoStart = {0.0, 1.41, 0.0};

HelicopterServices& S() { return gHelicopterServices; }
void Console(const char* key) { S().consoleMessage(key); }

// The cabin spot of a device (basket 0, sling 1, litter 2); -1 for others.
int StowSpot(int32_t device) {
  // The numbers index CabinState::stowed and must keep the order of kStowed in DrawStowedDevices,
  // or a device would be drawn at another one's spot.
  switch (device) {
    case kDeviceBasket: return 0;
    case kDeviceSling: return 1;
    case kDeviceLitter: return 2;
    default: return -1;
  }
}

double RigLengthOf(int32_t device) {
  switch (device) {
    case kDeviceBasket: return kRigLengthBasket;
    case kDeviceSling: return kRigLengthSling;
    default: return kRigLengthLitter;
  }
}

SpeechId InCabinSpeech(int32_t device) {
  switch (device) {
    case kDeviceBasket: return SpeechId::BasketInCabin;
    case kDeviceSling: return SpeechId::SlingInCabin;
    default: return SpeechId::LitterInCabin;
  }
}

// The door opening compared as the crew does: exactly open.
bool DoorFullyOpen(const Helicopter* h) { return h->doorOpening == 1.0; }

// A person or cargo from one place's list to the other's.
void MoveBetweenPlaces(WorldObject* o, int32_t kind, int32_t from, int32_t to) {
  S().removeFromPlace(o, kind, from);
  S().addToPlace(o, kind, to);
}

// The hoist's cable steering is handed back to the player.
void EndAutomatics(Hoist* hoist) {
  hoist->SetAutoBoom(0, 0);
  // The flip depends on the command left from before: 0 becomes 1 and any other value becomes 0.
  // The automatic length is switched off with its own old target, which therefore stays unchanged.
  hoist->boomCommand = hoist->boomCommand == 0 ? 1 : 0;
  hoist->cable->SetAutoLength(0, hoist->cable->autoTarget);
}

bool AtRigLength(const Hoist* hoist, double rigLength) {
  // The cable may be up to 0.3 m longer than asked, so a basket rigged at 0.6 m is accepted from
  // 0.9 m down. The boom counts as in from 0.95, without waiting for the very end of its travel.
  return hoist->cable->length <= rigLength + 0.3 && hoist->boomPosition >= 0.95;
}

}  // namespace

// Timers, lengths and the rigged device keep their old values. They have no effect while the flags
// are 0, and RigDevice and HandleHoistDeliver set them again before raising a flag.
void Helicopter::ResetCabin() {
  for (int32_t& request : cabinRequests) request = 0;
  CabinState& c = gCabinState;
  c.rigging = 0;
  c.swimmerOut = 0;
  c.delivering = 0;
  c.deliveredObject = nullptr;
  for (double& s : c.stowed) s = 0.0;
}

// One step of the cabin. The door geometry is taken first because the handlers place people with
// it; then requests start operations, the mission's handler runs, and the running hand-out and
// rigging move on. RigDevice and HandleHoistDeliver only start work that is finished here over
// later steps.
void Helicopter::UpdateCabin(double dt) {
  CabinState& c = gCabinState;
  HoistCable* cable = hoist->cable;
  c.doorPoint = gCabinDoorPoint;
  c.doorAngles = {angles.yaw - kPi / 2.0, 0.0, 0.0};
  // World heights are negative upwards, so the distance is taken as an absolute value: y -70 over
  // terrain -50 gives 20 - 2.5 = 17.5 m.
  c.heightOverGround = std::fabs(position.y - gFlightWorld.terrainHeight(position.x, position.z)) - 2.5;

  // When several devices are asked for in one step, the first that can be rigged wins. It sets the
  // rigging flag, and CanRigDevice then refuses the others.
  if (cabinRequests[kReqRigSling]) RigDevice(kDeviceSling);
  if (cabinRequests[kReqRigLitter]) RigDevice(kDeviceLitter);
  if (cabinRequests[kReqRigBasket]) RigDevice(kDeviceBasket);

  const int32_t type = S().missionType();
  switch (type) {
    case kCabinLandAndPickup: SendStretcherTeam(); break;
    case kCabinLandOnObjectAndPickup: SendStretcherTeamOnObject(); break;
    case kCabinDirectHoisting: HandleDirectHoisting(); break;
    case kCabinHoistDeliver: HandleHoistDeliver(); break;
    case kCabinRescueSwimmer: HandleRescueSwimmer(); break;
    default: break;
  }

  // The hand-out of a delivered cargo: held at the door until the boom is
  // in and the cable at its length, then on the hook.
  c.deliveryTimer -= dt;
  // The timer covers the second in which the Mover carries the cargo to the door. Only after that
  // does this block place the cargo itself.
  if (type == kCabinHoistDeliver && c.delivering && c.deliveryTimer <= 0.0) {
    WorldObject* o = c.deliveredObject;
    if (!AtRigLength(hoist, c.rigLength)) {
      Vec3 door;
      LocalToWorld(&door, &position, &angles, &kDoorLocal);
      // Set again at each step, so that the waiting cargo stays at the door while the helicopter
      // moves.
      if (o) o->SetPosition(door);
    } else {
      EndAutomatics(hoist);
      c.delivering = 0;
      c.deliveredObject = nullptr;
      if (o && c.deliveryKind == kLoadCargo) {
        // The cargo left the helicopter's list when the hand-out began and joins the other place
        // only now, so in between it is in neither list.
        S().addToPlace(o, kLoadCargo, c.deliveryPlace);
        cable->AttachLoad(o, kLoadCargo, 1, o->mass);
      }
    }
  }

  if (c.rigging) {
    const int spot = StowSpot(c.riggedDevice);
    if (c.riggingMode == 1) {
      c.rigTimer -= dt;
      // The timer runs on below 0 while the boom and cable are still moving, so it is cut at 0:
      // 0.25 s left gives 0.75 of the way, and any later step gives 1.
      if (spot >= 0) c.stowed[spot] = 1.0 - (c.rigTimer > 0.0 ? c.rigTimer : 0.0);
      if (c.rigTimer <= 0.0 && AtRigLength(hoist, c.rigLength)) {
        EndAutomatics(hoist);
        c.rigging = 0;
        cable->SetDevice(c.riggedDevice);
        S().sayBoomingOut(c.riggedDevice);
      }
    } else {
      // Taking a device off waits with the timer at 1.0 until the hook is in. Then the device
      // leaves the hook, and the last second carries it back to its cabin spot.
      if (c.rigTimer >= 1.0) {
        if (AtRigLength(hoist, c.rigLength)) {
          hoist->SetAutoBoom(0, 0);
          cable->SetDevice(kDeviceHookOnly);
          cable->SetAutoLength(0, cable->autoTarget);
          // The boom stays out until the next rigging or delivery.
          hoist->SetAutoBoom(1, 1);
          // This takes the timer below 1.0 and so leaves this branch. Without it the device would
          // be taken off and the call spoken again at the next step.
          c.rigTimer -= dt;
          gHelicopterSound.say(InCabinSpeech(c.riggedDevice));
        }
      } else {
        c.rigTimer -= dt;
        if (c.rigTimer <= 0.0) {
          c.rigTimer = 0.0;
          c.rigging = 0;
        }
      }
      if (spot >= 0) c.stowed[spot] = c.rigTimer < 1.0 ? c.rigTimer : 1.0;
    }
  }

  // A request lives for one step, whether it was carried out, refused or did not concern this
  // mission, so a refused one is not tried again later.
  for (int32_t& request : cabinRequests) request = 0;
}

// Reports the first reason that applies and changes nothing. A device already on the hook passes
// for itself, since asking for it again means taking it off. With kDeviceHookOnly, as the rescue
// swimmer asks, only a bare hook passes.
int32_t Helicopter::CanRigDevice(int32_t device) {
  const CabinState& c = gCabinState;
  const HoistCable* cable = hoist->cable;
  const char* refusal = nullptr;
  // This looks at the door's command and not its opening, so rigging may begin while the door is
  // still moving. The operations that send people out ask for DoorFullyOpen instead.
  if (doorCommand == 0)
    refusal = "DoorIsNotOpen";
  else if (c.rigging)
    refusal = "HoistIsInUse";
  else if (cable->device != kDeviceHookOnly && cable->device != device)
    refusal = "HoistIsInUse";
  else if (cable->load || cable->loadKind != kLoadNone)
    refusal = "HoistIsInUse";
  else if (cable->length > 1.9)
    refusal = "HoistIsDown";
  if (!refusal) return 1;
  Console(refusal);
  return 0;
}

// Works as a toggle: the device that hangs on the hook is taken off, any other is put on. Only
// putting on needs the mission's permission. The return value 1 means that the operation has
// begun; UpdateCabin completes it once boom and cable have arrived.
int32_t Helicopter::RigDevice(int32_t device) {
  if (!CanRigDevice(device)) return 0;
  HoistCable* cable = hoist->cable;
  const bool onHook = cable->device == device;
  if (!onHook && !S().deviceChangeAllowed(device)) {
    Console("NotPossible");
    return 0;
  }
  CabinState& c = gCabinState;
  c.rigLength = RigLengthOf(device);
  cable->SetAutoLength(1, c.rigLength);
  hoist->SetAutoBoom(1, 0);
  c.rigTimer = 1.0;
  c.rigging = 1;
  c.riggedDevice = device;
  if (onHook) {
    c.riggingMode = 0;
    return 1;
  }
  c.riggingMode = 1;
  Console(device == kDeviceBasket  ? "BasketDeployed"
          : device == kDeviceSling ? "SlingDeployed"
                                   : "LitterDeployed");
  return 1;
}

void Helicopter::SendStretcherTeam() { SendStretcherTeamTo(false); }
void Helicopter::SendStretcherTeamOnObject() { SendStretcherTeamTo(true); }

// Sends the team from the cabin to a waiting victim. All conditions are tested before anything
// changes, and the order of the tests decides which message the player gets. With no team aboard
// the request passes without a message.
void Helicopter::SendStretcherTeamTo(bool onObject) {
  if (!cabinRequests[kReqReleaseDiver]) return;
  const CabinState& c = gCabinState;
  WorldObject* team = S().nearestHelper(position, kAnyDistance, kCabinHelperStretcher, kPlaceHeli);
  if (!team) return;
  if (landedState == kAirborne) {
    Console("YouHaveToLand");
    return;
  }
  WorldObject* victim = S().nearestWaitingVictim(c.doorPoint, onObject ? 50.0 : 100.0,
                                                 kCabinHelperStretcher, kPlaceField);
  if (!victim) {
    Console("NoVictimsInRange");
    return;
  }
  if (!DoorFullyOpen(this)) {
    Console("OpenDoorFirst");
    return;
  }
  // On an object the team must stand on what carries the victim, so a victim without a parent ends
  // the request here.
  WorldObject* deck = onObject ? victim->parent : nullptr;
  if (onObject && !deck) return;
  S().cancelChecklist();
  // Acting before the ready call is reported as a procedure error but does not stop the operation.
  // The other handlers treat it the same way.
  if (!S().stretcherReadyGiven()) S().reportProcedureError(kErrorStretcherBeforeReady);
  Console("StretcherDeployed");
  S().sayStretcherMoving();
  MoveBetweenPlaces(team, kLoadSlingPerson, kPlaceHeli, kPlaceField);
  if (deck) {
    // The team is tied to the deck with its place relative to the deck's person area, worked out
    // from the door point.
    team->parent = deck;
    ParentOffset(&team->parentPosition, &c.doorPoint, &deck->personArea.centre, &deck->position,
                 &deck->angles);
    team->parentAngles = c.doorAngles;
  }
  team->SetPosition(c.doorPoint);
  team->angles = c.doorAngles;
  S().setCrewJob(team, kJobFetch);
  S().setPersonTarget(team, c.doorPoint);
}

// Serves two requests: a jump from the door, and going down or coming back on the rope. The jump
// request returns on every path, so it wins if both come in one step. While the swimmer is away,
// the jump request instead switches between recalling him and sending him back to his task.
void Helicopter::HandleRescueSwimmer() {
  CabinState& c = gCabinState;
  HoistCable* cable = hoist->cable;
  WorldObject* aboard = S().nearestHelper(position, kAnyDistance, kCabinHelperSwimmer, kPlaceHeli);
  if (cabinRequests[kReqReleaseDiver]) {
    if (aboard) {
      // A swimmer found aboard settles the flag, however he came back.
      c.swimmerOut = 0;
    } else {
      WorldObject* out = S().nearestHelper(position, kAnyDistance, kCabinHelperSwimmer, kPlaceField);
      if (c.swimmerOut) {
        if (out) S().recallCrew(out);
        c.swimmerOut = 0;
      } else if (out) {
        S().sendCrewToMission(out);
        c.swimmerOut = 1;
      }
      return;
    }
    if (!S().swimmerDeployAllowed()) return;
    if (!S().nearestWaitingVictim(position, 100.0, kCabinHelperSwimmer, kPlaceField)) {
      Console("NoVictimsInRange");
      return;
    }
    // Heights are negative upwards, so a value below -0.5 is ground standing more than half a
    // metre above the zero level: -3 is refused, -0.2 counts as water.
    if (gFlightWorld.terrainHeight(position.x, position.z) < -0.5) {
      Console("NotOverWater");
      return;
    }
    if (c.heightOverGround > 20.0) {
      Console("ToHighToReleaseSwimmer");
      return;
    }
    if (!DoorFullyOpen(this)) {
      Console("OpenDoorFirst");
      return;
    }
    if (!S().swimmerReadyGiven()) S().reportProcedureError(kErrorSwimmerBeforeReady);
    S().cancelChecklist();
    S().saySwimmerAway();
    // Between 5 and 20 m he still jumps, but the height is reported as an error; above 20 m the
    // request was refused earlier. At 12 m he goes, with the error.
    if (c.heightOverGround > 5.0) S().reportProcedureError(kErrorSwimmerDroppedTooHigh);
    MoveBetweenPlaces(aboard, kLoadSwimmer, kPlaceHeli, kPlaceField);
    S().setCrewRole(aboard, kRoleGoing);
    S().setPersonState(aboard, kStateInAir);
    aboard->SetPosition(c.doorPoint);
    aboard->velocity = velocity;  // he jumps
    c.swimmerOut = 1;
    return;
  }
  if (!cabinRequests[kReqHookOnRope]) return;
  if (aboard) {
    c.swimmerOut = 0;
    if (!CanRigDevice(kDeviceHookOnly) || !S().swimmerDeployAllowed()) return;
    if (!S().nearestWaitingVictim(position, 150.0, kCabinHelperSwimmer, kPlaceField)) {
      Console("NoVictimsInRange");
      return;
    }
    S().cancelChecklist();
    if (!S().swimmerReadyGiven()) S().reportProcedureError(kErrorSwimmerBeforeReady);
    MoveBetweenPlaces(aboard, kLoadSwimmer, kPlaceHeli, kPlaceField);
    S().setCrewRole(aboard, kRoleGoing);
    S().setPersonState(aboard, kStateOnRope);
    S().setInWater(aboard, 0);
    // CanRigDevice has let through at most 1.9 m, so he starts with 1.5 to 1.9 m of cable out.
    if (cable->length < 1.5) cable->SetLength(1.5);
    cable->SetDevice(kDeviceSling);
    cable->AttachLoad(aboard, kLoadSwimmer, 1, kCrewMass);
    c.swimmerOut = 1;
    Console("SwimmerOnRope");
    return;
  }
  // The same request takes him in again once he hangs on the hook with less than 2 m of cable out.
  // Otherwise it does nothing and gives no message.
  if (c.swimmerOut && cable->length < 2.0 && cable->load && cable->loadKind == kLoadSwimmer &&
      cable->loadMode != 0) {
    WorldObject* swimmer = cable->load;
    MoveBetweenPlaces(swimmer, kLoadSwimmer, kPlaceField, kPlaceHeli);
    S().setCrewRole(swimmer, kRoleIdle);
    gHelicopterSound.say(SpeechId::SwimmerInTheCabin);
    cable->AttachLoad(nullptr, kLoadNone, 1, 0.0);
    cable->SetDevice(kDeviceHookOnly);
    c.swimmerOut = 0;
  }
}

// One request serves both ways: with the hoister aboard he goes out on the hook, and with him out
// he is taken in. Both ways need the cable at 2 m or less.
void Helicopter::HandleDirectHoisting() {
  if (!cabinRequests[kReqHookOnRope]) return;
  CabinState& c = gCabinState;
  HoistCable* cable = hoist->cable;
  WorldObject* hoister =
      S().nearestHelper(position, kAnyDistance, kCabinHelperDirectHoister, kPlaceHeli);
  if (hoister) {
    c.swimmerOut = 0;
    if (!S().swimmerDeployAllowed()) return;
    if (cable->length > 2.0) {
      Console("HoistIsDown");
      return;
    }
    if (!DoorFullyOpen(this)) {
      Console("OpenDoorFirst");
      return;
    }
    // Whatever already hangs on the hook would be dropped from it.
    if (cable->load) {
      Console("HoistIsInUse");
      return;
    }
    S().cancelChecklist();
    if (!S().swimmerReadyGiven()) S().reportProcedureError(kErrorSwimmerBeforeReady);
    MoveBetweenPlaces(hoister, kLoadSlingPerson, kPlaceHeli, kPlaceField);
    S().setCrewRole(hoister, kRoleGoing);
    S().setPersonState(hoister, kStateOnRope);
    S().setInWater(hoister, 0);
    S().setPersonPose(hoister, kPoseOnRopeWalk);
    S().resetHoistCallouts();
    // 1.9 m lies just under the 2 m limit, so he can be taken in again without first reeling in.
    cable->SetLength(1.9);
    cable->SetDevice(kDeviceSling);
    cable->AttachLoad(hoister, kLoadSlingPerson, 2, kCrewMass);
    c.swimmerOut = 1;
    Console("SwimmerOnRope");
    return;
  }
  if (!c.swimmerOut) return;
  if (cable->length > 2.0) {
    Console("HoistIsDown");
    return;
  }
  // The length is kept and set again after the release, so the hook stays where it was whatever
  // ReleaseLoad does to the cable.
  const double length = cable->length;
  cable->ReleaseLoad();
  cable->SetLength(length);
  c.swimmerOut = 0;
  gHelicopterSound.say(SpeechId::SwimmerInTheCabin);
}

// Chooses by what is aboard. Cargo goes first and is handed out over several steps that
// UpdateCabin completes; without cargo a victim goes on the hook at once in the basket; with
// neither aboard, the load on the hook is taken back in.
void Helicopter::HandleHoistDeliver() {
  if (!cabinRequests[kReqHookOnRope]) return;
  CabinState& c = gCabinState;
  HoistCable* cable = hoist->cable;
  WorldObject* cargo = S().nearestCargo(position, kAnyDistance, kPlaceHeli);
  WorldObject* victim = S().nearestVictim(position, kAnyDistance, kPlaceHeli);
  // During a hand-out of the last cargo this branch is also reached, as that cargo is in no list.
  // The hook is still empty then, so the request ends without effect.
  if (!cargo && !victim) {
    // Taking the load back in.
    if (cable->length >= 1.5 || !cable->load) return;
    WorldObject* load = cable->load;
    if (cable->loadKind == kLoadCargo) {
      MoveBetweenPlaces(load, kLoadCargo, kPlaceField, kPlaceHeli);
      cable->AttachLoad(nullptr, kLoadNone, 0, 0.0);
      gHelicopterSound.say(SpeechId::EquipmentInCabin);
    } else if (cable->loadKind == kLoadVictim) {
      MoveBetweenPlaces(load, kLoadVictim, kPlaceField, kPlaceHeli);
      cable->AttachLoad(nullptr, kLoadNone, 0, 0.0);
      gHelicopterSound.say(SpeechId::ManInCabin);
    }
    return;
  }
  const char* refusal = nullptr;
  if (c.delivering)
    refusal = "HoistInUse";
  else if (!DoorFullyOpen(this))
    refusal = "OpenDoorFirst";
  else if (cable->length > 1.6)
    refusal = "HoistIsDown";
  else if (cable->load)
    refusal = "HoistInUse";
  if (refusal) {
    Console(refusal);
    return;
  }
  if (cargo) {
    S().cancelChecklist();
    if (!S().equipmentReadyGiven()) S().reportProcedureError(kErrorEquipmentBeforeReady);
    S().removeFromPlace(cargo, kLoadCargo, kPlaceHeli);
    // The Mover belongs to the grid once Add succeeds. If there is no grid or Add fails, it is
    // still owned here and is deleted after one update over its full second.
    Mover* mover = new Mover(cargo, this, kCargoStart, kDoorLocal, 1.0);
    mover->SetPosition(position);
    if (!gObjectGrid || !gObjectGrid->Add(mover, 1)) {
      // No grid to run it: the cargo is at the door at once.
      mover->Update(1.0);
      delete mover;
    }
    // The boom comes in only with at most 1.3 m out, so a longer rig length
    // would hold the hand-out at the door for ever.
    c.rigLength = std::fmin(S().cargoHookOffset(cargo).y + 1.6, kBoomInCableLimit);
    cable->SetAutoLength(1, c.rigLength);
    hoist->SetAutoBoom(1, 0);
    c.delivering = 1;
    // Matches the Mover's duration, so UpdateCabin does not place the cargo while the Mover is
    // still carrying it.
    c.deliveryTimer = 1.0;
    c.deliveredObject = cargo;
    c.deliveryPlace = kPlaceField;
    c.deliveryKind = kLoadCargo;
    return;
  }
  if (!S().rescueDeviceReadyGiven()) S().reportProcedureError(kErrorDeviceBeforeReady);
  S().removeFromPlace(victim, kLoadVictim, kPlaceHeli);
  // No automatic boom or cable is used for a person: the basket and its load are on the hook in
  // the same step.
  cable->SetDevice(kDeviceBasket);
  cable->AttachLoad(victim, kLoadVictim, 1, victim->mass);
  S().addToPlace(victim, kLoadVictim, kPlaceField);
}

// Draws the devices that are not on the hook, each between its cabin spot and the hook as its
// stowed value says. While a device is being put on it is still drawn here, because the cable
// takes it over only at the end of the rigging.
void Helicopter::DrawStowedDevices() {
  const HoistCable* cable = hoist->cable;
  static constexpr int32_t kStowed[3] = {kDeviceBasket, kDeviceSling, kDeviceLitter};
  for (int spot = 0; spot < 3; ++spot) {
    const int32_t device = kStowed[spot];
    Mesh* mesh = cable->deviceMeshes[device];
    if (!mesh || cable->device == device) continue;
    const Vec3 at = S().cabinSpot(spot, gCabinState.stowed[spot]);
    QueueMesh(mesh, &at, &angles, 1.0, 0);
  }
}
