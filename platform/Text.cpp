/*
 * Draws code page 1252 text into pixel memory with unsmoothed FreeType glyphs. Create opens the
 * first font file that loads and fixes the ascent; TextWidth and Draw then walk the string byte by
 * byte and take glyphs from a cache of 256 entries that GlyphOf fills on first use. A mutex in
 * each font guards the face and the cache. The surface form of Draw locks its target and passes
 * the view to the form that draws into raw pixels.
 */
#include "platform/Text.h"

#include <array>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/AsciiCase.h"
#include "platform/Console.h"
#include "platform/Cp1252.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {
constexpr char kLiberation[] = "/usr/share/fonts/truetype/liberation/";
constexpr char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/";

// The files to try for a face, best first.
std::vector<std::string> FontFiles(const char* face, bool bold) {
  std::string liberation = std::string(kLiberation) +
                           (bold ? "LiberationSans-Bold.ttf" : "LiberationSans-Regular.ttf");
  std::string dejavu = std::string(kDejaVu) + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
  // Both lists name both files, so a missing font falls back to the other one. A null face takes
  // the second list.
  if (face && EqualNoCase(face, "Arial")) return {liberation, dejavu};
  return {dejavu, liberation};
}

// The character of a code page 1252 byte; 0 for the unassigned ones.
uint32_t CodePoint(unsigned char c) {
  std::string u = Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(&c), 1));
  const unsigned char* s = reinterpret_cast<const unsigned char*>(u.data());
  if (u.size() == 1) return s[0];
  if (u.size() == 2) return ((s[0] & 0x1Fu) << 6) | (s[1] & 0x3Fu);
  if (u.size() == 3) {
    // Byte 0x80 is the euro sign, in UTF-8 E2 82 AC: 0x2000 | 0x80 | 0x2C gives 0x20AC. U+FFFD,
    // the replacement character, counts as unassigned.
    uint32_t cp = ((s[0] & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
    return cp == 0xFFFD ? 0 : cp;
  }
  return 0;
}

// loaded means that loading was tried. A character that failed keeps an advance of 0 and no bits,
// so it takes no room and draws nothing.
struct Glyph {
  bool loaded = false;
  int left = 0, top = 0;  // bitmap offset from the pen on the baseline
  int width = 0, rows = 0;
  int advance = 0;
  std::vector<uint8_t> bits;  // width x rows, 1 = ink
};

// Does no bounds check: the caller must have clipped x and y to the target.
void PutPixel(const SurfacePixels& t, int x, int y, uint32_t pixel) {
  uint8_t* p = t.pixels + static_cast<size_t>(y) * t.pitch +
               static_cast<size_t>(x) * BytesPerPixel(t.format);
  if (t.format == PixelFormat::Xrgb8888) {
    std::memcpy(p, &pixel, 4);
  } else {
    uint16_t v = static_cast<uint16_t>(pixel);
    std::memcpy(p, &v, 2);
  }
}
}  // namespace

struct TextFont::Impl {
  int height = 0;
  int ascent = 0;
  mutable std::mutex mutex;  // the face and the cache
  mutable std::array<Glyph, 256> glyphs;
  FT_Library library = nullptr;
  FT_Face face = nullptr;

  ~Impl() {
    // The face goes first, because FT_Done_FreeType also destroys the faces of its library. Null
    // checks let this serve a Create that gave up halfway.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }

  // The caller holds the mutex. The reference stays good after later calls, since the array never
  // moves and a slot is filled once.
  const Glyph& GlyphOf(unsigned char c) const {
    Glyph& g = glyphs[c];
    if (g.loaded) return g;
    // Set before loading, so a failure is remembered and not tried again for each occurrence.
    g.loaded = true;
    uint32_t cp = CodePoint(c);
    if (!cp || FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return g;
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    // FreeType advances count 1/64 pixel; adding 32 rounds to the nearest: 480 (7.5 pixels)
    // becomes 8.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    // The bits are copied out because the next FT_Load_Char reuses the face's glyph slot.
    g.bits.assign(static_cast<size_t>(g.width) * g.rows, 0);
    for (int y = 0; y < g.rows; ++y) {
      const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
      for (int x = 0; x < g.width; ++x) {
        // Mono bitmaps pack eight pixels to a byte, leftmost in the highest bit: x = 10 is byte 1,
        // shifted by 5. Other bitmaps hold one coverage byte per pixel, cut at half.
        bool ink = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1
                                                        : row[x] >= 128;
        g.bits[static_cast<size_t>(y) * g.width + x] = ink ? 1 : 0;
      }
    }
    return g;
  }
};

TextFont::TextFont(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TextFont::~TextFont() = default;

std::unique_ptr<TextFont> TextFont::Create(const char* face, int height, int weight) {
  if (height <= 0 || height > 1024) return nullptr;
  auto impl = std::make_unique<Impl>();
  if (FT_Init_FreeType(&impl->library) != 0) return nullptr;
  for (const std::string& file : FontFiles(face, weight >= 600)) {
    if (FT_New_Face(impl->library, file.c_str(), 0, &impl->face) == 0) break;
    impl->face = nullptr;
  }
  if (!impl->face) {
    PlatformLog("No font file could be loaded");
    return nullptr;
  }
  // The height covers ascent and descent, as the system's font height does.
  FT_Size_RequestRec request{};
  request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
  // In 1/64 pixel units. The width stays 0, which makes FreeType scale it like the height.
  request.height = static_cast<FT_Long>(height) * 64;
  if (FT_Request_Size(impl->face, &request) != 0) return nullptr;
  impl->height = height;
  // The cell is split by the face's own ascender and descender, rounded to
  // whole pixels, so that descenders stay inside it.
  long up = impl->face->ascender, down = -static_cast<long>(impl->face->descender);
  // Rounded division in whole numbers: height 16 with ascender 905 and descender -212 gives (28960
  // + 1117) / 2234 = 13.
  int ascent = up + down > 0 ? static_cast<int>((2L * height * up + (up + down)) / (2 * (up + down)))
                             : height;
  impl->ascent = ascent < 0 ? 0 : ascent > height ? height : ascent;
  return std::unique_ptr<TextFont>(new TextFont(std::move(impl)));
}

int TextFont::Height() const { return impl_->height; }
int TextFont::Ascent() const { return impl_->ascent; }

int TextFont::TextWidth(const char* cp1252) const {
  if (!cp1252) return 0;
  std::lock_guard<std::mutex> lock(impl_->mutex);
  int w = 0;
  // Adds up the same advances by which Draw moves its pen, so the opaque background spans exactly
  // the pen's path.
  for (const unsigned char* s = reinterpret_cast<const unsigned char*>(cp1252); *s; ++s)
    w += impl_->GlyphOf(*s).advance;
  return w;
}

int TextFont::Draw(const SurfacePixels& t, int x, int y, const char* cp1252, uint32_t rgb,
                   const uint32_t* background) const {
  if (!t.pixels || t.width <= 0 || t.height <= 0 || !cp1252) return kSurfaceFailed;
  if (t.pitch < t.width * BytesPerPixel(t.format)) return kSurfaceFailed;
  auto inside = [&](int64_t px, int64_t py) {
    return px >= 0 && py >= 0 && px < t.width && py < t.height;
  };
  if (background) {
    uint32_t bg = PackRgb(t.format, *background);
    // 64-bit, so a position near the int limits cannot wrap before the loops clip it.
    int64_t right = int64_t(x) + TextWidth(cp1252), bottom = int64_t(y) + impl_->height;
    for (int64_t py = y < 0 ? 0 : y; py < bottom && py < t.height; ++py)
      for (int64_t px = x < 0 ? 0 : x; px < right && px < t.width; ++px)
        PutPixel(t, static_cast<int>(px), static_cast<int>(py), bg);
  }
  uint32_t ink = PackRgb(t.format, rgb);
  // Taken only after the background is done: TextWidth locks the same mutex, which is not
  // recursive.
  std::lock_guard<std::mutex> lock(impl_->mutex);
  int64_t pen = x;
  int64_t baseline = int64_t(y) + impl_->ascent;
  for (const unsigned char* s = reinterpret_cast<const unsigned char*>(cp1252); *s; ++s) {
    const Glyph& g = impl_->GlyphOf(*s);
    for (int row = 0; row < g.rows; ++row) {
      // top counts upwards from the baseline: with the baseline at 23 and top 11, the first row
      // lands on 12.
      int64_t py = baseline - g.top + row;
      for (int col = 0; col < g.width; ++col) {
        int64_t px = pen + g.left + col;
        if (g.bits[static_cast<size_t>(row) * g.width + col] && inside(px, py))
          PutPixel(t, static_cast<int>(px), static_cast<int>(py), ink);
      }
    }
    pen += g.advance;
  }
  return kSurfaceOk;
}

int TextFont::Draw(DisplaySurface& target, int x, int y, const char* cp1252, uint32_t rgb,
                   const uint32_t* background) const {
  SurfacePixels view;
  int r = target.Lock(&view);
  if (r != kSurfaceOk) return r;
  r = Draw(view, x, y, cp1252, rgb, background);
  // Reached whether or not the drawing succeeded; a count left raised would block later flips.
  target.Unlock();
  return r;
}
