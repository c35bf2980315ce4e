/*
 * Sends each input through a real file in a temporary folder, entered once per process, into the
 * shared gLanguage table, then queries that table by id.
 */
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/language/Language.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Paths.h"

// Loads fuzz bytes as a language file, then reads every id back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) fuzz::EnterTempFolder("fuzz_language"), ready = true;
  fuzz::WriteInput("language.ini", data, size);
  fuzz::RequireReached(GameFileExists("language.ini", PathSource::Data), "language.ini");
  gLanguage.Load("language.ini");
  // Starting at -1 tries a negative id too; Text must return non-null even there.
  for (int id = -1; id <= 210; ++id) {
    const char* t = gLanguage.Text(id);
    if (!t) std::abort();
    (void)gLanguage.HeadlinePos(id);
  }
  return 0;
}
