#include "platform/AudioWave.h"

#include <cstring>

namespace {

uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The record is read field by field from a zeroed copy of at most its own
// size, so a short or an over-long chunk never reads beyond what it holds.
void ReadFormat(const uint8_t* chunk, size_t bytes, WaveFormatRecord* out) {
  uint8_t raw[kWaveFormatRecordBytes] = {};
  std::memcpy(raw, chunk, bytes < sizeof raw ? bytes : sizeof raw);
  out->formatTag = U16(raw);
  out->channels = U16(raw + 2);
  out->samplesPerSec = U32(raw + 4);
  out->avgBytesPerSec = U32(raw + 8);
  out->blockAlign = U16(raw + 12);
  out->bitsPerSample = U16(raw + 14);
  out->extraSize = U16(raw + 16);
}

bool SupportedFormat(const WaveFormatRecord& f) {
  return f.formatTag == kWaveFormatPcm && (f.channels == 1 || f.channels == 2) &&
         (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.samplesPerSec >= 1000 &&
         f.samplesPerSec <= 100000;
}

}  // namespace

int ParseWaveBytes(const uint8_t* bytes, size_t size, WaveFormatRecord* format,
                   size_t* dataStart, size_t* dataSize) {
  if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 ||
      std::memcmp(bytes + 8, "WAVE", 4) != 0)
    return 0;
  // The walk may not pass the RIFF size, nor the bytes actually present.
  uint64_t end = uint64_t(U32(bytes + 4)) + 8;
  if (end > size) end = size;

  WaveFormatRecord fmt = {};
  bool haveFormat = false, haveData = false;
  uint64_t start = 0, length = 0;
  uint64_t pos = 12;
  while (!(haveFormat && haveData)) {
    if (pos + 8 > end) return 0;
    const uint8_t* id = bytes + pos;
    uint64_t chunkSize = U32(bytes + pos + 4);
    uint64_t body = pos + 8;
    uint64_t present = size - body;  // body <= end <= size
    if (!haveFormat && std::memcmp(id, "fmt ", 4) == 0) {
      uint64_t n = chunkSize < present ? chunkSize : present;
      if (n < kWaveFormatMinBytes) return 0;
      ReadFormat(bytes + body, size_t(n), &fmt);
      haveFormat = true;
    } else if (!haveData && std::memcmp(id, "data", 4) == 0) {
      start = body;
      length = chunkSize < present ? chunkSize : present;
      haveData = true;
    }
    pos = body + chunkSize + (chunkSize & 1);
  }
  if (!SupportedFormat(fmt)) return 0;
  uint64_t frameBytes = uint64_t(fmt.channels) * (fmt.bitsPerSample / 8);
  length -= length % frameBytes;
  *format = fmt;
  *dataStart = size_t(start);
  *dataSize = size_t(length);
  return 1;
}
