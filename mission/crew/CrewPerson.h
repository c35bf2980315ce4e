#pragma once
#include <cstdint>

#include "mission/people/Person.h"

struct Message;
class Mesh;

// The crew members who leave the helicopter to bring survivors back. Their
// types are the mission file's HelperType keywords.
enum HelperType : int32_t {
  kHelperStretcherTeam = 1,
  kHelperRescueSwimmer = 2,
  kHelperDirectHoister = 3,
  kHelperRope = 4,
};

enum CrewRole : int32_t { kRoleNone = 0, kRoleInHeli = 1, kRoleSentOut = 2, kRoleBringingBack = 3 };

constexpr int32_t kCrewJobFetch = 2;  // the stretcher team fetches survivors
constexpr int32_t kMsgSetPartner = 21;

class CrewPerson : public Person {
 public:
  explicit CrewPerson(int32_t type);
  int Update(double) override { return 0; }
  virtual void Recall() {}
  virtual void SendToMission() {}
  // The survivor held goes into the helicopter's place as a victim (the
  // cable has brought the pair up); nothing without one.
  void DeliverPartner();

  Person* partner = nullptr;
  int32_t role = kRoleNone;
  int32_t helperType;
  int32_t job = 0;
};

// Two bearers and a stretcher: run out after landing, carry each stretcher
// survivor round the helicopter to the door, climb in after the last.
class StretcherTeam : public CrewPerson {
 public:
  StretcherTeam();
  int Update(double dt) override;
  void Draw() override;
  void HandleMessage(Message* message) override;

  Mesh* stretcherMesh = nullptr;
};

// Rides the cable down, walks on it to the nearest survivor waiting for him
// and is hoisted up with it.
class DirectHoister : public CrewPerson {
 public:
  DirectHoister();
  int Update(double dt) override;
  void Recall() override;
  void SendToMission() override;

  Person* candidate = nullptr;
};

// Dropped into the water or let down on the cable: swims to each survivor,
// asks for the device it needs, hooks it on and finally asks to be picked
// up. The device asked for and the two timers are one copy for the class,
// set back by ResetShared at every mission start.
class RescueSwimmer : public CrewPerson {
 public:
  RescueSwimmer();
  int Update(double dt) override;
  void Recall() override;
  void SendToMission() override;
  static void ResetShared();

  uint8_t cueGiven = 0;
  // 1 once a step of the fall has been moved: only then does the last
  // step's motion lie between the two positions.
  uint8_t falling = 0;
  static int32_t requestedDevice;  // RescueDevice: 1 basket, 2 sling, 4 litter
  static double cueTimer;          // s since the request was last announced
  static double hookTimer;         // s within 1 m of the hook
};

// What the stretcher team needs of the helicopter; the defaults read the
// mission's helicopter and the published door point.
struct CrewHelicopterInputs {
  Vec3 (*doorPoint)();
  double (*doorOpening)();
  WorldObject* (*body)();
};
extern CrewHelicopterInputs gCrewHelicopterInputs;

// Binds the cabin operations' crew-person calls of gHelicopterServices
// (recall, send to work, role, job, in-water flag, pose, target).
void BindCrewPersonServices();
