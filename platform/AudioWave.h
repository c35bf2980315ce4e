#pragma once
#include <cstddef>
#include <cstdint>

// The "fmt " record of a RIFF/WAVE file, little-endian on disk.
struct WaveFormatRecord {
  uint16_t formatTag;
  uint16_t channels;
  uint32_t samplesPerSec;
  uint32_t avgBytesPerSec;
  uint16_t blockAlign;
  uint16_t bitsPerSample;
  uint16_t extraSize;
};
constexpr size_t kWaveFormatRecordBytes = 18;
constexpr size_t kWaveFormatMinBytes = 14;
constexpr uint16_t kWaveFormatPcm = 1;

// Walks a RIFF/WAVE image from offset 12 to the first "fmt " and "data"
// chunks. Returns 1 with the format, the data offset and the data size (cut to
// the bytes present and to whole frames), or 0 when the image is not a WAVE,
// a chunk runs past the RIFF size or the bytes present, the format chunk is
// shorter than 14 bytes, or the format is not 8- or 16-bit PCM with one or two
// channels at 1000 to 100000 frames per second.
int ParseWaveBytes(const uint8_t* bytes, size_t size, WaveFormatRecord* format,
                   size_t* dataStart, size_t* dataSize);
