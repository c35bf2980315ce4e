#include <gtest/gtest.h>

#include <cmath>

#include "tools/DemoTerrain.h"
#include "world/terrain/Landscape.h"

namespace {

// The finest image's palette index under a world point of the island's
// frame, and that colour's grey spread (largest minus smallest channel).
struct Sample {
  int index;
  int spread;
};
Sample At(const TileSetFile& file, double x, double z) {
  const double u = (x - kDemoGridOrigin) / 64.0, v = (z - kDemoGridOrigin) / 64.0;
  const int tx = int(u / kTileCells), tz = int(v / kTileCells);
  const TileSetFileTile& tile = file.tiles[size_t(5 * tx + tz)];
  const double cu = (u - kTileCells * tx) / 8.0, cv = (v - kTileCells * tz) / 8.0;
  const int cx = int(cu), cz = int(cv);
  const TileSetFileImage& image = file.images[tile.image[21 + cx + 8 * cz]];
  const int px = int((cu - cx) * kTileImageSide), py = int((cv - cz) * kTileImageSide);
  const int p = image.pixels[size_t(py * kTileImageSide + px)];
  const uint8_t* c = &image.palette[size_t(3 * p)];
  const int hi = std::max({c[0], c[1], c[2]}), lo = std::min({c[0], c[1], c[2]});
  return {p, hi - lo};
}

TEST(DemoRoads, TheIslandShowsEveryRoadAsAGreyBandAndTheFieldsBesideIt) {
  const TileSetFile file = BuildDemoTileSet();
  ASSERT_EQ(file.tiles.size(), 25u);
  ASSERT_EQ(DemoRoads().size(), 3u);
  for (const DemoRoad& r : DemoRoads()) {
    const double len = std::hypot(r.x1 - r.x0, r.z1 - r.z0);
    const double ux = (r.x1 - r.x0) / len, uz = (r.z1 - r.z0) / len;
    // Between the ends, which lie by the pads.
    for (double s = 100.0; s < len - 100.0; s += 97.0) {
      const double x = r.x0 + s * ux, z = r.z0 + s * uz;
      SCOPED_TRACE(testing::Message() << "at " << x << ", " << z);
      // On the centre line and in each lane: the road's grey.
      for (double off : {-2.0, 0.0, 2.0}) {
        Sample on = At(file, x + off * uz, z - off * ux);
        EXPECT_LT(on.spread, 12) << "offset " << off;
      }
      // 40 m aside: the field's colour.
      for (double off : {-40.0, 40.0}) {
        Sample beside = At(file, x + off * uz, z - off * ux);
        EXPECT_GT(beside.spread, 20) << "offset " << off;
      }
    }
  }
}

}  // namespace
