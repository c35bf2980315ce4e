// The wave parser over arbitrary bytes: it must answer without reading
// outside the input, and a window it accepts must lie inside the input and
// hold whole frames of a supported format.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/sound/SoundEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input size, so any over-read hits the sanitizer.
  std::vector<uint8_t> bytes(data, data + size);
  WaveFormat f;
  size_t start = 0, length = 0;
  if (!ParseWave(bytes.data(), bytes.size(), &f, &start, &length)) return 0;
  if (start > size || length > size - start) __builtin_trap();
  if (f.formatTag != 1 || (f.channels != 1 && f.channels != 2)) __builtin_trap();
  if (f.bitsPerSample != 8 && f.bitsPerSample != 16) __builtin_trap();
  if (length % (f.channels * f.bitsPerSample / 8) != 0) __builtin_trap();
  return 0;
}
