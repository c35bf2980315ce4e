#pragma once
#include <cstdint>

#include "mission/people/Person.h"

// The people of a mission that are not crew. Each takes the name of a
// texture set; an unknown name gives the civilian figure.

// Only lies, sits or stands where it was placed.
class StaticPerson : public Person {
 public:
  explicit StaticPerson(const char* textureSet);
  int Update(double dt) override;
};

// A survivor the mission counts and the crew rescues.
class Victim : public Person {
 public:
  explicit Victim(const char* textureSet);
  // Moves; reports the downwash error once the exposure passes 25.
  int Update(double dt) override;

  uint32_t isMissionVictim = 0;  // 1 once the mission registers it
  int32_t helperNeeded = 1;      // HelperType
  int32_t taken = 0;             // 1 while a crew member has claimed it
  // The monitor counts the error once a mission; this victim tells it once.
  int32_t downwashReported = 0;
};

// Strolls about near the mission site, or on the object it stands on.
class Spectator : public Person {
 public:
  explicit Spectator(const char* textureSet);
  // A new random goal near the site (or on the parent's person area) when
  // the old one is reached, then the move.
  int Update(double dt) override;

  double roamRadius = 30.0;  // m from the site
};

// A spectator's goals lie this far from the site at least.
constexpr double kSpectatorInnerRadius = 5.0;
