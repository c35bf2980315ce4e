/*
 * Reads the injuries text file into two linked lists: named injury records, and groups that point
 * to them. Load hands each injury or injurygroup line to a block reader, which consumes the lines
 * up to the closing brace. A group looks its names up among the types read so far, so an injury
 * has to stand before the group that uses it. Injuries owns both lists, while groups only borrow
 * their entries.
 */
#include "mission/data/Injuries.h"

#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "engine/files/VFile.h"
#include "mission/data/TextLines.h"
#include "platform/Random.h"

using namespace missiondata;

Injuries gInjuries;

namespace {

constexpr int kLineCapacity = 2048;

// The format must hold exactly one %s. The name is cut to 60 characters so that the text around it
// fits the line buffer.
void LogName(const char* format, const std::string& name) {
  char line[128];
  std::snprintf(line, sizeof line, format, name.substr(0, 60).c_str());
  Log(line);
}

// Matches only a mark that is a word by itself. A first word like ;note is not a comment inside a
// block, and in a group it would be looked up as an injury name.
bool BlockComment(const std::string& word) { return word == ";" || word == "\\"; }

// 1 at the closing brace, 0 with its log lines otherwise.
int ReadInjuryBlock(VFILE* file, HealthRecord& record) {
  std::string line;
  while (ReadLine(file, line, kLineCapacity)) {
    std::vector<std::string> words = SplitWords(line);
    if (words.empty() || BlockComment(words[0])) continue;
    // Unknown words are passed over, which is also how the opening brace is skipped.
    const std::string& key = words[0];
    if (key == "}") return 1;
    const char* error = nullptr;
    if (EqualNoCase(key, "text")) {
      std::string text;
      if (QuotedText(line, &text))
        CopyCut(record.text, sizeof record.text, text);
      else
        error = "Error in text";
    } else if (EqualNoCase(key, "health") || EqualNoCase(key, "TimeToDeath")) {
      double value = 0.0;
      if (words.size() < 2 || !ParseDouble(words[1], &value)) {
        error = "Error in health";
      } else if (EqualNoCase(key, "health")) {
        record.health = value;
      } else {
        // A time limit also marks the person as dying, because HealthRecord::Tick counts down only
        // then.
        record.timeToDeath = value;
        record.dying = 1;
      }
    } else if (EqualNoCase(key, "ToHospital")) {
      record.toHospital = 1;
    } else if (EqualNoCase(key, "Sling")) {
      record.sling = 1;
    } else if (EqualNoCase(key, "Litter")) {
      // A record starts with sling set, so Litter has to clear it. A Sling line after Litter sets
      // it again but leaves litter at 1.
      record.sling = 0;
      record.litter = 1;
    }
    if (error) {
      Log(error);
      Log("Error parsing injury");
      return 0;
    }
  }
  // Reached only when the file ends before the closing brace.
  Log("Injury never ends???");
  return 0;
}

InjuryType* FindType(InjuryType* types, const std::string& name) {
  // The list is newest first, so a later injury with the same name hides the earlier one.
  for (InjuryType* t = types; t; t = t->next)
    if (EqualNoCase(name, t->record.name)) return t;
  return nullptr;
}

int ReadGroupBlock(VFILE* file, InjuryType* types, InjuryGroup& group) {
  std::string line;
  while (ReadLine(file, line, kLineCapacity)) {
    std::vector<std::string> words = SplitWords(line);
    if (words.empty() || BlockComment(words[0]) || words[0] == "{") continue;
    if (words[0] == "}") return 1;
    InjuryType* type = FindType(types, words[0]);
    if (!type) {
      LogName("Injury: %s not found", words[0]);
      Log("Error parsing injurygroup");
      return 0;
    }
    if (group.count >= InjuryGroup::kCapacity) {
      Log("nr of injuries in injury groups exceed maxiumum.. contact coder");
      Log("Error parsing injurygroup");
      return 0;
    }
    // A type may be listed more than once, which raises its chance: in a group A A B C,
    // RandomInjury returns A for the remainders 0 and 1.
    group.entries[group.count++] = type;
  }
  Log("Injurygroup never ends???");
  return 0;
}

}  // namespace

InjuryType* InjuryGroup::RandomInjury() const {
  // Also keeps the modulo below from dividing by zero.
  if (count <= 0) return nullptr;
  return entries[Rand() % count];
}

void Injuries::Clear() {
  while (types) {
    InjuryType* next = types->next;
    delete types;
    types = next;
  }
  while (groups) {
    InjuryGroup* next = groups->next;
    delete groups;
    groups = next;
  }
  typeCount = groupCount = 0;
}

InjuryGroup* Injuries::FindGroup(const char* name) const {
  if (!name) return nullptr;
  for (InjuryGroup* g = groups; g; g = g->next)
    if (EqualNoCase(g->name, name)) return g;
  return nullptr;
}

int Injuries::Load(const char* path) {
  VFILE* file = vopen(path, "r");
  if (!file) {
    LogName("%s not found.. Injuries not loaded", path);
    return 0;
  }
  int result = 1;
  std::string line;
  while (result && ReadLine(file, line, kLineCapacity)) {
    std::vector<std::string> words = SplitWords(line);
    if (words.empty() || words[0].rfind("//", 0) == 0 || words[0][0] == ';') continue;
    bool isInjury = EqualNoCase(words[0], "injury");
    bool isGroup = EqualNoCase(words[0], "injurygroup");
    if (!isInjury && !isGroup) continue;
    std::string name = words.size() >= 2 ? words[1] : std::string();
    const char* failure = isInjury ? "Unable  to parse injury %s" : "Unable  to parse InjuryGroup %s";
    if (isInjury) {
      auto* type = new InjuryType;
      // A cut name could match another injury: a name that does not fit fails.
      if (words.size() < 2 || !CopyWhole(type->record.name, sizeof type->record.name, name)) {
        // Not in the list yet, so Clear would not reach it and it is deleted here.
        delete type;
        LogName(failure, name);
        result = 0;
        break;
      }
      // Linked before its block is read: if that fails, the partly filled record stays in the list
      // and Clear frees it.
      type->next = types;
      types = type;
      ++typeCount;
      if (!ReadInjuryBlock(file, type->record)) {
        LogName(failure, name);
        result = 0;
      }
    } else {
      auto* group = new InjuryGroup;
      if (words.size() < 2 || !CopyWhole(group->name, sizeof group->name, name)) {
        delete group;
        LogName(failure, name);
        result = 0;
        break;
      }
      group->next = groups;
      groups = group;
      ++groupCount;
      // Gets the types read up to this point; one unknown name fails the whole load.
      if (!ReadGroupBlock(file, types, *group)) {
        LogName(failure, name);
        result = 0;
      }
    }
  }
  vclose(file);
  return result;
}

const char* InjuriesFileName(int languageIndex) {
  static const char* const kNames[] = {
      "lists\\Injuries_english.txt", "lists\\Injuries_french.txt", "lists\\Injuries_german.txt",
      "lists\\Injuries_spanish.txt", "lists\\Injuries_italian.txt"};
  // The bound 5 has to match the number of names above. Index 2 gives the German file, while -1 or
  // 5 falls back to English.
  return kNames[languageIndex >= 0 && languageIndex < 5 ? languageIndex : 0];
}
