#pragma once
#include <cstdint>

// The one image decoder of the program: 8-bit run-length PCX files, and the
// palette preparation that decides which entries are transparent.

struct VFILE;

constexpr int kPcxHeaderBytes = 128;
constexpr int kPcxPaletteBytes = 768;

// Checks the header (manufacturer 10, run-length encoding, 8 bits) and gives
// the size from the maximum coordinates. 1/0.
int ReadPcxHeader(VFILE* file, int* width, int* height);

// Reads the 768-byte palette at the end of the file; dataEnd is where it
// starts, the end of the pixel data. 1/0.
int ReadPcxPalette(VFILE* file, uint8_t palette[768], long long* dataEnd);

// Decodes width x height pixels from byte 128 up to dataEnd, each passed
// through remap, into out (width bytes a row). Runs carry over rows; a run
// past the last pixel is cut. Returns 0 when the data ends before the last
// pixel.
int DecodePcxPixels(VFILE* file, long long dataEnd, int width, int height,
                    const uint8_t remap[256], uint8_t* out);

// Key modes: 0 none, 1 entries equal to the key colour (0xRRGGBB), 2 black
// and near-black entries. Index 0 is always the transparent index and ends
// black; the remap table says which index each file index becomes.
void PrepareTexturePalette(int keyMode, uint32_t keyColour, uint8_t palette[768],
                           uint8_t remap[256]);
