#pragma once
#include <cstdint>
#include <string>
#include <vector>

// RIFF/WAVE images of PCM data, as the game's sound loader reads them.

// A canonical 44-byte-header file around raw PCM bytes.
std::string BuildWavBytes(int channels, int bitsPerSample, uint32_t rate, const std::string& pcm);

// Samples in [-1, 1] (interleaved when stereo), clipped and written as 16-bit
// signed or 8-bit unsigned PCM.
std::string BuildWav(int channels, int bitsPerSample, uint32_t rate,
                     const std::vector<float>& samples);
