/*
 * Builds one area of the game world from its text description and makes it the current one.
 * ParseAreaFile fills the paths, texture placements and object records; LoadContents then reads
 * the forests, poles, roads and sites. CreateObjects and SpawnTraffic fill the area's own grid
 * from that data, so they come after both. Activate points shared globals at this area's members
 * and lays its tiles, so an area must outlive its time as the current one.
 */
#include "world/areas/Area.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "engine/files/VFile.h"
#include "engine/frame/FrameMailbox.h"
#include "world/areas/SiteLists.h"
#include "world/collision/CollisionSystem.h"
#include "world/objects/ObjectGrid.h"
#include "world/objects/WorldObject.h"
#include "world/scenery/ObjectLists.h"
#include "world/scenery/Primitives.h"
#include "world/terrain/Landscape.h"

int32_t gCurrentAreaNumber = -1;
double gObjectDensity = 1.0;
WorldObject* (*gMakeCar)() = nullptr;
void (*gSetTileCellSpot)(double, double, TextureRecord*, uint8_t) = [](double, double,
                                                                      TextureRecord*, uint8_t) {};

namespace {

constexpr int kWordBytes = 256;
constexpr int kQuotedBytes = 256;

// The value between the next two double quotes; false at the end of the file
// before the closing one, or when the value does not fit out.
bool ReadQuoted(VFILE* file, char* out, int capacity) {
  int c;
  do {
    c = vgetc(file);
    if (veof(file)) return false;
  } while (c != '"');
  int n = 0;
  bool fits = true;
  for (;;) {
    c = vgetc(file);
    if (veof(file)) return false;
    if (c == '"') break;
    // An overlong value is still read up to its closing quote, so parsing resumes after it.
    if (n < capacity - 1)
      out[n++] = char(c);
    else
      fits = false;
  }
  out[n] = 0;
  return fits;
}

// Checks the length here because later copies of the name are unchecked. On false, out is left
// unset and must not be used.
bool CopyName(char* out, const char* name, const char* what) {
  if (std::strlen(name) >= size_t(kAreaNameBytes)) {
    std::string line = std::string(what) + " name too long in areafile: " + name;
    Log(line.c_str());
    return false;
  }
  std::strcpy(out, name);
  return true;
}

int32_t ReadInt(VFILE* file) {
  char word[kWordBytes];
  vgetword(word, sizeof word, file);
  return int32_t(std::strtol(word, nullptr, 10));
}

// Words such as "nan", "inf" or a number too large for float become 0, so the parser stores no
// non-finite position or angle.
float ReadFloat(VFILE* file) {
  char word[kWordBytes];
  vgetword(word, sizeof word, file);
  float v = std::strtof(word, nullptr);
  return std::isfinite(v) ? v : 0.0f;
}

// Keeps one entry per 64-unit cell: x 70 and x 100 share key 64, so with equal z keys the later
// call replaces name, texture and flags while the first x and z stay. The search precedes the
// limit check, so a full table still accepts changes to its cells.
void SetPlacement(DetailTexturePlacement* table, int32_t* count, double x, double z,
                  const char* name, uint8_t flags) {
  int32_t kx = DetailCellKey(x), kz = DetailCellKey(z);
  for (int32_t i = 0; i < *count; ++i)
    if (table[i].kx == kx && table[i].kz == kz) {
      std::strcpy(table[i].name, name);
      table[i].texture = FindDetailTexture(name);
      table[i].flags = flags;
      return;
    }
  if (*count >= kMaxDetailPlacements) {
    Log("No more detailtextures is allowed... contact your programmer");
    return;
  }
  DetailTexturePlacement& p = table[(*count)++];
  std::strcpy(p.name, name);
  p.texture = FindDetailTexture(name);
  p.x = x;
  p.z = z;
  p.kx = kx;
  p.kz = kz;
  p.flags = flags;
}

}  // namespace

// Rounds down to the cell's lower edge, also below zero: 130 gives 128, -10 gives -64. NaN fails
// the range test too and lands in cell 0.
int32_t DetailCellKey(double v) {
  double cell = std::floor(v / 64.0);
  if (!(cell > -33554432.0 && cell < 33554432.0)) cell = 0.0;  // keeps 64 * cell in range
  return int32_t(cell) * 64;
}

Area::Area(const char* dir) : grid(new ObjectGrid()) {
  std::snprintf(directory, sizeof directory, "%s", dir);
}

Area::~Area() = default;

// Adds no separator, so directory has to end in its own. On overflow out becomes empty, which
// ParseAreaFile later reports as an unassigned path.
bool Area::JoinPath(char* out, const char* value, const char* what) {
  size_t d = std::strlen(directory), v = std::strlen(value);
  if (d + v >= size_t(kAreaPathBytes)) {
    std::string line = std::string(what) + " path too long: " + directory + value;
    Log(line.c_str());
    out[0] = 0;
    return false;
  }
  std::memcpy(out, directory, d);
  std::memcpy(out + d, value, v + 1);
  return true;
}

void Area::SetDetailTexture(double x, double z, const char* name, uint8_t flags) {
  SetPlacement(detail, &detailCount, x, z, name, flags);
}

void Area::SetBlendDetailTexture(double x, double z, const char* name, uint8_t flags) {
  SetPlacement(blendDetail, &blendDetailCount, x, z, name, flags);
}

int Area::ParseAreaFile(const char* fileName) {
  if (!JoinPath(areaFile, fileName, "areafile")) return 0;
  VFILE* file = vopen(areaFile, "r");
  if (!file) {
    Log("Areafile not found");
    Log(areaFile);
    return 0;
  }
  char word[kWordBytes];
  vgetword(word, sizeof word, file);
  if (std::strcmp(word, "KVL2AreaFormatVersion") != 0) {
    Log("Couldn\xB4t find versionnumber in areafile");
    vclose(file);
    return 0;
  }
  // The version value is read past, not compared.
  vgetword(word, sizeof word, file);
  char value[kQuotedBytes];
  for (;;) {
    vgetword(word, sizeof word, file);
    // An empty word ends the loop only at the end of the file, so a last word that touches the end
    // is still handled.
    if (!word[0] && veof(file)) break;
    char* path = nullptr;
    if (!std::strcmp(word, "qfile"))
      path = qfile;
    else if (!std::strcmp(word, "treefile"))
      path = treefile;
    else if (!std::strcmp(word, "roadfile"))
      path = roadfile;
    else if (!std::strcmp(word, "polefile"))
      path = polefile;
    if (path) {
      if (ReadQuoted(file, value, sizeof value))
        JoinPath(path, value, word);
      else
        Log(veof(file) ? "areafile ends inside a quoted path" : "areafile path too long");
      continue;
    }
    bool blend = !std::strcmp(word, "detailtexture_onlyblend");
    if (blend || !std::strcmp(word, "detailtexture")) {
      char name[kAreaNameBytes];
      vgetword(word, sizeof word, file);
      bool named = CopyName(name, word, "detailtexture");
      // Separate declarators run left to right, which keeps the file's order x, z, flags. The
      // numbers are read even for a rejected name, or they would be taken for keywords.
      int32_t x = ReadInt(file), z = ReadInt(file), flags = ReadInt(file);
      if (!named) continue;
      if (blend)
        SetBlendDetailTexture(x, z, name, uint8_t(flags));
      else
        SetDetailTexture(x, z, name, uint8_t(flags));
      continue;
    }
    if (!std::strcmp(word, "object")) {
      char name[kAreaNameBytes];
      vgetword(word, sizeof word, file);
      bool named = CopyName(name, word, "object");
      float v[6];
      for (float& f : v) f = ReadFloat(file);
      if (!named) continue;
      if (objectCount + 1 < kMaxAreaObjects) {
        AreaObject& o = objects[objectCount++];
        std::strcpy(o.name, name);
        o.created = nullptr;
        o.position = Vec3{v[0], v[1], v[2]};
        o.angles = Angles{v[3], v[4], v[5]};
      } else {
        Log("can\xB4t room more objects.. contact Coder");
        AddMessage("can\xB4t room more objects.. contact Coder");
      }
    }
  }
  vclose(file);
  const char* missing = !qfile[0]      ? "No qfile assigned"
                        : !treefile[0] ? "No treefile assigned"
                        : !roadfile[0] ? "No roadfile assigned"
                        : !polefile[0] ? "No polefile assigned"
                                       : nullptr;
  if (missing) {
    Log(missing);
    return 0;
  }
  return 1;
}

// Stops at the first failure and undoes none of the earlier loads. number must be set beforehand,
// as the site lists are loaded under it.
int Area::LoadContents() {
  // The tile set is read now, so a missing or damaged one fails the start
  // rather than an area switch in flight.
  if (!OpenTileSet(qfile)) {
    char line[128];
    std::snprintf(line, sizeof line, "unable to open qfile: %s", qfile);
    Log(line);
    FreeTileLists();
    return 0;
  }
  // The lists are not kept for later: Activate opens the tile set again.
  FreeTileLists();
  if (!gTreeManager.LoadForests(treefile, &forests)) {
    Log("couldn\xB4t load trees");
    return 0;
  }
  if (!LoadAreaPoles(polefile, &poles)) {
    Log("couldn\xB4t load poles");
    Log(polefile);
    return 0;
  }
  if (!roads.Load(roadfile)) {
    Log("couldn\xB4t load roads");
    return 0;
  }
  char sites[kAreaPathBytes + 16];
  std::snprintf(sites, sizeof sites, "%sSites.txt", directory);
  if (!gSiteLists.LoadArea(number, sites)) {
    Log("error loading sites");
    return 0;
  }
  return 1;
}

// Thins unimportant objects evenly: at density 0.5 the sum reaches 1.0 on every second one, which
// is placed; at 1.0 or more all are. Important objects skip the sum entirely, and a name without a
// primitive leaves created null.
int Area::CreateObjects() {
  double acc = 0.0;
  for (int32_t i = 0; i < objectCount; ++i) {
    AreaObject& o = objects[i];
    o.created = nullptr;
    WorldObject* primitive = gPrimitives.Find(o.name);
    if (!primitive) continue;
    if (!primitive->important) {
      acc += gObjectDensity;
      if (acc < 1.0) continue;
      acc -= 1.0;
    }
    o.created = gPrimitives.Place(grid.get(), o.name, o.position, o.angles);
  }
  if (gPolesEnabled) BuildPoleLines(&poles, grid.get());
  return 1;
}

// Density applies after the cap, so a value above 1 can exceed it. With 700 nodes at noon, 700 / 7
// = 100 is cut to 75, and density 0.5 leaves 37 cars; at night the cap of 20 leaves 10.
void Area::SpawnTraffic(double hour) {
  if (!gMakeCar) return;
  int32_t nodes = roads.NodeCount();
  bool day = hour >= 7.0 && hour <= 22.0;
  int32_t cars = day ? nodes / 7 : int32_t(nodes * 0.04);
  if (cars > (day ? 75 : 20)) cars = day ? 75 : 20;
  int32_t count = int32_t(cars * gObjectDensity);
  for (int32_t i = 0; i < count; ++i) {
    WorldObject* car = gMakeCar();
    if (!car) return;
    ObjectListEntry* entry = gObjectLists.RandomEntry("allcars");
    if (!entry) {
      // The grid has not been given this car yet, so it is deleted here.
      delete car;
      continue;
    }
    car->mesh = entry->mesh;
    car->body = new CollisionBody(car, entry->model);
    grid->Add(car, 1);
  }
}

// Returns 0 when the tile set does not open, but this area is current by then; 0 does not mean the
// previous one is still active.
int Area::Activate() {
  DrainFrameSlots();
  // Whatever happens to the tiles, the grid, roads and number follow the
  // area together, so the state never mixes two areas.
  gCurrentRoadNet = &roads;
  gTreeManager.SetCurrentForests(&forests);
  gObjectGrid = grid.get();
  gCurrentAreaNumber = number;
  if (!OpenTileSet(qfile)) {
    char line[128];
    std::snprintf(line, sizeof line, "unable to open qfile: %s", qfile);
    Log(line);
    return 0;
  }
  for (int32_t i = 0; i < detailCount; ++i)
    gSetTileCellSpot(detail[i].x, detail[i].z, detail[i].texture, detail[i].flags);
  char name[16];
  // In the name i comes before j: i = 2, j = 3 asks for "tile23".
  for (int j = 1; j <= 5; ++j)
    for (int i = 1; i <= 5; ++i) {
      std::snprintf(name, sizeof name, "tile%d%d", i, j);
      PlaceTile(i, j, name);
    }
  // Surrounds the 5 by 5 block with 24 filler tiles, the border of a 7 by 7 square.
  for (int j = 0; j <= 6; ++j)
    for (int i = 0; i <= 6; ++i)
      if (i == 0 || j == 0 || i == 6 || j == 6) PlaceTile(i, j, kFillerTileName);
  for (int32_t i = 0; i < detailCount; ++i)
    gSetTileCellSpot(detail[i].x, detail[i].z, detail[i].texture, detail[i].flags);
  return 1;
}
