#pragma once
#include <cstdint>
#include <string>
#include <vector>

// FLIC animations (FLI 0xAF11, FLC 0xAF12) and their chunks, for the demo
// installation, the tests and the fuzz seeds. Pictures are colour indices,
// one byte a pixel, top row first; palettes hold up to 256 0x00RRGGBB.

struct FlicChunk {
  uint16_t type = 0;
  std::string payload;
};

std::string FlicChunkBytes(const FlicChunk& chunk);
std::string FlicFrameBytes(const std::vector<FlicChunk>& chunks);
// frames: whole frames from FlicFrameBytes; frameCount goes in the header (the
// ring frame, when there is one, is the last frame and not counted).
std::string FlicFileBytes(uint16_t type, int width, int height, int frameCount,
                          const std::vector<std::string>& frames, uint32_t speedMs = 25);

FlicChunk FlicColour256(const std::vector<uint32_t>& palette);
FlicChunk FlicColour64(const std::vector<uint32_t>& palette);
FlicChunk FlicByteRun(int width, int height, const std::vector<uint8_t>& picture);
FlicChunk FlicCopy(const std::vector<uint8_t>& picture);
// The changes from prev to cur, word-oriented (FLC) or byte-oriented (FLI).
FlicChunk FlicDeltaFlc(int width, int height, const std::vector<uint8_t>& prev,
                       const std::vector<uint8_t>& cur);
FlicChunk FlicDeltaFli(int width, int height, const std::vector<uint8_t>& prev,
                       const std::vector<uint8_t>& cur);

// A whole FLC: palette and byte-run first frame, word deltas, and the ring
// frame that turns the last picture back into the first.
std::string EncodeFlc(int width, int height, const std::vector<std::vector<uint8_t>>& pictures,
                      const std::vector<uint32_t>& palette, uint32_t speedMs = 25);
// A whole FLI: 64-level palette and byte-run first frame, byte deltas, ring frame.
std::string EncodeFli(int width, int height, const std::vector<std::vector<uint8_t>>& pictures,
                      const std::vector<uint32_t>& palette);
