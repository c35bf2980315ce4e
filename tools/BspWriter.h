#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/MathLib.h"

// Writes .bsp mesh files: six little-endian sections (materials, vertices,
// corners, polygons, BSP nodes, polygon links), each a u32 count and
// fixed-size records. The raw form below is what the file holds, so tests
// can also write files the loader must refuse; the builders make it from a
// plain polygon description.

struct BspFileMaterial {
  std::string texture;  // bytes beyond 23 are cut; 23 leave no terminator
};
struct BspFileVertex {
  float x, y, z;
  float u = 0, v = 0;
  uint32_t drawStamp = 0, projected = 0;
};
struct BspFileCorner {
  uint32_t vertex;
  int32_t next;
  float u, v;
};
struct BspFilePolygon {
  uint32_t material, firstCorner, drawStamp = 0;
};
struct BspFileNode {
  float boxMin[3], boxMax[3];
  float plane[4];  // a, b, c, d
  int32_t listA, listB, childA, childB;
};
struct BspFileLink {
  uint32_t polygon;
  int32_t next;
};

struct BspFile {
  std::vector<BspFileMaterial> materials;
  std::vector<BspFileVertex> vertices;
  std::vector<BspFileCorner> corners;
  std::vector<BspFilePolygon> polygons;
  std::vector<BspFileNode> nodes;
  std::vector<BspFileLink> links;
};

std::string EncodeBsp(const BspFile& file);
// false when the host file cannot be written.
bool WriteBsp(const std::string& hostPath, const BspFile& file);

// A mesh to build: convex polygons whose corners run counter-clockwise on
// the screen when the front faces the camera, i.e. the front normal is
// (p1 - p0) x (p2 - p0).
struct MeshDescCorner {
  int vertex;
  float u, v;
};
struct MeshDescPolygon {
  int material;
  std::vector<MeshDescCorner> corners;
};
struct MeshDesc {
  std::vector<std::string> materials;
  std::vector<Vec3> vertices;
  std::vector<MeshDescPolygon> polygons;
};

// For convex objects: one node per polygon, chained through child A, every
// node's box bounding the rest of the chain.
BspFile BuildConvexBsp(const MeshDesc& mesh);
// For any mesh: splits by polygon planes (the one cutting fewest polygons
// first), cutting straddling polygons in two.
BspFile BuildBsp(const MeshDesc& mesh);

// Quads for boxes: the six faces of an axis-aligned box facing outwards,
// each face's corners with u, v over 0..1. Appends vertices and polygons.
void AddBox(MeshDesc* mesh, Vec3 lo, Vec3 hi, int material);
