#pragma once
#include <cstdint>

// The textures of the landscape: each tile's 85-image pyramid, read from the
// tile-set file on demand into 128 slot textures reused least recently used;
// detail textures on single cells; the tint of every landscape polygon.
// Render thread, except SetTileCellSpot (main thread, mailbox drained).

struct TextureRecord;
struct LandscapeMapData;

constexpr int kTileTextureSlots = 128;

struct TileTextureSlot {
  TextureRecord* texture = nullptr;
  int32_t image = -1;  // -1 = free
  int32_t stamp = 0;   // landscape frame of the last hand-out
};

struct LandscapeTextureState {
  TileTextureSlot slots[kTileTextureSlots];
  int32_t lastEvicted = 0;
  int32_t frame = 0;  // advanced once per DrawLandscape
  int32_t detail = 8; // D: 0 or 2^(level + 1)
  uint32_t baseColour = 0xFFFFFF;
  uint32_t overlayColour = 0x777777;
  uint32_t detailOnlyColour = 0x999999;
  // The drawing's one-entry memo in front of the cache.
  int32_t lastImage = -1;
  TextureRecord* lastTexture = nullptr;
  int32_t uploads = 0;  // images read into slots so far
  bool badImageLogged = false;
  bool shortReadLogged = false;
};
extern LandscapeTextureState gLandscapeTextures;

// Creates the slot class and the 128 slot textures and sets the defaults. 1.
int InitLandscapeEngine();
// Level clamped to 0..4; a change of D reassigns the node textures.
void SetTerrainDetail(int32_t level);
// Image and uv scale of node n and its subtree for the current D.
void AssignNodeTextures(LandscapeMapData* data, int n, int x0, int z0, int s);
// The whole tree, when D changed since the map's last assignment.
void AssignMapTextures(LandscapeMapData* data);
// The slot texture holding the image, loaded when needed; null when there is
// no tile set or no slot texture. A number beyond the tile set's images
// reads as image 0 and is logged once.
TextureRecord* GetTileTexture(int32_t image);
// The cell containing world (x, z) on the first placed tile holding it.
void SetTileCellSpot(double x, double z, TextureRecord* detail, uint8_t flags);
void SetLandscapeTint(uint32_t colour);
// Slots forgotten, frame and memo back to 0 / -1 (the tile set changed).
void ResetTileTextureCache();
// The least colour table an 8-bit slot needs: its palette from the image's.
void BuildTextureDitherTables(TextureRecord* texture, const uint8_t rgb[768]);
