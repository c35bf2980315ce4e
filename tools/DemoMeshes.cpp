/*
 * Writes the demo's textures and BSP models together with the lists that name them. Tables in the
 * code drive the loops of GenerateDemoMeshes: each entry becomes a file and most add a row to a
 * list held in memory. The Demo... functions build meshes from boxes and plates, with y growing
 * downwards, and BuildBsp or BuildConvexBsp turns them into trees. The lists are saved last, after
 * the files they refer to.
 */
#include "tools/DemoMeshes.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tools/DemoFiles.h"
#include "tools/DemoScenery.h"
#include "tools/PcxWriter.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTextureSize = 64;

// A 64 x 64 picture: a checker of two colours inside a border of a third.
// Magenta is the colour key and never used.
bool WriteTexture(const fs::path& path, uint32_t a, uint32_t b, uint32_t border, int cells,
                  std::string& error) {
  // Colours a, b and border take entries 1 to 3; entry 0 stays black and is not used by the
  // checker.
  uint8_t palette[768] = {};
  const uint32_t colours[3] = {a, b, border};
  for (int i = 0; i < 3; ++i) {
    palette[3 * (i + 1) + 0] = uint8_t(colours[i] >> 16);
    palette[3 * (i + 1) + 1] = uint8_t(colours[i] >> 8);
    palette[3 * (i + 1) + 2] = uint8_t(colours[i]);
  }
  std::vector<uint8_t> pixels(size_t(kTextureSize) * kTextureSize);
  // cells must lie between 1 and 64: zero would divide by zero here, and more than 64 would make
  // cell 0 and divide by zero below.
  int cell = kTextureSize / cells;
  for (int y = 0; y < kTextureSize; ++y)
    for (int x = 0; x < kTextureSize; ++x) {
      bool edge = x < 2 || y < 2 || x >= kTextureSize - 2 || y >= kTextureSize - 2;
      // With 4 cells a cell is 16 pixels, so pixel (20, 5) is in column 1, row 0: an odd sum,
      // hence index 2, colour b. The outer two pixels on each side are border.
      pixels[size_t(y) * kTextureSize + x] = edge ? 3 : uint8_t(1 + ((x / cell + y / cell) & 1));
    }
  return WriteDemoPcx8(path, kTextureSize, kTextureSize, pixels.data(), palette, error);
}

// The far trees' billboard: a pine's outline, crown tip at the top, on
// black, which the list's "alpha" keys out, so the far band reads as
// trees instead of green slabs.
bool WriteTreeBillboard(const fs::path& path, std::string& error) {
  uint8_t palette[768] = {};  // index 0 stays black
  const uint32_t colours[3] = {0x2E7A2A, 0x1E5A1E, 0x5A3A1E};  // light, shade, trunk
  for (int i = 0; i < 3; ++i) {
    palette[3 * (i + 1) + 0] = uint8_t(colours[i] >> 16);
    palette[3 * (i + 1) + 1] = uint8_t(colours[i] >> 8);
    palette[3 * (i + 1) + 2] = uint8_t(colours[i]);
  }
  const int n = kTextureSize;
  const double c = (n - 1) / 2.0;
  std::vector<uint8_t> pixels(size_t(n) * n, 0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const double t = double(y) / (n - 1);  // 0 tip, 1 foot
      const double dx = x - c;
      uint8_t v = 0;
      // The crown ends at 0.84 of the height, so rows 53 to 63 hold only the trunk, which reaches
      // less than 4 pixels to each side of the middle.
      if (t > 0.84) {
        if (std::fabs(dx) < 0.06 * n) v = 3;
      } else {
        // Three tiers, each widening downward.
        const double tier = std::fmod(t * 3.0 / 0.84, 1.0);
        // The half width grows from tip to foot and also within each tier, then drops back at the
        // next one. At the end of the first tier it is 64 x 0.20 x 1.0 = 12.8 pixels, and just
        // below it 64 x 0.20 x 0.6 = 7.7, which gives the stepped outline.
        const double half = n * (0.08 + 0.36 * t / 0.84) * (0.6 + 0.4 * tier);
        // The left half takes the light green and the right half the shaded one.
        if (std::fabs(dx) <= half) v = dx < 0.0 ? 1 : 2;
      }
      pixels[size_t(y) * n + x] = v;
    }
  return WriteDemoPcx8(path, n, n, pixels.data(), palette, error);
}

// One checker texture for WriteTexture. The list name is the file name less its last four
// characters, so the extension must be a dot and three letters.
struct DemoTexture {
  const char* file;
  uint32_t a, b, border;
  int cells;
};

const DemoTexture kTextures[] = {
    {"fallback.pcx", 0xFFFF00, 0x000000, 0xFF0000, 4},  // conspicuous on purpose
    {"cube.pcx", 0x3060C0, 0x80A0E0, 0xFFFFFF, 2},
    {"plate.pcx", 0x20A040, 0x60E080, 0xFFFFFF, 4},
    {"plateback.pcx", 0xC04020, 0xF09060, 0xFFFFFF, 4},
    {"body.pcx", 0xD0B090, 0xB09070, 0x604020, 8},
    {"head.pcx", 0xF0D0B0, 0xE0C0A0, 0x604020, 2},
    {"heli.pcx", 0xE02020, 0xF0F0F0, 0x202020, 4},
    {"heliglass.pcx", 0x406080, 0x5070A0, 0x202020, 1},
    // Scenery.
    {"bark.pcx", 0x5A3A1E, 0x6A4526, 0x3A2612, 4},
    {"leaves.pcx", 0x1E5A1E, 0x2E7A2A, 0x184818, 8},
    {"treebill.pcx", 0x2A6A24, 0x1E5A1E, 0x2A6A24, 2},
    {"treeshadow.pcx", 0x202020, 0x282828, 0x303030, 1},
    {"pole.pcx", 0x6A5030, 0x7A6040, 0x4A3420, 2},
    {"wire.pcx", 0x202020, 0x303030, 0x202020, 1},
    {"sock.pcx", 0xFF6000, 0xFFFFFF, 0xFF6000, 2},
    {"mill.pcx", 0xE0E0D0, 0xC8C8B8, 0x808070, 4},
    {"blade.pcx", 0xF0F0F0, 0xD0D0D0, 0xF0F0F0, 2},
    {"lamp.pcx", 0xFF2020, 0xFF6060, 0xA00000, 1},
    {"glow.pcx", 0xFF4040, 0xFF8080, 0x000000, 1},
    {"wall.pcx", 0xD8C8A8, 0xC8B898, 0x806040, 4},
    {"roof.pcx", 0xA03020, 0x902818, 0x501810, 4},
    {"hangar.pcx", 0x8090A0, 0x708090, 0x404850, 8},
    {"hospital.pcx", 0xF0F0F0, 0xE0E8F0, 0xC02020, 8},
    {"helipad.pcx", 0x404040, 0xF0F0F0, 0xF0F000, 2},
    {"quay.pcx", 0x808080, 0x707070, 0x505050, 8},
    {"pier.pcx", 0x7A5A3A, 0x6A4A2A, 0x4A3420, 8},
    {"lighthouse.pcx", 0xF0F0F0, 0xD02020, 0x303030, 2},
    {"car.pcx", 0x2040C0, 0x3050D0, 0x101010, 2},
    // Ships and the traffic's cars.
    {"hull.pcx", 0x203048, 0x283850, 0xA02020, 8},
    {"shipdeck.pcx", 0x8A6A4A, 0x7A5A3A, 0x5A4028, 8},
    {"shipcabin.pcx", 0xF0F0F0, 0xE0E0E0, 0x303840, 4},
    {"funnel.pcx", 0xE0B020, 0xD0A018, 0x202020, 2},
    {"hatch.pcx", 0x2A6A3A, 0x246032, 0x183820, 4},
    {"boathull.pcx", 0xF0F0F0, 0xE8E8E8, 0x2050A0, 4},
    {"carred.pcx", 0xC02020, 0xB01818, 0x601010, 2},
    {"carwhite.pcx", 0xF0F0F0, 0xE4E4E4, 0x909090, 2},
    {"cargreen.pcx", 0x2A8A2A, 0x247A24, 0x104010, 2},
    {"tyre.pcx", 0x181818, 0x202020, 0x101010, 1},
};

// These go to map/dtextures with their own list, so "fallback.pcx" here does not overwrite the one
// in kTextures.
const DemoTexture kDetailTextures[] = {
    {"fallback.pcx", 0x808080, 0x606060, 0x808080, 8},
    {"grass.pcx", 0x3C7A28, 0x468A30, 0x3C7A28, 16},
};

// Set convex only for a shape that is convex as a whole, as the two cubes are. It selects
// BuildConvexBsp for the drawing file; the collision file goes through BuildBsp either way.
struct DemoModel {
  const char* name;
  const char* file;
  MeshDesc (*make)();
  bool convex;
};

MeshDesc Fallback() { return DemoCube("fallback.pcx", 0.5); }
MeshDesc Cube() { return DemoCube("cube.pcx", 1.0); }
MeshDesc Plate() { return DemoPlate("plate.pcx", "plateback.pcx", 1.0); }

const DemoModel kModels[] = {
    {"fallback", "fallback.bsp", Fallback, true},  {"cube", "cube.bsp", Cube, true},
    {"plate", "plate.bsp", Plate, false},          {"figure", "figure.bsp", DemoFigure, false},
    {"helibody", "helibody.bsp", DemoHeliBody, false},
};

}  // namespace

// h is half the edge, so the "cube" model with 1.0 is 2 units wide and centred on the origin.
MeshDesc DemoCube(const char* texture, double h) {
  MeshDesc m;
  m.materials = {texture};
  AddBox(&m, {-h, -h, -h}, {h, h, h}, 0);
  return m;
}

MeshDesc DemoPlate(const char* front, const char* back, double h) {
  // A square in the x-z plane; the front faces -y (up on the screen of an
  // unturned camera), the back +y.
  MeshDesc m;
  m.materials = {front, back};
  m.vertices = {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}};
  // Both faces share the four vertices. The back lists them in reverse, 0, 3, 2, 1, so that it
  // faces the other way, and each vertex keeps the same texture coordinates.
  m.polygons.push_back({0, {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {3, 0, 1}}});
  m.polygons.push_back({1, {{0, 0, 0}, {3, 0, 1}, {2, 1, 1}, {1, 1, 0}}});
  return m;
}

MeshDesc DemoGroundPlate() {
  // The front polygon of a plate, facing up (-y), and nothing else: one
  // node whose list A holds it.
  MeshDesc m = DemoPlate("", "", kDemoGroundPlateHalfSize);
  // The remaining polygon is the front, which uses material 0, so one material is enough.
  m.materials = {""};
  m.polygons.resize(1);
  return m;
}

MeshDesc DemoFigure() {
  // A standing figure 1.8 m tall, feet at y = 0 and y growing downwards.
  MeshDesc m;
  m.materials = {"body.pcx", "head.pcx"};
  AddBox(&m, {-0.25, -1.5, -0.15}, {0.25, 0, 0.15}, 0);
  AddBox(&m, {-0.12, -1.8, -0.12}, {0.12, -1.5, 0.12}, 1);
  return m;
}

MeshDesc DemoHeliBody() {
  // Nose towards +z; cabin, glazed front, tail boom and fin.
  MeshDesc m;
  m.materials = {"heli.pcx", "heliglass.pcx"};
  // The boxes meet end to end along z: the boom from -6.0 to -1.5, the cabin to 1.5 and the glass
  // to 2.3. The last argument picks the material, 1 being the glass.
  AddBox(&m, {-0.9, -1.6, -1.5}, {0.9, 0, 1.5}, 0);
  AddBox(&m, {-0.8, -1.4, 1.5}, {0.8, -0.2, 2.3}, 1);
  AddBox(&m, {-0.2, -1.3, -6.0}, {0.2, -0.9, -1.5}, 0);
  AddBox(&m, {-0.05, -2.4, -6.0}, {0.05, -1.3, -5.3}, 0);
  return m;
}

bool GenerateDemoMeshes(const std::string& dirName, std::string& error) {
  fs::path dir(dirName);
  std::string textures, details, models;
  for (const DemoTexture& t : kTextures) {
    const bool billboard = std::string(t.file) == "treebill.pcx";
    // The tree picture has black around its outline, so it alone also gets " alpha" in its list
    // row.
    if (billboard ? !WriteTreeBillboard(dir / "textures" / t.file, error)
                  : !WriteTexture(dir / "textures" / t.file, t.a, t.b, t.border, t.cells, error))
      return false;
    std::string name(t.file, std::string(t.file).size() - 4);
    textures += name + " " + t.file + (billboard ? " alpha" : "") + "\r\n";
  }
  for (const DemoTexture& t : kDetailTextures) {
    if (!WriteTexture(dir / "map" / "dtextures" / t.file, t.a, t.b, t.border, t.cells, error))
      return false;
    std::string name(t.file, std::string(t.file).size() - 4);
    details += name + " " + t.file + "\r\n";
  }
  std::error_code ec;
  // This form reports through ec instead of throwing; if the folder could not be made, the first
  // WriteBsp fails and sets the error.
  fs::create_directories(dir / "models", ec);
  auto writeModel = [&](const std::string& name, const MeshDesc& desc, bool convex) {
    BspFile file = convex ? BuildConvexBsp(desc) : BuildBsp(desc);
    fs::path path = dir / "models" / (name + ".bsp");
    if (!WriteBsp(path.string(), file)) {
      error = "cannot write " + path.string();
      return false;
    }
    // Collisions walk the tree from the near side, which takes a real
    // split; the convex chain only serves drawing.
    std::string collision = name + "_col.bsp";
    path = dir / "models" / collision;
    if (!WriteBsp(path.string(), BuildBsp(desc))) {
      error = "cannot write " + path.string();
      return false;
    }
    // The row is added only when both files are written, for example "cube cube.bsp cube_col.bsp".
    models += name + " " + name + ".bsp " + collision + "\r\n";
    return true;
  };
  for (const DemoModel& m : kModels)
    if (!writeModel(m.name, m.make(), m.convex)) return false;
  for (int i = 0; i < kDemoSceneryModelCount; ++i)
    if (!writeModel(kDemoSceneryModels[i].name, kDemoSceneryModels[i].make(), false)) return false;
  // The ground plate is written by itself: it gets no collision file and no row in models.tx.
  fs::path plate = dir / "models" / "flade.bsp";
  if (!WriteBsp(plate.string(), BuildBsp(DemoGroundPlate()))) {
    error = "cannot write " + plate.string();
    return false;
  }
  // The first failed write ends the chain, leaving later lists unwritten. textures.tx is replaced
  // here, so rows that GenerateDemoMarkers appended earlier are lost and it must run again.
  return WriteDemoFile(dir / "lists" / "models.tx", models, error) &&
         WriteDemoFile(dir / "lists" / "textures.tx", textures, error) &&
         WriteDemoFile(dir / "map" / "detail.txt", details, error);
}
