// The CD track decoder and resampler over arbitrary bytes. Input: one byte
// choosing the rate of an earlier track, then the track file. At the track's
// own rate every frame must come out unchanged as stereo; at another rate the
// frame count must follow the ratio of the rates.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/AudioWave.h"
#include "platform/CdAudio.h"

namespace {

using fuzz::Check;

constexpr uint32_t kRates[] = {1000, 8000, 11025, 22050, 44100, 48000, 99999, 100000};

int16_t SourceSample(const uint8_t* p, size_t at, int bits) {
  return bits == 16 ? int16_t(uint16_t(p[at] | p[at + 1] << 8)) : int16_t((int(p[at]) - 128) * 256);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint32_t otherRate = kRates[data[0] % (sizeof kRates / sizeof kRates[0])];
  // A copy of exactly the file's size, so any over-read hits the sanitizer.
  std::vector<uint8_t> file(data + 1, data + size);

  WaveFormatRecord f;
  size_t start = 0, length = 0;
  bool wave = ParseWaveBytes(file.data(), file.size(), &f, &start, &length) && length > 0;

  std::vector<int16_t> own = {7, 7};  // what came before is kept
  uint32_t rate = 0;
  Check(DecodeCdTrack(file.data(), file.size(), rate, own) == wave);
  if (!wave) {
    Check(rate == 0 && own.size() == 2);
    return 0;
  }
  Check(rate == f.samplesPerSec);
  const int sampleBytes = f.bitsPerSample / 8;
  const size_t frameBytes = size_t(f.channels) * sampleBytes;
  const size_t frames = length / frameBytes;
  Check(own.size() == 2 + 2 * frames);
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < 2; ++c) {
      size_t at = start + i * frameBytes + (f.channels == 2 ? c : 0) * sampleBytes;
      Check(own[2 + 2 * i + c] == SourceSample(file.data(), at, f.bitsPerSample));
    }

  std::vector<int16_t> resampled;
  rate = otherRate;
  Check(DecodeCdTrack(file.data(), file.size(), rate, resampled));
  Check(rate == otherRate && resampled.size() % 2 == 0);
  double expected = double(frames) * otherRate / f.samplesPerSec;
  double got = double(resampled.size() / 2);
  Check(got <= expected + 1 && got + 1 >= expected);
  return 0;
}
