/*
 * Computes an island as one height grid and cuts it into tile records with pyramids of shaded
 * palette images. NaturalHeight shapes the raw ground from noise, BuildDemoHeights presses the
 * pads in and flattens the sea, and Island keeps those heights with a sunlight value per post for
 * Pixel to sample. BuildDemoTileSet slices both into tiles, which GenerateDemoTerrain encodes and
 * writes, while PlaceDemoAreaTiles lays out the same tile names. Posts and pixels come from the
 * one grid, so neighbouring tiles fit at their seams.
 */
#include "tools/DemoTerrain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "tools/DemoFiles.h"

namespace {

// Only integer hashing, +, *, / and sqrt (all exact or correctly rounded),
// so the island is the same on every machine.
uint32_t Hash(int x, int z, uint32_t seed) {
  uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(z) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return h;
}

double Lattice(int x, int z, uint32_t seed) {
  return double(Hash(x, z, seed) & 0xFFFFFFu) / double(0x1000000);
}

// The slope is zero at 0 and 1, so neighbouring noise cells join without a crease; 0.25 becomes
// 0.0625 * 2.5 = 0.15625.
double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }

// Value noise in 0..1.
double Noise(double x, double z, uint32_t seed) {
  double fx = std::floor(x), fz = std::floor(z);
  int ix = int(fx), iz = int(fz);
  double sx = Smooth(x - fx), sz = Smooth(z - fz);
  double a = Lattice(ix, iz, seed) + (Lattice(ix + 1, iz, seed) - Lattice(ix, iz, seed)) * sx;
  double b =
      Lattice(ix, iz + 1, seed) + (Lattice(ix + 1, iz + 1, seed) - Lattice(ix, iz + 1, seed)) * sx;
  return a + (b - a) * sz;
}

double Fractal(double x, double z, uint32_t seed) {
  double sum = 0, amplitude = 0.5, total = 0;
  for (int octave = 0; octave < 4; ++octave) {
    // Each octave takes its own seed, so the seeds callers pass must lie at least four apart to
    // stay independent, as 11 and 23 do.
    sum += amplitude * Noise(x, z, seed + octave);
    total += amplitude;
    x *= 2.0;
    z *= 2.0;
    amplitude *= 0.5;
  }
  return sum / total;
}

double SegmentDistance(double x, double z, double ax, double az, double bx, double bz) {
  double dx = bx - ax, dz = bz - az;
  // The nearest point's place along the segment; the two ends must differ or this divides by zero.
  // From (0, 0) to (10, 0), the point (13, 4) gives 1.3, clamped to 1, and a distance of 5.
  double t = ((x - ax) * dx + (z - az) * dz) / (dx * dx + dz * dz);
  t = std::clamp(t, 0.0, 1.0);
  double ex = x - (ax + t * dx), ez = z - (az + t * dz);
  return std::sqrt(ex * ex + ez * ez);
}

// The island before the pads, metres above sea level (0 and below: sea).
double NaturalHeight(int gx, int gz) {
  double px = gx - 160.0, pz = gz - 160.0;
  // Falls from about 1 in the middle of the grid to below 0 offshore. The noise shifts it by at
  // most 0.225, so the shore lies between about 91 and 145 posts from the centre, inside the
  // grid's edge at 160.
  double coast = 1.0 - std::sqrt(px * px + pz * pz) / 118.0 +
                 0.45 * (Fractal(gx / 28.0, gz / 28.0, 11) - 0.5);
  if (coast <= 0.0) return coast;
  double relief = Fractal(gx / 14.0, gz / 14.0, 23);
  double h = 70.0 * coast + 560.0 * coast * coast * (0.2 + relief * relief * 1.6);
  // A hill north-west of the centre.
  double hx = gx - 112.0, hz = gz - 120.0;
  double r = 1.0 + (hx * hx + hz * hz) / (14.0 * 14.0);
  // Adds 260 m at the hill's middle and 260 / 4 = 65 m at 14 posts away. The min fades the hill
  // out where coast drops below 0.25, so it does not end in a cliff at the shore.
  h += 260.0 / (r * r) * std::min(1.0, 4.0 * coast);
  // A valley from the centre out to the south-east coast.
  double t = SegmentDistance(gx, gz, 150, 152, 300, 222) / 8.0;
  // On the valley's centre line v is 1 and ground of 200 m sinks to 20 + 6 = 26 m; eight posts
  // aside v is 0.5 and it sinks to 110 + 3 = 113 m.
  double v = 1.0 / (1.0 + t * t);
  return h * (1.0 - 0.9 * v) + 6.0 * v;
}

constexpr float kPadMinimum = 5.0f;  // metres; a pad never meets the sea

// Palette: bands of 32 shades each from index 1 on.
enum Band { kSea, kSand, kGrass, kHighGrass, kScrub, kRock, kPad, kBandCount };
constexpr int kShades = 32;
// Rows follow the order of Band. Seven bands of 32 shades fill the indices 1 to 224; the rest of
// the palette stays black.
const uint8_t kBandColour[kBandCount][3] = {
    {34, 84, 138}, {206, 192, 140}, {78, 138, 52}, {58, 112, 44},
    {112, 104, 62}, {138, 132, 122}, {156, 156, 150},
};

std::vector<uint8_t> Palette() {
  std::vector<uint8_t> p(768, 0);
  for (int band = 0; band < kBandCount; ++band)
    for (int s = 0; s < kShades; ++s) {
      double level = 0.5 + 0.5 * s / (kShades - 1);
      for (int c = 0; c < 3; ++c)
        p[size_t(3 * (1 + band * kShades + s) + c)] =
            uint8_t(std::min(255.0, kBandColour[band][c] * level));
    }
  return p;
}

constexpr uint8_t kSeaIndex = 1 + kSea * kShades + kShades - 1;

class Island {
 public:
  Island() : height_(BuildDemoHeights()), shade_(height_.size()) {
    // Sunlight from the south-west, high up, on the post normals.
    const double sx = -0.62, sy = 0.55, sz = -0.56;
    for (int gz = 0; gz < kDemoGridPosts; ++gz)
      for (int gx = 0; gx < kDemoGridPosts; ++gx) {
        // Height differences across two cells, 128 m, give the normal's x and z for a y of 1. The
        // light vector is about unit length, so flat ground gets 0.55.
        double nx = (At(gx - 1, gz) - At(gx + 1, gz)) / 128.0;
        double nz = (At(gx, gz - 1) - At(gx, gz + 1)) / 128.0;
        double lambert = (nx * sx + sy + nz * sz) / std::sqrt(nx * nx + 1.0 + nz * nz);
        shade_[Index(gx, gz)] = std::clamp(lambert, 0.0, 1.0);
      }
  }
  const std::vector<float>& Heights() const { return height_; }
  // Whether a post of the square from (gx, gz) to span posts further on
  // each axis, edges included, lies above the sea: every pixel inside is
  // sea otherwise.
  bool AnyLand(int gx, int gz, int span) const {
    for (int z = gz; z <= gz + span; ++z)
      for (int x = gx; x <= gx + span; ++x)
        if (height_[Index(x, z)] > 0.0f) return true;
    return false;
  }

  // The pixel at global post coordinates (u, v).
  uint8_t Pixel(double u, double v) const {
    double h = Bilinear(height_, u, v);
    if (h <= 0.0) return kSeaIndex;
    double s = Bilinear(shade_, u, v);
    int shade = std::clamp(int(s * (kShades - 1) + 0.5), 0, kShades - 1);
    // The bands wander a little so their edges are no contour lines.
    double wobble = 14.0 * (Noise(u / 3.0, v / 3.0, 41) - 0.5);
    // The first match wins. Sea has already returned, so a road does not show across water, and
    // wobble, between -7 and 7, moves the upper limit of the grass between 113 and 127 m.
    Band band;
    if (OnPad(u, v) || OnRoad(u, v))
      band = kPad;
    else if (h < 1.5 + 0.1 * wobble)
      band = kSand;
    else if (h + wobble < 120.0)
      band = kGrass;
    else if (h + wobble < 230.0)
      band = kHighGrass;
    else if (h + wobble < 330.0)
      band = kScrub;
    else
      band = kRock;
    return uint8_t(1 + band * kShades + shade);
  }

 private:
  static size_t Index(int gx, int gz) { return size_t(kDemoGridPosts) * gz + gx; }
  double At(int gx, int gz) const {
    gx = std::clamp(gx, 0, kDemoGridPosts - 1);
    gz = std::clamp(gz, 0, kDemoGridPosts - 1);
    return height_[Index(gx, gz)];
  }
  template <typename T>
  static double Bilinear(const std::vector<T>& grid, double u, double v) {
    // Stopping at the last cell keeps ix + 1 on the grid: u = 320 gives ix 319 and fx 1, which is
    // exactly the last post.
    int ix = std::clamp(int(u), 0, kDemoGridPosts - 2);
    int iz = std::clamp(int(v), 0, kDemoGridPosts - 2);
    double fx = u - ix, fz = v - iz;
    double a = grid[Index(ix, iz)] + (grid[Index(ix + 1, iz)] - grid[Index(ix, iz)]) * fx;
    double b =
        grid[Index(ix, iz + 1)] + (grid[Index(ix + 1, iz + 1)] - grid[Index(ix, iz + 1)]) * fx;
    return a + (b - a) * fz;
  }
  // Within 5 m of a road's centre line (post units: 64 m).
  static bool OnRoad(double u, double v) {
    static const std::vector<DemoRoad> roads = DemoRoads();
    const double x = kDemoGridOrigin + 64.0 * u, z = kDemoGridOrigin + 64.0 * v;
    for (const DemoRoad& r : roads)
      if (SegmentDistance(x, z, r.x0, r.z0, r.x1, r.z1) < 5.0) return true;
    return false;
  }
  static bool OnPad(double u, double v) {
    for (const DemoPad& pad : kDemoPads)
      if (std::fabs(u - pad.gx) <= 1.0 && std::fabs(v - pad.gz) <= 1.0) return true;
    return false;
  }
  // Must stay declared before shade_, whose initialiser takes its size from height_.
  std::vector<float> height_;
  std::vector<double> shade_;
};

}  // namespace

std::vector<DemoRoad> DemoRoads() {
  const DemoPad& base = kDemoPads[0];
  const DemoPad& hospital = kDemoPads[1];
  const DemoPad& dropoff = kDemoPads[2];
  // The 64 m offsets put the road ends on the pads' edges instead of their middles. The first two
  // roads share the point (11968, 12544) at the drop-off pad.
  return {{DemoPadX(base) + 64, DemoPadZ(base), DemoPadX(dropoff) - 64, DemoPadZ(dropoff), 12},
          {DemoPadX(dropoff) - 64, DemoPadZ(dropoff), DemoPadX(dropoff) - 64,
           DemoPadZ(dropoff) + 640, 8},
          {DemoPadX(hospital) - 64, DemoPadZ(hospital), DemoPadX(dropoff) + 64,
           DemoPadZ(dropoff), 14}};
}

std::vector<float> BuildDemoHeights() {
  std::vector<float> h(size_t(kDemoGridPosts) * kDemoGridPosts);
  for (int gz = 0; gz < kDemoGridPosts; ++gz)
    for (int gx = 0; gx < kDemoGridPosts; ++gx)
      h[size_t(kDemoGridPosts) * gz + gx] = float(NaturalHeight(gx, gz));
  // Pads: 3 x 3 equal posts, blended into the ground over four more rings.
  for (const DemoPad& pad : kDemoPads) {
    float level = std::max(kPadMinimum, h[size_t(kDemoGridPosts) * pad.gz + pad.gx]);
    for (int dz = -5; dz <= 5; ++dz)
      for (int dx = -5; dx <= 5; ++dx) {
        int ring = std::max(std::abs(dx), std::abs(dz));
        // There is no bounds check, so a pad must lie at least five posts inside the grid.
        float& post = h[size_t(kDemoGridPosts) * (pad.gz + dz) + pad.gx + dx];
        // Ring 2 moves 4/5 of the way to the level and ring 5 still 1/5: with a level of 20 and a
        // post at 10, ring 3 ends at 16.
        if (ring <= 1)
          post = level;
        else
          post += (level - post) * float(6 - ring) / 5.0f;
      }
  }
  // The sea is ground at exactly 0, and so is the core's outer edge.
  for (int gz = 0; gz < kDemoGridPosts; ++gz)
    for (int gx = 0; gx < kDemoGridPosts; ++gx) {
      float& post = h[size_t(kDemoGridPosts) * gz + gx];
      bool edge = gx == 0 || gz == 0 || gx == kDemoGridPosts - 1 || gz == kDemoGridPosts - 1;
      // Runs after the pads because blending can leave posts below 0; the negated test would turn
      // a NaN into 0 as well.
      if (edge || !(post > 0.0f)) post = 0.0f;
    }
  return h;
}

TileSetFile BuildDemoTileSet() {
  Island island;
  TileSetFile file;
  const std::vector<uint8_t> palette = Palette();
  // Image 0 is open sea: the filler's image, and every all-sea part of the
  // pyramids shares it.
  file.images.push_back({std::vector<uint8_t>(16384, kSeaIndex), palette});
  for (int tx = 1; tx <= 5; ++tx)
    for (int tz = 1; tz <= 5; ++tz) {
      TileSetFileTile tile;
      char name[16];
      std::snprintf(name, sizeof name, "tile%d%d", tx, tz);
      tile.name = name;
      const int gx0 = kTileCells * (tx - 1), gz0 = kTileCells * (tz - 1);
      tile.post.resize(kTilePostCount);
      for (int z = 0; z < kTilePosts; ++z)
        for (int x = 0; x < kTilePosts; ++x)
          tile.post[size_t(kTilePosts * z + x)] =
              island.Heights()[size_t(kDemoGridPosts) * (gz0 + z) + gx0 + x];
      // The pyramid: levels of 1, 2 x 2, 4 x 4 and 8 x 8 images.
      for (int level = 0, first = 0, n = 1; level < 4; ++level, first += n * n, n *= 2)
        for (int cz = 0; cz < n; ++cz)
          for (int cx = 0; cx < n; ++cx) {
            const int span = kTileCells / n;
            if (!island.AnyLand(gx0 + span * cx, gz0 + span * cz, span)) continue;  // image 0
            TileSetFileImage image{std::vector<uint8_t>(16384), palette};
            bool sea = true;
            for (int py = 0; py < kTileImageSide; ++py)
              for (int px = 0; px < kTileImageSide; ++px) {
                double u = gx0 + span * (cx + (px + 0.5) / kTileImageSide);
                double v = gz0 + span * (cz + (py + 0.5) / kTileImageSide);
                uint8_t p = island.Pixel(u, v);
                image.pixels[size_t(py * kTileImageSide + px)] = p;
                sea = sea && p == kSeaIndex;
              }
            uint32_t number = 0;
            if (!sea) {
              number = uint32_t(file.images.size());
              file.images.push_back(std::move(image));
            }
            // The levels start at entries 0, 1, 5 and 21, with cx running fastest: level 2, cx 3,
            // cz 1 is entry 5 + 3 + 4 = 12.
            tile.image[first + cx + n * cz] = number;
          }
      file.tiles.push_back(std::move(tile));
    }
  return file;
}

bool GenerateDemoTerrain(const std::string& dir, std::string& error) {
  std::string path = kDemoTileSetPath;
  // The constant uses backslashes, which a POSIX path would take as part of a single file name.
  std::replace(path.begin(), path.end(), '\\', '/');
  return WriteDemoFile(std::filesystem::path(dir) / path, EncodeTileSet(BuildDemoTileSet()),
                       error);
}

void PlaceDemoAreaTiles() {
  char name[16];
  for (int tx = 1; tx <= 5; ++tx)
    for (int tz = 1; tz <= 5; ++tz) {
      // These names must equal the ones BuildDemoTileSet gives its records.
      std::snprintf(name, sizeof name, "tile%d%d", tx, tz);
      PlaceTile(tx, tz, name);
    }
  for (int tx = 0; tx <= 6; ++tx)
    for (int tz = 0; tz <= 6; ++tz)
      if (tx == 0 || tz == 0 || tx == 6 || tz == 6) PlaceTile(tx, tz, kFillerTileName);
}
