/*
 * Reads the tile-set file into records, turns a record into a shared height map the first time its
 * name is asked for, and answers height, normal and shadow questions from the maps placed on the
 * tile grid. OpenTileSet comes first, because it frees the placements and maps of the previous
 * set; PlaceTile then fills the list that FindTile walks for the queries. Placements only borrow
 * their map, so both lists are freed together in FreeTileLists. Queries take metres, divide by 64
 * to look up posts, and work with y pointing down.
 */
#include "world/terrain/Landscape.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/BinaryIO.h"
#include "engine/core/Log.h"
#include "engine/render/Sprites.h"
#include "platform/AsciiCase.h"
#include "platform/Paths.h"

TileSet gTileSet;
LandscapeTile* gLandscapeTiles = nullptr;
uint32_t gTileSetGeneration = 0;

namespace {

LandscapeMap* gLandscapeMaps = nullptr;

std::string_view RecordName(const TileRecord& record) {
  return std::string_view(record.name, strnlen(record.name, kTileNameBytes));
}

// Fields are read in file order and add up to kTileRecordBytes: 340 bytes of image numbers, 16 of
// name and 16900 of posts, 17256 in all. A field added here must change that constant too.
void ParseRecord(ByteReader& in, TileRecord* record) {
  for (uint32_t& image : record->image) image = in.U32();
  in.Bytes(record->name, kTileNameBytes);
  for (float& post : record->post) post = std::bit_cast<float>(in.U32());
}

// Why a record cannot be used, or null when it can.
const char* RecordFault(const TileRecord& record, uint32_t imageCount) {
  for (uint32_t image : record.image)
    if (image >= imageCount) return "image number out of range";
  for (float post : record.post)
    if (!std::isfinite(post)) return "height not finite";
  return nullptr;
}

void RefuseTileSet(const char* path, const char* reason) {
  char line[320];
  std::snprintf(line, sizeof line, "qfile %.200s refused: %.80s", path, reason);
  Log(line);
  // Also closes the file, which OpenTileSet stores in gTileSet before its checks, and drops the
  // records parsed so far.
  FreeTileLists();
}

void CopyRecord(const TileRecord& record, LandscapeMap* map) {
  std::memcpy(map->image, record.image, sizeof map->image);
  // Transposes and rescales: the post at x = 1, z = 2 moves from element 131 to element 67, and
  // 128 m becomes 2.0.
  for (int x = 0; x < kTilePosts; ++x)
    for (int z = 0; z < kTilePosts; ++z)
      map->post[kTilePosts * x + z] = record.post[kTilePosts * z + x] / 64.0f;
}

// The first placement containing the post-unit point, with the point made
// relative to its origin.
const LandscapeTile* FindTile(double u, double v, double* du, double* dv) {
  for (const LandscapeTile* tile = gLandscapeTiles; tile; tile = tile->next) {
    double a = u - tile->x;
    double b = v - tile->z;
    // Half-open on both axes, so a point on a shared edge belongs to the next tile and du, dv stay
    // below 64. Cell indices therefore reach 63 at most, and the post at index + 1 still exists.
    if (a >= 0.0 && a < kTileCells && b >= 0.0 && b < kTileCells) {
      *du = a;
      *dv = b;
      return tile;
    }
  }
  return nullptr;
}

// World y of the post at the lower corner of the cell around (x, z).
double PostHeightAt(double x, double z) {
  double du, dv;
  const LandscapeTile* tile = FindTile(x / kPostSpacing, z / kPostSpacing, &du, &dv);
  if (!tile) return 0.0;
  int ix = static_cast<int>(du);
  int iz = static_cast<int>(dv);
  return -64.0 * tile->map->post[kTilePosts * ix + iz];
}

}  // namespace

int FreeTileLists() {
  ++gTileSetGeneration;
  if (gTileSet.file) std::fclose(gTileSet.file);
  gTileSet.file = nullptr;
  gTileSet.imageCount = 0;
  gTileSet.tileCount = 0;
  gTileSet.imageOffset = 0;
  gTileSet.records.clear();
  gTileSet.records.shrink_to_fit();
  gTileSet.imageSlot.clear();
  while (gLandscapeMaps) {
    LandscapeMap* next = gLandscapeMaps->next;
    delete gLandscapeMaps;
    gLandscapeMaps = next;
  }
  while (gLandscapeTiles) {
    LandscapeTile* next = gLandscapeTiles->next;
    delete gLandscapeTiles;
    gLandscapeTiles = next;
  }
  return 1;
}

int OpenTileSet(const char* path) {
  FreeTileLists();
  FILE* file = OpenGameFile(path, "rb", PathSource::Data);
  if (!file) return 0;
  gTileSet.file = file;

  // The counts must account for the file exactly, so a damaged header or a
  // truncated file is refused before anything is allocated from it.
  if (std::fseek(file, 0, SEEK_END) != 0) return RefuseTileSet(path, "cannot seek"), 0;
  long end = std::ftell(file);
  uint8_t header[kTileSetHeaderBytes];
  if (end < 0 || std::fseek(file, 0, SEEK_SET) != 0 ||
      std::fread(header, 1, sizeof header, file) != sizeof header)
    return RefuseTileSet(path, "no header"), 0;
  ByteReader in(header, sizeof header);
  // Widened to 64 bits so the products below cannot wrap for any pair of 32-bit counts. One image
  // and one tile need 8 + 8 + 17256 + 17152 = 34424 bytes, no more and no less.
  uint64_t imageCount = in.U32();
  uint64_t tileCount = in.U32();
  uint64_t recordOffset = kTileSetHeaderBytes + kTileDirectoryEntryBytes * imageCount;
  uint64_t imageOffset = recordOffset + kTileRecordBytes * tileCount;
  if (imageOffset + kTileImageBytes * imageCount != static_cast<uint64_t>(end))
    return RefuseTileSet(path, "size does not match its counts"), 0;

  std::vector<uint8_t> bytes(kTileRecordBytes * tileCount);
  if (std::fseek(file, static_cast<long>(recordOffset), SEEK_SET) != 0 ||
      std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
    return RefuseTileSet(path, "short read of the tile records"), 0;

  gTileSet.records.resize(tileCount + 1);
  ByteReader records(bytes.data(), bytes.size());
  for (uint64_t i = 0; i < tileCount; ++i) {
    ParseRecord(records, &gTileSet.records[i]);
    if (const char* fault = RecordFault(gTileSet.records[i], static_cast<uint32_t>(imageCount)))
      return RefuseTileSet(path, fault), 0;
  }
  TileRecord& filler = gTileSet.records[tileCount];
  std::memset(&filler, 0, sizeof filler);
  std::memcpy(filler.name, kFillerTileName, sizeof kFillerTileName);

  gTileSet.imageCount = static_cast<uint32_t>(imageCount);
  gTileSet.tileCount = static_cast<uint32_t>(tileCount);
  gTileSet.imageOffset = imageOffset;
  gTileSet.imageSlot.assign(imageCount, -1);
  return 1;
}

LandscapeMap* LoadLandscapeMap(const char* name) {
  size_t length = std::strlen(name);
  if (length >= kMapNameBytes) return nullptr;
  // Names with no record are cached as well, so each is logged once per tile set.
  for (LandscapeMap* map = gLandscapeMaps; map; map = map->next)
    if (EqualNoCase(map->name, name)) return map;

  LandscapeMap* map = new LandscapeMap{};
  std::memcpy(map->name, name, length + 1);
  // The last record of a name wins; the filler only when the file has none.
  const TileRecord* found = nullptr;
  for (uint32_t i = 0; i < gTileSet.tileCount; ++i)
    if (EqualNoCase(RecordName(gTileSet.records[i]), name)) found = &gTileSet.records[i];
  if (!found && !gTileSet.records.empty() && EqualNoCase(kFillerTileName, name))
    found = &gTileSet.records.back();
  if (found) {
    CopyRecord(*found, map);
  } else {
    // Flat at sea level with image 0, as the filler.
    char line[96];
    std::snprintf(line, sizeof line, "no tile record for %.31s: flat at sea level", name);
    Log(line);
  }
  map->next = gLandscapeMaps;
  gLandscapeMaps = map;
  return map;
}

void PlaceTile(int32_t tx, int32_t tz, const char* name) {
  LandscapeMap* map = LoadLandscapeMap(name);
  if (!map) return;
  // A placement already at this origin keeps its node and its position in the list; only its map
  // changes.
  LandscapeTile* tile = gLandscapeTiles;
  while (tile && (tile->x != kTileCells * tx || tile->z != kTileCells * tz)) tile = tile->next;
  if (!tile) {
    tile = new LandscapeTile{};
    tile->next = gLandscapeTiles;
    gLandscapeTiles = tile;
  }
  tile->x = kTileCells * tx;
  tile->z = kTileCells * tz;
  tile->map = map;
}

double TerrainHeight(double x, double z) {
  double du, dv;
  const LandscapeTile* tile = FindTile(x / kPostSpacing, z / kPostSpacing, &du, &dv);
  if (!tile) return 0.0;
  int ix = static_cast<int>(du);
  int iz = static_cast<int>(dv);
  double fx = du - ix;
  double fz = dv - iz;
  const float* column = tile->map->post + kTilePosts * ix;
  double h00 = column[iz];
  double h01 = column[iz + 1];
  double h10 = column[kTilePosts + iz];
  double h11 = column[kTilePosts + iz + 1];
  // The diagonal from (ix, iz) to (ix + 1, iz + 1) splits the cell, as the
  // landscape renderer draws it, so placed objects sit on the drawn surface.
  if (fz <= fx)
    h01 = h00 + h11 - h10;
  else
    h10 = h00 + h11 - h01;
  // Replacing the corner outside the triangle makes the bilinear formula exact for the plane
  // through the other three. With h00 = 0, h10 = 1, h11 = 3, fx = 0.5 and fz = 0.25, h01 becomes 2
  // and h is 0.75 * 0.5 + 0.25 * 2.5 = 1.0, so the result is -64.
  double h = (1.0 - fz) * (h00 * (1.0 - fx) + h10 * fx) + fz * (h01 * (1.0 - fx) + h11 * fx);
  return -64.0 * h;
}

// With y down, the upward normal of a surface y(x, z) is (dy/dx, -1, dy/dz). Ground that climbs
// half a metre per metre of x gives x = -0.5, leaning downhill.
void TerrainNormal(double x, double z, Vec3* out) {
  out->x = TerrainHeight(x + 0.5, z) - TerrainHeight(x - 0.5, z);
  out->y = -1.0;
  out->z = TerrainHeight(x, z + 0.5) - TerrainHeight(x, z - 0.5);
}

// Compares the lower-corner posts of the cells one metre to each side, without interpolation. A
// component is 0.0 when both sides fall in one cell, as x = 10 does with 9 and 11.
void TerrainPostNormal(int32_t x, int32_t z, Vec3* out) {
  out->x = PostHeightAt(x + 1.0, z) - PostHeightAt(x - 1.0, z);
  out->y = -1.0;
  out->z = PostHeightAt(x, z + 1.0) - PostHeightAt(x, z - 1.0);
}

double TerrainHighestAround(double x, double z, double radius, int32_t rays, int32_t steps) {
  // Starts at sea level, which is also the answer when rays or steps is zero or less.
  double best = 0.0;
  for (int32_t i = 0; i < rays; ++i) {
    double a = 2.0 * M_PI * i / rays;
    double c = std::cos(a);
    double s = std::sin(a);
    for (int32_t j = 1; j <= steps; ++j) {
      double r = static_cast<double>(j) / steps * radius;
      best = std::min(best, TerrainHeight(x + r * c, z + r * s));
    }
  }
  return best;
}

void DrawGroundShadow(TextureRecord* texture, double x, double y, double z, double rotation,
                      double maxHeight, double width, double length, double brightness) {
  brightness = std::min(brightness, 1.0);
  double ground = TerrainHeight(x, z);
  // Height above the ground, since y points down: ground at -100 and an object at -130 give d =
  // 30.
  double d = ground - y;
  // Negating the whole condition makes a NaN height return too, along with objects below the
  // ground. It also keeps the divisions by maxHeight away from zero.
  if (!(maxHeight > 0.0 && d >= 0.0 && d <= maxHeight)) return;
  // 1 on the ground, 3 at the top of its range, fading as it grows.
  double s = 2.0 * d / maxHeight + 1.0;
  Vec3 centre = {x, ground - 0.4, z};
  Vec3 normal;
  TerrainNormal(x, z, &normal);
  Vec3 up = kUnitZ;
  DrawOrientedQuad(texture, &centre, &normal, &up, s * width, s * length, rotation, 0,
                   (1.0 - d / maxHeight) * brightness);
}
