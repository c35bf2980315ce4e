#pragma once
#include <cstdint>

#include "platform/PixelFormat.h"
#include "platform/RenderDevice.h"

// The 3D device on the display's back buffer: set-up, the render states of
// the five passes with caches in front of the device, the vertex alpha of
// transparent meshes and the screenshot of the back buffer.

// What the renderer needs of the display: its back buffer, locked while a
// frame is drawn and for a screenshot. The display binds the real surfaces;
// tests bind plain memory.
class RenderSurfaces {
 public:
  virtual ~RenderSurfaces() = default;
  virtual PixelFormat Format() const = 0;
  // Locks the back buffer and describes its memory (pitch in bytes). 1/0.
  virtual int LockBackBuffer(RenderTargetView* view) = 0;
  virtual void UnlockBackBuffer() = 0;
  // Surface loss after a focus or mode change; restored at the next frame.
  virtual int BackBufferLost() { return 0; }
  virtual void RestoreBackBuffer() {}
};

// Null until InitRenderer, and again after ReleaseRenderer.
extern RenderDevice* gRenderDevice;
extern RenderSurfaces* gRenderSurfaces;

enum RenderPass : int {
  kPassOpaque = 0,   // depth test and write, no blending
  kPassLighten = 1,  // one, inverse source colour
  kPassDarken = 2,   // zero, inverse source colour
  kPassAdditive = 3, // one, one
  kPassAlpha = 4,    // source alpha, inverse source alpha
};
constexpr int kRenderPassCount = 5;

// Depth modes: 0 test >= and write, 1 test only, 2 always and write,
// 3 always, no write.
extern int gRenderPass;  // -1 until the first SetRenderPass
extern int gDepthMode;
extern int gBlendEnable;
extern BlendFactor gSrcBlend, gDstBlend;
extern uint32_t gColourKeyEnable;
extern TextureAddress gTextureAddress;  // Wrap at start and after the defaults
extern uint32_t gVertexAlpha;  // alpha in the top byte

// The display format: per channel its mask, the position of its lowest bit
// and 8 minus its bit count.
struct DisplayChannel {
  uint32_t mask = 0;
  int shift = 0;
  int loss = 0;
};
extern DisplayChannel gDisplayRed, gDisplayGreen, gDisplayBlue;
extern int gDisplayBytesPerPixel;
void DisplayChannels(PixelFormat format, DisplayChannel* r, DisplayChannel* g, DisplayChannel* b);

// Creates the device for a display of that size and depth (16 or 32 bits;
// 8-bit and 24-bit modes are refused) and enumerates the texture formats of
// every registered class. 1/0.
int InitRenderer(RenderSurfaces* surfaces, int width, int height, int bitsPerPixel,
                 const RenderDeviceOptions& options = RenderDeviceOptions());
// Destroys the device (ReleaseRenderer).
void ReleaseRenderDevice();
// The default device states, in step with the caches; 0.
int SetDefaultRenderStates();
// Creates the texture slots and the default states; the error text when it
// is not empty, else null.
const char* InitTextureSlots();

void SetColorKeyEnable(uint32_t on);
void SetTextureAddressMode(TextureAddress mode);
void SetDepthMode(int mode);  // 4 and above are stored and set nothing
void SetBlendMode(int enable, BlendFactor src, BlendFactor dst);
// A change of pass flushes every batch first. Passes outside 0..4 are
// ignored.
void SetRenderPass(int pass);
// Vertex alpha trunc((1 - clamp(level, 0, 1)) x 255) for pass 4.
void SetMeshTransparency(double level);

// Binds the back buffer as the device's target for a frame (1/0), and
// gives it back after the frame has been drawn.
int AcquireBackBuffer();
void ReleaseBackBuffer();

// Writes the clip rectangle of the back buffer as a 24-bit BMP file, rows
// bottom-up. 1, or 0 (no file left behind) when the buffer cannot be read
// or the file not written.
int SaveScreenshot(const char* name);
