#pragma once
#include <cstdint>

#include "mission/people/Person.h"

// The crew members the mission registers (stretcher team, rescue swimmer,
// direct hoister), until their own classes are built: a person with the
// crew's type and role that stays where the mission puts it.
enum HelperType : int32_t {
  kHelperStretcherTeam = 0,
  kHelperRescueSwimmer = 1,
  kHelperDirectHoister = 2,
};

enum CrewRole : int32_t { kRoleNone = 0, kRoleInHeli = 1, kRoleSentOut = 2, kRoleBringingBack = 3 };

class CrewPerson : public Person {
 public:
  explicit CrewPerson(int32_t type) : helperType(type) {}
  int Update(double) override { return 0; }

  int32_t helperType;
  int32_t role = kRoleNone;
};
