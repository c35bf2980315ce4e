/*
 * Loads the menus' bitmaps, cuts font sheets into glyphs, and measures and wraps text. A
 * BitmapSurface decodes its file and packs it into a display surface. A FontSheet then scans that
 * surface for marker pixels, and a TextSurface maps characters to the resulting glyph rectangles.
 * All three hold the same pixels through a shared pointer, so the bitmap has to be loaded before
 * the sheet is built, and the sheet before the text. Selecting a glyph only moves the source
 * rectangle and size; no pixels are copied.
 */
#include "frontend/surface/Surface.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/LoadSteps.h"
#include "engine/core/Log.h"
#include "engine/files/VFile.h"
#include "engine/window/Display.h"
#include "frontend/surface/BmpReader.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/Window.h"

namespace {
PixelFormat FormatOf(Display* display) {
  DisplayDevice* device = display ? display->GetDirectDraw2() : nullptr;
  return device ? device->Format() : PixelFormat::Rgb565;
}

// The format counts only when there is no display; otherwise the display makes the surface from
// the size alone.
std::unique_ptr<DisplaySurface> MakeSurface(Display* display, PixelFormat format, int w, int h) {
  if (display) return display->CreateSurface(w, h);
  return std::make_unique<DisplaySurface>(w, h, format);
}

}  // namespace

bool ReadWholeDataFile(const char* path, std::vector<uint8_t>& out) {
  VFILE* f = vopen(path, "rb");
  if (!f) return false;
  vseek(f, 0, 2);
  long long size = vtell(f);
  vseek(f, 0, 0);
  // Front-end pictures are small; anything beyond this is not one of them.
  constexpr long long kMaxFile = 64ll << 20;
  // The size is checked before the resize, so a failed vtell or an oversized file never reaches
  // the allocation. A short read also returns false, though out has been resized by then.
  bool ok = size >= 0 && size <= kMaxFile;
  if (ok) {
    out.resize(size_t(size));
    ok = vread(out.data(), 1, out.size(), f) == out.size();
  }
  vclose(f);
  return ok;
}

Surface::Surface(Display* display, int width, int height) : width_(width), height_(height) {
  surface_ = MakeSurface(display, FormatOf(display), width, height);
  if (display) display->ClearSurface(surface_.get());
  if (surface_) surface_->SetColourKey(0);
}

Surface::~Surface() = default;

void Surface::Clear(Display* display) {
  if (!surface_) return;
  if (display) {
    display->ClearSurface(surface_.get());
  } else {
    RestoreIfLost(surface_.get());
    surface_->Fill(nullptr, 0);
  }
}

void Surface::SetColorKey(uint32_t colour) {
  // The key has to be in the surface's own pixel format to match stored pixels, so the colour is
  // reordered first (0xFF becomes 0xFF0000) and then packed.
  if (surface_) surface_->SetColourKey(PackRgb(surface_->Format(), ColorRefToRgb(colour)));
}

void Surface::SetClipRect(int left, int top, int right, int bottom) {
  clip_ = SurfaceRect{left, top, right, bottom};
}

BitmapSurface::BitmapSurface(Display* display, const char* path) : path_(path ? path : "") {
  Load(FormatOf(display), display);
}

BitmapSurface::BitmapSurface(PixelFormat format, const char* path) : path_(path ? path : "") {
  Load(format, nullptr);
}

void BitmapSurface::Load(PixelFormat format, Display* display) {
  ++gLoadStepCount;
  std::vector<uint8_t> bytes;
  BmpImage image;
  // This text survives only when the file cannot be read, since DecodeBmp is then skipped; a
  // refused file replaces it with its own reason.
  std::string why = "not found";
  bool ok = ReadWholeDataFile(path_.c_str(), bytes) &&
            DecodeBmp(bytes.data(), bytes.size(), image, why);
  if (!ok) {
    MessageBox(GetActivePlatformWindow(), path_.c_str(), "File NOT found!!", MB_OK,
               MB_ICONEXCLAMATION);
    char line[512];
    std::snprintf(line, sizeof line, "Bitmap %.400s not loaded: %s", path_.c_str(), why.c_str());
    Log(line);
    return;  // an empty picture: no pixels, no size
  }
  width_ = image.width;
  height_ = image.height;
  surface_ = MakeSurface(display, format, width_, height_);
  SurfacePixels px;
  if (surface_->Lock(&px) != kSurfaceOk) return;
  const PixelFormat f = px.format;
  for (int y = 0; y < height_; ++y) {
    // Rows are stepped by the pitch in bytes, which may exceed the width of the picture.
    uint8_t* row = px.pixels + size_t(y) * px.pitch;
    const uint32_t* src = image.rgb.data() + size_t(y) * width_;
    if (BytesPerPixel(f) == 4) {
      auto* d = reinterpret_cast<uint32_t*>(row);
      for (int x = 0; x < width_; ++x) d[x] = PackRgb(f, src[x]);
    } else {
      auto* d = reinterpret_cast<uint16_t*>(row);
      for (int x = 0; x < width_; ++x) d[x] = uint16_t(PackRgb(f, src[x]));
    }
  }
  surface_->Unlock();
  // The top-left pixel of every front-end bitmap is its transparent colour.
  surface_->SetColourKey(surface_->PixelAt(0, 0));
}

FontSheet::FontSheet(BitmapSurface* bitmap, uint32_t marker) : bitmap_(bitmap) {
  if (!bitmap || !bitmap->GetDDSurface()) return;
  surface_ = bitmap->SharedSurface();
  DisplaySurface& s = *surface_;
  const uint32_t markerPixel = PackRgb(s.Format(), ColorRefToRgb(marker));
  const int w = s.Width(), h = s.Height();
  int start = 0;
  for (int x = 0; x < w; ++x) {
    if (s.PixelAt(x, 0) != markerPixel) continue;
    // A marker right at start closes an empty span and gives no glyph. Markers at 5, 6 and 10 give
    // the glyphs 0 to 5 and 7 to 10, right edges excluded. Columns after the last marker belong to
    // no glyph.
    if (x != start) {
      if (glyphCount_ == kMaxGlyphs) {
        // The table holds 256 glyphs; a longer strip would write past it.
        char line[512];
        std::snprintf(line, sizeof line, "Font sheet %.400s has more than %d glyphs: the rest are dropped",
                      bitmap->Path().c_str(), kMaxGlyphs);
        Log(line);
        break;
      }
      glyphs_[glyphCount_++] = SurfaceRect{start, 0, x, h};
    }
    start = x + 1;
  }
  if (glyphCount_ > 0) {
    source_ = &glyphs_[0];
    width_ = glyphs_[0].right - glyphs_[0].left;
    height_ = h;
  }
}

const SurfaceRect* FontSheet::GetGlyphRect(int i) const {
  return i >= 0 && i < glyphCount_ ? &glyphs_[i] : nullptr;
}

TextSurface::TextSurface(FontSheet* sheet, const char* glyphOrder) : sheet_(sheet) {
  if (!sheet) return;
  int count = sheet->GetGlyphCount();
  int n = glyphOrder ? int(std::strlen(glyphOrder)) : 0;
  // Keeps every mapped index within the sheet. Characters missing from the order keep index 0 and
  // so show the first glyph.
  if (n > count) n = count;
  // A character that stands twice maps to its later place.
  for (int i = 0; i < n; ++i) glyphOf_[static_cast<unsigned char>(glyphOrder[i])] = uint32_t(i);
  surface_ = sheet->SharedSurface();
  if (count > 0) SelectGlyphIndex(0);
}

// An unknown glyph also zeroes the size, because a null source rectangle by itself means the whole
// picture.
void TextSurface::SelectGlyphIndex(int glyph) {
  const SurfaceRect* r = sheet_ ? sheet_->GetGlyphRect(glyph) : nullptr;
  if (!r) {
    source_ = nullptr;
    width_ = height_ = 0;
    return;
  }
  source_ = r;
  width_ = r->right - r->left;
  height_ = r->bottom - r->top;
}

int TextSurface::CharWidth(unsigned char c) const {
  const SurfaceRect* r = sheet_ ? sheet_->GetGlyphRect(int(glyphOf_[c])) : nullptr;
  return r ? r->right - r->left : 0;
}

// The string is not copied, so it must outlive its use here. Null becomes an empty string, which
// lets the measuring loop go without a null test.
void TextSurface::SetTextPointer(const char* text) { text_ = text ? text : ""; }

void TextSurface::SetText(const char* text) {
  SetTextPointer(text);
  int w = 0;
  for (const char* p = text_; *p; ++p) w += CharWidth(static_cast<unsigned char>(*p));
  // The sum runs over the whole string, across any "|" breaks, so it is not the width of the
  // widest line.
  textWidth_ = w;
}

// i is not checked against the length of the text; the caller must keep it inside.
void TextSurface::SelectGlyph(int i) {
  SelectGlyphIndex(int(glyphOf_[static_cast<unsigned char>(text_[i])]));
}

// Characters are appended one at a time, and a break is inserted behind the write position once
// the line grows too wide. With 10-pixel glyphs and maxWidth 50, "ab cdef" reaches 60 at the e;
// the break goes in after the blank, the new line starts at 30 for "cde", and the result is "ab
// |cdef".
int TextSurface::WrapText(const char* source, char* destination, int capacity, int maxWidth) {
  if (!destination || capacity < 1) return 0;
  destination[0] = 0;
  if (!source) return 0;
  const int limit = capacity - 1;  // room for characters; the terminator follows
  int o = 0;          // length of the destination
  int lineStart = 0;  // where the current line starts in the destination
  int breakAt = 0;    // after the last blank (or the line start)
  int line = 0, word = 0;
  // Inserts a "|" at position at; false when the destination is full.
  auto insertBreak = [&](int at) {
    if (o >= limit) return false;
    std::memmove(destination + at + 1, destination + at, size_t(o - at));
    destination[at] = '|';
    ++o;
    return true;
  };
  for (const char* p = source; *p; ++p) {
    const char c = *p;
    const int w = CharWidth(static_cast<unsigned char>(c));
    line += w;
    word += w;
    if (line > maxWidth && c != '|') {
      // True only when the current line holds a blank to break after.
      if (breakAt > lineStart) {
        // The word that overflows moves to a new line of its own.
        if (!insertBreak(breakAt)) break;
        lineStart = breakAt + 1;
        breakAt = lineStart;
        // word already includes the current character, which has not been appended yet.
        line = word;
      }
      // Tested again because the moved word may itself be too wide. Requiring o > lineStart leaves
      // at least one character on each line, so a glyph wider than maxWidth is still placed and
      // makes no empty line.
      if (line > maxWidth && o > lineStart) {
        // A word wider than the line breaks where it overflows, once.
        if (!insertBreak(o)) break;
        lineStart = breakAt = o;
        line = word = w;
      }
    }
    if (o >= limit) break;
    destination[o++] = c;
    if (c == '|') {
      line = word = 0;
      lineStart = breakAt = o;
    } else if (c == ' ') {
      word = 0;
      breakAt = o;
    }
  }
  // o never exceeds capacity - 1, so the terminator always fits.
  destination[o] = 0;
  return o;
}

int CountTextLines(const char* text) {
  int n = 0;
  if (text)
    for (const char* p = text; *p; ++p) n += *p == '|';
  return n;
}

const char* GetTextLine(const char* text, int n) {
  if (!text || n <= 0) return text;
  const char* p = text;
  for (int found = 0; *p; ++p) {
    if (*p == '|' && ++found == n) return p[1] ? p + 1 : text;
  }
  return text;
}

GdiFont::GdiFont(const char* faceName, int h, int w, uint32_t text, uint32_t back)
    : textColour(text), backColour(back), face(faceName), height(h), weight(w) {
  font_ = TextFont::Create(faceName, h, w);
}

// Defined here because deleting the TextFont needs its full type, which the header only declares.
GdiFont::~GdiFont() = default;
