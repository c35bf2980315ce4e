/*
 * Draws small text panels in three palette colours and registers them in the texture list. One
 * font and one palette serve every picture: the generator hands a pair of lines to Encode, which
 * has DrawHalf paint the upper and lower half into a buffer of palette indices and packs the
 * result as PCX. Each file written adds a line to a string, and the list is rewritten only after
 * the last picture, so a failed picture leaves it unchanged. The list must already exist.
 */
#include "tools/DemoFlightPictures.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/Text.h"
#include "tools/DemoFiles.h"
#include "tools/PcxWriter.h"

namespace fs = std::filesystem;

namespace {
constexpr int kSize = 128;
// Palette indices; their order must match the rows of colours in GenerateDemoFlightPictures.
constexpr uint8_t kPanel = 0, kFrame = 1, kInk = 2;

struct Picture {
  const char* name;
  const char* lines[2];  // code page 1252
};

// The text tables below are indexed in this language order, so a change of order has to be made in
// each of them.
const char* const kSuffix[5] = {"eng", "fre", "ger", "spa", "ita"};
const char* const kQuit[5][2] = {{"Leave mission?", "Y / N"},
                                 {"Quitter ?", "O / N"},
                                 {"Beenden?", "J / N"},
                                 {"\xBFSalir?", "S / N"},
                                 {"Uscire?", "S / N"}};
const char* const kDeadLeft[5] = {"THE PILOT", "LE PILOTE", "DER PILOT", "EL PILOTO", "IL PILOTA"};
const char* const kDeadRight[5] = {"IS DEAD", "EST MORT", "IST TOT", "HA MUERTO", "\xC8 MORTO"};

// One half (64 rows) with a frame and up to two centred lines.
void DrawHalf(std::vector<uint8_t>& picture, int top, const char* const lines[2],
              const TextFont& font) {
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < kSize; ++x) {
      bool edge = x < 2 || x >= kSize - 2 || y < 2 || y >= 62;
      // Without text the two halves join into one panel: the upper half keeps only its top edge
      // and the lower half only its bottom edge, so no frame line crosses the middle at rows 62 to
      // 65.
      if (!lines) edge = x < 2 || x >= kSize - 2 || (top == 0 && y < 2) || (top == 64 && y >= 62);
      picture[size_t(top + y) * kSize + x] = edge ? kFrame : kPanel;
    }
  if (!lines) return;
  int count = lines[1] ? 2 : 1;
  for (int i = 0; i < count; ++i) {
    // The font draws 32-bit pixels while the picture holds palette indices, so each line goes
    // through a buffer of its own.
    std::vector<uint32_t> cell(size_t(kSize) * font.Height(), 0u);
    SurfacePixels view;
    view.pixels = reinterpret_cast<uint8_t*>(cell.data());
    view.pitch = kSize * 4;
    view.width = kSize;
    view.height = font.Height();
    int x = (kSize - font.TextWidth(lines[i])) / 2;
    // Text wider than 122 pixels would start on or near the frame; it starts at column 3 instead
    // and loses its end.
    font.Draw(view, x < 3 ? 3 : x, 0, lines[i], 0xFFFFFF);
    // Two lines start 12 and 34 rows down, a single one 24; in the lower half two lines therefore
    // start at rows 76 and 98.
    int y0 = top + (count == 2 ? 12 + i * 22 : 24);
    // These limits keep the ink off the two-pixel frame.
    for (int y = 0; y < font.Height() && y0 + y < top + 62; ++y)
      for (int cx = 3; cx < kSize - 3; ++cx)
        if ((cell[size_t(y) * kSize + cx] & 0xFF) > 100) picture[size_t(y0 + y) * kSize + cx] = kInk;
  }
}

std::string Encode(const char* const lines[2], const TextFont& font, const uint8_t palette[768]) {
  std::vector<uint8_t> picture(size_t(kSize) * kSize, kPanel);
  DrawHalf(picture, 0, lines, font);
  DrawHalf(picture, 64, lines, font);
  return EncodePcx8(kSize, kSize, picture.data(), palette);
}
}  // namespace

bool GenerateDemoFlightPictures(const std::string& dirName, std::string& error) {
  std::unique_ptr<TextFont> font = TextFont::Create("verdana", 16, 700);
  if (!font) {
    error = "no font to draw the flight pictures with";
    return false;
  }
  uint8_t palette[768] = {};
  // Panel dark blue-grey, frame red, ink white.
  const uint8_t colours[3][3] = {{40, 52, 64}, {200, 30, 30}, {255, 255, 255}};
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c) palette[3 * i + c] = colours[i][c];

  fs::path dir(dirName);
  std::string lines;
  auto write = [&](const std::string& name, const char* const text[2]) {
    std::string file = name + ".pcx";
    if (!WriteDemoFile(dir / "textures" / file, Encode(text, *font, palette), error)) return false;
    lines += name + " " + file + "\r\n";
    return true;
  };
  // The console's background is one panel over the whole picture.
  if (!write("console", nullptr)) return false;
  for (int l = 0; l < 5; ++l) {
    const char* const left[2] = {kDeadLeft[l], nullptr};
    const char* const right[2] = {kDeadRight[l], nullptr};
    if (!write(std::string("quit_") + kSuffix[l], kQuit[l]) ||
        !write(std::string("deadpilot1_") + kSuffix[l], left) ||
        !write(std::string("deadpilot2_") + kSuffix[l], right))
      return false;
  }
  fs::path list = dir / "lists" / "textures.tx";
  std::ifstream in(list, std::ios::binary);
  if (!in) {
    error = "cannot read " + list.string();
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return WriteDemoFile(list, text + lines, error);
}
