// OpenTileSet over arbitrary bytes. A tile set that opens must answer every
// height query with a finite value and keep its image numbers in range.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "world/terrain/Landscape.h"

namespace {

bool gReady = false;

void Setup() {
  fuzz::EnterTempFolder("fuzz_tileset");
  gReady = true;
}

void Query() {
  for (double x = -100.0; x < 3 * kTileSize; x += 397.0)
    for (double z = -100.0; z < 3 * kTileSize; z += 411.0) {
      fuzz::Check(std::isfinite(TerrainHeight(x, z)));
      Vec3 n;
      TerrainNormal(x, z, &n);
      fuzz::Check(std::isfinite(n.x) && std::isfinite(n.z) && n.y == -1.0);
      TerrainPostNormal(int32_t(x), int32_t(z), &n);
      fuzz::Check(std::isfinite(n.x) && std::isfinite(n.z));
    }
  fuzz::Check(TerrainHighestAround(kTileSize, kTileSize, 500, 30, 30) <= 0.0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gReady) Setup();
  fuzz::WriteInput("t.dat", data, size);
  if (OpenTileSet("t.dat")) {
    fuzz::Check(gTileSet.records.size() == size_t(gTileSet.tileCount) + 1);
    for (const TileRecord& r : gTileSet.records)
      for (uint32_t image : r.image) fuzz::Check(image == 0 || image < gTileSet.imageCount);
    // Every name of the file, whatever its bytes, and the filler.
    for (uint32_t i = 0; i < gTileSet.tileCount && i < 8; ++i) {
      char name[kTileNameBytes + 1] = {};
      for (int k = 0; k < kTileNameBytes; ++k) name[k] = gTileSet.records[i].name[k];
      PlaceTile(int32_t(i % 3), int32_t(i / 3), name);
    }
    PlaceTile(2, 2, kFillerTileName);
    PlaceTile(1, 2, "tile11");
    Query();
  }
  FreeTileLists();
  return 0;
}
