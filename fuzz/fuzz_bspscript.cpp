// An object script over arbitrary text. Whatever it holds, the record's
// strings stay terminated and a special object made from it can update.
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "world/objects/WorldObject.h"
#include "world/scenery/Primitives.h"

namespace {

bool gReady = false;

void Setup() {
  fuzz::EnterTempFolder("fuzz_bspscript");
  if (::mkdir("models", 0700) != 0) std::abort();
  gReady = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gReady) Setup();
  fuzz::WriteInput("models/x.txt", data, size);
  fuzz::RequireReached(fuzz::Opens("models\\x.txt"), "models\\x.txt");
  BspScript script;
  if (script.Parse("models\\x.txt")) {
    fuzz::Check(std::memchr(script.specialName, 0, sizeof script.specialName) != nullptr);
    fuzz::Check(std::memchr(script.lightTexture, 0, sizeof script.lightTexture) != nullptr);
    if (WorldObject* o = script.CreateSpecialObject()) {
      for (int i = 0; i < 4; ++i) o->Update(0.05);
      o->Draw();
      delete o;
    }
  }
  return 0;
}
