#pragma once
#include <memory>
#include <string>

#include "tests/TestSupport.h"
#include "tools/BspWriter.h"
#include "world/collision/CollisionModel.h"

// Collision-model fixtures: written as .bsp files into the current folder
// and read back through the game's loader.

inline std::unique_ptr<CollisionModel> LoadTestModel(const BspFile& file,
                                                     const std::string& name = "model.bsp") {
  WriteTestFile(name, EncodeBsp(file));
  return std::unique_ptr<CollisionModel>(LoadCollisionModel(name.c_str()));
}

inline MeshDesc BoxDesc(Vec3 lo, Vec3 hi) {
  MeshDesc d;
  d.materials = {""};
  AddBox(&d, lo, hi, 0);
  return d;
}

inline BspFile BoxBsp(Vec3 lo, Vec3 hi) { return BuildBsp(BoxDesc(lo, hi)); }

// A square of half size h in the plane y = y0, facing up (-y).
inline MeshDesc UpPlateDesc(double h, double y0 = 0.0) {
  MeshDesc d;
  d.materials = {""};
  d.vertices = {{-h, y0, -h}, {h, y0, -h}, {h, y0, h}, {-h, y0, h}};
  d.polygons.push_back({0, {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {3, 0, 1}}});
  return d;
}

inline Transform Pose(Vec3 p, Angles a = {0, 0, 0}) {
  Transform m;
  OrientationFromAngles(&a, &m);
  m.m[0][3] = p.x;
  m.m[1][3] = p.y;
  m.m[2][3] = p.z;
  return m;
}

inline Transform Inverse(const Transform& m) {
  Transform out;
  InvertRigid(&m, &out);
  return out;
}
