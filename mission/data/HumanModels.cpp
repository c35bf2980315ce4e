/*
 * Loads the meshes that people are drawn with and hands them out by pose or by clothing group.
 * Load builds four fixed sets, then reads the texture-set file, where each texture named in a
 * group becomes a complete set of poses. Sets own their meshes and groups own a linked list of
 * sets, so a set pointer handed out dies with Clear, and one to a fixed set also with the next
 * Load.
 */
#include "mission/data/HumanModels.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/files/VFile.h"
#include "engine/mesh/Mesh.h"
#include "engine/texture/Texture.h"
#include "mission/data/TextLines.h"
#include "platform/Random.h"

using namespace missiondata;

HumanModels gHumanModels;

// The order is the slot number given to Pose, so entries cannot be moved freely: slot 10,
// OnRope_Walk, is the one the direct hoister asks for by number.
const char* const kHumanPoseFiles[HumanModelSet::kPoseCount] = {
    "laying.bsp",           "OnKnee.bsp",          "Kneeling.bsp",
    "Sitting.bsp",          "SittingOnEdge.bsp",   "Standing.bsp",
    "Walking.bsp",          "Running.bsp",         "InAir.bsp",
    "OnRope.bsp",           "OnRope_Walk.bsp",     "OnRope_CMSecondary.bsp",
    "onrope_RSPrimary.bsp", "OnRope_WithSling.bsp", "Swimming.bsp",
    "LayingInWater.bsp",    "StationaryWater.bsp", "SignalingWater.bsp"};

namespace {

constexpr int kLineCapacity = 2048;
constexpr size_t kGroupNameCapacity = 256;

// Dresses the set: its "body.pcx" material in every pose gets the texture.
int Dress(HumanModelSet* set, const char* textureName) {
  // Needs all poses loaded. The callers join Load and Dress with ||, so a set with a missing mesh
  // never gets here.
  TextureRecord* texture = LoadTexture(textureName);
  if (!texture) {
    Log(textureName);
    Log("Texture not loaded in humanmodel");
    return 0;
  }
  for (Mesh* mesh : set->poses) {
    int material = FindMeshMaterial(mesh, "body.pcx");
    if (material < 0) {
      Log("Couldn\xB4t find material on Human");
      return 0;
    }
    SetMeshMaterialTexture(mesh, material, texture);
  }
  return 1;
}

void DeleteSets(HumanModelSet* set) {
  while (set) {
    HumanModelSet* next = set->next;
    delete set;
    set = next;
  }
}

}  // namespace

HumanModelSet::~HumanModelSet() {
  for (Mesh*& mesh : poses) {
    delete mesh;
    mesh = nullptr;
  }
}

int HumanModelSet::Load(const char* namePrefix) {
  prefix = namePrefix ? namePrefix : "";
  for (int i = 0; i < kPoseCount; ++i) {
    std::string name = prefix + kHumanPoseFiles[i];
    poses[i] = LoadMesh(name.c_str());
  }
  // Checked only after all slots were tried: the log names the lowest missing slot, and the meshes
  // that did load stay until the set is deleted.
  for (int i = 0; i < kPoseCount; ++i) {
    if (poses[i]) continue;
    char line[128];
    std::snprintf(line, sizeof line, "Unable to load human model %s nr %d",
                  prefix.substr(0, 60).c_str(), i);
    Log(line);
    return 0;
  }
  return 1;
}

Mesh* HumanModelSet::Pose(int i) const {
  if (i < 0) i = 0;
  if (i >= kPoseCount) i = kPoseCount - 1;
  return poses[i];
}

// Fills the group and leaves its own set untouched, so HumanModels::Load can call it on a
// temporary. Reaching the end of the file before the closing brace is a failure.
int HumanModelSet::LoadTextureSet(TextureSetGroup* group, VFILE* file) {
  std::string line;
  while (ReadLine(file, line, kLineCapacity)) {
    std::vector<std::string> words = SplitWords(line);
    if (words.empty() || words[0] == "{") continue;
    if (words[0] == "}") return 1;
    auto* set = new HumanModelSet;
    // Linked before it is loaded, so a variant that fails still belongs to the group and is freed
    // by Clear.
    set->next = group->variants;
    group->variants = set;
    ++group->count;
    if (!set->Load("cm_") || !Dress(set, words[0].c_str())) return 0;
  }
  return 0;
}

void HumanModels::Clear() {
  // Goes through the addresses of the members so that they become null; the destructor can then
  // run Clear a second time without deleting twice.
  for (HumanModelSet** fixed : {&civilian, &swimmer, &hoister, &crew}) {
    delete *fixed;
    *fixed = nullptr;
  }
  while (groups) {
    TextureSetGroup* next = groups->next;
    DeleteSets(groups->variants);
    delete groups;
    groups = next;
  }
  groupCount = 0;
}

int HumanModels::Load(const char* fileName) {
  struct Fixed {
    HumanModelSet** set;
    const char* prefix;
    const char* texture;
  };
  const Fixed kFixed[] = {{&swimmer, "rs_", "swimmer1.pcx"},
                          {&crew, "cm_", "flightmech.pcx"},
                          {&hoister, "rsns_", "flightmech.pcx"},
                          {&civilian, "cm_", "civilian1.pcx"}};
  for (const Fixed& f : kFixed) {
    delete *f.set;
    *f.set = new HumanModelSet;
    if (!(*f.set)->Load(f.prefix) || !Dress(*f.set, f.texture)) return 0;
  }
  VFILE* file = vopen(fileName, "r");
  if (!file) return 0;
  int result = 1;
  std::string line;
  while (result && ReadLine(file, line, kLineCapacity)) {
    std::vector<std::string> words = SplitWords(line);
    // Lines outside a group that do not start with TextureSet and a name are skipped without an
    // error.
    if (words.size() < 2 || !EqualNoCase(words[0], "TextureSet")) continue;
    auto* group = new TextureSetGroup;
    group->next = groups;
    groups = group;
    ++groupCount;
    // A cut name could match another group, so a name too long fails.
    if (words[1].size() >= kGroupNameCapacity) {
      Log("Error parsing modelgroup");
      result = 0;
      break;
    }
    group->name = words[1];
    HumanModelSet reader;
    if (!reader.LoadTextureSet(group, file)) {
      Log("Error parsing modelgroup");
      result = 0;
    }
  }
  vclose(file);
  return result;
}

HumanModelSet* HumanModels::RandomTextureSet(const char* name) const {
  // New groups go in at the head, so of two groups with the same name the later one in the file is
  // found.
  for (TextureSetGroup* g = groups; g; g = g->next) {
    if (!name || !EqualNoCase(g->name.c_str(), name)) continue;
    // Every person needs a set: a group without variants dresses as civilian.
    if (g->count <= 0) return civilian;
    // With 3 variants and a Rand() of 7, pick is 1: one step from the head, the second newest
    // variant.
    int pick = Rand() % g->count;
    HumanModelSet* set = g->variants;
    while (pick-- > 0 && set->next) set = set->next;
    return set;
  }
  return civilian;
}
