#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/Paths.h"

// Reader of ini ("profile") files with the semantics the game relies on:
// sections and keys compared without regard to case, the first occurrence
// wins, blanks around names and values removed, ';' lines are comments, CR LF
// folded. There is no writer: the game never writes its ini files.
class IniFile {
 public:
  void Parse(std::string_view text);
  // Loads a game path; false when it cannot be read.
  bool Load(std::string_view gamePath, PathSource source = PathSource::Code);
  // Null when the section or key is absent.
  const std::string* Find(std::string_view section, std::string_view key) const;
  bool HasSection(std::string_view section) const;

 private:
  struct Entry {
    std::string section, key, value;
  };
  std::vector<Entry> entries_;
  std::vector<std::string> sections_;
};

// Copies the value (or the default when the key or file is missing) cut to
// size - 1 bytes and terminated; returns the number of bytes copied.
int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, int size, const char* fileName);
// The value as a signed decimal integer (0 when it does not start with one),
// or the default when the key or file is missing.
int GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                         const char* fileName);

// Parsing rule of GetPrivateProfileInt for one value text.
int ProfileTextToInt(std::string_view text);
