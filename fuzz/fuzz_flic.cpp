// FLIC animations of arbitrary bytes: the player must refuse them or play
// them twice round the loop without leaving the data or the picture.
// Input: one control byte (bit 0 the 32-bit format, bit 1 loop to frame 1),
// then the file.
#include <cstdint>
#include <vector>

#include "frontend/media/FlicPlayer.h"
#include "fuzz/FuzzSupport.h"
#include "platform/MessageBox.h"

namespace {
bool gReady = false;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gReady) {
    fuzz::EnterTempFolder("fuzz_flic");
    SetHeadlessForTests(true);
    gReady = true;
  }
  if (size == 0) return 0;
  FlicSurface f((data[0] & 1) ? PixelFormat::Xrgb8888 : PixelFormat::Rgb565,
                std::vector<uint8_t>(data + 1, data + size), "f.flc");
  fuzz::Check(f.IsOpen() == (f.GetDDSurface() != nullptr));
  if (!f.IsOpen()) {
    fuzz::Check(f.GetFrameCount() == 0);
    return 0;
  }
  if (data[0] & 2) f.SetLoopToFirstFrame();
  int n = 2 * (f.GetFrameCount() + 1);
  for (int i = 0; i < n; ++i) {
    f.DecodeNextFrame();
    fuzz::Check(f.GetFrame() >= 1 && f.GetFrame() <= f.GetFrameCount());
  }
  return 0;
}
