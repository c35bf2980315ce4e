#include "tools/DemoRescueDevices.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/DemoFiles.h"
#include "tools/PcxWriter.h"

namespace {

namespace fs = std::filesystem;

// The helicopter's paint, already in the texture list.
enum Material { kWhite = 0, kRed, kDark, kMaterialCount };
const char* const kMaterialFiles[kMaterialCount] = {"helwhite.pcx", "helred.pcx", "heldark.pcx"};

MeshDesc NewMesh() {
  MeshDesc m;
  m.materials.assign(kMaterialFiles, kMaterialFiles + kMaterialCount);
  return m;
}

void Box(MeshDesc* m, Vec3 lo, Vec3 hi, int material) { AddBox(m, lo, hi, material); }

// A thin bar from a to b (axis-aligned boxes, stepped along the way).
void Bar(MeshDesc* m, Vec3 a, Vec3 b, double t, int material, int steps) {
  for (int i = 0; i < steps; ++i) {
    const double f0 = double(i) / steps, f1 = double(i + 1) / steps;
    const Vec3 p = {a.x + (b.x - a.x) * f0, a.y + (b.y - a.y) * f0, a.z + (b.z - a.z) * f0};
    const Vec3 q = {a.x + (b.x - a.x) * f1, a.y + (b.y - a.y) * f1, a.z + (b.z - a.z) * f1};
    Box(m, {std::min(p.x, q.x) - t, std::min(p.y, q.y) - t, std::min(p.z, q.z) - t},
        {std::max(p.x, q.x) + t, std::max(p.y, q.y) + t, std::max(p.z, q.z) + t}, material);
  }
}

// The basket: a red cage whose floor a seated person's origin rests on at
// 0.95 m below the hook, centred 0.3 m forward, hung from four bails.
MeshDesc Basket() {
  MeshDesc m = NewMesh();
  const double x = 0.4, z0 = 0.3 - 0.35, z1 = 0.3 + 0.35, floor = 0.95;
  Box(&m, {-x, floor, z0}, {x, floor + 0.05, z1}, kDark);           // floor
  Box(&m, {-x, floor - 0.5, z0}, {x, floor - 0.45, z0 + 0.04}, kRed);  // rim, back
  Box(&m, {-x, floor - 0.5, z1 - 0.04}, {x, floor - 0.45, z1}, kRed);  // rim, front
  Box(&m, {-x, floor - 0.5, z0}, {-x + 0.04, floor - 0.45, z1}, kRed);
  Box(&m, {x - 0.04, floor - 0.5, z0}, {x, floor - 0.45, z1}, kRed);
  for (double cx : {-x, x - 0.04})
    for (double cz : {z0, z1 - 0.04}) Box(&m, {cx, floor - 0.5, cz}, {cx + 0.04, floor, cz + 0.04}, kRed);
  Box(&m, {-x, floor - 0.25, z0}, {x, floor - 0.22, z0 + 0.03}, kRed);  // side rails
  Box(&m, {-x, floor - 0.25, z1 - 0.03}, {x, floor - 0.22, z1}, kRed);
  for (double cx : {-x + 0.02, x - 0.02})
    for (double cz : {z0 + 0.02, z1 - 0.02}) Bar(&m, {0, 0.02, 0.3}, {cx, floor - 0.48, cz}, 0.012, kDark, 4);
  return m;
}

// The strop: a padded yellow-white loop under the arms, on a short strap.
MeshDesc Sling() {
  MeshDesc m = NewMesh();
  Box(&m, {-0.025, 0.0, -0.025}, {0.025, 0.25, 0.025}, kDark);  // strap
  Box(&m, {-0.22, 0.25, -0.05}, {0.22, 0.33, 0.05}, kRed);      // pad across the back
  Bar(&m, {-0.22, 0.29, 0.0}, {-0.15, 0.4, 0.22}, 0.035, kWhite, 3);
  Bar(&m, {0.22, 0.29, 0.0}, {0.15, 0.4, 0.22}, 0.035, kWhite, 3);
  Box(&m, {-0.15, 0.37, 0.2}, {0.15, 0.43, 0.26}, kWhite);  // across the chest
  return m;
}

// The litter: a stretcher 2 m long on which a person lies 0.73 m below the
// hook, hung level from four bridles.
MeshDesc Litter() {
  MeshDesc m = NewMesh();
  const double y = 0.73, x = 0.3, z = 1.0;
  Box(&m, {-x, y, -z}, {x, y + 0.04, z}, kRed);                 // bed
  Box(&m, {-x - 0.04, y - 0.06, -z}, {-x, y + 0.04, z}, kDark);  // side rails
  Box(&m, {x, y - 0.06, -z}, {x + 0.04, y + 0.04, z}, kDark);
  Box(&m, {-x, y - 0.06, -z - 0.04}, {x, y + 0.04, -z}, kDark);
  Box(&m, {-x, y - 0.06, z}, {x, y + 0.04, z + 0.04}, kDark);
  for (double cx : {-x, x})
    for (double cz : {-z, z}) Bar(&m, {0, 0.02, 0}, {cx, y - 0.05, cz}, 0.01, kDark, 6);
  return m;
}

// The steel rope: grey strands across the ribbon, brighter in the middle.
bool WriteRope(const fs::path& path, std::string& error) {
  uint8_t palette[768] = {};
  for (int i = 0; i < 256; ++i) palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = uint8_t(i);
  const int size = 64;  // the smallest texture size class
  std::vector<uint8_t> pixels(size_t(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int across = x < 32 ? x : 63 - x;
      const int strand = ((x + y) % 16 < 3) ? -30 : 0;
      pixels[size_t(y) * size + x] = uint8_t(90 + across * 4 + strand);
    }
  return WriteDemoPcx8(path, size, size, pixels.data(), palette, error);
}

bool Append(const fs::path& list, const std::string& lines, std::string& error) {
  std::ifstream in(list, std::ios::binary);
  if (!in) {
    error = "cannot read " + list.string();
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return WriteDemoFile(list, text + lines, error);
}

struct Device {
  const char* name;
  MeshDesc (*make)();
};
const Device kDevices[] = {{"r_basket", Basket}, {"sling", Sling}, {"litter", Litter}};

}  // namespace

MeshDesc DemoRescueDeviceMesh(const std::string& file) {
  for (const Device& d : kDevices)
    if (file == std::string(d.name) + ".bsp") return d.make();
  return {};
}

bool GenerateDemoRescueDevices(const std::string& dirName, std::string& error) {
  const fs::path dir(dirName);
  std::error_code ec;
  fs::create_directories(dir / "models", ec);
  std::string models;
  for (const Device& d : kDevices) {
    const MeshDesc desc = d.make();
    const std::string mesh = std::string(d.name) + ".bsp", col = std::string(d.name) + "_col.bsp";
    if (!WriteBsp((dir / "models" / mesh).string(), BuildBsp(desc)) ||
        !WriteBsp((dir / "models" / col).string(), BuildBsp(desc))) {
      error = "cannot write " + mesh;
      return false;
    }
    models += std::string(d.name) + " " + mesh + " " + col + "\r\n";
  }
  if (!WriteRope(dir / "textures" / "reb.pcx", error)) return false;
  return Append(dir / "lists" / "textures.tx", "reb reb.pcx\r\n", error) &&
         Append(dir / "lists" / "models.tx", models, error);
}
