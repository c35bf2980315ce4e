#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The front end's .bmp reader: uncompressed 8-bit files with a palette and
// 24-bit files, stored bottom-up (positive height) or top-down (negative).
// Anything else, and any header whose numbers do not fit the file, is
// refused with a reason; nothing is read outside the bytes given.

struct BmpImage {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0x00RRGGBB, top row first
};

constexpr int kMaxBmpSide = 8192;

// True with the picture, or false with why the file was refused.
bool DecodeBmp(const uint8_t* data, size_t size, BmpImage& out, std::string& why);
