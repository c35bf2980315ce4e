#pragma once
#include <cstdint>
#include <string>

// Writes 8-bit run-length PCX images with a 256-colour palette, the form
// the texture loader reads: a 128-byte header, rows of exactly width
// pixels, then the byte 12 and 768 palette bytes (red, green, blue).

// The file's bytes for width x height indices (rows of width bytes).
// Empty when the size is not 1..65536 on both axes.
std::string EncodePcx8(int width, int height, const uint8_t* pixels, const uint8_t palette[768]);

// Writes the image to a host path; false when it cannot be written.
bool WritePcx8(const std::string& hostPath, int width, int height, const uint8_t* pixels,
               const uint8_t palette[768]);
