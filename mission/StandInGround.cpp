/*
 * Turns the landscape's heights and tile images into one textured mesh. Posts become vertices row
 * by row, then each cell looks up its tile and image and adds two triangles. A map from image
 * number to material index lets cells with the same image share one texture. The finished
 * triangles are unpacked into corners, polygons and links, and a tree of bounding boxes is built
 * over them last, because its nodes refer to links by triangle number.
 */
#include "mission/StandInGround.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "engine/mesh/Mesh.h"
#include "engine/texture/Texture.h"
#include "world/terrain/Landscape.h"

namespace {

// The pyramid level whose images cover 16 x 16 cells: 4 x 4 per tile.
constexpr int kLevelFirst = 5;
constexpr int kLevelSide = 4;
constexpr int kImageCells = kTileCells / kLevelSide;

// Walks the tile list from its head. The bounds are half open, so a cell on the line between two
// neighbouring tiles belongs to just one of them.
const LandscapeTile* TileAt(int px, int pz) {
  for (const LandscapeTile* t = gLandscapeTiles; t; t = t->next)
    if (px >= t->x && px < t->x + kTileCells && pz >= t->z && pz < t->z + kTileCells) return t;
  return nullptr;
}

// The tile set's image as a texture; null when it cannot be read.
TextureRecord* ImageTexture(uint32_t image) {
  if (!gTileSet.file || image >= gTileSet.imageCount) return nullptr;
  std::vector<uint8_t> bytes(kTileImageBytes);
  // A failed seek and a short read both count as unreadable, so a half-filled image never reaches
  // a texture.
  if (fseeko(gTileSet.file, off_t(gTileSet.imageOffset + kTileImageBytes * image), SEEK_SET) != 0 ||
      std::fread(bytes.data(), 1, bytes.size(), gTileSet.file) != bytes.size())
    return nullptr;
  char name[32];
  std::snprintf(name, sizeof name, "@@GROUND%u", image);
  // The keyed class: the images leave index 0 unused.
  TextureRecord* t = CreateTexture(name, kTileImageSide, kTileImageSide, 8, 1);
  if (!t || !t->cls) return nullptr;
  const uint8_t* pixels = bytes.data();
  // An image is one index byte per pixel, followed by its palette of three bytes per entry.
  const uint8_t* palette = pixels + kTileImageSide * kTileImageSide;
  if (t->hasPalette) {
    TexturePaletteFromRgb(palette, t->palette);
    // Rows are copied one at a time because the texture's pitch may be larger than its width.
    for (int y = 0; y < kTileImageSide; ++y)
      std::memcpy(&t->pixels[size_t(y) * t->pitch], pixels + y * kTileImageSide, kTileImageSide);
  } else {
    const TextureFormatDesc& format = t->cls->format;
    // Without a palette the 256 colours are packed once into a table, and each pixel is then just
    // a lookup.
    uint32_t table[256];
    for (int i = 0; i < 256; ++i)
      table[i] = PackTextureColour(format, palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
    int bytesPerPixel = TextureBytesPerPixel(format);
    for (int y = 0; y < kTileImageSide; ++y)
      for (int x = 0; x < kTileImageSide; ++x)
        StoreTexturePixel(&t->pixels[size_t(y) * t->pitch + size_t(x) * bytesPerPixel],
                          table[pixels[y * kTileImageSide + x]], bytesPerPixel);
  }
  MarkTextureDirty(t);
  return t;
}

// Half of a terrain cell, with its corners in winding order. The material number indexes both
// materials and materialTextures of the mesh.
struct Triangle {
  int corner[3];  // vertex indices
  float u[3], v[3];
  int material;
};

// A balanced tree over triangles [lo, hi): each node holds one triangle,
// its box encloses its whole subtree (the drawer stops at a hidden box).
int BuildNodes(Mesh* m, const std::vector<Triangle>& tris, int lo, int hi) {
  // An empty range gives -1, which the parent stores as "no child".
  if (lo >= hi) return -1;
  // The middle triangle stays in this node: for [0, 5) it is 2, and the children take [0, 2) and
  // [3, 5).
  int mid = (lo + hi) / 2;
  // The slot is claimed before the recursion, so the outermost call owns node 0.
  int index = int(m->nodes.size());
  m->nodes.push_back({});
  int a = BuildNodes(m, tris, lo, mid);
  int b = BuildNodes(m, tris, mid + 1, hi);
  // Taken only after both recursive calls: their push_back can move the vector and would leave an
  // earlier reference dangling.
  BspNode& n = m->nodes[size_t(index)];
  // The box starts inside out, so the first point grown into it sets both limits.
  for (int k = 0; k < 3; ++k) n.boxMin[k] = 1e300, n.boxMax[k] = -1e300;
  auto grow = [&](const double* lo3, const double* hi3) {
    for (int k = 0; k < 3; ++k) {
      n.boxMin[k] = std::min(n.boxMin[k], lo3[k]);
      n.boxMax[k] = std::max(n.boxMax[k], hi3[k]);
    }
  };
  const Triangle& t = tris[size_t(mid)];
  const ClipVertex* p[3];
  for (int k = 0; k < 3; ++k) {
    p[k] = &m->vertices[size_t(t.corner[k])];
    double xyz[3] = {p[k]->x, p[k]->y, p[k]->z};
    grow(xyz, xyz);
  }
  if (a >= 0) grow(m->nodes[size_t(a)].boxMin, m->nodes[size_t(a)].boxMax);
  if (b >= 0) grow(m->nodes[size_t(b)].boxMin, m->nodes[size_t(b)].boxMax);
  // Front normal (p1 - p0) x (p2 - p0); points up for the corner order used.
  Vec3 e1{p[1]->x - p[0]->x, p[1]->y - p[0]->y, p[1]->z - p[0]->z};
  Vec3 e2{p[2]->x - p[0]->x, p[2]->y - p[0]->y, p[2]->z - p[0]->z};
  Vec3 normal;
  CrossProduct(&e1, &e2, &normal);
  NormalizeInPlace(&normal);
  n.plane[0] = normal.x, n.plane[1] = normal.y, n.plane[2] = normal.z;
  // Chosen so that normal · p + planeD is zero for points on the triangle.
  n.planeD = -(normal.x * p[0]->x + normal.y * p[0]->y + normal.z * p[0]->z);
  n.listA = mid;  // link index equals triangle index
  n.listB = -1;
  n.childA = a;
  n.childB = b;
  return index;
}

}  // namespace

Mesh* BuildStandInGround(double x, double z, int cells) {
  if (!gLandscapeTiles || !gTileSet.file || cells <= 0) return nullptr;
  // floor, not a cast, keeps negative coordinates right: half a cell below zero is cell -1, not 0.
  const int px0 = int(std::floor(x / kPostSpacing)) - cells / 2;
  const int pz0 = int(std::floor(z / kPostSpacing)) - cells / 2;
  // A row of cells has one more post than cells: 4 cells need 5 posts, 25 vertices in all.
  const int side = cells + 1;

  auto* m = new Mesh();
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) {
      ClipVertex v{};
      v.x = kPostSpacing * (px0 + i);
      v.z = kPostSpacing * (pz0 + j);
      v.y = TerrainHeight(v.x, v.z);
      m->vertices.push_back(v);
    }

  std::map<uint32_t, int> materials;
  std::vector<Triangle> tris;
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      const int px = px0 + i, pz = pz0 + j;
      const LandscapeTile* tile = TileAt(px, pz);
      // Cells outside every tile are left out; their vertices stay, so the index arithmetic below
      // holds.
      if (!tile) continue;
      const int lx = px - tile->x, lz = pz - tile->z;
      const int cx = lx / kImageCells, cz = lz / kImageCells;
      // With 16 cells per image, lx 35 and lz 5 give cx 2 and cz 0, so the entry read is 5 + 2 =
      // 7.
      uint32_t image = tile->map->image[kLevelFirst + cx + kLevelSide * cz];
      auto found = materials.find(image);
      if (found == materials.end()) {
        TextureRecord* texture = ImageTexture(image);
        // An unreadable image leaves a hole and no map entry, so the next cell using it tries
        // again.
        if (!texture) continue;
        // The size before the push is the new index; both material arrays must grow together.
        found = materials.emplace(image, int(m->materialTextures.size())).first;
        m->materialTextures.push_back(texture);
        MeshMaterial material{};
        std::snprintf(material.textureName, sizeof material.textureName, "%s", texture->name);
        m->materials.push_back(material);
      }
      // The cell's place within its image: lx 35 starts at (35 - 32) / 16 = 0.1875 and ends 1/16
      // further on.
      const float u0 = float(lx - cx * kImageCells) / kImageCells;
      const float v0 = float(lz - cz * kImageCells) / kImageCells;
      const float d = 1.0f / kImageCells;
      const int v00 = j * side + i, v10 = v00 + 1, v01 = v00 + side, v11 = v01 + 1;
      // The same diagonal as TerrainHeight: (0,0)-(1,0)-(1,1) and (0,0)-(1,1)-(0,1).
      tris.push_back({{v00, v10, v11}, {u0, u0 + d, u0 + d}, {v0, v0, v0 + d}, found->second});
      tris.push_back({{v00, v11, v01}, {u0, u0 + d, u0}, {v0, v0 + d, v0 + d}, found->second});
    }
  if (tris.empty()) {
    delete m;
    return nullptr;
  }
  // Each triangle's corners form a chain, first to first + 1 to first + 2, ended by -1. One
  // polygon and one link are added per triangle, so their indices equal the triangle's.
  for (size_t t = 0; t < tris.size(); ++t) {
    const uint32_t first = uint32_t(m->corners.size());
    for (int k = 0; k < 3; ++k)
      m->corners.push_back({uint32_t(tris[t].corner[k]), k < 2 ? int32_t(first) + k + 1 : -1,
                            tris[t].u[k], tris[t].v[k]});
    m->polygons.push_back({uint32_t(tris[t].material), first, 0});
    m->links.push_back({uint32_t(t), -1});
  }
  BuildNodes(m, tris, 0, int(tris.size()));
  // The radius is measured from the mesh origin, not from the middle of the square, so it grows
  // with the distance from the world origin.
  double r2 = 0;
  for (const ClipVertex& v : m->vertices) r2 = std::max(r2, v.x * v.x + v.y * v.y + v.z * v.z);
  m->radius = std::sqrt(r2);
  return m;
}
