// The mission-data readers over arbitrary text: the mission file, the
// mission list and its headers, the injuries, the ranks and the texture-set
// groups. Every reader must finish, refuse or accept, and leave its tables
// within their capacities.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/files/VFile.h"
#include "fuzz/FuzzSupport.h"
#include "mission/RankRecord.h"
#include "mission/data/HumanModels.h"
#include "mission/data/Injuries.h"
#include "mission/data/MissionDefinition.h"
#include "mission/data/MissionList.h"
#include "platform/Random.h"

namespace {
bool gReady = false;

void Setup() {
  fuzz::EnterTempFolder("fuzz_missiondata");
  if (::mkdir("lists", 0700) != 0 || ::mkdir("lists/missions", 0700) != 0) std::abort();
  gReady = true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gReady) Setup();
  fuzz::WriteInput("lists/missions/m.txt", data, size);
  fuzz::WriteInput("lists/l.txt", data, size);
  fuzz::RequireReached(fuzz::Opens("lists\\missions\\m.txt"), "the mission file");
  SRand(1);

  std::unique_ptr<MissionDefinition> mission(MissionDefinition::Load("lists\\missions\\m.txt"));
  if (mission && (mission->objectCount < 0 || mission->objectCount > MissionDefinition::kMaxObjects))
    __builtin_trap();

  std::string title;
  int difficulty = 0, type = 0;
  MissionList::ReadHeader("lists\\missions\\m.txt", &title, &difficulty, &type);
  if (title.size() > 255) __builtin_trap();
  MissionList list;
  list.Load("lists\\l.txt");
  MissionListEntry** found = nullptr;
  if (list.CollectByDifficulty(-100, 100, &found) > MissionList::kCollectCapacity) __builtin_trap();

  Injuries injuries;
  injuries.Load("lists\\l.txt");
  for (InjuryGroup* g = injuries.groups; g; g = g->next) {
    if (g->count < 0 || g->count > InjuryGroup::kCapacity) __builtin_trap();
    g->RandomInjury();
  }

  RankTable ranks;
  ranks.Load("lists\\l.txt");
  if (ranks.count < 0 || ranks.count > RankTable::kCapacity) __builtin_trap();
  RankRecord* rank = ranks.FindRank(3, 7200.0);
  if (rank->PickWeather() < 0 || rank->PickWeather() > 5) __builtin_trap();
  if (rank->PickTimeOfDay() < 0 || rank->PickTimeOfDay() > 3) __builtin_trap();

  // The group reader on its own: without pose meshes a texture line fails.
  VFILE* file = vopen("lists\\l.txt", "r");
  TextureSetGroup group;
  HumanModelSet reader;
  reader.LoadTextureSet(&group, file);
  vclose(file);
  HumanModelSet* set = group.variants;
  while (set) {
    HumanModelSet* next = set->next;
    delete set;
    set = next;
  }
  return 0;
}
