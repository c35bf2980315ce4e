#include "tools/DemoAreas.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "tools/DemoFiles.h"
#include "tools/DemoHelicopter.h"
#include "tools/DemoScenery.h"
#include "tools/DemoTerrain.h"
#include "world/terrain/Landscape.h"

namespace fs = std::filesystem;

namespace {

// The island mirrored on its diagonal: tile (i, j) takes tile (j, i) with its
// posts, pyramid and pixels transposed, so the pads stay flat.
TileSetFile Transposed(TileSetFile file) {
  for (TileSetFileImage& image : file.images) {
    std::vector<uint8_t> p = image.pixels;
    for (int y = 0; y < kTileImageSide; ++y)
      for (int x = 0; x < kTileImageSide; ++x)
        image.pixels[size_t(y * kTileImageSide + x)] = p[size_t(x * kTileImageSide + y)];
  }
  for (TileSetFileTile& tile : file.tiles) {
    int i = tile.name[4] - '0', j = tile.name[5] - '0';
    char name[16];
    std::snprintf(name, sizeof name, "tile%d%d", j, i);
    tile.name = name;
    std::vector<float> post = tile.post;
    for (int z = 0; z < kTilePosts; ++z)
      for (int x = 0; x < kTilePosts; ++x)
        tile.post[size_t(kTilePosts * z + x)] = post[size_t(kTilePosts * x + z)];
    uint32_t image[kTileImageCount];
    std::copy(std::begin(tile.image), std::end(tile.image), image);
    for (int level = 0, first = 0, n = 1; level < 4; ++level, first += n * n, n *= 2)
      for (int cz = 0; cz < n; ++cz)
        for (int cx = 0; cx < n; ++cx) tile.image[first + cx + n * cz] = image[first + cz + n * cx];
  }
  return file;
}

struct Point {
  double x, z;
};

// Places in the island's frame; the coast takes them transposed.
Point Place(const DemoAreaDesc& area, double x, double z) {
  return area.transposed ? Point{z, x} : Point{x, z};
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// "name x y z" at a point with the game's own ground height.
std::string At(const char* name, Point p) {
  return std::string(name) + " " + Number(p.x) + " " + Number(TerrainHeight(p.x, p.z)) + " " +
         Number(p.z) + "\r\n";
}

const char* const kSiteLists[][2] = {
    {"base", "base"}, {"hospital", "hospital"}, {"dropoffsite", "dropoff"}};

// Extra mission sites: a few posts away from each pad, still on it.
std::string BuildSites(const DemoAreaDesc& area) {
  std::string text = "; list x y z\r\n";
  for (const auto& entry : kSiteLists)
    for (const DemoPad& pad : kDemoPads)
      if (std::string(pad.name) == entry[1])
        text += At(entry[0], Place(area, DemoPadX(pad), DemoPadZ(pad)));
  const DemoPad& dropoff = kDemoPads[2];
  text += At("accident", Place(area, DemoPadX(dropoff) + 32.0, DemoPadZ(dropoff)));
  text += At("accident", Place(area, DemoPadX(kDemoPads[0]) + 32.0, DemoPadZ(kDemoPads[0])));
  // The missions' sites: on land beside the pads, and on open sea five posts
  // beyond the coast west of the drop-off pad; the free flight starts over
  // the free-flight area (0).
  text += At("landsite", Place(area, DemoPadX(dropoff) + 32.0, DemoPadZ(dropoff)));
  text += At("landsite", Place(area, DemoPadX(kDemoPads[0]) + 32.0, DemoPadZ(kDemoPads[0])));
  static const std::vector<float> heights = BuildDemoHeights();
  for (int gx = dropoff.gx, run = 0; gx > 0; --gx) {
    run = heights[size_t(321 * dropoff.gz + gx)] <= 0.0f ? run + 1 : 0;
    if (run < 5) continue;
    double x = kDemoGridOrigin + 64.0 * gx, z = DemoPadZ(dropoff);
    text += At("seasite", Place(area, x, z));
    text += At("seasite", Place(area, x, z + 128.0));
    text += At("platformsite", Place(area, x - 64.0, z + 64.0));
    break;
  }
  if (&area == &kDemoAreas[0]) text += At("freeflight", Place(area, DemoPadX(dropoff), DemoPadZ(dropoff)));
  return text;
}

// The island's roads, each as its road points.
std::string BuildRoads(const DemoAreaDesc& area) {
  std::string text;
  for (const DemoRoad& r : DemoRoads()) {
    text += "road\r\n";
    for (int i = 0; i < r.points; ++i) {
      double t = double(i) / (r.points - 1);
      Point p = Place(area, r.x0 + (r.x1 - r.x0) * t, r.z0 + (r.z1 - r.z0) * t);
      text += Number(p.x) + " " + Number(TerrainHeight(p.x, p.z)) + " " + Number(p.z) + "\r\n";
    }
    text += "roadend\r\n";
  }
  return text;
}

std::string BuildAreaFile(const DemoAreaDesc& area) {
  std::string text =
      "KVL2AreaFormatVersion 1\r\n"
      "qfile \"landscape.dat\"\r\n"
      "treefile \"trees.txt\"\r\n"
      "roadfile \"roads.txt\"\r\n"
      "polefile \"poles.dat\"\r\n";
  const DemoPad& hospital = kDemoPads[1];
  const DemoPad& dropoff = kDemoPads[2];
  for (int i = 0; i < 20; ++i) {
    // A village beside the drop-off pad and a row of buildings by the hospital.
    const DemoPad& pad = i < 12 ? dropoff : hospital;
    double x = DemoPadX(pad) + 90.0 + 40.0 * (i % 4), z = DemoPadZ(pad) - 60.0 + 40.0 * (i / 4 % 3);
    Point p = Place(area, x, z);
    text += "object house " + Number(p.x) + " " + Number(TerrainHeight(p.x, p.z)) + " " +
            Number(p.z) + " " + Number(0.3 * i) + " 0 0\r\n";
  }
  // The base's wind sock, windmill, lit mast, hangar, harbour and lighthouse.
  const DemoPad& base = kDemoPads[0];
  Point b = Place(area, DemoPadX(base), DemoPadZ(base));
  return text + BuildDemoSceneObjects(b.x, b.z) + BuildDemoHelideckShip(b.x, b.z);
}

// A power line beside the road from the hospital to the drop-off pad.
std::string BuildPoles(const DemoAreaDesc& area) {
  const DemoPad& hospital = kDemoPads[1];
  const DemoPad& dropoff = kDemoPads[2];
  Point a = Place(area, DemoPadX(hospital) - 64, DemoPadZ(hospital) + 150);
  Point b = Place(area, DemoPadX(dropoff) + 64, DemoPadZ(dropoff) + 150);
  return BuildDemoPoleLine(a.x, a.z, b.x, b.z);
}

}  // namespace

bool GenerateDemoAreas(const std::string& dirName, std::string& error) {
  fs::path dir(dirName);
  std::string list = "; directory areafile gx gz\r\n";
  const TileSetFile island = BuildDemoTileSet();
  const fs::path old = fs::current_path();
  for (const DemoAreaDesc& area : kDemoAreas) {
    fs::path folder = dir / "map" / area.folder;
    list += std::string("map\\") + area.folder + "\\ area.txt " + std::to_string(area.gx) + " " +
            std::to_string(area.gz) + "\r\n";
    if (!WriteDemoFile(folder / "landscape.dat",
                       EncodeTileSet(area.transposed ? Transposed(island) : island), error))
      return false;
    // Heights come from the game's reader over the area's layout.
    std::error_code ec;
    fs::current_path(folder, ec);
    if (ec || !OpenTileSet("landscape.dat")) {
      fs::current_path(old, ec);
      error = "cannot read back " + (folder / "landscape.dat").string();
      return false;
    }
    PlaceDemoAreaTiles();
    std::string sites = BuildSites(area), roads = BuildRoads(area), areaFile = BuildAreaFile(area),
                poles = BuildPoles(area);
    FreeTileLists();
    fs::current_path(old, ec);
    if (!WriteDemoFile(folder / "Sites.txt", sites, error) ||
        !WriteDemoFile(folder / "roads.txt", roads, error) ||
        !WriteDemoFile(folder / "area.txt", areaFile, error) ||
        !WriteDemoFile(folder / "poles.dat", poles, error))
      return false;
    // The forests come from the scenery writer; an area without them has none.
    if (!fs::exists(folder / "trees.txt") && !WriteDemoFile(folder / "trees.txt", "", error))
      return false;
  }
  return WriteDemoFile(dir / "map" / "areas.txt", list, error);
}
