/*
 * Renders a grid of characters as an indexed PCX and saves it in the textures folder.
 * BuildHsvdFontPcx measures every glyph first, because the picture's size depends on the widths,
 * then draws each one in a scratch buffer and copies it into its cell. GenerateDemoFonts writes
 * those bytes and takes an empty result as failure. The glyphs stand in code order, 16 to a row.
 */
#include "tools/DemoFonts.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/Text.h"
#include "tools/PcxWriter.h"

namespace {

constexpr int kFirstCode = 32;
constexpr int kCodes = 256 - kFirstCode;
constexpr int kPerRow = 16;
constexpr int kCellHeight = 10;  // two lines fit a fifth of a 64-pixel page

// Palette indices of the picture.
constexpr uint8_t kBackground = 0;  // magenta: the key colour
constexpr uint8_t kCell = 1;        // black
constexpr uint8_t kInk = 2;         // white

}  // namespace

std::string BuildHsvdFontPcx() {
  std::unique_ptr<TextFont> font = TextFont::Create("verdana", kCellHeight, 400);
  if (!font) return {};
  int widths[kCodes];
  for (int i = 0; i < kCodes; ++i) {
    char s[2] = {char(kFirstCode + i), 0};
    // Codes the face lacks still get a cell, so that the glyph order holds.
    widths[i] = std::max(font->TextWidth(s), 2);
  }
  // Rounded up: 224 codes at 16 to a row give 14 rows, the first holding codes 32 to 47.
  const int rows = (kCodes + kPerRow - 1) / kPerRow;
  int width = 0;
  for (int r = 0; r < rows; ++r) {
    // Starts at 1 for the left separating column; each glyph then adds its width and one more
    // column. The widest row sets the picture's width, and shorter rows end in background.
    int w = 1;
    for (int i = r * kPerRow; i < std::min(kCodes, (r + 1) * kPerRow); ++i) w += widths[i] + 1;
    width = std::max(width, w);
  }
  // One separating row on top and one below each row of cells: 1 + 14 * 11 = 155.
  const int height = 1 + rows * (kCellHeight + 1);
  std::vector<uint8_t> picture(size_t(width) * height, kBackground);

  int maxWidth = *std::max_element(widths, widths + kCodes);
  std::vector<uint32_t> cell(size_t(maxWidth) * kCellHeight);
  for (int r = 0; r < rows; ++r) {
    int x = 1;
    const int y = 1 + r * (kCellHeight + 1);
    for (int i = r * kPerRow; i < std::min(kCodes, (r + 1) * kPerRow); ++i) {
      // Each glyph is drawn into a cell of its own, so that overhanging
      // strokes cannot bridge the separating column.
      std::fill(cell.begin(), cell.end(), 0u);
      SurfacePixels view;
      view.pixels = reinterpret_cast<uint8_t*>(cell.data());
      // The pitch follows the shared buffer, the width the current glyph; the copy below must step
      // by maxWidth too.
      view.pitch = maxWidth * 4;
      view.width = widths[i];
      view.height = kCellHeight;
      view.format = PixelFormat::Xrgb8888;
      char s[2] = {char(kFirstCode + i), 0};
      font->Draw(view, 0, 0, s, 0xFFFFFF);
      // Any non-zero pixel becomes ink, so faint edge pixels turn fully white.
      for (int cy = 0; cy < kCellHeight; ++cy)
        for (int cx = 0; cx < widths[i]; ++cx)
          picture[size_t(y + cy) * width + x + cx] =
              cell[size_t(cy) * maxWidth + cx] ? kInk : kCell;
      x += widths[i] + 1;
    }
  }

  uint8_t palette[768];
  // A grey ramp fills the entries the picture does not use; the first three are then replaced to
  // match kBackground, kCell and kInk.
  for (int i = 0; i < 256; ++i) palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = uint8_t(i);
  palette[0] = 0xFF, palette[1] = 0x00, palette[2] = 0xFF;
  palette[3] = palette[4] = palette[5] = 0x00;
  palette[6] = palette[7] = palette[8] = 0xFF;
  return EncodePcx8(width, height, picture.data(), palette);
}

bool GenerateDemoFonts(const std::string& dirName, std::string& error) {
  std::string bytes = BuildHsvdFontPcx();
  if (bytes.empty()) {
    error = "no font to render the page font with";
    return false;
  }
  std::filesystem::path dir = std::filesystem::path(dirName) / "textures";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::filesystem::path path = dir / "HSVDfont.pcx";
  FILE* f = std::fopen(path.string().c_str(), "wb");
  // A failed open leaves f null and skips the write; a failure on closing counts as well.
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) error = "cannot write " + path.string();
  return ok;
}
