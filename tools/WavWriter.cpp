/*
 * Turns float samples into a complete WAV image in memory: BuildWav quantises them to PCM bytes,
 * and BuildWavBytes puts the header in front, both writing numbers low byte first.
 */
#include "tools/WavWriter.h"

#include <algorithm>
#include <cmath>

namespace {

void PutU32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(char(v >> (8 * i)));
}
void PutU16(std::string& s, uint16_t v) {
  s.push_back(char(v));
  s.push_back(char(v >> 8));
}

}  // namespace

std::string BuildWavBytes(int channels, int bitsPerSample, uint32_t rate, const std::string& pcm) {
  const uint16_t block = uint16_t(channels * bitsPerSample / 8);
  std::string out;
  out.reserve(44 + pcm.size() + 1);
  out += "RIFF";
  // Counts what follows this field, pad byte included: 5 PCM bytes give 36 + 5 + 1 = 42.
  PutU32(out, uint32_t(36 + pcm.size() + (pcm.size() & 1)));
  out += "WAVEfmt ";
  PutU32(out, 16);
  PutU16(out, 1);
  PutU16(out, uint16_t(channels));
  PutU32(out, rate);
  PutU32(out, rate * block);
  PutU16(out, block);
  PutU16(out, uint16_t(bitsPerSample));
  out += "data";
  PutU32(out, uint32_t(pcm.size()));
  out += pcm;
  // RIFF chunks are word-aligned; the data size above leaves this pad out.
  if (pcm.size() & 1) out.push_back('\0');
  return out;
}

std::string BuildWav(int channels, int bitsPerSample, uint32_t rate,
                     const std::vector<float>& samples) {
  std::string pcm;
  pcm.reserve(samples.size() * (bitsPerSample / 8));
  for (float x : samples) {
    // NaN would pass through the clamp, so non-finite samples become silence.
    float v = std::isfinite(x) ? std::clamp(x, -1.0f, 1.0f) : 0.0f;
    if (bitsPerSample == 8) {
      // Silence sits at 128: -1 gives 1, 1 gives 255.
      pcm.push_back(char(uint8_t(std::lrint(v * 127.0f) + 128)));
    } else {
      int16_t s = int16_t(std::lrint(v * 32767.0f));
      PutU16(pcm, uint16_t(s));
    }
  }
  return BuildWavBytes(channels, bitsPerSample, rate, pcm);
}
