#pragma once
#include <cstdint>

#include "engine/language/LanguageIds.h"

// The game's texts come from one language file; the table below names where
// each stands (ini group and key), the file supplies the words.
struct LanguageTextRow {
  int32_t id;
  char group[100];
  char key[100];
  char text[128];
};

struct HeadlineRow {
  int32_t id;
  char group[100];
  char key[100];
  int32_t value;
};

constexpr int kLanguageTextRowCount = 208;
constexpr int kHeadlineRowCount = 26;
constexpr int kHeadlineMissing = 9999999;

extern LanguageTextRow gLanguageTextRows[kLanguageTextRowCount];
extern HeadlineRow gHeadlineRows[kHeadlineRowCount];

class Language {
 public:
  // 1 when every text and headline was found; 0 with one log line otherwise.
  int Load(const char* path);
  // The text of an id; "ERROR" when no row has it.
  const char* Text(int id) const;
  // The headline value of an id; 0 when no row has it.
  int HeadlinePos(int id) const;
};

extern Language gLanguage;

// 0 English, 1 French, 2 German, 3 Spanish, 4 Italian.
extern int gLanguageIndex;

// The language index of a language-file name as the ini file gives it; the
// comparison is exact, so only the four canonical names select a language.
int LanguageOfFile(const char* name);
