#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/PixelFormat.h"

// The 3D device: draws triangle fans of pre-transformed, pre-lit vertices in
// software into a memory view of a 565, 555 or 32-bit surface. One object per
// renderer; it is not thread-safe (the render thread owns it), but it may
// spread its own work over band threads.
//
// Drawing and clears are queued, in order, and carried out at a flush:
// EndScene, RestartScene, Finish, rebinding the target, or an upload into a
// texture that queued triangles still use. Read the target only after one
// of these.

// A pre-transformed, pre-lit vertex, 32 bytes as the batches store them.
struct RenderVertex {
  float sx, sy;       // screen position in pixels; pixel centres at +0.5
  float sz;           // depth 0..1, larger is nearer
  float rhw;          // 1 / camera depth, for perspective-correct u, v
  uint32_t diffuse;   // 0xAARRGGBB; alpha is the vertex alpha
  uint32_t specular;  // 0xAARRGGBB; alpha is the fog factor (255 no fog,
                      // 0 all fog), the colour is added when specular is on
  float tu, tv;       // texture coordinates, 0..1 across the texture;
                      // texel centres at (i + 0.5) / size
};
static_assert(sizeof(RenderVertex) == 32, "batches store 32-byte vertices");

// A locked surface: the device draws into this memory until the next
// SetTarget. Pitch in bytes.
struct RenderTargetView {
  void* pixels = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
  PixelFormat format = PixelFormat::Rgb565;
};

// Half-open pixel rectangle [left, right) x [top, bottom); clipped to the
// target by the device.
struct RenderRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

enum class DepthCompare : uint8_t { GreaterEqual, Always };

enum class BlendFactor : uint8_t {
  Zero,
  One,
  SrcAlpha,
  InvSrcAlpha,
  InvSrcColour,
};

enum class TextureAddress : uint8_t { Wrap, Clamp };
enum class CullMode : uint8_t { None, Clockwise };  // clockwise as seen on screen
enum class ShadeMode : uint8_t { Gouraud, Flat };   // flat: colours of vi in (v0, vi, vi+1)
enum class DepthBufferMode : uint8_t { Float, Quantised16 };

// Texture pixel formats the device offers.
enum class TextureFormat : uint8_t {
  Palette8,  // 8-bit indices into a 256-entry palette
  Argb4444,  // with alpha; offered, but not one a class should pick
  Rgb565,
  Rgb555,
  Xrgb8888,
};

// What the device reports about one texture format (like a pixel-format
// description): enough for the texture manager's selection rule and for
// building colour tables from the masks.
enum : uint32_t {
  kTexFmtRgb = 1u << 0,          // direct colour with the masks below
  kTexFmtPalette8 = 1u << 1,     // 8-bit palette indices
  kTexFmtAlphaPixels = 1u << 2,  // carries per-pixel alpha (aMask)
};
struct TextureFormatDesc {
  TextureFormat format;
  uint32_t flags;
  uint32_t bitsPerPixel;
  uint32_t rMask, gMask, bMask, aMask;  // 0 for palettised
};

int TextureFormatBytes(TextureFormat f);  // 1, 2 or 4 bytes per texel

struct RenderDeviceOptions {
  // Bytes of "video memory" texture slots may take; CreateTexture fails
  // beyond it. Large for play, small in tests so that slots get reused.
  size_t videoMemoryBytes = size_t(32) << 20;
  bool offerPalettised = true;  // false: no Palette8 among the formats
  DepthBufferMode depthMode = DepthBufferMode::Float;
  int bandThreads = 1;  // threads that share the rows of a flush (1..16)
};

struct RenderCounters {
  uint64_t fans = 0;            // DrawTriangleFan calls with >= 3 vertices
  uint64_t triangles = 0;       // triangles rasterised (after cull and drops)
  uint64_t culled = 0;          // triangles culled as clockwise
  uint64_t dropped = 0;         // non-finite, degenerate or off the target
  uint64_t pixels = 0;          // pixels covered by rasterised triangles
                                // (counted when drawn, at the flushes)
  uint64_t flushes = 0;         // times the queued work was carried out
  uint64_t binds = 0;           // SetTexture calls that changed the texture
  uint64_t uploads = 0;         // UploadTexture calls that copied pixels
  uint64_t paletteUploads = 0;  // SetTexturePalette calls that took effect
  uint64_t sceneBegins = 0;
  uint64_t sceneEnds = 0;
  uint64_t sceneRestarts = 0;  // RestartScene calls
};

class RenderDevice {
 public:
  explicit RenderDevice(const RenderDeviceOptions& options = {});
  ~RenderDevice();
  RenderDevice(const RenderDevice&) = delete;
  RenderDevice& operator=(const RenderDevice&) = delete;

  // 1 for display depths the device draws into (15/16 and 24/32 bits);
  // 0 for 8-bit and anything else.
  static int SupportsDisplayBits(int bitsPerPixel);

  // Binds the target (flushing queued work first). The depth buffer follows
  // the target's size; it is cleared to 0 (farthest) when the size changes.
  // Returns 0 (and has no target) for a null view, a size <= 0 or above
  // 8192, a pitch too small for the row or not a whole number of pixels, or
  // when the depth buffer cannot be had.
  int SetTarget(const RenderTargetView& view);
  // Flushes and forgets the target; nothing is drawn until the next SetTarget.
  void ClearTarget();
  const RenderTargetView& Target() const;
  // Depth of the pixel (x, y) of the depth buffer, after a flush; 0 outside.
  float DepthAt(int x, int y) const;

  // Scene brackets. EndScene flushes. Drawing outside a scene still works
  // (the software device needs no bracket); the counts are for the caller.
  void BeginScene();
  void EndScene();
  // EndScene then BeginScene, counted as a restart: the caller overwrites
  // a texture slot used since its last flush.
  void RestartScene();
  // Carries out all queued work (counted as a flush when there was any).
  void Finish();

  // Fills the rectangle of the target with a raw pixel value of its format
  // (PackRgb gives one), or the depth buffer with a depth (0 = farthest).
  // Queued like drawing: a frame's clears and triangles make one flush.
  void ClearColour(const RenderRect& r, uint32_t pixelValue);
  void ClearDepth(const RenderRect& r, float depth);

  // Render states; each takes effect for fans drawn after it.
  void SetDepthTest(DepthCompare c);
  void SetDepthWrite(bool on);
  // Off draws the source colour as it is.
  void SetBlend(bool on, BlendFactor src, BlendFactor dst);
  void SetColourKeyEnable(bool on);
  void SetFogEnable(bool on);
  void SetFogColour(uint32_t rgb);  // 0x00RRGGBB
  void SetSpecularEnable(bool on);
  void SetShadeMode(ShadeMode m);
  void SetTextureAddress(TextureAddress a);
  void SetCullMode(CullMode m);
  void SetDither(bool on);  // ordered 4 x 4 on 16-bit targets
  // On: every pixel's depth is a q + b - c / q of its interpolated rhw q,
  // and the vertices' sz go unused. A depth with a term in camera depth is
  // not affine on the screen: interpolated from the corners it puts the
  // inside of a large polygon nearer or farther than it lies, and a decal
  // just above the ground loses to the ground in patches.
  void SetDepthFromRhw(bool on, float a, float b, float c);
  // 0 draws untextured (white texels, no key). An unknown handle counts as 0.
  void SetTexture(uint32_t handle);
  // The states SetDefaultRenderStates wants: depth test >= with write,
  // no blend, colour key on, fog off (colour 0), specular on, Gouraud, wrap,
  // clockwise culling, dither on, texture 0.
  void ResetStates();

  // Draws a fan (v0, vi, vi+1); fewer than three vertices draw nothing.
  void DrawTriangleFan(const RenderVertex* v, int count);

  // The device's texture formats in enumeration order.
  int TextureFormatCount() const;
  const TextureFormatDesc& TextureFormatAt(int i) const;

  // A texture slot: width and height 32, 64 or 128 and equal; a format the
  // device offers. With colourKey, texels whose raw value equals keyValue
  // (pixel value or palette index) are transparent. Palettised slots start
  // with an all-black palette. Returns the handle (> 0), or 0 when the
  // arguments are bad or the video-memory budget cannot hold it.
  uint32_t CreateTexture(int width, int height, TextureFormat format, bool colourKey,
                         uint32_t keyValue = 0);
  void ReleaseTexture(uint32_t handle);
  // Copies a whole image in the slot's format (rows of width texels, pitch
  // in bytes). Flushes first when queued triangles use the slot. 1/0.
  int UploadTexture(uint32_t handle, const void* pixels, int pitch);
  // 256 entries 0x00RRGGBB for a palettised slot; the next draws use them.
  int SetTexturePalette(uint32_t handle, const uint32_t* entries256);
  // Slot format and size; 0 for an unknown handle.
  int TextureInfo(uint32_t handle, int* width, int* height, TextureFormat* format) const;
  size_t VideoMemoryUsed() const;
  size_t VideoMemoryBudget() const;

  // Surface loss, so that the restore paths above can be exercised: marks
  // every slot lost; a lost slot keeps its memory but refuses uploads until
  // it is restored, and must then be uploaded again.
  void LoseTextures();
  int TextureLost(uint32_t handle) const;
  int RestoreTexture(uint32_t handle);  // 1 when restored (or not lost)

  void SetBandThreads(int n);  // 1..16
  int BandThreads() const;
  DepthBufferMode DepthMode() const;

  const RenderCounters& Counters() const;
  void ResetCounters();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
