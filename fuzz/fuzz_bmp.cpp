// Front-end bitmaps of arbitrary bytes: the reader must accept or refuse
// them without reading outside the input. Input: one control byte (bit 0
// the 32-bit display format), then the file.
#include <cstdint>
#include <cstdio>
#include <string>

#include "frontend/surface/BmpReader.h"
#include "frontend/surface/Surface.h"
#include "fuzz/FuzzSupport.h"
#include "platform/MessageBox.h"

namespace {
bool gReady = false;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gReady) {
    fuzz::EnterTempFolder("fuzz_bmp");
    SetHeadlessForTests(true);
    gReady = true;
  }
  if (size == 0) return 0;
  BmpImage image;
  std::string why;
  bool ok = DecodeBmp(data + 1, size - 1, image, why);
  if (ok) {
    fuzz::Check(image.width >= 1 && image.width <= kMaxBmpSide);
    fuzz::Check(image.height >= 1 && image.height <= kMaxBmpSide);
    fuzz::Check(image.rgb.size() == size_t(image.width) * size_t(image.height));
  } else {
    fuzz::Check(!why.empty());
  }
  fuzz::WriteInput("f.bmp", data + 1, size - 1);
  BitmapSurface s((data[0] & 1) ? PixelFormat::Xrgb8888 : PixelFormat::Rgb565, "f.bmp");
  fuzz::Check(ok == (s.GetDDSurface() != nullptr));
  if (ok) fuzz::Check(s.GetWidth() == image.width && s.GetHeight() == image.height);
  return 0;
}
