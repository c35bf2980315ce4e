/*
 * Runs the ground party that fetches a survivor on foot and brings him to the cabin door. Each
 * Update looks for a survivor if there is none, steers toward him or the door according to role,
 * moves the team, then lays the survivor on the stretcher at the new place. The door point, its
 * opening and the helicopter body are read through replaceable function hooks.
 */
#include <cmath>

#include "engine/files/ResourceLists.h"
#include "engine/language/LanguageIds.h"
#include "engine/frame/Recorders.h"
#include "heli/helicopter/Helicopter.h"
#include "mission/core/MissionState.h"
#include "mission/crew/CrewPerson.h"
#include "mission/crew/CrewVoice.h"
#include "mission/data/HumanModels.h"
#include "mission/people/Bystanders.h"
#include "world/objects/WorldObject.h"

// Without a mission helicopter the opening reads 0.0, which Update takes as a closed door.
CrewHelicopterInputs gCrewHelicopterInputs = {
    [] { return gCabinDoorPoint; },
    [] { return gMission.helicopter ? gMission.helicopter->DoorOpening() : 0.0; },
    []() -> WorldObject* { return gHelicopter; },
};

namespace {
constexpr double kReach = 150.0;  // m: a survivor farther away is not fetched
constexpr double kPickUp = 1.0;   // m from the survivor
constexpr double kAtDoor = 3.5;   // m from the door point

void Console(int id) { gMissionOutput.consoleMessage(id); }
double Distance(const Vec3& a, const Vec3& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
Victim* AsVictim(Person* p) { return dynamic_cast<Victim*>(p); }
Vec3 Along(const Vec3& p, const Vec3& axis, double k) {
  return {p.x + axis.x * k, p.y + axis.y * k, p.z + axis.z * k};
}
}  // namespace

CrewPerson::CrewPerson(int32_t type) : helperType(type) { turnStep = 0.3; }

StretcherTeam::StretcherTeam() : CrewPerson(kHelperStretcherTeam) {
  turnStep = 0.06;
  stretcherMesh = FindMesh("stretcher");
  models = gHumanModels.CrewSet();
  role = kRoleInHeli;
  SetState(Standing);
}

// A partner set here bypasses the search in Update, which runs only while partner is null; role
// stays as it was.
void StretcherTeam::HandleMessage(Message* message) {
  if (message && message->id == kMsgSetPartner) partner = static_cast<Person*>(message->pointer);
}

int StretcherTeam::Update(double dt) {
  // job stays at fetch until the team itself boards, so after handing over one survivor it picks
  // up the next one here.
  if (!partner && job == kCrewJobFetch) {
    Person* v = gMission.NearestWaitingVictim(position, kReach, kHelperStretcherTeam, kFieldPlace);
    if (v) {
      if (Victim* victim = AsVictim(v)) victim->taken = 1;
      v->SetState(Laying);
      // On a deck the goal is kept in the deck's frame as well.
      SetTarget(v->position);
      partner = v;
      role = kRoleSentOut;
    }
  }
  // Set anew each step, so the Standing chosen below for a goal more than 150 m away has to be
  // chosen again in the next step.
  if (job == kCrewJobFetch) SetState(Running);
  if (role == kRoleSentOut && partner) {
    SetTarget(partner->position);
    const double d = Distance(position, target);
    if (d < kPickUp) {
      role = kRoleBringingBack;
      partner->followGround = 0;
      partner->parent = nullptr;
    } else if (d > kReach) {
      SetState(Standing);
    }
  }
  if (role == kRoleBringingBack) {
    SetTarget(gCrewHelicopterInputs.doorPoint());
    // Round the helicopter to the door on its right side.
    WorldObject* heli = gCrewHelicopterInputs.body();
    interest = heli;
    if (heli) approachAxis = heli->axisX;
    const double d = Distance(position, target);
    if (d < kAtDoor) {
      // The fraction is dropped: an opening of 0.9 still counts as closed, 1.0 lets the team in.
      // Until then the team keeps its role and the message comes again each step.
      if (std::trunc(gCrewHelicopterInputs.doorOpening()) == 0.0) {
        Console(TXT_DoorNotOpen);
      } else {
        bool stayOut = false;
        if (partner) {
          gMission.RemoveVictim(partner, kFieldPlace);
          gMission.AddVictim(partner, kHeliPlace);
          if (Victim* victim = AsVictim(partner)) victim->taken = 0;
          Console(TXT_SurvivorIn);
          partner = nullptr;
          // This search covers the field place, which the delivered survivor has already left. If
          // another one waits within 150 m, role and job stay unchanged and the team remains
          // outside.
          if (gMission.NearestWaitingVictim(position, kReach, kHelperStretcherTeam, kFieldPlace)) {
            CrewVoice::SaySurvivorInCabin();
            Console(TXT_SurvivorInCabin);
            stayOut = true;
          }
        }
        if (!stayOut) {
          CrewVoice::SayStretcherInCabin();
          Console(TXT_StretcherInCabin);
          gMission.RemoveHelper(this, kFieldPlace);
          gMission.AddHelper(this, kHeliPlace);
          // Clearing the job stops the search and the running at the top of Update.
          job = 0;
          role = kRoleInHeli;
          parent = nullptr;
        }
      }
    } else if (d > kReach) {
      SetState(Standing);
    }
  }
  if (role != kRoleInHeli) followGround = 1;
  // The survivor on the stretcher is never the team's own obstacle: it
  // stepped aside from him every step and walked off with him.
  carried = role == kRoleBringingBack ? partner : nullptr;
  Move(dt);
  // Done after Move, so that the survivor lies where the team is now and not where it was one step
  // ago.
  if (partner && role != kRoleSentOut) {
    // The survivor lies on the stretcher, 0.9 m above the ground (y points down).
    partner->SetPosition(Along(position, axisY, -0.9));
    partner->followGround = 0;
    partner->angles = angles;
    partner->UpdateMatrix();
  }
  return 0;
}

void StretcherTeam::Draw() {
  if (!mesh) return;
  const Vec3& p = DrawPosition();
  const Angles& a = DrawAngles();
  if (state != InHeli) {
    if (stretcherMesh) {
      const Vec3 s = Along(p, axisY, -0.8);
      QueueMesh(stretcherMesh, &s, &a, 1.0, 0);
    }
    // One mesh serves for both bearers, 1 m ahead of and 1 m behind the team's position, with the
    // stretcher between them.
    const Vec3 front = Along(p, axisZ, 1.0), back = Along(p, axisZ, -1.0);
    QueueMesh(mesh, &front, &a, 1.0, 0);
    QueueMesh(mesh, &back, &a, 1.0, 0);
  } else {
    const Vec3 side = Along(p, axisX, 0.5);
    QueueMesh(mesh, &p, &a, 1.0, 0);
    QueueMesh(mesh, &side, &a, 1.0, 0);
  }
}
