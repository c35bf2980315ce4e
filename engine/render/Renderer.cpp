/*
 * Owns the render device, its link to the display surfaces and a cached copy of its render states.
 * The setters compare a request with the cache and skip the device call when nothing changes, so
 * the cache must match the device whenever the device is created or reset. SetRenderPass sits on
 * top of them and turns a pass number into depth, blend and fog states. AcquireBackBuffer and
 * ReleaseBackBuffer bracket a frame and share one lock flag.
 */
#include "engine/render/Renderer.h"

#include <cmath>
#include <memory>
#include <new>

#include "engine/render/RenderFrame.h"
#include "engine/render/View.h"
#include "engine/texture/Texture.h"

RenderDevice* gRenderDevice = nullptr;
RenderSurfaces* gRenderSurfaces = nullptr;

// No valid pass equals -1, so the first SetRenderPass with one sets its states in full.
int gRenderPass = -1;
int gDepthMode = 0;
int gBlendEnable = 0;
BlendFactor gSrcBlend = BlendFactor::One, gDstBlend = BlendFactor::Zero;
uint32_t gColourKeyEnable = 1;
TextureAddress gTextureAddress = TextureAddress::Wrap;
uint32_t gVertexAlpha = 0x80000000u;

DisplayChannel gDisplayRed, gDisplayGreen, gDisplayBlue;
int gDisplayBytesPerPixel = 0;

namespace {

// Holds the ownership; gRenderDevice is a plain pointer to the same object and is nulled before
// this is reset.
std::unique_ptr<RenderDevice> gDeviceOwner;
bool gBackBufferLocked = false;

// Mask 0x07E0 has its lowest bit at 5 and six bits set, giving shift 5 and loss 2. A zero mask is
// tested first because __builtin_ctz(0) is undefined.
DisplayChannel ChannelOf(uint32_t mask) {
  DisplayChannel c;
  c.mask = mask;
  c.shift = mask ? __builtin_ctz(mask) : 0;
  c.loss = 8 - __builtin_popcount(mask);
  return c;
}

void ResetStateCaches() {
  gRenderPass = -1;
  gDepthMode = 0;
  gBlendEnable = 0;
  gSrcBlend = BlendFactor::One;
  gDstBlend = BlendFactor::Zero;
  gColourKeyEnable = 1;
  gTextureAddress = TextureAddress::Wrap;
}

}  // namespace

void DisplayChannels(PixelFormat format, DisplayChannel* r, DisplayChannel* g, DisplayChannel* b) {
  switch (format) {
    case PixelFormat::Rgb565:
      *r = ChannelOf(0xF800); *g = ChannelOf(0x07E0); *b = ChannelOf(0x001F);
      break;
    case PixelFormat::Rgb555:
      *r = ChannelOf(0x7C00); *g = ChannelOf(0x03E0); *b = ChannelOf(0x001F);
      break;
    default:
      *r = ChannelOf(0xFF0000); *g = ChannelOf(0x00FF00); *b = ChannelOf(0x0000FF);
      break;
  }
}

int InitRenderer(RenderSurfaces* surfaces, int width, int height, int bitsPerPixel,
                 const RenderDeviceOptions& options) {
  if (!surfaces || width <= 0 || height <= 0) return 0;
  PixelFormat format = surfaces->Format();
  // 8-bit modes cannot be drawn into, and 24-bit modes are not offered: the
  // surfaces are 16 or 32 bits a pixel.
  bool fits = bitsPerPixel == BitsPerPixel(format) ||
              (bitsPerPixel == 15 && format == PixelFormat::Rgb555);
  // A refusal up to here leaves the earlier device and surfaces untouched; an allocation failure
  // below leaves gRenderDevice null.
  if (!fits) return 0;

  // Must precede the change of gRenderSurfaces, since the unlock has to reach the surfaces that
  // were locked.
  ReleaseBackBuffer();
  ReleaseTextureSlots();
  gRenderDevice = nullptr;
  gDeviceOwner.reset(new (std::nothrow) RenderDevice(options));
  if (!gDeviceOwner) return 0;
  gRenderDevice = gDeviceOwner.get();
  gRenderSurfaces = surfaces;
  ResetStateCaches();

  gScreenWidth = width;
  gScreenHeight = height;
  DisplayChannels(format, &gDisplayRed, &gDisplayGreen, &gDisplayBlue);
  gDisplayBytesPerPixel = BytesPerPixel(format);
  SetFullViewport();
  EnumerateAllTextureFormats();
  return 1;
}

void ReleaseRenderDevice() {
  ReleaseBackBuffer();
  gRenderDevice = nullptr;
  gDeviceOwner.reset();
  gRenderSurfaces = nullptr;
  ResetStateCaches();
}

// Writes the caches directly instead of using the setters, because ResetStates changes the device
// behind them. The result is 0 with or without a device.
int SetDefaultRenderStates() {
  if (!gRenderDevice) return 0;
  gRenderDevice->ResetStates();
  gDepthMode = 0;
  gBlendEnable = 0;
  gSrcBlend = BlendFactor::One;
  gDstBlend = BlendFactor::Zero;
  gColourKeyEnable = 1;
  gTextureAddress = TextureAddress::Wrap;
  return 0;
}

// A failed allocation only adds to the error text; the states are still set. The returned pointer
// refers to gRenderErrorText itself, so it lasts only until that string changes.
const char* InitTextureSlots() {
  if (!AllocTextureSlots()) AppendRenderErrorText(" VMEMERR: Alloc texture slots failed. ");
  SetDefaultRenderStates();
  return gRenderErrorText.empty() ? nullptr : gRenderErrorText.c_str();
}

void SetColorKeyEnable(uint32_t on) {
  if (on == gColourKeyEnable) return;
  gColourKeyEnable = on;
  if (gRenderDevice) gRenderDevice->SetColourKeyEnable(on != 0);
}

void SetTextureAddressMode(TextureAddress mode) {
  if (mode == gTextureAddress) return;
  gTextureAddress = mode;
  if (gRenderDevice) gRenderDevice->SetTextureAddress(mode);
}

void SetDepthMode(int mode) {
  if (mode == gDepthMode) return;
  gDepthMode = mode;
  // Other modes stay in the cache without reaching the device, so a return to the previous mode
  // counts as a change and is sent again.
  if (!gRenderDevice || mode < 0 || mode > 3) return;
  gRenderDevice->SetDepthTest(mode < 2 ? DepthCompare::GreaterEqual : DepthCompare::Always);
  gRenderDevice->SetDepthWrite(mode == 0 || mode == 2);
}

void SetBlendMode(int enable, BlendFactor src, BlendFactor dst) {
  if (enable == gBlendEnable && src == gSrcBlend && dst == gDstBlend) return;
  gBlendEnable = enable;
  gSrcBlend = src;
  gDstBlend = dst;
  if (gRenderDevice) gRenderDevice->SetBlend(enable != 0, src, dst);
}

void SetRenderPass(int pass) {
  if (pass < 0 || pass >= kRenderPassCount || pass == gRenderPass) return;
  // The waiting batches were queued for the old pass and must be drawn with its states, so this
  // comes before any state changes.
  FlushAllTextures();
  gRenderPass = pass;
  switch (pass) {
    case kPassOpaque:
      SetDepthMode(0);
      SetBlendMode(0, BlendFactor::One, BlendFactor::Zero);
      break;
    case kPassLighten:
      SetDepthMode(1);
      // The result is src + dst * (1 - src): 0.5 over 0.5 gives 0.75, and it never exceeds 1.
      SetBlendMode(1, BlendFactor::One, BlendFactor::InvSrcColour);
      break;
    case kPassDarken:
      SetDepthMode(1);
      // The result is dst * (1 - src): a bright source removes more, so 0.5 over 0.5 leaves 0.25.
      SetBlendMode(1, BlendFactor::Zero, BlendFactor::InvSrcColour);
      break;
    case kPassAdditive:
      SetDepthMode(1);
      SetBlendMode(1, BlendFactor::One, BlendFactor::One);
      break;
    case kPassAlpha:
      SetDepthMode(1);
      SetBlendMode(1, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
      break;
  }
  // Pass 4 keeps the current alpha, so a value from SetMeshTransparency survives the switch into
  // it; the other passes return to opaque.
  if (pass != kPassAlpha) gVertexAlpha = 0xFF000000u;
  if (!gRenderDevice) return;
  // With fog on, only the opaque pass is fogged. With fog off, the darken pass switches the device
  // fog off and the others leave it alone.
  if (gFog.mode) gRenderDevice->SetFogEnable(pass == kPassOpaque);
  else if (pass == kPassDarken) gRenderDevice->SetFogEnable(false);
}

void SetMeshTransparency(double level) {
  double l = level > 0 ? (level < 1 ? level : 1.0) : 0.0;  // NaN counts as 0
  // Level 0.25 gives trunc(0.75 * 255) = 191, so the top byte is 0xBF.
  gVertexAlpha = uint32_t((1.0 - l) * 255.0) << 24;
}

int AcquireBackBuffer() {
  if (!gRenderDevice || !gRenderSurfaces) return 0;
  if (gBackBufferLocked) return 1;
  RenderTargetView view;
  if (!gRenderSurfaces->LockBackBuffer(&view)) return 0;
  // Set before SetTarget, so that ReleaseBackBuffer undoes the lock if the target is refused.
  gBackBufferLocked = true;
  if (!gRenderDevice->SetTarget(view)) {
    ReleaseBackBuffer();
    return 0;
  }
  return 1;
}

void ReleaseBackBuffer() {
  if (!gBackBufferLocked) return;
  // The device lets go of the memory before the surface is unlocked.
  if (gRenderDevice) gRenderDevice->ClearTarget();
  gBackBufferLocked = false;
  if (gRenderSurfaces) gRenderSurfaces->UnlockBackBuffer();
}
