/*
 * Parses arbitrary bytes as an INI file, looks up ordinary and odd section and key names, empty
 * ones included, and converts each value found to an integer.
 */
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IniFile ini;
  ini.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  static const char* const kSections[] = {"Setup", "setup", "Headlines", "", "A"};
  static const char* const kKeys[] = {"LanguageFile", "Width", "key", "", "="};
  for (const char* s : kSections)
    for (const char* k : kKeys)
      if (const std::string* v = ini.Find(s, k)) (void)ProfileTextToInt(*v);
  return 0;
}
