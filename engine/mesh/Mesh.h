#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/MathLib.h"
#include "engine/render/Clip.h"

// Drawable models: textured convex polygons over shared vertices, held in a
// BSP tree whose nodes carry bounding boxes. Read from .bsp files (six
// little-endian sections, each a u32 count and fixed-size records) on the
// main thread at start-up and kept for the whole run; the render thread then
// draws them (MeshDraw.h).

struct TextureRecord;
struct VFILE;

enum MeshKind : uint32_t { kBspMeshKind = 0 };

// Record sizes of the file's sections, in file order.
constexpr size_t kMaterialRecordBytes = 32;
constexpr size_t kVertexRecordBytes = 60;
constexpr size_t kCornerRecordBytes = 16;
constexpr size_t kPolygonRecordBytes = 12;
constexpr size_t kNodeRecordBytes = 56;
constexpr size_t kLinkRecordBytes = 8;

constexpr int kMaterialNameOffset = 9;
constexpr int kMaterialNameBytes = 23;  // 22 characters and a terminator

struct MeshMaterial {
  uint8_t unused[kMaterialNameOffset];
  char textureName[kMaterialNameBytes];  // always terminated; empty: none
};

struct MeshCorner {
  uint32_t vertex;
  int32_t next;  // negative ends the polygon
  float u, v;
};

struct MeshPolygon {
  uint32_t material;
  uint32_t firstCorner;
  uint32_t drawStamp;
};

struct BspNode {
  double boxMin[3];
  double boxMax[3];
  double plane[3];  // a, b, c
  double planeD;    // positive side: a x + b y + c z + d >= 0
  int32_t listA;    // polygon links facing the positive side, negative: none
  int32_t listB;    // facing the negative side
  int32_t childA;   // subtree on the positive side, negative: none
  int32_t childB;
};

struct PolygonLink {
  uint32_t polygon;
  int32_t next;  // negative ends the list
};

struct Mesh {
  uint32_t kind = kBspMeshKind;
  double radius = 0;
  Transform world = kIdentityTransform;  // drawing scratch
  std::vector<MeshMaterial> materials;
  std::vector<ClipVertex> vertices;
  std::vector<MeshCorner> corners;
  std::vector<MeshPolygon> polygons;
  std::vector<BspNode> nodes;
  std::vector<PolygonLink> links;
  std::vector<TextureRecord*> materialTextures;  // one per material, null: none
};

// The mesh search directory (ending in "\") and its TextureSearchMode, -1
// at start. Set by the rule of SetTexturePath; kept here, apart from the
// texture state, so that resetting the textures leaves it alone.
extern std::string gMeshSearchDir;
extern int gMeshSearchMode;
void SetMeshPath(const char* directory, int mode);
// No directory and mode -1 (tests, or a new run).
void ResetMeshPath();

// Counts a loading step, opens the file by the mesh search rule and reads
// it. The new mesh (the caller owns it), or null when no path opens or the
// file is refused. A refused file logs one line; a missing one nothing.
Mesh* LoadMesh(const char* name);
// Reads and checks the six sections, loads the textures of the materials
// that polygons use and computes the radius. 1, or 0 with one log line.
int ReadMeshFile(VFILE* file, Mesh* mesh);
// The same reading and checks without the textures or the radius, for the
// other readers of the format (collision models). 1, or 0 with the reason
// and no log line.
int ReadBspSections(VFILE* file, Mesh* mesh, std::string* reason);

// No loader records misses: count 0 and an empty text.
const char* GetMissingMeshes(int* count);

double GetMeshRadius(const Mesh* mesh);
// The root node's box, mesh frame.
const double* GetMeshBoundsMin(const Mesh* mesh);
const double* GetMeshBoundsMax(const Mesh* mesh);
// The first material whose texture's stored name equals the name, case
// ignored; materials without a texture are passed over. -1 when none.
int FindMeshMaterial(const Mesh* mesh, const char* textureName);
// Ignored unless 0 <= index < material count.
void SetMeshMaterialTexture(Mesh* mesh, int index, TextureRecord* texture);
