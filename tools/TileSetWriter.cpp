/*
 * Sizes the file up front, then fills it front to back through one ByteWriter. The directory is
 * written before the images it points to, which works because each record and image block has a
 * fixed size. Names, heights, pixels and palettes of another length are cut or zero-padded to keep
 * that layout.
 */
#include "tools/TileSetWriter.h"

#include <algorithm>
#include <bit>

#include "engine/core/BinaryIO.h"

std::string EncodeTileSet(const TileSetFile& file) {
  const size_t images = file.images.size();
  const size_t tiles = file.tiles.size();
  const size_t imageOffset = kTileSetHeaderBytes + kTileDirectoryEntryBytes * images +
                             kTileRecordBytes * tiles;
  std::string bytes(imageOffset + kTileImageBytes * images, '\0');
  ByteWriter out(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
  out.U32(static_cast<uint32_t>(images));
  out.U32(static_cast<uint32_t>(tiles));
  for (size_t i = 0; i < images; ++i) {
    out.U32(static_cast<uint32_t>(imageOffset + kTileImageBytes * i));
    out.U32(static_cast<uint32_t>(kTileImageBytes));
  }
  for (const TileSetFileTile& tile : file.tiles) {
    // Image numbers are not checked against the image count.
    for (uint32_t image : tile.image) out.U32(image);
    char name[kTileNameBytes] = {};
    std::copy_n(tile.name.data(), std::min<size_t>(tile.name.size(), kTileNameBytes), name);
    out.Bytes(name, kTileNameBytes);
    for (int i = 0; i < kTilePostCount; ++i)
      out.U32(std::bit_cast<uint32_t>(size_t(i) < tile.post.size() ? tile.post[i] : 0.0f));
  }
  for (const TileSetFileImage& image : file.images) {
    size_t start = out.Offset();
    out.Bytes(image.pixels.data(), std::min<size_t>(image.pixels.size(), 16384));
    // Padding is measured from the block's start: 100 pixel bytes are followed by 16284 zeros.
    out.Zeros(start + 16384 - out.Offset());
    out.Bytes(image.palette.data(), std::min<size_t>(image.palette.size(), 768));
    // Ends the block exactly where the directory says the next image begins.
    out.Zeros(start + kTileImageBytes - out.Offset());
  }
  return bytes;
}
