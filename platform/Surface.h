#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/PixelFormat.h"

// 2D surfaces in system memory: the flipping primary with its back buffer
// and the off-screen surfaces of the front end. Every rectangle handed in is
// clipped to the surfaces it touches, so no operation reaches outside pixel
// memory whatever the caller passes.

// Half-open pixel rectangle [left, right) x [top, bottom).
struct SurfaceRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// A locked surface: valid until Unlock. Pitch in bytes.
struct SurfacePixels {
  uint8_t* pixels = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
  PixelFormat format = PixelFormat::Rgb565;
};

// Results of the surface operations.
enum : int {
  kSurfaceLost = -1,  // the surface (or one it needs) was lost: Restore it
  kSurfaceFailed = 0,
  kSurfaceOk = 1,
};

// Blit flags.
enum : uint32_t {
  kBlitSourceColourKey = 1u << 0,  // skip source pixels equal to its colour key
};

class DisplaySurface {
 public:
  // A plain surface, every pixel 0. Sizes below 1 or beyond 16384 make an
  // empty surface (Valid() false) that refuses every operation.
  DisplaySurface(int width, int height, PixelFormat format);
  ~DisplaySurface();
  DisplaySurface(const DisplaySurface&) = delete;
  DisplaySurface& operator=(const DisplaySurface&) = delete;

  // A flipping primary with one attached back buffer of the same size. With
  // presented set, every flip hands the new front image to the window.
  static std::unique_ptr<DisplaySurface> CreateFlippingPrimary(int width, int height,
                                                              PixelFormat format,
                                                              bool presented);

  bool Valid() const { return !pixels_.empty(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  PixelFormat Format() const { return format_; }
  int Pitch() const { return pitch_; }

  // The back buffer of a flipping primary; null for any other surface.
  DisplaySurface* GetAttachedBackBuffer() const { return back_.get(); }

  // kSurfaceOk with the pixels; a locked surface cannot take part in a flip.
  int Lock(SurfacePixels* out);
  void Unlock();

  // Fills the rectangle (null: all) with a raw pixel value of the format.
  int Fill(const SurfaceRect* rect, uint32_t pixel);

  // Copies src's rectangle (null: all of src) so that its top-left lands on
  // (x, y). The part outside either surface is cut away; nothing left is a
  // success that copies nothing. Both surfaces need the same format.
  int Blit(int x, int y, DisplaySurface& src, const SurfaceRect* srcRect, uint32_t flags = 0);
  // The same with a destination rectangle (null: all of this surface). The
  // two rectangles must be the same size: there is no stretching.
  int Blit(const SurfaceRect* dstRect, DisplaySurface& src, const SurfaceRect* srcRect,
           uint32_t flags = 0);

  // The source colour key, a raw pixel value of the format.
  void SetColourKey(uint32_t pixel);
  void ClearColourKey();
  bool HasColourKey() const { return hasKey_; }
  uint32_t ColourKey() const { return key_; }

  // Primary only: swaps the front and back images and presents the new
  // front. kSurfaceLost when either is lost; kSurfaceFailed on a surface
  // that does not flip or while one of the pair is locked. Any thread.
  int Flip();

  // Lost surfaces keep their memory but refuse every operation until
  // restored. Nothing on this platform takes video memory away; MarkLost is
  // the hook through which tests drive the restore paths.
  bool IsLost() const { return lost_.load(); }
  int Restore();
  void MarkLost() { lost_.store(true); }

  // A pixel of the surface (0 outside); for tests and the screenshot.
  uint32_t PixelAt(int x, int y) const;

 private:
  int width_ = 0, height_ = 0, pitch_ = 0;
  PixelFormat format_;
  std::vector<uint8_t> pixels_;
  std::atomic<bool> lost_{false};
  std::atomic<int> locks_{0};
  bool hasKey_ = false;
  uint32_t key_ = 0;
  bool presented_ = false;
  std::unique_ptr<DisplaySurface> back_;
  // Serialises the flip with blits and fills on the pair (flips come from
  // any thread). Shared by the primary and its back buffer.
  std::shared_ptr<std::mutex> chainMutex_;
};

// Clips a copy of a w x h block from (sx, sy) in a source of sw x sh to
// (dx, dy) in a destination of dw x dh. Returns false when nothing is left;
// otherwise all six values describe the part inside both. 64-bit so that no
// caller's rectangle can overflow on the way.
bool ClipBlit(int64_t& sx, int64_t& sy, int64_t& dx, int64_t& dy, int64_t& w, int64_t& h,
              int sw, int sh, int dw, int dh);
