#pragma once
#include <string>

// The words of the demo installation's five language files. The keys come
// from the game's own text table, so the files cannot miss a row it reads.

constexpr int kDemoLanguageCount = 5;  // 0 English, 1 French, 2 German, 3 Spanish, 4 Italian

// The game path of a language's file ("dat\\language.ini" for English); null
// for an index outside the five.
const char* DemoLanguageFileName(int language);

// Returns the UTF-8 text for (group, key) in that language, or nullptr if none.
const char* DemoLanguageText(int language, const char* group, const char* key);

// The [Headlines] value of a key; kHeadlineMissing when there is none.
int DemoHeadlineValue(int language, const char* key);

// Builds the whole ini file as code page 1252 bytes, in the table's group
// order: one [group] section per group, key=text lines, then [Headlines].
// Returns false if a text is missing or cannot be encoded.
bool BuildLanguageFile(int language, std::string& cp1252Out);
