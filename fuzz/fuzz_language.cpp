#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/Language.h"

// Loads fuzz bytes as a language file, then reads every id back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string dir = [] {
    char tmpl[] = "/tmp/kvl2fuzzlang.XXXXXX";
    std::string d = ::mkdtemp(tmpl);
    if (::chdir(d.c_str()) != 0) std::abort();
    return d;
  }();
  FILE* f = std::fopen("language.ini", "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  gLanguage.Load("language.ini");
  for (int id = -1; id <= 210; ++id) {
    const char* t = gLanguage.Text(id);
    if (!t) std::abort();
    (void)gLanguage.HeadlinePos(id);
  }
  return 0;
}
