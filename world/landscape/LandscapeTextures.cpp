/*
 * Chooses which image of a map's pyramid each quadtree node shows and keeps the images in use in a
 * fixed set of slot textures. AssignNodeTextures writes image numbers and uv scales into the
 * nodes; the drawing passes those numbers to GetTileTexture, which returns a slot already holding
 * the image or reads it from the tile-set file over the least recently used one.
 * gTileSet.imageSlot maps image to slot and each slot records its image, and the two must change
 * together. Cell spots and the tint are stored here for the drawing to pick up.
 */
#include "world/landscape/LandscapeTextures.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/texture/Texture.h"
#include "world/landscape/LandscapeLod.h"
#include "world/landscape/LandscapeNodes.h"
#include "world/terrain/Landscape.h"

LandscapeTextureState gLandscapeTextures;

namespace {

// Pixel conversion of the slots' format.
struct ChannelTable {
  int left = 0, right = 0;
  uint32_t table[256] = {};
};
ChannelTable gRed, gGreen, gBlue;

// Builds the table that moves an 8-bit channel value into its place under the mask. For mask
// 0xF800, left = 11 and right = 8 - 5 = 3, so 255 becomes 31 << 11 = 0xF800. An empty mask gives
// right = 8 and a table of zeros; a channel wider than 8 bits makes right negative and shifts up
// instead.
void BuildChannel(uint32_t mask, ChannelTable* c) {
  c->left = mask ? std::countr_zero(mask) : 0;
  c->right = 8 - std::popcount(mask);
  for (uint32_t v = 0; v < 256; ++v)
    c->table[v] = c->right >= 0 ? (v >> c->right) << c->left : (v << -c->right) << c->left;
}

// The pyramid holds 1, 4, 16 and 64 images, and kFirst is where each level begins. For level 2 at
// (40, 16), side = 4, cx = 2 and cz = 1, so the index is 5 + 2 + 4 * 1 = 11 and the scale 4/64.
void ImageAt(LandscapeMapData* d, int level, int x0, int z0, uint32_t* image, float* scale) {
  static const int kFirst[4] = {0, 1, 5, 21};
  int side = 1 << level;
  int cx = side * x0 / kTileCells, cz = side * z0 / kTileCells;
  *image = d->map->image[kFirst[level] + cx + side * cz];
  *scale = float(side) / kTileCells;
}

}  // namespace

int InitLandscapeEngine() {
  LandscapeTextureState& t = gLandscapeTextures;
  t.detail = 8;
  SetTerrainFactor(0.5);
  // The class is requested before the textures of the same size and depth are created.
  RequestTextureClass(kTileImageSide, kTileImageSide, 8, 0, kTileTextureSlots);
  char name[32];
  for (int i = 0; i < kTileTextureSlots; ++i) {
    std::snprintf(name, sizeof name, "@@@QUADSLOT%d", i);
    t.slots[i].texture = CreateTexture(name, kTileImageSide, kTileImageSide, 8, 0);
    t.slots[i].image = -1;
    t.slots[i].stamp = 0;
  }
  TextureFormatDesc format = {};
  // Slot 0 speaks for all slots, which are created with the same arguments. Without a texture or
  // class the masks stay zero and so do the tables.
  if (t.slots[0].texture && t.slots[0].texture->cls) format = t.slots[0].texture->cls->format;
  BuildChannel(format.rMask, &gRed);
  BuildChannel(format.gMask, &gGreen);
  BuildChannel(format.bMask, &gBlue);
  return 1;
}

// Levels 0 to 4 give 0, 4, 8, 16 and 32. Nothing is reassigned here: AssignMapTextures notices the
// difference when a tile is next drawn.
void SetTerrainDetail(int32_t level) {
  level = level < 0 ? 0 : level > 4 ? 4 : level;
  gLandscapeTextures.detail = level == 0 ? 0 : 1 << (level + 1);
}

void AssignNodeTextures(LandscapeMapData* d, int n, int x0, int z0, int s) {
  const int D = gLandscapeTextures.detail;
  LandscapeNode& node = d->nodes[n];
  // With D = 8, nodes of 8 cells and more show the whole-tile image, 4 cells level 1, 2 cells
  // level 2 and single cells level 3. With D = 0 this first test holds for every size, so the
  // whole tile keeps its one image.
  if (s >= D) {
    node.image = d->map->image[0];
    node.uvScale = 1.0f / 64;
  } else if (2 * s == D) {
    ImageAt(d, 1, x0, z0, &node.image, &node.uvScale);
  } else if (4 * s == D) {
    ImageAt(d, 2, x0, z0, &node.image, &node.uvScale);
  } else {
    ImageAt(d, 3, x0, z0, &node.image, &node.uvScale);
  }
  int h = s / 2;
  if (h < 1) return;
  AssignNodeTextures(d, 4 * n + 1, x0, z0, h);
  AssignNodeTextures(d, 4 * n + 2, x0 + h, z0, h);
  AssignNodeTextures(d, 4 * n + 3, x0, z0 + h, h);
  AssignNodeTextures(d, 4 * n + 4, x0 + h, z0 + h, h);
}

void AssignMapTextures(LandscapeMapData* d) {
  if (!d || d->assignedDetail == gLandscapeTextures.detail) return;
  AssignNodeTextures(d, 0, 0, 0, kTileCells);
  d->assignedDetail = gLandscapeTextures.detail;
}

// Frees the slots but keeps their textures, which the next images reuse. The memo must go as well,
// or an equal image number from the new set would return the old texture.
void ResetTileTextureCache() {
  LandscapeTextureState& t = gLandscapeTextures;
  for (TileTextureSlot& s : t.slots) {
    s.image = -1;
    s.stamp = 0;
  }
  t.lastEvicted = 0;
  t.lastImage = -1;
  t.lastTexture = nullptr;
  t.frame = 0;
  t.badImageLogged = false;
  t.shortReadLogged = false;
  ResetLandscapeVertexStamp();
}

void BuildTextureDitherTables(TextureRecord* texture, const uint8_t rgb[768]) {
  if (texture && texture->hasPalette) TexturePaletteFromRgb(rgb, texture->palette);
}

TextureRecord* GetTileTexture(int32_t image) {
  LandscapeTextureState& t = gLandscapeTextures;
  SyncLandscapeData();
  if (!gTileSet.file || gTileSet.imageCount == 0) return nullptr;
  if (image < 0 || uint32_t(image) >= gTileSet.imageCount) {
    // No such image: the sea, so the slot table is never indexed beyond it.
    if (!t.badImageLogged) {
      char line[96];
      std::snprintf(line, sizeof line, "tile image %d not in the tile set: image 0 used", image);
      Log(line);
      t.badImageLogged = true;
    }
    image = 0;
  }
  std::vector<int32_t>& table = gTileSet.imageSlot;
  if (table.size() < gTileSet.imageCount) table.assign(gTileSet.imageCount, -1);
  int32_t slot = table[size_t(image)];
  if (slot >= 0) {
    // Refreshing the stamp on a hit is what makes the eviction below least recently used.
    t.slots[slot].stamp = t.frame;
    return t.slots[slot].texture;
  }
  slot = -1;
  for (int i = 0; i < kTileTextureSlots && slot < 0; ++i)
    if (t.slots[i].image == -1) slot = i;
  if (slot < 0) {
    // The search starts after the last evicted slot and replaces its choice only for a strictly
    // older stamp. When all 128 slots were used in the current frame, evictions therefore move on
    // through slots 1, 2, 3 and so on instead of hitting the same one.
    int start = (t.lastEvicted + 1) % kTileTextureSlots;
    slot = start;
    for (int k = 1; k < kTileTextureSlots; ++k) {
      int i = (start + k) % kTileTextureSlots;
      if (t.slots[i].stamp < t.slots[slot].stamp) slot = i;
    }
    // Without this the evicted image would still map to the slot and be drawn with another image's
    // pixels.
    table[size_t(t.slots[slot].image)] = -1;
    t.lastEvicted = slot;
  }
  TileTextureSlot& s = t.slots[slot];
  // The slot is claimed before the read, so a failed read is not tried again while the image keeps
  // its slot.
  table[size_t(image)] = slot;
  s.image = image;
  s.stamp = t.frame;
  TextureRecord* texture = s.texture;
  if (!texture || !texture->cls) return texture;
  // Polygons batched with the old image must be drawn before its pixels are overwritten.
  FlushTexture(texture);
  ++t.uploads;

  uint8_t bytes[kTileImageBytes];
  if (fseeko(gTileSet.file, off_t(gTileSet.imageOffset + kTileImageBytes * uint64_t(image)),
             SEEK_SET) != 0 ||
      std::fread(bytes, 1, sizeof bytes, gTileSet.file) != sizeof bytes) {
    // The slot keeps its previous pixels.
    if (!t.shortReadLogged) {
      Log("tile image read failed: previous pixels kept");
      t.shortReadLogged = true;
    }
    return texture;
  }
  const uint8_t* pixels = bytes;
  // An image is stored as one palette index per pixel, followed by 256 red, green, blue triples.
  const uint8_t* palette = bytes + kTileImageSide * kTileImageSide;
  TextureSurface surface = GetTextureSurface(texture);
  const int bits = int(surface.format.bitsPerPixel);
  // An 8-bit surface takes the indices as they are, row by row because its pitch may exceed the
  // image width; deeper ones get the palette converted once and then looked up per pixel.
  if (bits <= 8) {
    BuildTextureDitherTables(texture, palette);
    for (int y = 0; y < kTileImageSide; ++y)
      std::memcpy(surface.pixels + size_t(y) * surface.pitch, pixels + y * kTileImageSide,
                  kTileImageSide);
  } else {
    uint32_t colour[256];
    for (int i = 0; i < 256; ++i) {
      uint32_t r = palette[3 * i], g = palette[3 * i + 1], b = palette[3 * i + 2];
      // Adding works as a bitwise or here, as the channels occupy separate bits.
      colour[i] = bits == 16 ? gRed.table[r] + gGreen.table[g] + gBlue.table[b]
                             : PackTextureColour(surface.format, r, g, b);
    }
    const int bytesPerPixel = bits == 16 ? 2 : TextureBytesPerPixel(surface.format);
    for (int y = 0; y < kTileImageSide; ++y) {
      uint8_t* row = surface.pixels + size_t(y) * surface.pitch;
      for (int x = 0; x < kTileImageSide; ++x)
        StoreTexturePixel(row + x * bytesPerPixel, colour[pixels[y * kTileImageSide + x]],
                          bytesPerPixel);
    }
  }
  MarkTextureDirty(texture);
  MarkTexturePaletteDirty(texture);
  return texture;
}

void SetTileCellSpot(double x, double z, TextureRecord* detail, uint8_t flags) {
  // Rounds down rather than towards zero, so a position half a cell below the origin falls in cell
  // -1, not 0.
  const double px = std::floor(x / kPostSpacing), pz = std::floor(z / kPostSpacing);
  for (const LandscapeTile* tile = gLandscapeTiles; tile; tile = tile->next) {
    double a = px - tile->x, b = pz - tile->z;
    if (a < 0 || a >= kTileCells || b < 0 || b >= kTileCells) continue;
    // The record belongs to the map, not the tile, so a spot appears on every tile that places the
    // same map. A null detail removes it.
    LandscapeMapData* d = MapDataOf(tile->map);
    if (!d) return;
    int cell = kTileCells * int(b) + int(a);
    d->cellDetail[cell] = detail;
    d->cellFlags[cell] = flags;
    return;
  }
}

void SetLandscapeTint(uint32_t c) {
  uint32_t r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
  LandscapeTextureState& t = gLandscapeTextures;
  t.baseColour = c & 0xFFFFFF;
  // Halves each channel for the overlay drawn on top of the base: 255 becomes 127.
  t.overlayColour = ((r >> 1) << 16) | ((g >> 1) << 8) | (b >> 1);
  // Used where the detail is drawn without a base, hence brighter than the overlay: 255 gives 127
  // * 1.276, cut to 162. That is the largest result, so a channel cannot spill into its neighbour.
  auto only = [](uint32_t v) { return uint32_t(double(v >> 1) * 1.276); };
  t.detailOnlyColour = (only(r) << 16) | (only(g) << 8) | only(b);
}
