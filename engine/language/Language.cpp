/*
 * Fills the text and headline tables from a language file and answers lookups by id. Load parses
 * the ini file once and writes what it finds into the shared global tables, which Text and
 * HeadlinePos then read, so a lookup made before Load sees whatever the tables already held.
 * LanguageOfFile stands apart and only turns a file name into an index.
 */
#include "engine/language/Language.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

Language gLanguage;
int gLanguageIndex = 0;

namespace {
void LogMissingKey(const char* path, const char* key, const char* group) {
  char line[512];
  std::snprintf(line, sizeof line, "Error in language-file: %s. Couldn\xB4t find key %s in group %s",
                path, key, group);
  Log(line);
}
}  // namespace

int LanguageOfFile(const char* name) {
  if (!name) return 0;
  if (std::strcmp(name, "dat\\french.ini") == 0) return 1;
  if (std::strcmp(name, "dat\\german.ini") == 0) return 2;
  if (std::strcmp(name, "dat\\spanish.ini") == 0) return 3;
  if (std::strcmp(name, "dat\\italian.ini") == 0) return 4;
  return 0;
}

int Language::Load(const char* path) {
  char line[512];
  IniFile ini;
  // The name comes from the ini file, so it may not leave the installation.
  if (!path || !ini.Load(path, PathSource::Data)) {
    std::snprintf(line, sizeof line, "Language file not found (%s)", path ? path : "");
    Log(line);
    return 0;
  }
  // The file is read once; each lookup then follows the profile rules.
  for (LanguageTextRow& row : gLanguageTextRows) {
    const std::string* v = ini.Find(row.group, row.key);
    // Texts are cut to 127 characters plus the terminator. A missing key is stored as ERROR, so a
    // file whose own text is ERROR counts as missing too.
    std::snprintf(row.text, sizeof row.text, "%s", v ? v->c_str() : "ERROR");
    if (std::strcmp(row.text, "ERROR") == 0) {
      LogMissingKey(path, row.key, row.group);
      // Rows before this one keep their new texts and later rows stay as they were.
      return 0;
    }
  }
  for (HeadlineRow& row : gHeadlineRows) {
    const std::string* v = ini.Find(row.group, row.key);
    row.value = v ? ProfileTextToInt(*v) : kHeadlineMissing;
    if (row.value == kHeadlineMissing) {
      LogMissingKey(path, row.key, row.group);
      return 0;
    }
  }
  return 1;
}

const char* Language::Text(int id) const {
  // A row standing at the index equal to its id is found directly; the scan below serves ids that
  // are placed elsewhere.
  if (id >= 0 && id < kLanguageTextRowCount && gLanguageTextRows[id].id == id)
    return gLanguageTextRows[id].text;
  for (const LanguageTextRow& row : gLanguageTextRows)
    if (row.id == id) return row.text;
  return "ERROR";
}

int Language::HeadlinePos(int id) const {
  if (id >= 0 && id < kHeadlineRowCount && gHeadlineRows[id].id == id)
    return gHeadlineRows[id].value;
  for (const HeadlineRow& row : gHeadlineRows)
    if (row.id == id) return row.value;
  return 0;
}
