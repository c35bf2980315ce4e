/*
 * Draws a yellow ring as an 8-bit texture and adds its row to the texture list. GenerateDemoMeshes
 * writes that list from scratch, so it has to run first; a second run of this function alone adds
 * the row twice.
 */
#include "tools/DemoMarkers.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/DemoFiles.h"
#include "tools/PcxWriter.h"

namespace fs = std::filesystem;

bool GenerateDemoMarkers(const std::string& dirName, std::string& error) {
  fs::path dir(dirName);
  constexpr int kSize = 64;
  // Index 0 is black (nothing added in the additive pass), 1..255 a ramp to
  // full yellow.
  uint8_t palette[768] = {};
  for (int i = 1; i < 256; ++i) {
    double t = i / 255.0;
    palette[3 * i] = uint8_t(std::lround(255 * t));
    palette[3 * i + 1] = uint8_t(std::lround(220 * t));
    palette[3 * i + 2] = uint8_t(std::lround(40 * t));
  }
  std::vector<uint8_t> pixels(kSize * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      double dx = (x + 0.5) / kSize - 0.5, dy = (y + 0.5) / kSize - 0.5;
      double r = std::sqrt(dx * dx + dy * dy);
      // Full brightness lies at radius 0.4, about 26 pixels, and fades to 0 at 0.33 and 0.47. The
      // ring thus ends before the picture's edge at 0.5.
      double v = 1.0 - std::fabs(r - 0.4) / 0.07;  // a ring, soft at both edges
      pixels[y * kSize + x] = uint8_t(v <= 0.0 ? 0 : std::lround(255 * std::fmin(1.0, v)));
    }
  fs::path file = dir / "textures" / "gul_spot.pcx";
  if (!WriteDemoPcx8(file, kSize, kSize, pixels.data(), palette, error)) return false;
  fs::path list = dir / "lists" / "textures.tx";
  std::ifstream in(list, std::ios::binary);
  if (!in) {
    error = "cannot read " + list.string();
    return false;
  }
  // The old list is read whole, because the file is written anew with the row at its end.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return WriteDemoFile(list, text + "gul_spot gul_spot.pcx alpha\r\n", error);
}
