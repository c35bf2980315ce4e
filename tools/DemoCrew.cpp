#include "tools/DemoCrew.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/DemoFiles.h"

namespace fs = std::filesystem;

namespace {
// The helicopter's paint, already in the texture list.
enum Material { kWhite = 0, kRed, kDark };

bool AppendLines(const fs::path& list, const std::string& lines, std::string& error) {
  std::ifstream in(list, std::ios::binary);
  if (!in) {
    error = "cannot read " + list.string();
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  return WriteDemoFile(list, text + lines, error);
}
}  // namespace

MeshDesc DemoStretcherMesh() {
  MeshDesc m;
  m.materials = {"helwhite.pcx", "helred.pcx", "heldark.pcx"};
  // Two poles with handles past the canvas at both ends, where the bearers hold them.
  AddBox(&m, {-0.3, -0.04, -1.0}, {-0.25, 0.02, 1.0}, kDark);
  AddBox(&m, {0.25, -0.04, -1.0}, {0.3, 0.02, 1.0}, kDark);
  // The orange-red canvas between them, a white head pad and short legs.
  AddBox(&m, {-0.25, -0.02, -0.8}, {0.25, 0.01, 0.8}, kRed);
  AddBox(&m, {-0.2, -0.06, -0.8}, {0.2, -0.02, -0.55}, kWhite);
  for (double z : {-0.7, 0.7})
    for (double x : {-0.28, 0.28}) AddBox(&m, {x - 0.02, 0.02, z - 0.02}, {x + 0.02, 0.12, z + 0.02}, kDark);
  return m;
}

bool GenerateDemoCrew(const std::string& dirName, std::string& error) {
  const fs::path dir(dirName);
  std::error_code ec;
  fs::create_directories(dir / "models", ec);
  const MeshDesc desc = DemoStretcherMesh();
  if (!WriteBsp((dir / "models" / "stretcher.bsp").string(), BuildBsp(desc)) ||
      !WriteBsp((dir / "models" / "stretcher_col.bsp").string(), BuildBsp(desc))) {
    error = "cannot write stretcher.bsp";
    return false;
  }
  return AppendLines(dir / "lists" / "models.tx", "stretcher stretcher.bsp stretcher_col.bsp\r\n",
                     error);
}
