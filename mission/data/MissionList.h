#pragma once
#include <string>

// One mission of the language's catalogue: its header and where it lies.
struct MissionListEntry {
  int id = 0;
  int difficulty = 0;
  int type = 0;
  std::string path;
  std::string title;
  MissionListEntry* next = nullptr;
};

class MissionList {
 public:
  static constexpr int kCollectCapacity = 400;

  MissionList() = default;
  ~MissionList() { Clear(); }
  MissionList(const MissionList&) = delete;
  MissionList& operator=(const MissionList&) = delete;

  // 1 loaded; 0 when the list file or one of its missions cannot be read.
  int Load(const char* listPath);
  // Title, difficulty and type of a mission file; 1 once both the difficulty
  // and the type were read.
  static int ReadHeader(const char* missionPath, std::string* title, int* difficulty, int* type);
  MissionListEntry* FindById(int id) const;
  // The entries within [min, max] from the head, into an array the next call
  // overwrites; the count.
  int CollectByDifficulty(int min, int max, MissionListEntry*** results);
  void Clear();

  MissionListEntry* head = nullptr;  // the last line of the list first
  int count = 0;

 private:
  MissionListEntry* collected_[kCollectCapacity] = {};
};

extern MissionList gMissionList;

// The mission list file of a language index 0..4 (English otherwise).
const char* MissionListFileName(int languageIndex);
