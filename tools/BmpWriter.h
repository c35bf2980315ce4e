#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Uncompressed .bmp files as the front end reads them: 24-bit, or 8-bit with
// a palette; rows bottom-up unless topDown (then the height is negative).

// rgb: 0x00RRGGBB, top row first.
std::string EncodeBmp24(int width, int height, const std::vector<uint32_t>& rgb,
                        bool topDown = false);
// indices: one byte a pixel, top row first; palette: up to 256 0x00RRGGBB.
std::string EncodeBmp8(int width, int height, const std::vector<uint8_t>& indices,
                       const std::vector<uint32_t>& palette, bool topDown = false);
