#pragma once
#include "mission/data/HealthRecord.h"

// The injuries file of the language: named injury types and groups of them.
struct InjuryType {
  HealthRecord record;
  InjuryType* next = nullptr;
};

struct InjuryGroup {
  static constexpr int kCapacity = 50;
  InjuryType* entries[kCapacity] = {};
  int count = 0;
  char name[30] = "";
  InjuryGroup* next = nullptr;

  // Null for an empty group, else entry (Rand() mod count).
  InjuryType* RandomInjury() const;
};

class Injuries {
 public:
  Injuries() = default;
  ~Injuries() { Clear(); }
  Injuries(const Injuries&) = delete;
  Injuries& operator=(const Injuries&) = delete;

  // 1 loaded, 0 on the first error (what was read before stays).
  int Load(const char* path);
  // The first group, newest first, whose name matches without regard to case.
  InjuryGroup* FindGroup(const char* name) const;
  void Clear();

  InjuryType* types = nullptr;  // newest first
  int typeCount = 0;
  InjuryGroup* groups = nullptr;  // newest first
  int groupCount = 0;
};

extern Injuries gInjuries;

// The injuries file of a language index 0..4 (English otherwise).
const char* InjuriesFileName(int languageIndex);
