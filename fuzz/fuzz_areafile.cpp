// Area::ParseAreaFile over arbitrary bytes: every stored path and name must
// stay terminated within its field and the tables within their sizes.
#include <cstdint>
#include <cstring>
#include <new>

#include "fuzz/FuzzSupport.h"
#include "world/areas/Area.h"

namespace {
bool gReady = false;
Area* gArea = nullptr;

bool Terminated(const char* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gReady) {
    fuzz::EnterTempFolder("fuzz_areafile");
    gArea = new Area("");
    gReady = true;
  }
  fuzz::WriteInput("area.txt", data, size);
  fuzz::RequireReached(fuzz::Opens("area.txt"), "area.txt");
  // One record reused, as large as the game's; a fresh parse each time.
  gArea->~Area();
  new (gArea) Area("");
  gArea->ParseAreaFile("area.txt");
  fuzz::Check(gArea->objectCount < kMaxAreaObjects);
  fuzz::Check(gArea->detailCount <= kMaxDetailPlacements);
  fuzz::Check(gArea->blendDetailCount <= kMaxDetailPlacements);
  for (const char* path : {gArea->qfile, gArea->treefile, gArea->roadfile, gArea->polefile})
    fuzz::Check(Terminated(path, kAreaPathBytes));
  for (int i = 0; i < gArea->objectCount; ++i)
    fuzz::Check(Terminated(gArea->objects[i].name, kAreaNameBytes));
  for (int i = 0; i < gArea->detailCount; ++i) {
    fuzz::Check(Terminated(gArea->detail[i].name, kAreaNameBytes));
    fuzz::Check(gArea->detail[i].kx % 64 == 0 && gArea->detail[i].kz % 64 == 0);
  }
  return 0;
}
