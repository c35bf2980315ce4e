/*
 * Keeps the catalogue of missions as a singly linked list that owns its entries. Load reads file
 * names from a list file, has ReadHeader scan each mission file for title, difficulty and type,
 * and pushes an entry at the head. FindById and CollectByDifficulty walk from there, so they meet
 * the last listed mission first. Clear frees the entries and must precede a reload, because Load
 * adds to what is there.
 */
#include "mission/data/MissionList.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/files/VFile.h"
#include "mission/data/MissionDefinition.h"
#include "mission/data/TextLines.h"

using namespace missiondata;

MissionList gMissionList;

namespace {
constexpr int kHeaderLineCapacity = 2048;
constexpr int kWordCapacity = 1024;
constexpr size_t kTitleCapacity = 256;

void LogUnreadable(const std::string& path) {
  char line[512];
  std::snprintf(line, sizeof line,
                "Couldn\xB4t load the mission: %s. Either because the file doesn\xB4t exist, that no "
                "diffivultylevel i specified or the file did not contain a mission",
                path.substr(0, 200).c_str());
  Log(line);
}
}  // namespace

// Stops as soon as difficulty and type are both known, so a title is found only if it stands
// before the later of the two. Outputs that were not found keep the caller's values.
int MissionList::ReadHeader(const char* missionPath, std::string* title, int* difficulty, int* type) {
  VFILE* file = vopen(missionPath, "r");
  if (!file) return 0;
  bool haveDifficulty = false, haveType = false;
  std::string line;
  while (!(haveDifficulty && haveType) && ReadLine(file, line, kHeaderLineCapacity)) {
    std::vector<std::string> words = SplitWords(line);
    if (words.empty()) continue;
    if (EqualNoCase(words[0], "Mission")) {
      std::string text;
      if (QuotedText(line, &text)) *title = text.substr(0, kTitleCapacity - 1);
    } else if (EqualNoCase(words[0], "DifficultyLevel")) {
      int value = 0;
      if (words.size() >= 2 && ParseInt(words[1], &value)) {
        *difficulty = value;
        haveDifficulty = true;
      }
    } else if (EqualNoCase(words[0], "MissionType")) {
      if (words.size() >= 2) {
        *type = MissionTypeFromName(words[1].c_str());
        // Set for any type word; a name missing from the table stores -1.
        haveType = true;
      }
    }
  }
  vclose(file);
  return haveDifficulty && haveType ? 1 : 0;
}

int MissionList::Load(const char* listPath) {
  VFILE* file = vopen(listPath, "r");
  if (!file) {
    Log("couldn\xB4t find missiongroup file");
    return 0;
  }
  int result = 1;
  char word[kWordCapacity];
  for (;;) {
    vgetword(word, sizeof word, file);
    size_t n = std::strlen(word);
    // An empty word ends the loop only at the end of the file; elsewhere it is passed over.
    if (n == 0) {
      if (veof(file)) break;
      continue;
    }
    if (word[0] == ';' || word[0] == '/') continue;
    std::string path = std::string("lists\\missions\\") + word;
    std::string title;
    int difficulty = 0, type = 0;
    // A word cut to the buffer could name another file: refuse it.
    if (n >= sizeof word - 1 || !ReadHeader(path.c_str(), &title, &difficulty, &type)) {
      LogUnreadable(path);
      result = 0;
      // Entries added before the failure stay in the list.
      break;
    }
    auto* entry = new MissionListEntry;
    // Ids follow the order of the file from 0, while the list runs backwards: of three missions
    // the head has id 2 and the tail id 0.
    entry->id = count;
    entry->difficulty = difficulty;
    entry->type = type;
    entry->path = path;
    entry->title = title;
    entry->next = head;
    head = entry;
    ++count;
  }
  vclose(file);
  return result;
}

MissionListEntry* MissionList::FindById(int id) const {
  for (MissionListEntry* e = head; e; e = e->next)
    if (e->id == id) return e;
  return nullptr;
}

int MissionList::CollectByDifficulty(int min, int max, MissionListEntry*** results) {
  int n = 0;
  // Both bounds are inclusive. Once 400 entries are collected the walk stops, leaving out the
  // missions listed earliest.
  for (MissionListEntry* e = head; e && n < kCollectCapacity; e = e->next)
    if (e->difficulty >= min && e->difficulty <= max) collected_[n++] = e;
  if (results) *results = collected_;
  return n;
}

void MissionList::Clear() {
  while (head) {
    // Taken before the delete, since head->next is gone afterwards. Pointers given out by FindById
    // or CollectByDifficulty end with their entries.
    MissionListEntry* next = head->next;
    delete head;
    head = next;
  }
  count = 0;
}

const char* MissionListFileName(int languageIndex) {
  static const char* const kNames[] = {"lists\\Missions_english.txt", "lists\\missions_french.txt",
                                       "lists\\missions_german.txt", "lists\\missions_spanish.txt",
                                       "lists\\missions_italian.txt"};
  return kNames[languageIndex >= 0 && languageIndex < 5 ? languageIndex : 0];
}
