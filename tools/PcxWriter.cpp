/*
 * Encodes the image in memory as header, row runs and palette, then saves it. An empty string is
 * the encoder's failure signal, and WritePcx8 then leaves the disk untouched.
 */
#include "tools/PcxWriter.h"

#include "tools/DemoFiles.h"

namespace {

void Put16(std::string& s, size_t at, int v) {
  s[at] = char(v & 0xFF);
  s[at + 1] = char((v >> 8) & 0xFF);
}

}  // namespace

std::string EncodePcx8(int width, int height, const uint8_t* pixels, const uint8_t palette[768]) {
  if (width < 1 || height < 1 || width > 65536 || height > 65536 || !pixels || !palette) return {};
  std::string out(128, '\0');
  out[0] = 10;  // manufacturer
  out[1] = 5;   // version
  out[2] = 1;   // run-length encoding
  out[3] = 8;   // bits per pixel
  // The header stores the last coordinate, not the size: 640 pixels give 639.
  Put16(out, 8, width - 1);
  Put16(out, 10, height - 1);
  Put16(out, 12, 72);
  Put16(out, 14, 72);
  out[65] = 1;  // planes
  Put16(out, 66, width);
  Put16(out, 68, 1);  // colour palette
  // Runs stay inside a row, so other readers take the file too.
  for (int y = 0; y < height; ++y) {
    // Widened before multiplying, as the product can exceed an int.
    const uint8_t* row = pixels + size_t(y) * size_t(width);
    for (int x = 0; x < width;) {
      int run = 1;
      while (x + run < width && run < 63 && row[x + run] == row[x]) ++run;
      // Two set top bits mark a count, leaving six bits, hence the limit of 63. Three pixels of 5
      // become C3 05; a lone 200 needs a count of one, C1 C8, or it would be read as a count
      // itself.
      if (run > 1 || row[x] >= 0xC0) out += char(0xC0 | run);
      out += char(row[x]);
      x += run;
    }
  }
  out += char(12);
  out.append(reinterpret_cast<const char*>(palette), 768);
  return out;
}

bool WritePcx8(const std::string& hostPath, int width, int height, const uint8_t* pixels,
               const uint8_t palette[768]) {
  std::string bytes = EncodePcx8(width, height, pixels, palette);
  return !bytes.empty() && WriteFileReplacing(hostPath, bytes);
}
