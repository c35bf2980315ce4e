/*
 * Runs one rescue task as a small state machine on its kind: inspecting, picking up by hoist,
 * delivering by hoist, or unloading after landing. The setters fill in places, radii and times;
 * Update then moves the subject with its pickup object or the hook and runs the step for the
 * current kind, which ends by setting kDone. The helicopter, cable, hook and door point are shared
 * through gMission. Forget has to be called before an object the task points to is deleted.
 */
#include "mission/core/RescueTask.h"

#include <cmath>

#include "engine/language/Language.h"
#include "engine/sound/AudioMixer.h"
#include "engine/texture/Texture.h"
#include "mission/core/MissionState.h"
#include "platform/Random.h"
#include "world/terrain/Landscape.h"

namespace {

double DistanceSquared(const Vec3& a, const Vec3& b) {
  double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// A point of an object's frame (its position and angles) in the world.
Vec3 Carried(const WorldObject* object, const Vec3& point) {
  // Without an object, the point is taken as a world position already.
  if (!object) return point;
  Vec3 out;
  LocalToWorld(&out, &object->position, &object->angles, &point);
  return out;
}

void Console(int id) { gMissionOutput.consoleMessage(id); }
void Say(SpeechId id) { gMissionOutput.say(static_cast<int>(id)); }
void Enqueue(SpeechId id) { gMissionOutput.enqueue(static_cast<int>(id)); }

}  // namespace

// Kind 1 is a person, hoisted in a rescue device; kind 2 is cargo, which needs a hook with no
// device rigged.
void RescueTask::SetSubject(WorldObject* object, int32_t kindOfSubject) {
  subject = object;
  subjectKind = kindOfSubject;
}

// The point is in the object's frame. The full time is kept beside the running timer so that an
// interrupted wait can start over.
void RescueTask::SetPickup(WorldObject* object, const Vec3& point, int32_t neededDevice,
                           double radius, double time) {
  pickupObject = object;
  pickupPoint = point;
  device = neededDevice;
  pickupRadius = radius;
  pickupTime = pickupTimer = time;
}

void RescueTask::SetDelivery(WorldObject* object, const Vec3& point, double radius, double time) {
  deliveryObject = object;
  deliveryPoint = point;
  deliveryRadius = radius;
  deliveryTime = deliveryTimer = time;
}

void RescueTask::SetRadiusAndTime(double radius, double time) {
  inspectRadiusSquared = radius * radius;
  inspectTime = time;
  // Without this the inspection would end on its first step inside.
  inspectLeft = time;
  inspectMessageTimer = 0.0;
  inspectEntered = false;
}

// The reminders share one timer, so after any of them the next waits 5 seconds, whichever device
// it names.
void RescueTask::Remind(int textId) {
  if (reminderTimer < 5.0) return;
  reminderTimer = 0.0;
  if (textId == TXT_DeploySling) Enqueue(SpeechId::DeploySling);
  if (textId == TXT_DeployLitter) Enqueue(SpeechId::DeployLitter);
  if (textId == TXT_DeployBasket) Enqueue(SpeechId::DeployBasket);
  Console(textId);
}

void RescueTask::Forget(const WorldObject* object) {
  if (!object) return;
  if (subject == object) {
    subject = nullptr;
    // The steps use the subject without a null check, so the task ends with it.
    kind = kDone;
  }
  if (pickupObject == object) pickupObject = nullptr;
  if (deliveryObject == object) {
    deliveryObject = nullptr;
    // Its delivery place went with it.
    if (kind == kHoistDeliver || kind == kUnloadAtObject) kind = kDone;
  }
}

Vec3 RescueTask::DeliveryPlace() const { return Carried(deliveryObject, deliveryPoint); }

void RescueTask::Update(double dt) {
  // The timers run before the early returns, so a prompt can fall due while the task itself is
  // idle.
  reminderTimer += dt;
  unloadPromptTimer += dt;
  if (!subject) return;
  // Its places are in the site area's frame: the same numbers elsewhere
  // are another place.
  if (!gMission.InActiveArea(gMission.siteArea)) return;
  MissionCable* cable = gMission.hoistCable;
  // The order decides who wins: a pickup object carries the subject along first, and a hook that
  // holds it then overrides that position.
  if (pickupObject) subject->SetPosition(Carried(pickupObject, pickupPoint));
  if (cable && cable->Load() == subject) {
    Vec3 hook;
    Transform r;
    OrientationFromAngles(&subject->angles, &r);
    // The offset is turned with the subject and subtracted, so the point where it is held, not its
    // origin, lies at the hook.
    RotateVector(&r, &hookOffset, &hook);
    subject->SetPosition({gMission.hookPoint.x - hook.x, gMission.hookPoint.y - hook.y,
                          gMission.hookPoint.z - hook.z});
  }
  switch (kind) {
    case kInspect: {
      if (DistanceSquared(gMission.doorPoint, subject->position) < inspectRadiusSquared) {
        if (!inspectEntered) {
          inspectEntered = true;
          Console(TXT_InspectingVessel);
          Say(SpeechId::InspectingVessel);
        }
        // Time already spent is kept when the helicopter leaves the radius: an inspection of 30 s
        // broken off after 20 s has 10 s left.
        inspectLeft -= dt;
        inspectMessageTimer += dt;
        if (inspectMessageTimer > 2.0) {
          inspectMessageTimer = 0.0;
          Console(TXT_StillInspecting);
        }
        if (inspectLeft <= 0.0) {
          kind = kDone;
          subject = nullptr;
          Console(TXT_VesselInspected);
          Say(SpeechId::VesselInspected);
        }
      }
      break;
    }
    case kHoistPickup:
      UpdateHoistPickup(dt);
      break;
    case kHoistDeliver:
      UpdateHoistDelivery(dt);
      break;
    case kUnloadAtSite:
    case kUnloadAtObject:
      UpdateUnload();
      break;
    default:
      break;
  }
}

void RescueTask::UpdateHoistPickup(double dt) {
  MissionCable* cable = gMission.hoistCable;
  if (!cable || cable->Load()) return;
  Vec3 hook = Carried(subject, hookOffset);
  // The hook must stay within the radius without a break, since leaving it refills the timer.
  if (DistanceSquared(hook, gMission.hookPoint) > pickupRadius * pickupRadius) {
    pickupTimer = pickupTime;
    return;
  }
  int32_t rigged = cable->RiggedDevice();
  auto remind = [this] {
    if (device == 2) {
      Remind(TXT_DeploySling);
    } else if (device == 4) {
      Remind(TXT_DeployLitter);
    } else if (reminderTimer >= 5.0) {
      reminderTimer = 0.0;
      Enqueue(SpeechId::DeployBasket);
      Console(TXT_DeployBasket);
    }
  };
  if (subjectKind == 1) {
    if (rigged == 0) {
      remind();
    } else if (rigged != device) {
      gProcedureErrors.Report(kErrorWrongRescueDeviceLowered);
      // A mismatch is reported even when the device serves. A task that needs 2 accepts whatever
      // is rigged and one that needs 1 also accepts 4, but one that needs 4 with 1 rigged reminds
      // and waits.
      bool serves = device == 2 || (device == 1 && rigged == 4);
      if (!serves) {
        remind();
        return;
      }
    }
  } else if (rigged != 0) {
    if (reminderTimer >= 5.0) {
      reminderTimer = 0.0;
      Console(TXT_ClearHoistToPickup);
    }
    return;
  }
  // The step that takes the timer below 0 does not attach yet: with 1 s and steps of 0.5 s it goes
  // 0.5, 0, -0.5, and the load is attached on the fourth step.
  if (pickupTimer >= 0.0) {
    pickupTimer -= dt;
    return;
  }
  cable->AttachLoad(subject, subjectKind == 1 ? 1 : 2, 0, subject->mass);
  CrewVoice::SayReadyToBeHoisted();
  device = 0;
  // Cleared so that Update stops pinning the subject to its old place. The subject itself stays
  // set, because Update must go on moving it with the hook.
  pickupObject = nullptr;
  pickupPoint = kZeroVector;
  pickupRadius = pickupTime = pickupTimer = 0.0;
  kind = kDone;
}

void RescueTask::UpdateHoistDelivery(double dt) {
  MissionCable* cable = gMission.hoistCable;
  if (!cable || cable->Load() != subject) return;
  if (DistanceSquared(subject->position, DeliveryPlace()) > deliveryRadius * deliveryRadius) {
    deliveryTimer = deliveryTime;
    return;
  }
  deliveryTimer -= dt;
  if (deliveryTimer >= 0.0) return;
  CrewVoice::SayDetached(subjectKind);
  // Unhooked where it hangs: a release would take it back into the cabin.
  cable->AttachLoad(nullptr, 0, 0, 0.0);
  kind = kDone;
  if (deliveryObject) {
    // The delivery object takes the role of pickup object, so Update keeps the subject on it if it
    // moves.
    pickupObject = deliveryObject;
    pickupPoint = deliveryPoint;
    pickupRadius = pickupTime = pickupTimer = 0.0;
    device = 0;
  }
}

void RescueTask::UpdateUnload() {
  Vec3 place = kind == kUnloadAtSite ? gMission.site : DeliveryPlace();
  if (DistanceSquared(subject->position, place) > deliveryRadius * deliveryRadius) return;
  MissionHelicopter* heli = gMission.helicopter;
  int32_t landed = heli->LandedState();
  if (landed == 0) return;
  // The cast drops the fraction, so an opening of 0.9 still counts as closed.
  if (static_cast<int>(heli->DoorOpening()) == 0) {
    if (unloadPromptTimer >= 15.0) {
      unloadPromptTimer = 0.0;
      Enqueue(subjectKind == 1 ? SpeechId::OpenDoorToUnloadPassengers
                               : SpeechId::OpenDoorToUnloadEquipment);
    }
    return;
  }
  CrewVoice::NoteDelivered(subjectKind);
  kind = kDone;
  // Past the fifth unloading the spots are used again from the first.
  Vec3 spot = gUnloadSpots[gMission.unloadCounter % 5];
  ++gMission.unloadCounter;
  double heading = (Rand() % 1000) * 6.283185307179586 / 1000.0;
  if (subjectKind == 2) {
    // Without leaving the cabin list, the subject would be put back into the helicopter by the
    // next UpdateCarried.
    gMission.RemoveCargo(subject, kHeliPlace);
    // Landed state 1 sets cargo on the terrain and lets a person follow the ground; in state 2 the
    // height stored in the spot is kept.
    if (landed == 1) spot.y = TerrainHeight(spot.x, spot.z);
  } else if (Person* person = dynamic_cast<Person*>(subject)) {
    gMission.RemoveVictim(person, kHeliPlace);
    person->SetState(Standing);
    person->followGround = landed == 2 ? 0 : 1;
  }
  subject->SetPosition(spot);
  subject->angles = {heading, 0.0, 0.0};
  subject->UpdateMatrix();
}

void RescueTask::DrawMarker() {
  // Only an open task with a place to deliver to has something to mark.
  if (kind != kHoistDeliver && kind != kUnloadAtObject) return;
  if (!gMission.markerTexture) return;
  DrawMarkerPulse(gMission.clock, DeliveryPlace(), gMission.markerTexture, 0.5, 2.0, 0.5);
}
