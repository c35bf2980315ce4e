#pragma once
#include <string>

struct Mesh;
struct VFILE;

// The 18 pose meshes of one kind of figure, all in one clothing texture.
struct HumanModelSet {
  static constexpr int kPoseCount = 18;
  Mesh* poses[kPoseCount] = {};
  HumanModelSet* next = nullptr;
  std::string prefix;

  HumanModelSet() = default;
  ~HumanModelSet();
  HumanModelSet(const HumanModelSet&) = delete;
  HumanModelSet& operator=(const HumanModelSet&) = delete;

  // Loads prefix + each pose file; 0 with a log line at the first missing one.
  int Load(const char* namePrefix);
  // Slot i, held to 0..17.
  Mesh* Pose(int i) const;
  // Reads one group body of the texture-set file up to its "}".
  int LoadTextureSet(struct TextureSetGroup* group, VFILE* file);
};

struct TextureSetGroup {
  std::string name;
  HumanModelSet* variants = nullptr;
  int count = 0;
  TextureSetGroup* next = nullptr;
};

extern const char* const kHumanPoseFiles[HumanModelSet::kPoseCount];

class HumanModels {
 public:
  HumanModels() = default;
  ~HumanModels() { Clear(); }
  HumanModels(const HumanModels&) = delete;
  HumanModels& operator=(const HumanModels&) = delete;

  // The four fixed sets and the groups of the texture-set file; 1 or 0.
  int Load(const char* fileName);
  HumanModelSet* SwimmerSet() const { return swimmer; }
  HumanModelSet* HoisterSet() const { return hoister; }
  HumanModelSet* CrewSet() const { return crew; }
  // A random variant of the named group; the civilian set for an unknown name
  // or a group without variants.
  HumanModelSet* RandomTextureSet(const char* name) const;
  void Clear();

  HumanModelSet* civilian = nullptr;
  HumanModelSet* swimmer = nullptr;
  HumanModelSet* hoister = nullptr;
  HumanModelSet* crew = nullptr;
  TextureSetGroup* groups = nullptr;
  int groupCount = 0;
};

extern HumanModels gHumanModels;
