/*
 * Keeps 2D images in system memory and fills, copies, flips and reads them. Fill and Blit resolve
 * their rectangles, clip them, and then touch pixels under the chain mutex. A flipping primary
 * shares that mutex with its back buffer, so a flip cannot swap the pixel vectors under a running
 * fill or blit. Lock holds the mutex just long enough to hand out a pointer and raise a count, and
 * Flip refuses while either count of the pair is above zero.
 */
#include "platform/Surface.h"

#include <cstring>

#include "platform/Window.h"

namespace {
// At 4 bytes a pixel the largest pitch is 65536 and the largest image 1 GiB, so pitches and byte
// offsets within a row fit in an int.
constexpr int kMaxSide = 16384;

// Null means the whole surface; a rectangle with right < left or bottom < top
// is malformed.
bool ResolveRect(const SurfaceRect* r, int w, int h, SurfaceRect& out) {
  if (!r) {
    out = {0, 0, w, h};
    return true;
  }
  // Equal edges pass: an empty rectangle is valid and later copies or fills nothing. No clipping
  // happens here.
  if (r->right < r->left || r->bottom < r->top) return false;
  out = *r;
  return true;
}

// Copies bytes instead of casting the pointer, so p needs no alignment. For 2-byte formats the
// upper half of v is dropped: 0x12345678 is stored as 0x5678.
void StorePixel(uint8_t* p, int bytes, uint32_t v) {
  if (bytes == 4) {
    std::memcpy(p, &v, 4);
  } else {
    uint16_t s = static_cast<uint16_t>(v);
    std::memcpy(p, &s, 2);
  }
}

uint32_t LoadPixel(const uint8_t* p, int bytes) {
  if (bytes == 4) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  // A 16-bit pixel comes back with zero upper bits, the form in which SetColourKey stores the key
  // for these formats.
  uint16_t s;
  std::memcpy(&s, p, 2);
  return s;
}

// Both locks of a blit, in address order so two blits between the same pair
// of chains cannot deadlock.
class PairLock {
 public:
  PairLock(std::mutex* a, std::mutex* b) {
    // Front and back of one chain, or a surface and itself, share a mutex; locking a std::mutex
    // twice from one thread is undefined.
    if (a == b) b = nullptr;
    if (a && b && b < a) std::swap(a, b);
    a_ = a;
    b_ = b;
    if (a_) a_->lock();
    if (b_) b_->lock();
  }
  ~PairLock() {
    if (b_) b_->unlock();
    if (a_) a_->unlock();
  }

 private:
  std::mutex* a_;
  std::mutex* b_;
};
}  // namespace

bool ClipBlit(int64_t& sx, int64_t& sy, int64_t& dx, int64_t& dy, int64_t& w, int64_t& h,
              int sw, int sh, int dw, int dh) {
  if (w <= 0 || h <= 0) return false;
  // Cut what lies before the first column or row of either surface.
  auto cutLow = [](int64_t& a, int64_t& b, int64_t& n) {
    // Both starts move by the larger overhang so that source and destination stay aligned. Copying
    // 50 columns from sx 0 to dx -10 gives m = 10, hence sx 10, dx 0, w 40.
    int64_t m = 0;
    if (a < 0) m = -a;
    if (b < 0 && -b > m) m = -b;
    a += m;
    b += m;
    n -= m;
  };
  cutLow(sx, dx, w);
  cutLow(sy, dy, h);
  // A start beyond the far edge makes the size negative (sx 70 in a source 64 wide gives -6),
  // which the last test turns into false.
  if (sx + w > sw) w = sw - sx;
  if (dx + w > dw) w = dw - dx;
  if (sy + h > sh) h = sh - sy;
  if (dy + h > dh) h = dh - dy;
  return w > 0 && h > 0;
}

DisplaySurface::DisplaySurface(int width, int height, PixelFormat format) : format_(format) {
  // Made before the size check, so even an empty surface has a mutex to lock.
  chainMutex_ = std::make_shared<std::mutex>();
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return;
  width_ = width;
  height_ = height;
  pitch_ = width * BytesPerPixel(format);
  pixels_.assign(static_cast<size_t>(pitch_) * static_cast<size_t>(height), 0);
}

DisplaySurface::~DisplaySurface() = default;

std::unique_ptr<DisplaySurface> DisplaySurface::CreateFlippingPrimary(int width, int height,
                                                                      PixelFormat format,
                                                                      bool presented) {
  auto primary = std::make_unique<DisplaySurface>(width, height, format);
  if (!primary->Valid()) return nullptr;
  primary->back_ = std::make_unique<DisplaySurface>(width, height, format);
  // Replaces the mutex from the back buffer's own constructor, so one lock covers both images that
  // Flip exchanges.
  primary->back_->chainMutex_ = primary->chainMutex_;
  primary->presented_ = presented;
  return primary;
}

int DisplaySurface::Lock(SurfacePixels* out) {
  if (!out || !Valid()) return kSurfaceFailed;
  if (IsLost()) return kSurfaceLost;
  std::lock_guard<std::mutex> lock(*chainMutex_);
  // Raised under the mutex under which Flip reads the counts, so a flip comes wholly before this
  // lock or sees it.
  locks_.fetch_add(1);
  out->pixels = pixels_.data();
  out->pitch = pitch_;
  out->width = width_;
  out->height = height_;
  out->format = format_;
  return kSurfaceOk;
}

void DisplaySurface::Unlock() {
  // Stops at 0, so a surplus Unlock cannot make the count negative. Locks nest: after two Locks
  // and one Unlock a flip is still refused.
  int n = locks_.load();
  while (n > 0 && !locks_.compare_exchange_weak(n, n - 1)) {
  }
}

int DisplaySurface::Fill(const SurfaceRect* rect, uint32_t pixel) {
  if (!Valid()) return kSurfaceFailed;
  if (IsLost()) return kSurfaceLost;
  SurfaceRect r;
  if (!ResolveRect(rect, width_, height_, r)) return kSurfaceFailed;
  if (r.left < 0) r.left = 0;
  if (r.top < 0) r.top = 0;
  if (r.right > width_) r.right = width_;
  if (r.bottom > height_) r.bottom = height_;
  // A rectangle wholly outside ends up here: 700 to 900 on a surface 640 wide becomes 700 to 640,
  // a success that fills nothing.
  if (r.left >= r.right || r.top >= r.bottom) return kSurfaceOk;
  std::lock_guard<std::mutex> lock(*chainMutex_);
  int bytes = BytesPerPixel(format_);
  for (int y = r.top; y < r.bottom; ++y) {
    uint8_t* p = pixels_.data() + static_cast<size_t>(y) * pitch_ + r.left * bytes;
    for (int x = r.left; x < r.right; ++x, p += bytes) StorePixel(p, bytes, pixel);
  }
  return kSurfaceOk;
}

int DisplaySurface::Blit(int x, int y, DisplaySurface& src, const SurfaceRect* srcRect,
                         uint32_t flags) {
  if (!Valid() || !src.Valid() || src.format_ != format_) return kSurfaceFailed;
  if (IsLost() || src.IsLost()) return kSurfaceLost;
  SurfaceRect s;
  if (!ResolveRect(srcRect, src.width_, src.height_, s)) return kSurfaceFailed;
  int64_t sx = s.left, sy = s.top, dx = x, dy = y;
  // Widened before subtracting, since the difference of two extreme int edges does not fit in an
  // int.
  int64_t w = int64_t(s.right) - s.left, h = int64_t(s.bottom) - s.top;
  if (!ClipBlit(sx, sy, dx, dy, w, h, src.width_, src.height_, width_, height_))
    return kSurfaceOk;
  bool keyed = (flags & kBlitSourceColourKey) && src.hasKey_;
  uint32_t key = src.key_;
  size_t bytes = static_cast<size_t>(BytesPerPixel(format_));
  PairLock lock(chainMutex_.get(), src.chainMutex_.get());
  // A surface may blit onto itself: walk away from the overlap.
  bool self = &src == this;
  // Moving down within one surface, the last row goes first; otherwise row 1 would be overwritten
  // by row 0 before being read.
  bool upward = self && dy > sy;
  // Matters for the keyed loop, which goes pixel by pixel; memmove copes with overlap inside a row
  // by itself.
  bool leftward = self && dy == sy && dx > sx;
  for (int64_t i = 0; i < h; ++i) {
    int64_t row = upward ? h - 1 - i : i;
    const uint8_t* from = src.pixels_.data() + static_cast<size_t>(sy + row) * src.pitch_ +
                          static_cast<size_t>(sx) * bytes;
    uint8_t* to = pixels_.data() + static_cast<size_t>(dy + row) * pitch_ +
                  static_cast<size_t>(dx) * bytes;
    if (!keyed) {
      std::memmove(to, from, static_cast<size_t>(w) * bytes);
      continue;
    }
    for (int64_t j = 0; j < w; ++j) {
      int64_t col = leftward ? w - 1 - j : j;
      uint32_t v = LoadPixel(from + col * bytes, static_cast<int>(bytes));
      if (v != key) StorePixel(to + col * bytes, static_cast<int>(bytes), v);
    }
  }
  return kSurfaceOk;
}

int DisplaySurface::Blit(const SurfaceRect* dstRect, DisplaySurface& src,
                         const SurfaceRect* srcRect, uint32_t flags) {
  SurfaceRect d, s;
  if (!ResolveRect(dstRect, width_, height_, d)) return kSurfaceFailed;
  if (!ResolveRect(srcRect, src.width_, src.height_, s)) return kSurfaceFailed;
  // Sizes are compared before clipping, so a rectangle hanging over an edge still matches its
  // partner and is cut afterwards.
  if (static_cast<int64_t>(d.right) - d.left != static_cast<int64_t>(s.right) - s.left ||
      static_cast<int64_t>(d.bottom) - d.top != static_cast<int64_t>(s.bottom) - s.top)
    return kSurfaceFailed;
  return Blit(d.left, d.top, src, &s, flags);
}

void DisplaySurface::SetColourKey(uint32_t pixel) {
  hasKey_ = true;
  // LoadPixel yields just 16 bits for these formats, so a key with upper bits set would match no
  // pixel.
  key_ = format_ == PixelFormat::Xrgb8888 ? pixel : (pixel & 0xFFFF);
}

void DisplaySurface::ClearColourKey() {
  hasKey_ = false;
  key_ = 0;
}

int DisplaySurface::Flip() {
  if (!back_) return kSurfaceFailed;
  if (IsLost() || back_->IsLost()) return kSurfaceLost;
  std::lock_guard<std::mutex> lock(*chainMutex_);
  if (locks_.load() || back_->locks_.load()) return kSurfaceFailed;
  // Exchanges the buffers without copying pixels; the back buffer then holds the former front
  // image. A pointer from Lock would now belong to the other surface, hence the refusal above.
  pixels_.swap(back_->pixels_);
  if (presented_) PresentFrame(pixels_.data(), pitch_, width_, height_, format_);
  return kSurfaceOk;
}

int DisplaySurface::Restore() {
  if (!Valid()) return kSurfaceFailed;
  // Clears the flag of this surface alone. Flip checks both of a pair, so a lost back buffer needs
  // its own Restore.
  lost_.store(false);
  return kSurfaceOk;
}

uint32_t DisplaySurface::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  int bytes = BytesPerPixel(format_);
  return LoadPixel(pixels_.data() + static_cast<size_t>(y) * pitch_ + x * bytes, bytes);
}
