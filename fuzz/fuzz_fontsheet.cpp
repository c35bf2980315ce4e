// Glyph strips of arbitrary bitmaps: the cutter must stay inside its 256
// glyph rectangles and the picture, and wrapping a text in the font must
// stay inside the destination. Input: one control byte (bit 0 the 32-bit
// format, bits 1-7 the destination's capacity), then the file.
#include <cstdint>
#include <cstring>
#include <vector>

#include "frontend/surface/GlyphOrder.h"
#include "frontend/surface/Surface.h"
#include "fuzz/FuzzSupport.h"
#include "platform/MessageBox.h"

namespace {
bool gReady = false;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gReady) {
    fuzz::EnterTempFolder("fuzz_fontsheet");
    SetHeadlessForTests(true);
    gReady = true;
  }
  if (size == 0) return 0;
  fuzz::WriteInput("font.bmp", data + 1, size - 1);
  BitmapSurface bmp((data[0] & 1) ? PixelFormat::Xrgb8888 : PixelFormat::Rgb565, "font.bmp");
  FontSheet sheet(&bmp, 0xFF);
  fuzz::Check(sheet.GetGlyphCount() >= 0 && sheet.GetGlyphCount() <= kMaxGlyphs);
  for (int i = 0; i < sheet.GetGlyphCount(); ++i) {
    const SurfaceRect* r = sheet.GetGlyphRect(i);
    fuzz::Check(r && r->left >= 0 && r->left < r->right && r->right <= bmp.GetWidth());
  }
  TextSurface text(&sheet, kGlyphOrder);
  const char* source = "Over-long words break where they overflow|and blanks break lines "
                       "\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9";
  const int capacity = data[0] >> 1;
  std::vector<char> out(size_t(capacity) + 1, 'Z');
  int n = text.WrapText(source, out.data(), capacity, 40);
  fuzz::Check(out[size_t(capacity)] == 'Z');
  // No room at all leaves the destination untouched.
  if (capacity == 0) return 0;
  fuzz::Check(n < capacity && std::strlen(out.data()) == size_t(n));
  text.SetText(out.data());
  fuzz::Check(text.GetTextWidth() >= 0);
  return 0;
}
