#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "world/terrain/Landscape.h"

// Writes tile-set files: the two counts, an 8-byte directory entry per image
// (its file offset and size), the tile records and the 128 x 128 8-bit
// images with their palettes. The raw form below is what the file holds, so
// tests can also write files the reader must refuse.

struct TileSetFileTile {
  uint32_t image[kTileImageCount] = {};
  std::string name;         // bytes beyond 16 are cut; 16 leave no terminator
  std::vector<float> post;  // metres above sea level, element 65 z + x; empty: all 0
};

struct TileSetFileImage {
  std::vector<uint8_t> pixels;   // 128 x 128, row by row; missing bytes are 0
  std::vector<uint8_t> palette;  // 256 x red, green, blue; missing bytes are 0
};

struct TileSetFile {
  std::vector<TileSetFileTile> tiles;
  std::vector<TileSetFileImage> images;
};

std::string EncodeTileSet(const TileSetFile& file);
