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

// What the stretcher team needs of the helicopter; the defaults read the
// mission's helicopter and the published door point.
struct CrewHelicopterInputs {
  Vec3 (*doorPoint)();
  double (*doorOpening)();
  WorldObject* (*body)();
};
extern CrewHelicopterInputs gCrewHelicopterInputs;
